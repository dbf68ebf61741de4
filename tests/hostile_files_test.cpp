// Files that other programs, broken disks or careless hands leave behind. Each must load
// without a fault (a hang is caught by the test's time limit), and a save of an edited list
// must change nothing but the entry keys of section Main: every other line keeps its bytes.
// The big files are generated here at test time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_file.h"
#include "core/entry_table.h"
#include "core/file_encoding.h"
#include "tests/test_files.h"

namespace lomtrak {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;
using namespace std::string_literals;

// --- An independent reading of the line rules, enough to tell entry keys from the rest ---

struct Line {
    std::string_view text;
    std::string_view eol;
    bool operator==(const Line&) const = default;
};

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t i = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
        std::size_t eol = 0;
        if (i < bytes.size()) eol = (bytes.compare(i, 2, "\r\n") == 0) ? 2 : 1;
        lines.push_back({bytes.substr(pos, i - pos), bytes.substr(i, eol)});
        pos = i + eol;
    }
    return lines;
}

// White space of the C locale; a line never holds CR or LF.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view Trim(std::string_view s) {
    s = TrimLeft(s);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// "[name]" with blanks allowed; a '[' line without ']' is no header.
std::optional<std::string_view> HeaderName(std::string_view text) {
    text = TrimLeft(text);
    if (text.empty() || text.front() != '[') return std::nullopt;
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return Trim(text.substr(1, close - 1));
}

bool IsMain(std::string_view name) {
    if (name.size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? name[i] - 'A' + 'a' : name[i];
        if (c != "main"[i]) return false;
    }
    return true;
}

// <n>N, <n>C, <n>T or <n>F (either case), n without leading zeros; a line without '=' is a
// key too.
bool IsEntryKeyLine(std::string_view text) {
    text = TrimLeft(text);
    const std::string_view key = Trim(text.substr(0, text.find('=')));
    if (key.size() < 2 || key.front() < '1' || key.front() > '9') return false;
    for (std::size_t i = 1; i + 1 < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return false;
    }
    return std::string_view("NCTFnctf").find(key.back()) != std::string_view::npos;
}

// The lines outside the entry keys of the first Main block (later blocks are never read or
// written). With `dropMainHeader`, the first Main header goes too: a save adds it when the
// file had none.
std::vector<Line> LinesBesideEntries(std::string_view bytes, bool dropMainHeader) {
    std::vector<Line> kept;
    bool seenMain = false;
    bool inMain = false;
    for (const Line& line : SplitLines(bytes)) {
        if (const auto name = HeaderName(line.text)) {
            inMain = !seenMain && IsMain(*name);
            seenMain = seenMain || inMain;
            if (inMain && dropMainHeader) continue;
        } else if (inMain && IsEntryKeyLine(line.text)) {
            continue;
        }
        kept.push_back(line);
    }
    return kept;
}

bool HasMainSection(std::string_view bytes) {
    for (const Line& line : SplitLines(bytes)) {
        if (const auto name = HeaderName(line.text); name && IsMain(*name)) return true;
    }
    return false;
}

// Every line beside the entry keys keeps text and break; only the file's last line, when it
// had no break, may gain one because keys were added after it.
void ExpectOnlyEntryKeysChanged(std::string_view before, std::string_view after) {
    if (before.starts_with("\xFF\xFE")) {
        // Lines of a UTF-16 file are compared as text; the conversion is exact both ways.
        ASSERT_TRUE(after.starts_with("\xFF\xFE"));
        const std::optional<std::string> oldText = Utf16LeToUtf8(before.substr(2));
        const std::optional<std::string> newText = Utf16LeToUtf8(after.substr(2));
        ASSERT_TRUE(oldText && newText);
        ASSERT_EQ(Utf8ToUtf16Le(*oldText), before.substr(2));
        ExpectOnlyEntryKeysChanged(*oldText, *newText);
        return;
    }
    const bool bom = before.substr(0, 3) == kBom;
    ASSERT_EQ(after.substr(0, 3) == kBom, bom);
    if (bom) {
        before.remove_prefix(3);
        after.remove_prefix(3);
    }
    const std::vector<Line> old = LinesBesideEntries(before, false);
    const std::vector<Line> now = LinesBesideEntries(after, !HasMainSection(before));
    ASSERT_EQ(now.size(), old.size());
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (old[i] == now[i]) continue;
        const bool lastWithoutBreak =
            i + 1 == old.size() && old[i].eol.empty() && old[i].text == now[i].text &&
            old[i].text.data() + old[i].text.size() == before.data() + before.size();
        ASSERT_TRUE(lastWithoutBreak) << "line " << i << " changed";
    }
}

// --- The hostile files ---

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string ManyEntries(int entries, std::string_view eol) {
    std::string bytes = "[Main]";
    bytes.append(eol);
    for (int n = 1; n <= entries; ++n) {
        const std::string id = std::to_string(n);
        for (const char* field : {"N=Kamera ", "C=http://example.com/", "T=", "F=yyyymmdd"}) {
            bytes.append(id).append(field).append(id).append(eol);
        }
    }
    return bytes;
}

std::string Utf16Le(std::string_view utf8) { return "\xFF\xFE" + *Utf8ToUtf16Le(utf8); }

struct HostileFile {
    const char* name;
    std::string (*make)();
    int entries;  // what a load must find; -1 when the bytes decide
};

void PrintTo(const HostileFile& file, std::ostream* os) { *os << file.name; }

const HostileFile kHostileFiles[] = {
    {"RandomBytes", [] { return RandomBytes(1 << 20, 7); }, -1},
    {"RandomBytesAfterMain", [] { return "[Main]\r\n1N=a\r\n" + RandomBytes(1 << 20, 8); }, -1},
    {"NulBytes",
     [] { return "[Main]\r\n1N=first\r\n2N=a\0b\r\n2C=\0\r\n\0\0=\0\r\n\0\r\n3N=c\r\n"s; }, 3},
    {"OneLineOf100MB",
     [] { return "[Main]\r\n1N=a\r\n" + std::string(100 << 20, 'x') + "\r\n2N=b\r\n"; }, 2},
    {"MillionKeys", [] { return ManyEntries(250000, "\r\n"); }, 250000},
    {"CrOnlyLineEndings", [] { return ManyEntries(100000, "\r"); }, 100000},
    {"NoFinalLineBreak", [] { return std::string("[Main]\r\n1N=a\r\n; last words"); }, 1},
    {"NoFinalLineBreakAfterKey", [] { return std::string("[Main]\r\n1N=a\r\n1C=b"); }, 1},
    {"Utf8ByteOrderMark", [] { return std::string("\xEF\xBB\xBF[Main]\r\n1N=\xC5\xBEluva\r\n"); },
     1},
    {"Utf16File", [] { return Utf16Le("[Main]\r\n1N=a\r\n1C=b\r\n"); }, 1},
    // U+0D0A is "\x0A\x0D" in UTF-16LE: no line break, though its bytes look like one.
    {"Utf16OddCharacters",
     [] {
         return Utf16Le(
             "; \xE0\xB4\x8A \xF0\x9F\x93\xB7 \xEF\xBB\xBF\r[Main]\n1N=\xC5\xBEluva\xE0\xB4\x8A\r\n"
             "1C=a\0b\r\n\x0B"
             "2N = \xF0\x9F\x93\xB7\x0C\r\n2T\r\n[Other]\r\nk=v"s);
     },
     2},
    {"WhiteSpaceOfTheCLocale",
     [] { return std::string("[Main]\r\n\v1N\f=\f\tn\xA0\v\r\n\f2N\v=\v\xA0\r\n"); }, 2},
    {"SectionHeaderWithoutBracket",
     [] { return std::string("[Main\r\n1N=outside\r\n[Main]\r\n1N=a\r\n[Other\r\n2N=b\r\n"); }, 2},
    {"LinesWithoutEquals",
     [] { return std::string("[Main]\r\nno sign here\r\n1N=a\r\n1N\r\n=\r\n2N=b\r\n"); }, 2},
    {"DuplicateSectionsAndKeys",
     [] {
         return std::string(
             "[Main]\r\n1N=a\r\n1n=dup\r\n1N=dup2\r\n[Other]\r\nk=1\r\n[Other]\r\nk=2\r\n");
     },
     1},
    {"MainTwice",
     [] { return std::string("[Main]\r\n1N=a\r\n[Other]\r\nx=y\r\n[main]\r\n1N=z\r\n2N=b\r\n"); },
     1},
};

class HostileFileTest : public testing::TestWithParam<HostileFile> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lomtrak-hostile-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        path_ = dir_ / "vkl.ini";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    fs::path path_;
};

// Load, rename the first entry and add one at the end, save; then only entry keys may differ
// and a fresh load must give exactly the list that was saved.
TEST_P(HostileFileTest, LoadsAndSavesBackTouchingOnlyEntryKeys) {
    const std::string before = GetParam().make();
    WriteBytes(path_, before);

    EntryTable table;
    table.SetRowCount(2);
    // Texts as the window would give them: UTF-8 for a Unicode file, CP1250 otherwise.
    const FileEncoding encoding = LoadEntries(table, path_.string()).encoding;
    const bool utf8 = encoding.TextIsUtf8();
    if (GetParam().entries >= 0) {
        ASSERT_EQ(table.RowCount() - 1, GetParam().entries);
    }

    if (table.HasDataRows())
        table.SetCell(kName, 1, utf8 ? "zm\xC4\x9Bn\xC4\x9Bno" : "zm\xECn\xECno");
    table.InsertRowAtEnd();
    const int last = table.RowCount() - 1;
    const std::vector<std::string> added = {utf8 ? "nov\xC3\xBD" : "nov\xFD",
                                            utf8 ? "c:\\nov\xC3\xBD" : "c:\\nov\xFD", "2",
                                            "dd.mm.yyyy"};
    for (int col = kName; col <= kFormat; ++col) table.SetCell(col, last, added[col - kName]);

    SaveEntries(table, path_.string());
    const std::string after = ReadBytes(path_);
    ExpectOnlyEntryKeysChanged(before, after);

    EntryTable reloaded;
    reloaded.SetRowCount(2);
    LoadEntries(reloaded, path_.string());
    ASSERT_EQ(reloaded.RowCount(), table.RowCount());
    for (int row = 1; row < table.RowCount(); ++row) {
        for (int col = kNumber; col <= kFormat; ++col) {
            ASSERT_EQ(reloaded.Cell(col, row), table.Cell(col, row))
                << "row " << row << " column " << col;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, testing::ValuesIn(kHostileFiles),
                         [](const testing::TestParamInfo<HostileFile>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace lomtrak
