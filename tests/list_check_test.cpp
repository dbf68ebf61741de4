#include "core/list_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "core/data_file.h"
#include "core/file_encoding.h"
#include "core/format_settings.h"
#include "core/problem_texts.h"
#include "core/save_check.h"
#include "core/unread_keys.h"
#include "tests/test_files.h"

namespace lomtrak {
namespace {

using test::Entries;
using test::TableOf;

// ---- Rules of one field --------------------------------------------------------------------

struct FieldCase {
    // Raw bytes, because the same rules must hold for CP1250 and for UTF-8 text.
    const char* text;
    ProblemKind kind;
    // Stays empty for a kind that points at no particular character, so the test also proves that
    // such a verdict carries no detail.
    const char* detail = "";
};

TEST(ListCheckRulesTest, Paths) {
    const FieldCase cases[] = {
        {"", ProblemKind::kNone},
        {"http://www.example.com/cam.jpg", ProblemKind::kNone},
        {"HTTPS://user@cam.example.com:8080/a?b=c", ProblemKind::kNone},
        {"ftp://[::1]/pub", ProblemKind::kNone},
        {"file:///C:/Data/cam.jpg", ProblemKind::kNone},
        {"http://cam/img\xA7t.jpg", ProblemKind::kNone},      // "§t" in CP1250
        {"http://cam/img\xC2\xA7t.jpg", ProblemKind::kNone},  // and in UTF-8
        {"C:\\Obrazky\\cam\xA7t.jpg", ProblemKind::kNone},
        {"d:/obrazky/cam.jpg", ProblemKind::kNone},
        {"\\\\server\\share\\cam.jpg", ProblemKind::kNone},
        {"/home/cam/\xC5\xBElu\xC5\xA5.jpg", ProblemKind::kNone},  // UTF-8 letters
        {"http:/cam.jpg", ProblemKind::kPathWithoutHost},
        {"http://", ProblemKind::kPathWithoutHost},
        {"https://user@:80/x", ProblemKind::kPathWithoutHost},
        {"http:\\\\server\\cam.jpg", ProblemKind::kPathWithoutHost},
        {"http://[]/cam.jpg", ProblemKind::kPathWithoutHost},
        {"http:x://cam/a.jpg", ProblemKind::kPathWithoutHost},
        // Read as the camera check reads them (core/web_address.h).
        {"http://127.0.0.1:99999/cam.jpg", ProblemKind::kPathInvalidAddress},
        {"ftp://ca m/pub", ProblemKind::kPathInvalidAddress},
        {"https://[::1/cam.jpg", ProblemKind::kPathInvalidAddress},
        {"http://cam\\a.jpg", ProblemKind::kPathInvalidAddress},
        {"http://user:S3cret#Pw@cam/a.jpg", ProblemKind::kNone},
        {"www.example.com/cam.jpg", ProblemKind::kPathNotAbsolute},
        {"rtsp://cam/stream", ProblemKind::kPathNotAbsolute},
        {"file:", ProblemKind::kPathNotAbsolute},
        {"Obrazky\\cam.jpg", ProblemKind::kPathNotAbsolute},
        {"C:cam.jpg", ProblemKind::kPathNotAbsolute},
        {"\\Obrazky\\cam.jpg", ProblemKind::kPathNotAbsolute},
        {"\\\\server", ProblemKind::kPathNotAbsolute},
        {"\\\\\\share", ProblemKind::kPathNotAbsolute},
        {"\\\\server\\\\x", ProblemKind::kPathNotAbsolute},
        {" C:\\cam.jpg", ProblemKind::kPathNotAbsolute},
        {"C:\\cam|1.jpg", ProblemKind::kPathBadCharacter, "|"},
        {"C:\\cam?.jpg", ProblemKind::kPathBadCharacter, "?"},
        {"C:\\a\\b:c.jpg", ProblemKind::kPathBadCharacter, ":"},
        {"\\\\server\\share\\<x>", ProblemKind::kPathBadCharacter, "<"},
        {"/cam/\"x\"", ProblemKind::kPathBadCharacter, "\""},
        {"/cam/*.jpg", ProblemKind::kPathBadCharacter, "*"},
        {"C:\\cam\t.jpg", ProblemKind::kPathBadCharacter, "\t"},
        {"http://cam/a\x01", ProblemKind::kPathBadCharacter, "\x01"},
        // Long addresses, read sixteen bytes at a time: the first control counts, a space is
        // none.
        {"http://www.example.com/kamery/a\x1F.jpg\x02", ProblemKind::kPathBadCharacter, "\x1F"},
        {"http://www.example.com/kamery/a b.jpg", ProblemKind::kNone},
        {"http://cam/a?b=<c>|d", ProblemKind::kNone},  // an address may hold what a path may not
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldVerdict verdict = CheckPath(c.text);
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(verdict.detail, c.detail);
    }
}

TEST(ListCheckRulesTest, Formats) {
    const FormatSettings settings = FormatSettings::CzechDefaults();
    // The detail gathers the stray letters in order of first appearance, one time apiece. In
    // "Kamera" the m and the e are format letters, which leaves K, a, r and a second a, so the
    // detail is "Kar". Quoted text is exempt, but a format made only of empty quotes would print
    // nothing and has a kind of its own.
    const FieldCase cases[] = {
        {"", ProblemKind::kNone},
        {"dd.mm.yyyy hh:nn:ss", ProblemKind::kNone},
        {"U", ProblemKind::kNone},
        {"u_zzz", ProblemKind::kNone},
        {"h am/pm", ProblemKind::kNone},
        {"aaaa d. mmmm", ProblemKind::kNone},
        {"c", ProblemKind::kNone},
        {"'Kamera v' hh:nn", ProblemKind::kNone},
        {"\"x\" e g", ProblemKind::kNone},
        {"yyyymmdd_hhnnss \xE9", ProblemKind::kNone},  // é: the rules know letters A to Z only
        {"dd.mm.yyyy v hh:nn", ProblemKind::kFormatStrayLetter, "v"},
        {"hh:mi", ProblemKind::kFormatStrayLetter, "i"},
        {"yyyy-mm-dd bxb", ProblemKind::kFormatStrayLetter, "bx"},
        {"hh a", ProblemKind::kFormatStrayLetter, "a"},
        {"Kamera", ProblemKind::kFormatStrayLetter, "Kar"},
        {"''", ProblemKind::kFormatEmpty},
        {"\"\"''", ProblemKind::kFormatEmpty},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldVerdict verdict = CheckFormat(c.text, settings);
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(verdict.detail, c.detail);
    }
}

// ---- Rules between rows --------------------------------------------------------------------

using Problem = std::tuple<int, int, ProblemKind, int>;  // row, column, kind, count

// Leaves out the detail, so that the expected lists can be written as plain tuples and compared
// with ==.
std::vector<Problem> Summary(const std::vector<CellProblem>& problems) {
    std::vector<Problem> summary;
    for (const CellProblem& p : problems) summary.emplace_back(p.row, p.col, p.kind, p.count);
    return summary;
}

// Gives the problems a check finds when it reads the whole table at once. It works on its own
// copy, which leaves the caller's const table alone, and the result is returned by value because
// both the copy and the check end here.
std::vector<CellProblem> CheckAll(const EntryTable& table) {
    EntryTable copy = table;
    const ListCheck check(copy, FormatSettings::CzechDefaults());
    return check.Problems();
}

struct ListCase {
    // Becomes the name of the generated test, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    Entries entries;
    // Ordered by row, then by column within a row, since the vectors are compared element by
    // element.
    std::vector<Problem> expected;
};

class ListCheckNamesTest : public ::testing::TestWithParam<ListCase> {};

// Also ties the check to the save: the first row flagged as ending the list must be the row
// FirstRowLostOnSave names, and 0 stands for no such row in both.
TEST_P(ListCheckNamesTest, FindsTheProblemsInRowOrder) {
    const EntryTable table = TableOf(GetParam().entries);
    const std::vector<CellProblem> problems = CheckAll(table);
    EXPECT_EQ(Summary(problems), GetParam().expected);
    // The first row that ends the list is the one the save warns about.
    int firstGap = 0;
    // The problems come in row order, so the first match is the topmost gap.
    for (const CellProblem& p : problems) {
        if (p.kind == ProblemKind::kNameEndsList && firstGap == 0) firstGap = p.row;
    }
    EXPECT_EQ(firstGap, FirstRowLostOnSave(table));
}

constexpr auto kEnds = ProblemKind::kNameEndsList;
constexpr auto kRepeated = ProblemKind::kNameRepeated;

// A repeated name is flagged on each row that holds it, with the total as count: Praha, PRAHA and
// praha give three problems of count 3. A row without a name is flagged if a named row follows or
// if it holds other text itself; wholly empty rows at the end are not.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListCheckNamesTest,
    ::testing::Values(
        ListCase{"Clean", {{"a", "", "", ""}, {"b", "", "", ""}}, {}},
        ListCase{"EmptyRowsAtTheEndAreFine", {{"a", "", "", ""}, {"", "", "", ""}}, {}},
        ListCase{"EmptyRowBeforeNamedRow",
                 {{"a", "", "", ""}, {"", "", "", ""}, {"", "", "", ""}, {"d", "", "", ""}},
                 {{2, kName, kEnds, 0}, {3, kName, kEnds, 0}}},
        ListCase{"NamelessRowWithTextAtTheEnd",
                 {{"a", "", "", ""}, {"", "", "7", ""}},
                 {{2, kName, kEnds, 0}}},
        ListCase{"RepeatedNamesFoldOnlyAToZ",
                 {{"Praha", "", "", ""},
                  {"PRAHA", "", "", ""},
                  {"praha", "", "", ""},
                  {"Brno", "", "", ""}},
                 {{1, kName, kRepeated, 3}, {2, kName, kRepeated, 3}, {3, kName, kRepeated, 3}}},
        // CP1250: "Žluť" and "ŽLUť" are one name, "žluť" another: only A to Z fold.
        ListCase{"Cp1250NamesKeepDiacriticCase",
                 {{"\x8Elu\x9D", "", "", ""},
                  {"\x9Elu\x9D", "", "", ""},
                  {"\x8ELU\x9D", "", "", ""},
                  {"\x8Elu\x9D", "", "", ""}},
                 {{1, kName, kRepeated, 3}, {3, kName, kRepeated, 3}, {4, kName, kRepeated, 3}}},
        ListCase{"Utf8NamesToo",
                 {{"\xC5\xBDlu\xC5\xA5 A", "", "", ""},
                  {"\xC5\xBElu\xC5\xA5 a", "", "", ""},
                  {"\xC5\xBDlu\xC5\xA5 a", "", "", ""}},
                 {{1, kName, kRepeated, 2}, {3, kName, kRepeated, 2}}},
        ListCase{"CellsOfOneRowInColumnOrder",
                 {{"a", "", "", ""}, {"", "x", "", "q"}},
                 {{2, kName, kEnds, 0},
                  {2, kPath, ProblemKind::kPathNotAbsolute, 0},
                  {2, kFormat, ProblemKind::kFormatStrayLetter, 0}}}),
    [](const auto& info) { return info.param.name; });

TEST(ListCheckTest, TheHeadingRowIsNeverFlagged) {
    // Row 1 has a bad name, path and format, so the check has something to find and the silence
    // about row 0 means something.
    EntryTable table = TableOf({{"", "x", "", "''"}});
    table.SetCell(kName, 0, "");  // even a heading row as odd as this
    const ListCheck check(table, FormatSettings::CzechDefaults());
    // ProblemAt takes the column first and the row second, the reverse of the order in
    // CellProblem.
    for (int col = kName; col <= kFormat; ++col) EXPECT_FALSE(check.ProblemAt(col, 0));
    for (const CellProblem& p : check.Problems()) EXPECT_EQ(p.row, 1);
}

// ---- Keeping up with changes ---------------------------------------------------------------

// Listens after the check, as the grid's model does, and collects the rows the check reports
// after each notice of the table.
struct Follower : EntryTable::Listener {
    explicit Follower(ListCheck& c) : check(c) {}
    void RowCountChanged(int, int) override { Take(); }
    void RowsChanged(int, int) override { Take(); }
    void RowsShifted(int, int, int) override {
        ++shifts;
        Take();
    }
    void RowsSwapped(int, int) override {
        ++swaps;
        Take();
    }
    // Taking the rows also clears them in the check, so the next notice reports only its own. A
    // span whose first row lies past its last adds nothing.
    void Take() {
        const ListCheck::RowSpan span = check.TakeChangedRows();
        for (int r = span.firstRow; r <= span.lastRow; ++r) reported.push_back(r);
    }
    // Not owned; the check must outlive the follower.
    ListCheck& check;
    // May hold a row several times, as one operation can raise several notices. The test empties
    // it before each step.
    std::vector<int> reported;
    int shifts = 0;
    int swaps = 0;
};

// Every cell's problem as a fresh check sees it, row by row.
std::vector<std::vector<std::string>> Verdicts(const ListCheck& check) {
    // Slot 0 belongs to the heading row and stays empty, so an index here is the row number
    // itself.
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(check.RowCount()));
    for (int r = 1; r < check.RowCount(); ++r) {
        for (int c = kName; c <= kFormat; ++c) {
            const auto p = check.ProblemAt(c, r);
            // An empty string means no problem. That is unambiguous because no kind has an empty
            // text, which EveryKindHasAText checks.
            rows[static_cast<std::size_t>(r)].push_back(
                p ? DescribeProblem(*p, TextEncoding::kCp1250) : "");
        }
    }
    return rows;
}

TEST(ListCheckTest, FollowsEditsInsertsDeletesAndSwapsAsAFreshCheckSeesThem) {
    // Few values, so that repeats, names differing only in case and empty names turn up all the
    // time. The last two are the CP1250 names that must not fold together.
    const std::vector<std::string> names = {"", "a", "A", "b", "\x8Elu\x9D", "\x9Elu\x9D"};
    const std::vector<std::string> paths = {"", "C:\\x", "x", "http://", "C:\\a|b"};
    const std::vector<std::string> formats = {"", "hh:nn", "v", "''"};
    // A fixed seed makes the run repeatable: the step number in a failure's trace leads to the
    // same table again.
    std::mt19937 random(14);
    // Returns a copy, which matters for pick({"", "1"}), where the vector is a temporary.
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[random() % from.size()];
    };

    EntryTable table = TableOf({{"a", "C:\\x", "", ""}, {"b", "", "", ""}});
    ListCheck check(table, FormatSettings::CzechDefaults());
    Follower follower(check);
    table.AddListener(&follower);

    for (int step = 0; step < 1500; ++step) {
        SCOPED_TRACE(step);
        const auto before = Verdicts(check);
        follower.reported.clear();
        const int rows = table.RowCount();
        // Of ten values, 0 to 4 edit a cell, 5 and 6 insert, 7 and 8 delete, and 9 swaps two rows.
        const int op = static_cast<int>(random() % 10);
        // A data row from 1 to rows - 1. The max keeps the divisor at 1 when only the heading is
        // left, where rows - 1 would be 0.
        const int row =
            1 + static_cast<int>(random() % static_cast<unsigned>(std::max(rows - 1, 1)));
        // With no data row an edit has no target, so the values 0 to 4 fall through to the insert
        // below and the table grows again.
        if (op < 5 && rows > 1) {
            const int col = kName + static_cast<int>(random() % 4);
            table.SetCell(col, row,
                          col == kName     ? pick(names)
                          : col == kPath   ? pick(paths)
                          : col == kFormat ? pick(formats)
                                           : pick({"", "1"}));
        } else if (op < 7) {
            table.MoveCurrentCell(kName, row);
            // The flag is set in about two of three cases, so that inserting and deleting are
            // tried in both of its states.
            table.SetGridClicked(random() % 3 != 0);
            table.InsertRow();
        } else if (op < 9) {
            table.MoveCurrentCell(kName, row);
            table.SetGridClicked(random() % 3 != 0);
            table.DeleteRow();
        } else if (rows > 2) {
            table.MoveCurrentCell(kName, row);
            // Swaps with the row below, or with the row above when the current one is the last.
            // Having more than two rows, the heading included, guarantees such a neighbour.
            table.MoveCurrentRow(row < rows - 1 ? 1 : -1);
        }

        // The yardstick: a check without any history that reads the finished table in one go.
        EntryTable copy = table;
        const ListCheck fresh(copy, FormatSettings::CzechDefaults());
        const auto after = Verdicts(check);
        // Stops at the first difference, since later steps would only repeat or blur it.
        ASSERT_EQ(after, Verdicts(fresh));
        // A row whose verdict changed must have been reported, so a view repaints it.
        for (int r = 1; r < static_cast<int>(after.size()); ++r) {
            // Rows are compared by number, so after an insert or delete a row counts as changed
            // when the row moved into its place has another verdict. The size test comes first to
            // keep before[r] in range.
            if (r < static_cast<int>(before.size()) && before[r] == after[r]) continue;
            // A row number that did not exist before and has four empty verdicts needs no report,
            // as there is no mark to draw. Growing from 3 rows to 4 makes this row 3.
            if (r >= static_cast<int>(before.size()) && after[r] == std::vector<std::string>(4))
                continue;
            EXPECT_NE(std::find(follower.reported.begin(), follower.reported.end(), r),
                      follower.reported.end())
                << "row " << r;
        }
    }
    // Without these two counts the test could pass even if the random steps no longer reached the
    // shift and swap notices.
    EXPECT_GT(follower.shifts, 100) << "inserts and deletes in the middle took the shift path";
    EXPECT_GT(follower.swaps, 50);
    // The follower is destroyed before the table, which must not be left holding its pointer.
    table.RemoveListener(&follower);
}

// ---- Checking a long list in passes after a load --------------------------------------------

// The kind of every cell's problem and, for a repeated name, the number of rows counted.
std::vector<std::pair<ProblemKind, int>> Kinds(const ListCheck& check) {
    // A flat list with four entries per row, beginning at row 1: entry i belongs to row i / 4 + 1,
    // so entry 5 is the second column of row 2.
    std::vector<std::pair<ProblemKind, int>> kinds;
    for (int r = 1; r < check.RowCount(); ++r) {
        for (int c = kName; c <= kFormat; ++c) {
            const auto p = check.ProblemAt(c, r);
            kinds.emplace_back(p ? p->kind : ProblemKind::kNone, p ? p->count : 0);
        }
    }
    return kinds;
}

TEST(ListCheckTest, APassShowsOnlyTrueProblemsAndEndsAsAFullCheck) {
    const std::vector<std::string> names = {"", "a", "A", "b", "c", "\x8Elu\x9D", "\x9Elu\x9D"};
    const std::vector<std::string> paths = {"", "C:\\x", "x", "http://", "C:\\a|b"};
    const std::vector<std::string> formats = {"", "hh:nn", "v", "''"};
    std::mt19937 random(21);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[random() % from.size()];
    };
    Entries entries;
    // More rows than kRowsPerPass, so that the reset cannot finish the check and leaves a pass
    // pending.
    for (int i = 0; i < ListCheck::kRowsPerPass + 900; ++i) {
        // Mostly distinct names, so that a repeat or a missing name is somewhere in the middle.
        const std::string name = random() % 50 == 0 ? pick(names) : "n" + std::to_string(i);
        // Braces evaluate their parts from left to right, so the seed gives the same list with any
        // compiler.
        entries.push_back({name, pick(paths), "", pick(formats)});
    }
    EntryTable source = TableOf(entries);
    EntryTable table;
    ListCheck check(table, FormatSettings::CzechDefaults(), ListCheck::AfterReset::kCheckInPasses);
    // The check already watches the empty table, and the assignment inside ResetAround reaches it
    // as a reset, as a load would.
    table.ResetAround([&] { table = source; });

    ASSERT_TRUE(check.PassPending());
    // Discards what the reset itself reported.
    check.TakeChangedRows();
    EXPECT_TRUE(check.Problems().empty()) << "an unchecked row shows nothing";

    for (int step = 0; check.PassPending(); ++step) {
        SCOPED_TRACE(step);
        // A pass that stops making progress fails here instead of looping for ever.
        ASSERT_LT(step, 200);
        const int rows = table.RowCount();
        // Needs no guard against a zero divisor: at most 200 steps run, and they cannot delete a
        // list this long.
        const int row = 1 + static_cast<int>(random() % static_cast<unsigned>(rows - 1));
        // The values 3 and 4 leave the table alone, so that some portions of the pass run with no
        // edit in between.
        switch (random() % 5) {
            case 0:
                table.SetCell(kName, row, pick(names));
                break;
            case 1:
                table.MoveCurrentCell(kName, row);
                table.SetGridClicked(true);
                if (random() % 2 == 0) {
                    table.InsertRow();
                } else {
                    table.DeleteRow();
                }
                break;
            case 2:
                // Checks a row out of turn, which must not make the pass count it twice later on.
                check.CheckRow(row);
                break;
            default:
                break;
        }
        // Clears the rows reported for the edit, so that the span taken below covers CheckPending
        // alone.
        check.TakeChangedRows();
        const auto before = Kinds(check);
        // The portion may be 0, which must do no harm.
        check.CheckPending(static_cast<int>(random() % 200));
        const ListCheck::RowSpan span = check.TakeChangedRows();
        const auto after = Kinds(check);

        EntryTable copy = table;
        // The temporary check lives until Kinds has returned its own vector, so nothing refers to
        // it afterwards.
        const auto truth = Kinds(ListCheck(copy, FormatSettings::CzechDefaults()));
        ASSERT_EQ(after.size(), truth.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            const int r = static_cast<int>(i / 4) + 1;
            SCOPED_TRACE(r);
            // Never a problem that is not there, nor more rows of a name than hold it.
            if (after[i].first != ProblemKind::kNone) {
                ASSERT_EQ(after[i].first, truth[i].first);
                // A count may lag behind while rows are still unchecked: a name held by three
                // rows, two of them checked, may show 2 but never 4.
                ASSERT_LE(after[i].second, truth[i].second);
            }
            // A cell whose mark changed was reported, so a view repaints it.
            if (after[i] != before[i]) {
                // The report is one span, so it may take in unchanged rows between the changed
                // ones.
                ASSERT_TRUE(span.firstRow <= r && r <= span.lastRow);
            }
        }
        // Missing problems are allowed only while the pass runs; once it ends, the result must
        // equal the full check.
        if (!check.PassPending()) {
            EXPECT_EQ(after, truth);
        }
    }
    // With nothing pending any more, this must leave the problems as they are.
    check.FinishPass();
    EXPECT_EQ(check.Problems().size(), CheckAll(table).size());
}

TEST(ListCheckTest, AShortListIsCheckedWithinTheReset) {
    EntryTable table;
    ListCheck check(table, FormatSettings::CzechDefaults(), ListCheck::AfterReset::kCheckInPasses);
    table.ResetAround([&] { table = TableOf({{"a", "x", "", ""}, {"a", "", "", ""}}); });
    EXPECT_FALSE(check.PassPending());
    // The name "a" is flagged in both rows, and the path "x" in row 1 is not absolute.
    EXPECT_EQ(check.Problems().size(), 3u);
}

// ---- Texts ---------------------------------------------------------------------------------

// The texts are UTF-8 whatever the list's encoding; the heading is taken over from the table's.
TEST(ListCheckTest, LinesNameRowAndColumnHeading) {
    for (const std::string_view start : {"", "\xEF\xBB\xBF"}) {
        const FileEncoding encoding = DetectEncoding(start);
        SCOPED_TRACE(encoding.name);
        EntryTable table = TableOf({{"a", "", "", ""}, {"b", "x", "", "dd v"}});
        table.SetEncoding(encoding);
        const std::vector<CellProblem> problems = CheckAll(table);
        ASSERT_EQ(problems.size(), 2u);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the line begins with this text.
        EXPECT_EQ(DescribeProblemLine(problems[0], table).rfind("Řádek 2, Cesta: ", 0), 0u);
        EXPECT_EQ(DescribeProblemLine(problems[1], table).rfind("Řádek 2, Formát D/T: ", 0), 0u);
        EXPECT_NE(DescribeProblem(problems[1], encoding.Text()).find("„v“"), std::string::npos)
            << "the stray letter in Czech quotes";
    }
}

TEST(ListCheckTest, EveryKindHasAText) {
    for (auto kind : {ProblemKind::kNameEndsList, ProblemKind::kNameRepeated,
                      ProblemKind::kPathNotAbsolute, ProblemKind::kPathWithoutHost,
                      ProblemKind::kPathInvalidAddress, ProblemKind::kPathBadCharacter,
                      ProblemKind::kFormatStrayLetter, ProblemKind::kFormatEmpty}) {
        EXPECT_FALSE(DescribeProblem({1, kName, kind, "x", 2}, TextEncoding::kCp1250).empty());
    }
    EXPECT_NE(
        DescribeProblem({1, kPath, ProblemKind::kPathBadCharacter, "\t", 0}, TextEncoding::kCp1250)
            .find("(kód 9)"),
        std::string::npos);
}

// ---- Keys in the file that a load never reads ---------------------------------------------

TEST(UnreadKeysTest, ListsEveryKeyALoadSkipsWithItsLine) {
    const std::string bytes = test::ReadBytes(LOMTRAK_TEST_DATA "/unread_keys.ini");
    using R = UnreadKey::Reason;
    using Key = std::tuple<std::size_t, std::string, R, std::size_t>;
    std::vector<Key> found;
    for (const UnreadKey& k : UnreadEntryKeys(bytes)) {
        found.emplace_back(k.line, k.key, k.reason, k.detail);
    }
    // For a key after the list's end the last number is the last entry that is still read, here 2.
    // A leading zero as in 01N or a blank as in "2 N" makes a key that is no entry key at all.
    const std::vector<Key> expected = {
        {5, "1n", R::kDuplicate, 3},     {7, "01N", R::kNotEntryKey, 0},
        {9, "3C", R::kAfterListEnd, 2},  {10, "4N", R::kAfterListEnd, 2},
        {12, "2 N", R::kNotEntryKey, 0}, {16, "1N", R::kLaterSection, 0},
    };
    EXPECT_EQ(found, expected);

    // A UTF-16LE copy of the file has the same findings on the same lines.
    const std::string utf16 = "\xFF\xFE" + Utf8ToUtf16Le(bytes).value();
    std::vector<Key> foundInUtf16;
    for (const UnreadKey& k : UnreadEntryKeys(utf16)) {
        foundInUtf16.emplace_back(k.line, k.key, k.reason, k.detail);
    }
    EXPECT_EQ(foundInUtf16, expected);

    // The findings agree with what a load reads.
    EntryTable table;
    LoadEntries(table, LOMTRAK_TEST_DATA "/unread_keys.ini");
    // The heading row plus entries 1 and 2, which matches the 2 in the findings above.
    EXPECT_EQ(table.RowCount(), 3);
    EXPECT_EQ(table.Cell(kName, 1), "Praha");
    EXPECT_EQ(table.Cell(kName, 2), "Brno");

    EXPECT_EQ(DescribeUnreadKeyLine(UnreadEntryKeys(bytes)[2]),
              "Soubor, řádek 9: klíč 3C se nenačte, seznam končí před položkou 3 (chybí její "
              "název).");
}

TEST(UnreadKeysTest, NothingToReportInAWellKeptFile) {
    // The empty 3N closes the list and is no finding itself, and 9N under [Other] is not looked
    // at.
    EXPECT_TRUE(UnreadEntryKeys("[Main]\n1N=a\n1C=b\n2N=c\n2F=hh\n3N=\n[Other]\n9N=x\n").empty());
    EXPECT_TRUE(UnreadEntryKeys("").empty());
    // Without a name for entry 1 every entry key is unread, entry 1's name excepted.
    const auto unread = UnreadEntryKeys("[Main]\n1C=b\n2N=c\n");
    ASSERT_EQ(unread.size(), 2u);
    EXPECT_EQ(unread[0].key, "1C");
    // No entry is read at all, so the last one read is number 0.
    EXPECT_EQ(unread[1].detail, 0u);
}

// Entries need not stand in number order, nor their keys in a row: each key is judged by the
// first line of it in the block, wherever that stands.
TEST(UnreadKeysTest, KeysAnywhereInTheBlockAreJudgedAsALoadReadsThem) {
    using R = UnreadKey::Reason;
    using Key = std::tuple<std::size_t, std::string, R, std::size_t>;
    const struct {
        std::string_view file;
        std::vector<Key> expected;
    } cases[] = {
        {"[Main]\n2N=b\n1N=a\n2C=x\n", {}},
        {"[Main]\n3N=c\n1N=a\n2N=b\n3N=d\n", {{5, "3N", R::kDuplicate, 2}}},
        // Beyond every list the file could hold: never read, however often written.
        {"[Main]\n1N=a\n7N=x\n7N=y\n",
         {{3, "7N", R::kAfterListEnd, 1}, {4, "7N", R::kAfterListEnd, 1}}},
        {"[Main]\n1N=a\n2N=\n2c=x\n3n=y\n1C=z\n1c=w\n",
         {{4, "2c", R::kAfterListEnd, 1},
          {5, "3n", R::kAfterListEnd, 1},
          {7, "1c", R::kDuplicate, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file));
        std::vector<Key> found;
        for (const UnreadKey& k : UnreadEntryKeys(c.file)) {
            found.emplace_back(k.line, k.key, k.reason, k.detail);
        }
        EXPECT_EQ(found, c.expected);
    }
}

// A name line without '=', or whose value starts with NUL, is an empty name: the list ends there.
TEST(UnreadKeysTest, AnEmptyNameEndsTheListHoweverItIsSpelled) {
    // The second text holds a NUL, at which a plain literal would be cut off, so its length of 23
    // bytes is given. It must be adjusted when the text changes.
    for (const std::string_view file : {std::string_view("[Main]\n1N=a\n2N\n3N=c\n"),
                                        std::string_view("[Main]\n1N=a\n2N=\0b\n3N=c\n", 23)}) {
        SCOPED_TRACE(std::string(file));
        const auto unread = UnreadEntryKeys(file);
        ASSERT_EQ(unread.size(), 1u);
        EXPECT_EQ(unread[0].key, "3N");
        EXPECT_EQ(unread[0].line, 4u);
        EXPECT_EQ(unread[0].reason, UnreadKey::Reason::kAfterListEnd);
    }
}

}  // namespace
}  // namespace lomtrak
