/*
 * Saves and loads entry lists through real INI files and compares the bytes on disk as well as the
 * cells. Most round trips go from an Entries list through TableOf and SaveEntries to a file, then
 * back through Load, which fills a fresh table and turns it into Entries again. Fixtures that are
 * only read are opened where they lie, while a test that writes works on a copy in its own
 * temporary folder. The failure tests read the file before and after, since a refused save has to
 * leave it byte for byte as it was.
 */
#include "core/data_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/data_folder.h"
#include "core/file_encoding.h"
#include "core/file_error.h"
#include "core/ini_file.h"
#include "tests/ini_document.h"
#include "tests/test_files.h"

namespace lomtrak {
namespace {

namespace fs = std::filesystem;
using test::Entries;
using test::ReadBytes;
using test::TableOf;
using test::WriteBytes;

using test::Fixture;

// Row 0 holds the headings, so entries start at row 1 and a table with one row gives an empty
// list. The number cell is checked here and not returned: a wrong number fails the calling test
// although the lists compare equal.
Entries EntriesOf(const EntryTable& table) {
    Entries out;
    for (int row = 1; row < table.RowCount(); ++row) {
        EXPECT_EQ(table.Cell(kNumber, row), std::to_string(row));
        out.push_back({std::string(table.Cell(kName, row)), std::string(table.Cell(kPath, row)),
                       std::string(table.Cell(kCam, row)), std::string(table.Cell(kFormat, row))});
    }
    return out;
}

// The table is new on each call, so what comes back is from the file alone and not from rows of an
// earlier load.
Entries Load(const fs::path& path) {
    EntryTable table;
    LoadEntries(table, path.string());
    return EntriesOf(table);
}

// Gives each test a folder of its own, named by process id and test name, so that parallel runs do
// not meet. In a parameterized test the name holds a slash, as in EveryFieldRoundTrips/0, so the
// path is two levels deep and needs create_directories.
class DataFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lomtrak-data-file-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder under a reused process id. FromFixture
        // would then throw on a file that is already there.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // A test may have taken the write permission from the folder, and without it remove_all
        // could not delete the files inside.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    // Copies a fixture under its own name and returns the copy's path. copy_file throws if the
    // target exists, so a test can take each fixture only once.
    fs::path FromFixture(const std::string& name) {
        const fs::path path = dir_ / name;
        fs::copy_file(fs::path(LOMTRAK_TEST_DATA) / name, path);
        return path;
    }

    fs::path dir_;
};

TEST(DefaultDataFileTest, AppendsDataFolderAndName) {
    EXPECT_EQ(DataFolder("/home/eva"), "/home/eva/Data");
    EXPECT_EQ(DefaultDataFile("/home/eva"), "/home/eva/Data/vkl.ini");
}

// The table starts with four rows, the heading and x, y, z, and carries an edit. gap.ini gives two
// entries, so three rows must remain: z is gone and the edit no longer counts as a change.
TEST(LoadListTest, DropsTheOldListAndCountsAsUnchanged) {
    EntryTable table = TableOf({{"x", "", "", ""}, {"y", "", "", ""}, {"z", "", "", ""}});
    table.SetCell(kName, 1, "typed");
    ASSERT_TRUE(table.IsChanged());
    LoadList(table, (fs::path(LOMTRAK_TEST_DATA) / "gap.ini").string());
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.Cell(kName, 1), "a");
    EXPECT_EQ(table.Cell(kName, 2), "b");
    EXPECT_FALSE(table.IsChanged());
}

// The window tracks the file with the stamp of what the load read instead of reading it again.
TEST(LoadListTest, GivesTheStampOfTheFileAsRead) {
    // A file that does not exist has a stamp too, and the load must report the same one as StampOf
    // does.
    for (const char* name : {"gap.ini", "no such file.ini"}) {
        SCOPED_TRACE(name);
        const std::string path = (fs::path(LOMTRAK_TEST_DATA) / name).string();
        EntryTable table;
        EXPECT_EQ(LoadList(table, path).stamp, StampOf(path));
    }
}

// The name becomes the last part of the test's name, where googletest takes only letters, digits
// and underscores, and no name twice within the suite.
struct LoadCase {
    const char* name;
    const char* fixture;
    Entries expected;
};

class LoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadTest, ReadsTheRunOfEntries) {
    EXPECT_EQ(Load(fs::path(LOMTRAK_TEST_DATA) / GetParam().fixture), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, LoadTest,
    testing::Values(
        LoadCase{"StopsAtFirstGap", "gap.ini", {{"a", "", "", ""}, {"b", "", "", ""}}},
        LoadCase{"NamesIgnoreCase", "lowercase.ini", {{"a", "", "", ""}}},
        LoadCase{"LeadingZeroIsNotEntryOne", "leading_zero.ini", {}},
        LoadCase{"MissingFieldsAreEmpty", "name_only.ini", {{"only", "", "", ""}}},
        LoadCase{"NoSuchFile", "does-not-exist.ini", {}},
        LoadCase{"AllFourFields",
                 "cleared_fields.ini",
                 {{"a", "pa", "", ""}, {"b", "pb", "x", "dd.mm.yyyy"}, {"c", "pc", "", ""}}}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// Entry numbers across every carry of their digits, into an empty table and into one that
// already holds rows; EntriesOf checks each number cell.
TEST_F(DataFileTest, LongListNumbersEveryRow) {
    // 1001 entries pass the steps from 9 to 10, 99 to 100 and 999 to 1000, where a row number
    // gains a digit.
    Entries entries;
    for (int n = 1; n <= 1001; ++n) entries.push_back({"e" + std::to_string(n), "", "", ""});
    const fs::path path = dir_ / "long.ini";
    SaveEntries(TableOf(entries), path.string());
    EXPECT_EQ(Load(path), entries);
    // This table has fewer rows than the file has entries, so the load must both overwrite rows
    // and add new ones.
    EntryTable table = TableOf({{"x", "", "", ""}, {"y", "", "", ""}, {"z", "", "", ""}});
    LoadEntries(table, path.string());
    EXPECT_EQ(EntriesOf(table), entries);
}

TEST_F(DataFileTest, LoadWritesHeadingsAndKeepsCurrentCellAndSnapshot) {
    EntryTable table;
    table.SetRowCount(4);
    table.MoveCurrentCell(kPath, 3);
    table.SetRowCount(2);  // what Open does before loading
    table.SetCell(kPath, 1, "typed");
    table.SelectCell(kPath, 1);

    const LoadInfo info = LoadEntries(table, (fs::path(LOMTRAK_TEST_DATA) / "gap.ini").string());
    EXPECT_EQ(info.encoding.kind, FileEncoding::kCp1250);
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.Cell(kName, 0), "Nazev");
    EXPECT_EQ(table.Cell(kPath, 0), "Cesta");
    EXPECT_EQ(table.Cell(kCam, 0), "Cam");
    // The heading follows the encoding of the loaded file: one byte E1 for the accented letter
    // here, two UTF-8 bytes after loading a UTF-16 file.
    EXPECT_EQ(table.Cell(kFormat, 0), "Form\xE1t D/T");
    EXPECT_EQ(table.Cell(kPath, 1), "");
    EXPECT_EQ(table.Col(), kPath);
    EXPECT_EQ(table.Row(), 1);
    EXPECT_EQ(table.LastCol(), kPath);
    EXPECT_EQ(table.LastRow(), 1);
    // The load has emptied the cell at kPath, row 1, but the text remembered for the last cell is
    // still the one typed before it. Loading replaces cells and leaves this snapshot alone.
    EXPECT_EQ(table.LastCellText(), "typed");
}

TEST_F(DataFileTest, LoadWithoutEntriesLeavesOnlyTheHeading) {
    EntryTable table;
    table.SetCell(kName, 1, "old");
    LoadEntries(table, (dir_ / "missing.ini").string());
    EXPECT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.Cell(kCam, 0), "Cam");
    // Growing the table again shows that the old row was really cleared: "old" must not reappear
    // in the new row 1.
    table.SetRowCount(2);
    EXPECT_EQ(table.Cell(kName, 1), "");

    // A folder in place of the file reads as an empty list, just as a missing file does, and
    // throws nothing.
    fs::create_directory(dir_ / "dir.ini");
    EXPECT_EQ(Load(dir_ / "dir.ini"), Entries{});
}

// The kind depends on the bytes behind the mark as well: here they are UTF-8, while the same mark
// before CP1250 bytes gives kCp1250.
TEST_F(DataFileTest, LoadReportsUtf8Bom) {
    EntryTable table;
    EXPECT_EQ(LoadEntries(table, (fs::path(LOMTRAK_TEST_DATA) / "bom.ini").string()).encoding.kind,
              FileEncoding::kUtf8);
    EXPECT_EQ(EntriesOf(table), (Entries{{"x", "", "", ""}}));
}

// The name and path keys are written even when empty, the Cam and format keys only with a value.
// So entry b gets "2C=" but no 2F, and entry a has no 1T. Within an entry the order is N, C, T, F.
TEST_F(DataFileTest, SaveCreatesNewFileWithSectionMainAndCrLf) {
    const fs::path path = dir_ / "new.ini";
    SaveEntries(TableOf({{"a", "p", "", "yyyy"}, {"b", "", "c", ""}}), path.string());
    EXPECT_EQ(ReadBytes(path), "[Main]\r\n1N=a\r\n1C=p\r\n1F=yyyy\r\n2N=b\r\n2C=\r\n2T=c\r\n");
}

TEST_F(DataFileTest, SaveKeepsOtherLinesAndBom) {
    const fs::path path = FromFixture("comments.ini");
    const std::string before = ReadBytes(path);
    SaveEntries(TableOf({{"Kamera \xE8.1", "http://example.cz/a.jpg", "cam1", "hh"}}),
                path.string());
    std::string expected = before;
    // "1T=cam1\r\n" is nine characters long, so the new key is expected directly behind that line.
    // The other fields equal what the file holds, and no other byte may differ.
    expected.insert(expected.find("1T=cam1\r\n") + 9, "1F=hh\r\n");
    EXPECT_EQ(ReadBytes(path), expected);

    const fs::path bom = FromFixture("bom.ini");
    SaveEntries(TableOf({{"y", "", "", ""}}), bom.string());
    EXPECT_EQ(ReadBytes(bom), "\xEF\xBB\xBF[Main]\r\n1N=y\r\n1C=\r\n");
}

TEST_F(DataFileTest, SavingWhatWasLoadedLeavesFileAsItWas) {
    for (const char* name : {"stale.ini", "cleared_fields.ini"}) {
        SCOPED_TRACE(name);
        const fs::path path = FromFixture(name);
        EntryTable table;
        LoadEntries(table, path.string());
        SaveEntries(table, path.string());
        EXPECT_EQ(ReadBytes(path), Fixture(name));
    }
}

// Fault mended: the keys of a longer earlier list stayed and came back on the next load.
TEST_F(DataFileTest, SaveRemovesEntriesBeyondTheListOnly) {
    const fs::path path = FromFixture("stale.ini");
    SaveEntries(TableOf({{"name1", "path1", "cam1", "yyyy1"},
                         {"name3", "path3", "cam3", "yyyy3"},
                         {"name4", "path4", "cam4", "yyyy4"}}),
                path.string());
    const IniDocument ini(ReadBytes(path));
    for (const char* key : {"4N", "4C", "4T", "4F", "5N", "5C", "5T", "5F"}) {
        EXPECT_FALSE(ini.Find("Main", key)) << key;
    }
    // Entry 7 lies behind the gap, so a load never shows it and a save must not take it for a
    // leftover of the list. 01N is no entry number because of its zero, and 4N in another section
    // is not the list's key.
    EXPECT_EQ(ini.Read("Main", "7N"), "after gap");
    EXPECT_EQ(ini.Read("Main", "7C"), "after gap path");
    EXPECT_EQ(ini.Read("Main", "01N"), "leading zero");
    EXPECT_EQ(ini.Read("Other", "4N"), "other section");
    EXPECT_EQ(Load(path), (Entries{{"name1", "path1", "cam1", "yyyy1"},
                                   {"name3", "path3", "cam3", "yyyy3"},
                                   {"name4", "path4", "cam4", "yyyy4"}}));

    // With no rows left the whole run goes, from entry 1 on, but the keys behind the gap still
    // stay.
    SaveEntries(TableOf({}), path.string());
    const IniDocument emptied(ReadBytes(path));
    EXPECT_FALSE(emptied.Find("Main", "1N"));
    EXPECT_FALSE(emptied.Find("Main", "3F"));
    EXPECT_EQ(emptied.Read("Main", "7N"), "after gap");
    EXPECT_EQ(Load(path), Entries{});
}

// Fault mended: an emptied Cam or format cell kept the key's old value.
TEST_F(DataFileTest, EmptyCamOrFormatCellRemovesItsKey) {
    const fs::path path = FromFixture("cleared_fields.ini");
    // Entry b loses both optional values and entry c its path. The keys 2T and 2F must vanish,
    // while 3C stays with nothing after the equals sign.
    const Entries entries = {{"a", "pa", "", ""}, {"b", "pb", "", ""}, {"c", "", "", ""}};
    SaveEntries(TableOf(entries), path.string());
    EXPECT_EQ(ReadBytes(path), "[Main]\r\n1N=a\r\n1C=pa\r\n2N=b\r\n2C=pb\r\n3N=c\r\n3C=\r\n");
    EXPECT_EQ(Load(path), entries);
}

// Values are read whole: no cut at 2047 characters.
TEST_F(DataFileTest, LongValueSurvivesSaveAndLoad) {
    const fs::path path = dir_ / "long.ini";
    const std::string longPath = "http://example.cz/" + std::string(3000, 'x');
    // The name is 2048 characters long and ends in a capital N, so a cut at 2047 would lose
    // exactly that letter and show in the comparison.
    const Entries entries = {{std::string(2047, 'n') + "N", longPath, "c", "f"}};
    SaveEntries(TableOf(entries), path.string());
    EXPECT_EQ(Load(path), entries);
}

// Each value could be damaged on its way through an INI file: outer blanks trimmed, quotes
// stripped, or the text taken for a comment, a section or a second equals sign.
class TrickyValueTest : public DataFileTest, public testing::WithParamInterface<std::string> {};

TEST_P(TrickyValueTest, EveryFieldRoundTrips) {
    const fs::path path = FromFixture("comments.ini");
    const std::string& v = GetParam();
    // The prefix keeps the first name from being empty when the value is "", and "c" then stands
    // in for Cam. The value also goes bare into the path and format, where blanks and quotes are
    // at the very edge.
    const Entries entries = {{"x" + v, v, v.empty() ? "c" : v, v}, {"second", v, "", v}};
    SaveEntries(TableOf(entries), path.string());
    EXPECT_EQ(Load(path), entries);
    // A value such as "[Main]" must not be read as a section line and so cut off or shift the
    // section that follows.
    EXPECT_EQ(IniDocument(ReadBytes(path)).Read("Other", "key"), "value");
}

// Gives the 128 bytes from 80 to FF in order, including the five CP1250 leaves unassigned. The
// counter is an int because a signed char could not hold these numbers.
std::string HighBytes() {
    std::string s;
    for (int c = 0x80; c <= 0xFF; ++c) s.push_back(static_cast<char>(c));
    return s;
}

INSTANTIATE_TEST_SUITE_P(Values, TrickyValueTest,
                         testing::Values("", " ", " lead", "trail ", "\tboth\t", "\"q\"", "'q'",
                                         "\"", " \"x\" ", "a=b", "=", ";c", "[Main]", "x]",
                                         "Kamera \x8A\x9A\xE8\xF8 \xA7t", HighBytes()));

TEST_F(DataFileTest, ValueWithLineBreakIsRefusedAndFileUnchanged) {
    const fs::path path = FromFixture("gap.ini");
    const std::string before = ReadBytes(path);
    try {
        // Written as it stands, this path would end its line early and add a second 2N line, so
        // the save must refuse it and name the key 2C.
        SaveEntries(TableOf({{"a", "p", "", ""}, {"b", "line\r\n2N=injected", "", ""}}),
                    path.string());
        ADD_FAILURE() << "no error";
    } catch (const IniValueError& e) {
        EXPECT_NE(std::string(e.what()).find("2C"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(path), before);
}

// The first refused value in row order is named, whether its key is in the file or new, and
// nothing is written: not a new file, not the keys before it.
TEST_F(DataFileTest, FirstRefusedValueInRowOrderIsNamedAndNothingIsWritten) {
    struct Case {
        const char* name;
        bool newFile;
        Entries entries;
        const char* key;
    };
    // The first case has a bad value in each row, and row 1 must win although a format comes after
    // a name within a row. The length 3 is needed because the literal would otherwise end at its
    // NUL. In the other two, good values precede the refused one and must not reach the file.
    const std::vector<Case> cases = {
        {"format before a later name",
         false,
         {{"a", "p", "", "x\ny"}, {std::string("b\0c", 3), "", "", ""}},
         "1F"},
        {"new key after changed ones",
         false,
         {{"new", "p2", "", ""}, {"b", "q", "c\rd", ""}},
         "2T"},
        {"into a new file", true, {{"a", "ok", "", ""}, {"b", "c\rd", "", ""}}, "2C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir_ / "refused.ini";
        // The cases share one path. The copy of the case before would make copy_file throw, and
        // the new-file case needs the path empty.
        fs::remove(path);
        if (!c.newFile) fs::copy_file(fs::path(LOMTRAK_TEST_DATA) / "gap.ini", path);
        const std::string before = c.newFile ? std::string() : ReadBytes(path);
        try {
            SaveEntries(TableOf(c.entries), path.string());
            ADD_FAILURE() << "no error";
        } catch (const IniValueError& e) {
            // The blanks around the key make it match as a whole word, so a "2C" inside a longer
            // key or the path does not count.
            EXPECT_NE(std::string(e.what()).find(std::string("key ") + c.key + " "),
                      std::string::npos)
                << e.what();
        }
        if (c.newFile) {
            EXPECT_FALSE(fs::exists(path));
        } else {
            EXPECT_EQ(ReadBytes(path), before);
        }
    }
}

TEST_F(DataFileTest, ProgressRunsOverTheRows) {
    std::vector<std::string> calls;
    SaveProgress progress;
    progress.setMaximum = [&](int n) { calls.push_back("max " + std::to_string(n)); };
    progress.setPosition = [&](int n) { calls.push_back("pos " + std::to_string(n)); };
    SaveEntries(TableOf({{"a", "", "", ""}, {"b", "", "", ""}}), (dir_ / "p.ini").string(),
                progress);
    // The maximum is the row count including the heading, so two entries give 3. The positions are
    // the row numbers 1 and 2 and end one short of it.
    EXPECT_EQ(calls, (std::vector<std::string>{"max 3", "pos 1", "pos 2"}));
}

TEST_F(DataFileTest, SaveKeepsPermissionsAndSymbolicLink) {
    const fs::path target = FromFixture("gap.ini");
    ::chmod(target.c_str(), 0640);
    const fs::path link = dir_ / "link.ini";
    // The link's target is relative and resolves from the folder of the link, not from the working
    // directory.
    fs::create_symlink("gap.ini", link);

    SaveEntries(TableOf({{"via link", "", "", ""}}), link.string());
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Load(target), (Entries{{"via link", "", "", ""}}));
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// Fault mended: a failed save used to leave a half-written file. Each case must fail with the
// message naming the file and leave whatever was at the path as it was.
TEST_F(DataFileTest, FailedSaveReportsFileAndChangesNothing) {
    const EntryTable table = TableOf({{"new", "p", "", ""}});

    struct Case {
        const char* name;
        fs::path path;
        std::function<void(const fs::path&)> prepare;
    };
    const fs::path plainFile = dir_ / "plain.ini";
    // In the first two cases nothing can be created at the path, in the third a folder holds it,
    // and in the last a file exists but is read-only.
    const std::vector<Case> cases = {
        {"MissingFolder", dir_ / "Data" / "vkl.ini", [](const fs::path&) {}},
        {"PathUnderRegularFile", plainFile / "vkl.ini",
         [&](const fs::path&) { WriteBytes(plainFile, "x"); }},
        {"DataFileIsFolder", dir_ / "folder.ini",
         [](const fs::path& p) { fs::create_directory(p); }},
        {"ReadOnlyFile", dir_ / "readonly.ini",
         [](const fs::path& p) {
             // Replacing a file by renaming another over it needs write permission on the folder
             // only, so a read-only file has to be refused on its own account.
             WriteBytes(p, "[Main]\r\n1N=old\r\n");
             ::chmod(p.c_str(), 0444);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state is recorded after the preparation, so that what is compared later is what the
        // save found.
        c.prepare(c.path);
        const bool existed = fs::exists(c.path);
        const bool wasFile = fs::is_regular_file(c.path);
        const std::string before = wasFile ? ReadBytes(c.path) : "";
        try {
            SaveEntries(table, c.path.string());
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + c.path.string());
        }
        EXPECT_EQ(fs::exists(c.path), existed);
        EXPECT_EQ(fs::is_regular_file(c.path), wasFile);
        if (wasFile) {
            EXPECT_EQ(ReadBytes(c.path), before);
        }
    }
}

TEST_F(DataFileTest, FailedSaveIntoReadOnlyFolderChangesNothing) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write into a folder without write permission";
    }
    const fs::path path = FromFixture("gap.ini");
    const std::string before = ReadBytes(path);
    // The file itself stays writable and only its folder is closed. The save must report this and
    // leave the old content whole.
    fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_THROW(SaveEntries(TableOf({{"new", "", "", ""}}), path.string()), FileError);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(DataFileTest, UnreadableFileIsNotReplaced) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads files without read permission (the folder case covers it)";
    }
    const fs::path path = FromFixture("gap.ini");
    ::chmod(path.c_str(), 0200);
    // Loading a file without read permission gives an empty list and no error. A save on top of
    // that would lose lines nobody has seen, so it must throw.
    EXPECT_EQ(Load(path), Entries{});
    EXPECT_THROW(SaveEntries(TableOf({{"new", "", "", ""}}), path.string()), FileError);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(ReadBytes(path), Fixture("gap.ini"));
}

// Puts the little-endian mark FF FE before the converted text. The argument must be valid UTF-8,
// since the result of the conversion is used without a check.
std::string Utf16(const std::string& utf8) { return "\xFF\xFE" + *Utf8ToUtf16Le(utf8); }

// A Unicode file as the Windows programs write it: its texts are shown as UTF-8, an edited
// entry goes back in UTF-16LE in its own line, and every other byte stays.
TEST_F(DataFileTest, Utf16FileIsLoadedEditedAndSavedInUtf16) {
    const fs::path path = dir_ / "vkl.ini";
    // The lines end in CR LF, a lone LF and a lone CR, and the last one has no end at all. The
    // save must keep each as it is.
    const std::string head = "; Seznam kamer \xE2\x80\x93 \xC5\xBEiv\xC4\x9B\r\n[Main]\n";
    const std::string second = "2N=Kamera \xC4\x8D.2\r\n2C=\xF0\x9F\x93\xB7\r";
    // The last character is U+0D0A, stored in UTF-16LE as the bytes 0A 0D. A search for line ends
    // by single bytes would split it.
    const std::string other = "[Jin\xC3\xA9]\r\nk=\xE0\xB4\x8A";
    WriteBytes(path, Utf16(head + "1N=N\xC3\xA1m\xC4\x9Bst\xC3\xAD\r\n1C=http://kamera.cz/\r\n" +
                           second + other));

    EntryTable table;
    const LoadInfo info = LoadEntries(table, path.string());
    EXPECT_EQ(info.encoding.kind, FileEncoding::kUtf16Le);
    EXPECT_TRUE(info.encoding.TextIsUtf8());
    EXPECT_EQ(table.Encoding(), info.encoding) << "the table knows its cells' encoding";
    EXPECT_EQ(table.Cell(kFormat, 0), "Form\xC3\xA1t D/T") << "the heading in it too";
    EXPECT_EQ(EntriesOf(table),
              (Entries{{"N\xC3\xA1m\xC4\x9Bst\xC3\xAD", "http://kamera.cz/", "", ""},
                       {"Kamera \xC4\x8D.2", "\xF0\x9F\x93\xB7", "", ""}}));

    table.SetCell(kName, 1, "\xC5\xBDi\xC5\xBEkov");
    table.SetCell(kCam, 1, "1");
    SaveEntries(table, path.string());
    // The changed name is replaced in its own line, but the new key 1T goes to the end of [Main],
    // behind entry 2 and before the next section.
    EXPECT_EQ(ReadBytes(path), Utf16(head + "1N=\xC5\xBDi\xC5\xBEkov\r\n1C=http://kamera.cz/\r\n" +
                                     second + "1T=1\r\n" + other));
    EXPECT_EQ(Load(path), EntriesOf(table));

    // Bytes that are no UTF-8 text are refused, naming their cell, and the file stays.
    const std::string saved = ReadBytes(path);
    // E8 opens a three-byte sequence in UTF-8 and nothing follows it, so it cannot be turned into
    // UTF-16.
    table.SetCell(kPath, 2, "\xE8");
    try {
        SaveEntries(table, path.string());
        ADD_FAILURE() << "no error";
    } catch (const UnwritableCharacterError& e) {
        EXPECT_EQ(e.row(), 2);
        EXPECT_EQ(e.column(), kPath);
        EXPECT_EQ(e.character(), "\xE8");
        EXPECT_EQ(e.encoding(), "UTF-16LE");
    }
    EXPECT_EQ(ReadBytes(path), saved);
}

TEST_F(DataFileTest, FileOfAnUnwritableEncodingIsRefusedAndKept) {
    using namespace std::string_literals;
    const fs::path path = dir_ / "vkl.ini";
    // The s suffix keeps the NULs inside the strings, and \x31 stands for the digit 1 because "\0"
    // followed by "1" would be read as one octal escape. The UTF-32LE mark begins with the
    // UTF-16LE one, so its two zero bytes must decide. The last case is UTF-16LE with an unpaired
    // surrogate, D800, which has no UTF-8 form.
    for (const auto& [bytes, name] :
         {std::pair{"\xFE\xFF\0[\0M\0a\0i\0n\0]\0\r\0\n\0\x31\0N\0=\0a"s, "UTF-16BE"},
          std::pair{"\xFF\xFE\0\0[\0\0\0"s, "UTF-32LE"},
          std::pair{"\0\0\xFE\xFF\0\0\0["s, "UTF-32BE"},
          std::pair{"\xFF\xFE[\0\x00\xD8]\0"s, "UTF-16LE"}}) {
        SCOPED_TRACE(name);
        WriteBytes(path, bytes);
        struct stat before {};
        ::stat(path.c_str(), &before);
        try {
            SaveEntries(TableOf({{"a", "b", "", ""}}), path.string());
            ADD_FAILURE() << "no error";
        } catch (const EncodingError& e) {
            EXPECT_EQ(e.path(), path.string());
            EXPECT_EQ(e.encoding(), name);
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos);
        }
        struct stat after {};
        ::stat(path.c_str(), &after);
        // Equal bytes alone would not show a file replaced by an identical one, but a replacement
        // would have another inode number.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(ReadBytes(path), bytes);
    }
}

// A byte-order mark before CP1250 bytes is no UTF-8 file: the cells are the CP1250 bytes and an
// edited cell goes back as such, behind the same mark.
TEST_F(DataFileTest, BomBeforeCp1250BytesIsReadAndWrittenAsCp1250) {
    const fs::path path = dir_ / "vkl.ini";
    WriteBytes(path, "\xEF\xBB\xBF[Main]\r\n1N=Kamera \xE8.1\r\n1C=p\r\n");
    EntryTable table;
    const LoadInfo info = LoadEntries(table, path.string());
    // The byte E8 is followed by a dot, which cannot continue a UTF-8 sequence, so the content
    // decides against the mark. The mark's three bytes are still counted in bomSize.
    EXPECT_EQ(info.encoding.kind, FileEncoding::kCp1250);
    EXPECT_EQ(info.encoding.bomSize, 3u);
    EXPECT_EQ(EntriesOf(table), (Entries{{"Kamera \xE8.1", "p", "", ""}}));
    table.SetCell(kPath, 1, "\x9Akoda");
    SaveEntries(table, path.string());
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF[Main]\r\n1N=Kamera \xE8.1\r\n1C=\x9Akoda\r\n");
}

// Lines as the Windows functions read them, through a load: a name line without '=' ends the
// list, white space of the C locale is trimmed, a value ends at its NUL.
TEST_F(DataFileTest, LoadReadsKeysWithoutEqualsWhiteSpaceAndNulAsWindowsDoes) {
    using namespace std::string_literals;
    const fs::path path = dir_ / "vkl.ini";
    // The no-break space A0 stays, as it is no white space in the C locale. The first line for a
    // key counts: the bare 1T gives an empty Cam although "1T=shadowed" follows, and the bare 3N
    // ends the list before "3N=shadowed" and entry 4.
    WriteBytes(path,
               "[Main]\r\n\v1N\f=\f Kamera\xA0\v\r\n1C=a\0hidden\r\n1T\r\n1T=shadowed\r\n"
               "2N=b\r\n3N\r\n3N=shadowed\r\n4N=d\r\n"s);
    EXPECT_EQ(Load(path), (Entries{{"Kamera\xA0", "a", "", ""}, {"b", "", "", ""}}));
}

}  // namespace
}  // namespace lomtrak
