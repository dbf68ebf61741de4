/*
 * Searches the names of small tables and checks which row each search hits and what that does to
 * the table. A NameSearch remembers its last hit between calls, so the tests call Restart once and
 * then FindNext repeatedly on the same object. A hit is returned as a row number from 1 and
 * becomes the table's current row; 0 means that nothing was found.
 */
#include "core/name_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_files.h"

namespace lomtrak {
namespace {

// Gives every row the same path, so a test can place the searched text outside the names.
EntryTable TableOf(const std::vector<std::string>& names, const std::string& path = "") {
    return test::TableOfNames(names, [&path](const std::string&) { return path; });
}

// Repeats one search as a user pressing the button would. Both the table and the search carry
// state from one press to the next, so neither may be const.
std::vector<int> Hits(EntryTable& table, NameSearch& search, const std::string& text,
                      bool matchCase, int presses) {
    std::vector<int> hits;
    for (int i = 0; i < presses; ++i) hits.push_back(search.FindNext(table, text, matchCase));
    return hits;
}

TEST(NameSearchTest, FindsDownwardAndWraps) {
    struct Case {
        const char* name;
        bool matchCase;
        std::vector<int> hits;
    };
    // Folded, "praha" matches rows 1 and 3 in turn. With case it matches only "praha 2", so each
    // press wraps round to row 3 again.
    for (const Case& c :
         {Case{"case folded", false, {1, 3, 1, 3}}, Case{"match case", true, {3, 3, 3, 3}}}) {
        SCOPED_TRACE(c.name);
        EntryTable table = TableOf({"Praha", "Brno", "praha 2"});
        NameSearch search;
        search.Restart();
        EXPECT_EQ(Hits(table, search, "praha", c.matchCase, 4), c.hits);
    }
}

TEST(NameSearchTest, FoldsOnlyAsciiLetters) {
    // "ŽIŽ", "ŽiŽ" and "žiž" in CP1250.
    EXPECT_TRUE(NameSearch::NameMatches("\x8Ei\x8E", "\x8EI\x8E", false));
    // 9E and 8E are the small and the capital letter in CP1250, and they stay different even when
    // case is ignored.
    EXPECT_FALSE(NameSearch::NameMatches("\x9Ei\x9E", "\x8EI\x8E", false));
    EXPECT_FALSE(NameSearch::NameMatches("anything", "", false)) << "an empty text matches nothing";
    EXPECT_FALSE(NameSearch::NameMatches("Brno", "brno", true));
}

TEST(NameSearchTest, HitMovesTheCurrentRowAsAClick) {
    EntryTable table = TableOf({"Praha", "Brno", "Ostrava"});
    // A column other than the first, so that a hit resetting the column would be noticed.
    table.MoveCurrentCell(kPath, 1);
    NameSearch search;
    search.Restart();

    EXPECT_EQ(search.FindNext(table, "ostr", false), 3);
    EXPECT_EQ(table.Row(), 3);
    EXPECT_EQ(table.Col(), kPath) << "the current column stays";
    EXPECT_EQ(table.LastRow(), 3);
    EXPECT_TRUE(table.GridClicked());
    EXPECT_EQ(search.FindNext(table, "a", false), 1)
        << "the next search starts below the hit and wraps, passing over Ostrava";
}

TEST(NameSearchTest, HitOnTheCurrentRowRaisesNothing) {
    EntryTable table = TableOf({"Praha", "Brno"});
    table.MoveCurrentCell(kName, 2);
    table.MoveCurrentCell(kName, 1);  // snapshot of row 1
    table.WriteSelectedRow(kName, "Praha");
    // Cleared so that a hit which acts like a click would show by setting it again.
    table.SetGridClicked(false);
    NameSearch search;
    search.Restart();

    EXPECT_EQ(search.FindNext(table, "Praha", true), 1);
    EXPECT_FALSE(table.GridClicked());
    EXPECT_EQ(table.LastCellText(), "Praha");
}

TEST(NameSearchTest, ContinuesBelowTheLastHitWhateverIsSelected) {
    std::vector<std::string> names(8, "x");
    names[4] = "Kamera 5";
    names[1] = "Kamera 2";
    names[6] = "Kamera 7";
    EntryTable table = TableOf(names);
    NameSearch search;
    search.Restart();
    EXPECT_EQ(search.FindNext(table, "kamera", false), 2);
    EXPECT_EQ(search.FindNext(table, "kamera", false), 5);
    // Selects row 2 again. A search that started from the selection would return 5 once more
    // instead of 7.
    table.MoveCurrentCell(kName, 2);
    EXPECT_EQ(search.FindNext(table, "kamera", false), 7);
}

TEST(NameSearchTest, EndsWithoutHitsAndAfterRowsWentAway) {
    EntryTable table = TableOf({"a", "b"}, "praha");
    NameSearch search;
    search.Restart();
    EXPECT_EQ(search.FindNext(table, "praha", false), 0) << "only names are searched";
    EXPECT_EQ(search.FindNext(table, "", false), 0);

    EntryTable empty = TableOf({});
    // Leaves only the heading row, so there is no name to search.
    empty.SetRowCount(1);
    EXPECT_EQ(search.FindNext(empty, "a", false), 0);

    EntryTable longer = TableOf({"a", "b", "c", "d", "e"});
    NameSearch beyond;
    beyond.Restart();
    EXPECT_EQ(beyond.FindNext(longer, "e", false), 5);
    // Rows 1 and 2 remain while the last hit was row 5, so the next start lies beyond the end.
    longer.SetRowCount(3);
    EXPECT_EQ(beyond.FindNext(longer, "a", false), 1) << "a start beyond the end wraps";
}

}  // namespace
}  // namespace lomtrak
