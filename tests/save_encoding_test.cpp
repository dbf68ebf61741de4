// A save writes each cell in the encoding of the file it goes into: a list read from a file of
// one encoding, saved into a new file or into an existing file of each encoding, reads back
// from there exactly as it was saved, leaves every other section's bytes alone, and is refused
// untouched where the file cannot hold one of its characters.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/cell_conversion.h"
#include "core/cp1250.h"
#include "core/data_file.h"
#include "core/file_encoding.h"
#include "core/file_error.h"
#include "tests/test_files.h"

namespace lomtrak {
namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::ReadBytes;
using test::TableOf;
using test::WriteBytes;

// The encodings a data file comes in, as written by the programs that share these files.
enum class Kind { kCp1250, kCp1250WithMark, kUtf8, kUtf16Le, kUtf16Be };

const char* NameOf(Kind kind) {
    switch (kind) {
        case Kind::kCp1250:
            return "CP1250";
        case Kind::kCp1250WithMark:
            return "CP1250WithMark";
        case Kind::kUtf8:
            return "Utf8";
        case Kind::kUtf16Le:
            return "Utf16Le";
        case Kind::kUtf16Be:
            return "Utf16Be";
    }
    return "";
}

// `utf8` as the bytes of a file of that kind, byte-order mark first.
std::string Encoded(const std::string& utf8, Kind kind) {
    switch (kind) {
        case Kind::kCp1250:
            return *Utf8ToCp1250(utf8);
        case Kind::kCp1250WithMark:
            return "\xEF\xBB\xBF" + *Utf8ToCp1250(utf8);
        case Kind::kUtf8:
            return "\xEF\xBB\xBF" + utf8;
        case Kind::kUtf16Le:
            return "\xFF\xFE" + *Utf8ToUtf16Le(utf8);
        case Kind::kUtf16Be: {
            std::string bytes = *Utf8ToUtf16Le(utf8);
            for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
            return "\xFE\xFF" + bytes;
        }
    }
    return "";
}

// The file's part, kept apart only to be pieced together with the others.
std::string Part(const std::string& utf8, Kind kind) {
    const std::string bytes = Encoded(utf8, kind);
    const std::size_t mark = kind == Kind::kCp1250 ? 0 : kind == Kind::kCp1250WithMark ? 3 : 2;
    return kind == Kind::kUtf8 ? bytes.substr(3) : bytes.substr(mark);
}

// Texts of every field in both CP1250 and Unicode; '§' is the path's time stamp mark.
const Entries kCzech = {
    {"\xC5\xBD\xC4\x8F\xC3\xA1r nad S\xC3\xA1zavou",
     "http://kamera.cz/\xC5\xBE\xC4\x8F\xC3\xA1r.jpg", "1", "dd.mm.yyyy \xE2\x80\x93 hh"},
    {"Nov\xC3\xA9 M\xC4\x9Bsto", "http://b/\xC2\xA7t.jpg", "", ""},
};

// The list's texts as the program holds them after a load of a file of `kind`.
Entries CellsFor(const Entries& utf8, Kind kind) {
    if (kind != Kind::kCp1250 && kind != Kind::kCp1250WithMark) return utf8;
    Entries cells = utf8;
    for (auto& row : cells) {
        for (std::string& cell : row) cell = *Utf8ToCp1250(cell);
    }
    return cells;
}

// As a load decides it; a mark alone would be a UTF-8 file, so a letter comes after it.
FileEncoding EncodingOf(Kind kind) { return DetectEncoding(Encoded("\xC4\x8D", kind)); }

// An existing data file: other sections before and after section Main, whose longer earlier
// list the save shortens.
const std::string kHead =
    "; Kamery \xE2\x80\x93 Vyso\xC4\x8Dina\r\n[Jin\xC3\xA9]\r\nkl\xC3\xAD\xC4\x8D=\xC5\xA1\r\n";
const std::string kMain =
    "[Main]\r\n1N=Star\xC3\xA1\r\n1C=x\r\n2N=Druh\xC3\xA1\r\n3N=T\xC5\x99"
    "et\xC3\xAD\r\n";
const std::string kTail = "[Dal\xC5\xA1\xC3\xAD]\r\nk=\xC4\x9B\xC5\xA1\xC4\x8D\xC5\x99\xC5\xBE\r\n";

std::string TargetName(const std::optional<Kind>& existing) {
    return existing ? std::string("Existing") + NameOf(*existing) : "NewFile";
}

class SaveEncodingTest : public testing::TestWithParam<std::tuple<Kind, std::optional<Kind>>> {
protected:
    void SetUp() override {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        dir_ = fs::temp_directory_path() /
               ("lomtrak-save-encoding-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = dir_ / "target.ini";
        if (target()) WriteBytes(path_, Encoded(kHead + kMain + kTail, *target()));
    }
    void TearDown() override { fs::remove_all(dir_); }

    Kind list() const { return std::get<0>(GetParam()); }
    const std::optional<Kind>& target() const { return std::get<1>(GetParam()); }
    // The list of `cells`, read from a file of the list's encoding.
    EntryTable ListOf(const Entries& cells) const {
        EntryTable table = TableOf(cells);
        table.SetEncoding(EncodingOf(list()));
        return table;
    }
    // The encoding the target is written in: its own, or the list's for a new file, where a
    // CP1250 list gets no mark.
    Kind written() const {
        if (target()) return *target();
        return list() == Kind::kCp1250WithMark ? Kind::kCp1250 : list();
    }

    fs::path dir_;
    fs::path path_;
};

TEST_P(SaveEncodingTest, TargetReadsBackAsSavedAndKeepsItsOtherBytes) {
    const std::string before = target() ? ReadBytes(path_) : "";
    const EntryTable table = ListOf(CellsFor(kCzech, list()));
    if (written() == Kind::kUtf16Be) {
        EXPECT_THROW(SaveEntries(table, path_.string()), EncodingError);
        EXPECT_EQ(ReadBytes(path_), before);
        return;
    }

    const FileEncoding encoding = SaveEntries(table, path_.string());
    EXPECT_EQ(encoding, EncodingOf(written()));
    EntryTable loaded;
    const LoadInfo info = LoadEntries(loaded, path_.string());
    EXPECT_EQ(info.encoding, encoding);
    EXPECT_EQ(loaded.RowCount(), 3);
    for (int row = 1; row < loaded.RowCount(); ++row) {
        for (int col = kName; col <= kFormat; ++col) {
            EXPECT_EQ(loaded.Cell(col, row), CellsFor(kCzech, written())[row - 1][col - kName])
                << "row " << row << ", column " << col;
        }
    }
    // What the window holds after the save: the list's cells in the file's text.
    EntryTable converted = TableOf(CellsFor(kCzech, list()));
    EXPECT_EQ(ConvertCells(converted, EncodingOf(list()).Text(), encoding.Text()), std::nullopt);
    for (int row = 1; row < loaded.RowCount(); ++row) {
        for (int col = kName; col <= kFormat; ++col) {
            EXPECT_EQ(converted.Cell(col, row), loaded.Cell(col, row));
        }
    }

    const std::string after = ReadBytes(path_);
    if (target()) {
        const std::string head = Encoded(kHead, written());
        const std::string tail = Part(kTail, written());
        EXPECT_TRUE(after.starts_with(head + Part("[Main]\r\n", written())));
        EXPECT_TRUE(after.ends_with(tail));
    } else {
        EXPECT_EQ(after, Encoded("[Main]\r\n1N=" + kCzech[0][0] + "\r\n1C=" + kCzech[0][1] +
                                     "\r\n1T=1\r\n1F=" + kCzech[0][3] + "\r\n2N=" + kCzech[1][0] +
                                     "\r\n2C=" + kCzech[1][1] + "\r\n",
                                 written()));
    }
}

// A character the file's text cannot hold: a Cyrillic letter for a CP1250 file, and the other
// way a CP1250 byte that stands for no character.
TEST_P(SaveEncodingTest, CharacterTheTargetCannotHoldRefusesTheSaveUntouched) {
    const bool unicodeList = !(list() == Kind::kCp1250 || list() == Kind::kCp1250WithMark);
    const std::string character = unicodeList ? "\xD0\x96" : "\x81";
    const std::string later = unicodeList ? "\xF0\x9F\x93\xB7" : "\x98";
    Entries cells = CellsFor(kCzech, list());
    cells[1][kCam - kName] = "a" + character + "b" + later;
    cells[1][kFormat - kName] = later;
    const EntryTable table = ListOf(cells);
    const std::string before = target() ? ReadBytes(path_) : "";

    const bool unicodeTarget =
        written() == Kind::kUtf8 || written() == Kind::kUtf16Le || written() == Kind::kUtf16Be;
    if (written() == Kind::kUtf16Be) {
        EXPECT_THROW(SaveEntries(table, path_.string()), EncodingError);
    } else if (unicodeList == unicodeTarget) {
        SaveEntries(table, path_.string());
        EntryTable loaded;
        LoadEntries(loaded, path_.string());
        EXPECT_EQ(loaded.Cell(kCam, 2), cells[1][kCam - kName]);
        EXPECT_EQ(loaded.Cell(kFormat, 2), cells[1][kFormat - kName]);
        return;
    } else {
        try {
            SaveEntries(table, path_.string());
            ADD_FAILURE() << "no error";
        } catch (const UnwritableCharacterError& e) {
            EXPECT_EQ(e.path(), path_.string());
            EXPECT_EQ(e.encoding(), EncodingOf(written()).name);
            EXPECT_EQ(e.row(), 2);
            EXPECT_EQ(e.column(), kCam);
            EXPECT_EQ(e.character(), character);
            const std::string what = e.what();
            EXPECT_NE(what.find(path_.string()), std::string::npos) << what;
            EXPECT_NE(what.find(EncodingOf(written()).name), std::string::npos) << what;
        }
    }
    EXPECT_EQ(fs::exists(path_), target().has_value());
    if (target()) {
        EXPECT_EQ(ReadBytes(path_), before);
    }
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(dir_), {}).size(),
              target() ? 1u : 0u);  // no temporary file left behind
}

INSTANTIATE_TEST_SUITE_P(
    ListAndTarget, SaveEncodingTest,
    testing::Combine(testing::Values(Kind::kCp1250, Kind::kCp1250WithMark, Kind::kUtf8,
                                     Kind::kUtf16Le),
                     testing::Values(std::optional<Kind>(), std::optional(Kind::kCp1250),
                                     std::optional(Kind::kUtf8), std::optional(Kind::kUtf16Le),
                                     std::optional(Kind::kUtf16Be))),
    [](const auto& info) {
        return std::string(NameOf(std::get<0>(info.param))) + "ListInto" +
               TargetName(std::get<1>(info.param));
    });

// The window's list takes on a file's encoding all at once or not at all.
TEST(ConvertCellsTest, ConvertsEveryDataCellOrNone) {
    EntryTable table = TableOf({{"\x8E\xEF\xE1r", "p\xA7t", "", "f"}, {"ok", "a\x81", "", ""}});
    const EntryTable before = table;
    EXPECT_EQ(ConvertCells(table, TextEncoding::kCp1250, TextEncoding::kUtf8),
              (UnconvertibleCell{2, kPath, "\x81"}));
    for (int row = 0; row < table.RowCount(); ++row) {
        for (int col = kNumber; col <= kFormat; ++col) {
            EXPECT_EQ(table.Cell(col, row), before.Cell(col, row));
        }
    }

    table.SetCell(kPath, 2, "a");
    EXPECT_EQ(ConvertCells(table, TextEncoding::kCp1250, TextEncoding::kUtf8), std::nullopt);
    EXPECT_EQ(table.Cell(kName, 1), "\xC5\xBD\xC4\x8F\xC3\xA1r");
    EXPECT_EQ(table.Cell(kPath, 1), "p\xC2\xA7t");
    EXPECT_EQ(table.Cell(kName, 0), before.Cell(kName, 0));  // the heading is the program's own
    EXPECT_EQ(ConvertCells(table, TextEncoding::kUtf8, TextEncoding::kCp1250), std::nullopt);
    EXPECT_EQ(table.Cell(kName, 1), "\x8E\xEF\xE1r");
}

// The conversions the save relies on, one character at a time: exact both ways, and a refusal
// that points at the character.
TEST(ConvertTextTest, ConvertsExactlyOrPointsAtTheFirstCharacterWithoutCounterpart) {
    struct Case {
        const char* name;
        std::string text;
        TextEncoding from;
        TextEncoding to;
        std::optional<std::string> converted;
        TextSpan refused;
    };
    const TextEncoding cp = TextEncoding::kCp1250;
    const TextEncoding u8 = TextEncoding::kUtf8;
    const std::vector<Case> cases = {
        {"Czech letters to UTF-8",
         "\x8E\xEF\xE1r \x80",
         cp,
         u8,
         "\xC5\xBD\xC4\x8F\xC3\xA1r \xE2\x82\xAC",
         {}},
        {"Czech letters to CP1250",
         "\xC5\xBD\xC4\x8F\xC3\xA1r \xE2\x82\xAC",
         u8,
         cp,
         "\x8E\xEF\xE1r \x80",
         {}},
        {"unassigned CP1250 byte", "ab\x98\x81", cp, u8, std::nullopt, {2, 1}},
        {"Cyrillic letter", "a\xC5\xBD\xD0\x96\xF0\x9F\x93\xB7", u8, cp, std::nullopt, {3, 2}},
        {"emoji", "\xC3\xA1\xF0\x9F\x93\xB7", u8, cp, std::nullopt, {2, 4}},
        {"CP1250 bytes taken for UTF-8", "ok\xE8", u8, cp, std::nullopt, {2, 1}},
        {"broken UTF-8 after a letter CP1250 lacks", "\xD0\x96\xE8", u8, cp, std::nullopt, {0, 2}},
        {"UTF-8 kept when valid", "\xF0\x9F\x93\xB7", u8, u8, "\xF0\x9F\x93\xB7", {}},
        {"UTF-8 checked", "a\xC0\xAF", u8, u8, std::nullopt, {1, 1}},
        {"CP1250 kept as it is", "\x81\x98", cp, cp, "\x81\x98", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSpan refused{99, 99};
        EXPECT_EQ(ConvertText(c.text, c.from, c.to, &refused), c.converted);
        if (!c.converted) {
            EXPECT_EQ(refused, c.refused);
        }
    }
}

}  // namespace
}  // namespace lomtrak
