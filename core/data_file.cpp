#include "core/data_file.h"

#include <charconv>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/atomic_file.h"
#include "core/file_error.h"
#include "core/ini_file.h"

namespace lomtrak {

namespace {

constexpr std::string_view kSection = "Main";

// The key of one field of entry n: the number without leading zeros, then the field letter.
class EntryKey {
public:
    EntryKey(int n, char letter) {
        char* end = std::to_chars(buf_, buf_ + sizeof buf_ - 1, n).ptr;
        *end = letter;
        size_ = static_cast<std::size_t>(end - buf_) + 1;
    }
    operator std::string_view() const { return std::string_view(buf_, size_); }

private:
    char buf_[16];
    std::size_t size_ = 0;
};

constexpr char kLetters[] = {'N', 'C', 'T', 'F'};  // columns 1 to 4

void Call(const std::function<void(int)>& f, int value) {
    if (f) f(value);
}
void Call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

std::string DefaultDataFile(const std::string& workingDir) { return workingDir + "/Data/vkl.ini"; }

LoadInfo LoadEntries(EntryTable& table, const std::string& path) {
    table.WriteHeadings();

    FileContent content = ReadWholeFile(path);
    IniFile ini;
    if (content.status == FileContent::Status::kRead) {
        try {
            ini = IniFile(std::move(content.bytes));
        } catch (const std::length_error&) {
            // Too large to hold: read like any other unreadable file, as an empty list.
        }
    }

    const auto section = ini.FindSection(kSection);
    const auto value = [&](int n, char letter) -> std::string_view {
        if (!section) return {};
        return ini.Find(*section, EntryKey(n, letter)).value_or(std::string_view());
    };

    // Counting first sets the row count once: the same end state as raising it row by row
    // and dropping the spare row at the end, without a view following every step.
    int count = 0;
    while (!value(count + 1, 'N').empty()) ++count;
    table.SetRowCount(count + 1);

    for (int n = 1; n <= count; ++n) {
        table.SetCell(kNumber, n, std::to_string(n));
        for (int col = kName; col <= kFormat; ++col) {
            table.SetCell(col, n, std::string(value(n, kLetters[col - kName])));
        }
    }
    return LoadInfo{ini.HasUtf8Bom()};
}

void SaveEntries(const EntryTable& table, const std::string& path, const SaveProgress& progress) {
    const std::string failure = "Unable to write to " + path;

    // A file that is there but cannot be read would lose everything outside the entry list
    // if it were replaced by what this save alone knows.
    FileContent content = ReadWholeFile(path);
    if (content.status == FileContent::Status::kUnreadable) throw FileError(failure);
    IniFile ini;
    if (content.status == FileContent::Status::kRead) {
        try {
            ini = IniFile(std::move(content.bytes));
        } catch (const std::length_error&) {
            throw FileError(failure);
        }
    }

    const int rows = table.RowCount();
    Call(progress.setMaximum, rows);
    Call(progress.show);
    for (int n = 1; n < rows; ++n) {
        Call(progress.setPosition, n);
        ini.Write(kSection, EntryKey(n, 'N'), table.Cell(kName, n));
        ini.Write(kSection, EntryKey(n, 'C'), table.Cell(kPath, n));
        // An empty Cam or format cell must not let an old value of the key come back.
        for (int col : {kCam, kFormat}) {
            const EntryKey key(n, kLetters[col - kName]);
            if (table.Cell(col, n).empty()) {
                ini.Remove(kSection, key);
            } else {
                ini.Write(kSection, key, table.Cell(col, n));
            }
        }
    }

    // Entries beyond the list that a load would still read back (left by a longer list) go;
    // keys after a gap are not entries and stay, as does everything else.
    for (int n = rows; !ini.Read(kSection, EntryKey(n, 'N')).empty(); ++n) {
        for (char letter : kLetters) ini.Remove(kSection, EntryKey(n, letter));
    }

    // An unchanged file already holds what would be written.
    if (ini.IsModified()) WriteFileAtomically(path, ini.Bytes(), failure);
    Call(progress.hide);
}

}  // namespace lomtrak
