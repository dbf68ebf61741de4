#include "core/data_file.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "core/atomic_file.h"
#include "core/file_error.h"
#include "core/ini_file.h"

namespace lomtrak {

namespace {

constexpr std::string_view kSection = "Main";
// Offsets into the file are kept in 32 bits, as the INI codec keeps them.
constexpr std::size_t kMaxFileSize = 0xFFFFFFFEu;
constexpr std::uint32_t kNoSpan = 0xFFFFFFFFu;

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

struct EntryField {
    std::size_t number;  // 0 when the key is no entry's key
    std::size_t field;   // 0 to 3 for N, C, T, F
};

// "<n><letter>" with n in decimal without leading zeros, the letter in either case; keys such
// as "01N" or "1 N" belong to no entry.
EntryField ParseEntryKey(std::string_view key) {
    if (key.size() < 2 || key.size() > 10 || key.front() < '1' || key.front() > '9') return {0, 0};
    std::size_t number = 0;
    for (char c : key.substr(0, key.size() - 1)) {
        if (c < '0' || c > '9') return {0, 0};
        number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    const char letter = static_cast<char>(key.back() & ~0x20);
    for (std::size_t field = 0; field < 4; ++field) {
        if (kLetters[field] == letter) return {number, field};
    }
    return {0, 0};
}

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
    // Unreadable and oversized files read as an empty list, like a missing one.
    if (content.status != FileContent::Status::kRead || content.bytes.size() > kMaxFileSize) {
        content.bytes.clear();
    }
    const std::string_view bytes = content.bytes;

    // One pass over the section notes where each field's value lies; the first occurrence of a
    // key counts, as it does for a lookup. An entry needs at least "nN=x", which bounds n.
    struct Span {
        std::uint32_t offset = kNoSpan;
        std::uint32_t length = 0;
    };
    std::vector<std::array<Span, 4>> fields;
    const std::size_t maxEntry = bytes.size() / 4;
    IniFile::ScanSection(bytes, kSection, [&](std::string_view key, std::string_view value) {
        const auto [n, field] = ParseEntryKey(key);
        if (n == 0 || n > maxEntry) return;
        if (n > fields.size()) fields.resize(n);
        Span& span = fields[n - 1][field];
        if (span.offset != kNoSpan) return;
        span.offset = static_cast<std::uint32_t>(value.data() - bytes.data());
        span.length = static_cast<std::uint32_t>(value.size());
    });

    // The list is the run of entries up to the first missing or empty name.
    std::size_t count = 0;
    while (count < fields.size() && fields[count][0].length > 0) ++count;

    // Setting the row count once ends where raising it row by row and dropping the spare row
    // would, without a view following every step.
    table.SetRowCount(static_cast<int>(count) + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const int row = static_cast<int>(i) + 1;
        table.SetCell(kNumber, row, std::to_string(row));
        for (int col = kName; col <= kFormat; ++col) {
            const Span& span = fields[i][static_cast<std::size_t>(col - kName)];
            table.SetCell(col, row,
                          span.offset == kNoSpan
                              ? std::string()
                              : std::string(bytes.substr(span.offset, span.length)));
        }
    }
    return LoadInfo{IniFile::StartsWithUtf8Bom(bytes)};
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
    if (ini.IsModified()) {
        WriteFileAtomically(
            path, [&ini](const ByteSink& sink) { ini.WriteTo(sink); }, failure);
    }
    Call(progress.hide);
}

}  // namespace lomtrak
