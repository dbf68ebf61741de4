// Any bytes as a data file, through the load and the save that users run: the load reads what
// the reference document reads, the save writes exactly the bytes that writing and removing the
// keys one at a time on the document gives (or refuses alike and leaves the file alone), and a
// load of the saved file gives the saved list back. The quick section scan agrees with the
// document on every key it visits first.
//
// Input layout, so that seed files stay whole INI files at the front:
//   <file bytes> <value: n bytes> <n> <mode>
// The last byte picks the change to the loaded list, the byte before it the value's length.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/ascii.h"
#include "core/atomic_file.h"
#include "core/data_file.h"
#include "core/entry_table.h"
#include "core/file_encoding.h"
#include "core/file_error.h"
#include "core/ini_file.h"
#include "tests/ini_document.h"
#include "tests/reference_encoding.h"
#include "tests/reference_save.h"

namespace {

using namespace lomtrak;
using test::ReferenceEncodingOf;
using test::ReferenceSave;
using test::ReferenceUtf16LeToUtf8;
using test::ReferenceUtf8ToUtf16Le;
using test::Rows;
using test::RowsOf;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "ini_fuzz: check failed: %s\n", what);
    std::abort();
}

#define CHECK(cond)               \
    do {                          \
        if (!(cond)) Fail(#cond); \
    } while (false)

constexpr std::string_view kUtf16Bom = "\xFF\xFE";

// Plain system calls: a file stream's buffer costs more than the whole file under the sanitizers.
std::string ReadFile(const std::filesystem::path& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CHECK(fd >= 0);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        CHECK(n > 0);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// The change to the loaded list: a cell set to the value, a row added, rows dropped, or none.
void Change(EntryTable& table, std::uint8_t mode, std::string_view value) {
    const int rows = table.RowCount() - 1;
    const int arg = (mode >> 2) & 7;
    switch (mode & 3) {
        case 0:
            if (rows > 0)
                table.SetCell(kName + ((mode >> 5) & 3), arg % rows + 1, std::string(value));
            break;
        case 1:
            table.SetRowCount(rows + 2);
            table.SetCell(kNumber, rows + 1, std::to_string(rows + 1));
            table.SetCell(kName, rows + 1, std::string(value));
            table.SetCell(kCam, rows + 1, std::string(value));
            break;
        case 2:
            table.SetRowCount(std::min(rows, arg) + 1);
            break;
        default:
            break;
    }
}

// On a memory file system where there is one, so the saves cost little more than their work.
const std::filesystem::path& TempFile() {
    static const std::filesystem::path path = [] {
        std::error_code error;
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path dir = std::filesystem::is_directory(shm, error)
                                              ? shm
                                              : std::filesystem::temp_directory_path();
        return dir / ("lomtrak-ini-fuzz-" + std::to_string(::getpid()) + ".ini");
    }();
    static const bool removedAtExit = std::atexit([] {
                                          std::error_code error;
                                          std::filesystem::remove(TempFile(), error);
                                      }) == 0;
    (void)removedAtExit;
    return path;
}

}  // namespace

// The saves replace a throw-away file: they need not wait for it to reach the disk (the sync of
// the file and its folder), which would otherwise be most of a run's time on a disk.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetDurableWrites(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::uint8_t mode = 3;
    std::string_view value;
    if (input.size() >= 2) {
        mode = static_cast<std::uint8_t>(input.back());
        const std::size_t length = static_cast<std::uint8_t>(input[input.size() - 2]) % 48;
        input.remove_suffix(2);
        const std::size_t take = std::min(length, input.size());
        value = input.substr(input.size() - take);
        input.remove_suffix(take);
    }
    const std::string file(input);

    // The text the document reads: the load reads a UTF-16LE file as UTF-8, any other as its
    // bytes are.
    const FileEncoding::Kind encoding = ReferenceEncodingOf(file);
    const bool writable = encoding != FileEncoding::kUnwritable;
    const bool utf16 = encoding == FileEncoding::kUtf16Le;
    const std::string text = utf16 ? *ReferenceUtf16LeToUtf8(file.substr(kUtf16Bom.size())) : file;
    const IniDocument before(text);

    std::unordered_set<std::string> visited;
    IniFile::ScanSection(text, "Main", [&](std::string_view k, std::string_view v) {
        CHECK(v.find('\0') == std::string_view::npos);
        std::string folded(k);
        for (char& c : folded) c = FoldAscii(c);
        if (visited.insert(folded).second) CHECK(before.Find("Main", k) == v);
    });

    const std::filesystem::path& path = TempFile();
    WriteFile(path, file);
    EntryTable table;
    table.SetRowCount(2);
    const FileEncoding loaded = LoadEntries(table, path.string()).encoding;
    CHECK(loaded.kind == encoding);
    CHECK(RowsOf(table) == RowsOf(before));

    Change(table, mode, value);
    const Rows saved = RowsOf(table);

    // A Unicode file takes only UTF-8 text; the first cell that is none refuses the save before
    // anything else is looked at.
    const bool cellRefused =
        (encoding == FileEncoding::kUtf8 || encoding == FileEncoding::kUtf16Le) &&
        std::any_of(saved.begin(), saved.end(), [](const std::vector<std::string>& row) {
            return std::any_of(row.begin(), row.end(), [](const std::string& cell) {
                return !ReferenceUtf8ToUtf16Le(cell).has_value();
            });
        });

    std::optional<std::string> expected;
    std::optional<std::string> expectedError;
    try {
        expected = ReferenceSave(saved, text);
        if (utf16 && expected) {
            const std::optional<std::string> wide = ReferenceUtf8ToUtf16Le(*expected);
            if (!wide) throw IniValueError("not UTF-8");
            expected = std::string(kUtf16Bom) + *wide;
        }
    } catch (const IniValueError& e) {
        expectedError = e.what();
    }

    try {
        CHECK(SaveEntries(table, path.string()) == loaded);
        CHECK(writable);
        CHECK(!cellRefused);
        CHECK(!expectedError);
    } catch (const EncodingError&) {
        CHECK(!writable);
        expected.reset();
    } catch (const UnwritableCharacterError&) {
        CHECK(cellRefused);
        expected.reset();
    } catch (const IniValueError& e) {
        CHECK(writable);
        CHECK(!cellRefused);
        CHECK(expectedError);
        // The UTF-16 refusal is worded by the save alone.
        if (!utf16) CHECK(*expectedError == e.what());
        expected.reset();
    }
    const std::string after = ReadFile(path);
    CHECK(after == expected.value_or(file));

    // What the save wrote reads back as the list, up to the first empty name.
    if (expected) {
        EntryTable reread;
        reread.SetRowCount(2);
        LoadEntries(reread, path.string());
        Rows wanted = saved;
        const auto firstEmpty = std::find_if(wanted.begin(), wanted.end(),
                                             [](const auto& row) { return row[0].empty(); });
        wanted.erase(firstEmpty, wanted.end());
        CHECK(RowsOf(reread) == wanted);
    }
    return 0;
}
