/*
 * Checks the table of entries on its own: row counts, selection, insert, delete and move, the
 * one-cell undo, the changed flag, text encodings and the notices to listeners. Tests mostly build
 * a table from a few names, act on it, and read back names, numbers, the current cell and the last
 * selected cell with its remembered text. Small listeners record the notices, or read the table
 * while being told, which shows in what order a change and its notices happen. Row 0 is the
 * heading throughout, so data rows start at 1 and a row count includes the heading.
 */
#include "core/entry_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "tests/test_files.h"

namespace lomtrak {
namespace {

// Records what a view would be told, so tests can check the edit bar refill order and the
// notifications a model relies on.
struct RecordingListener : EntryTable::Listener {
    // Filled in the order of the calls. The first two hold column and row, `rowCounts` holds the
    // old and the new count.
    std::vector<std::pair<int, int>> selected;
    std::vector<std::pair<int, int>> current;
    std::vector<std::pair<int, int>> rowCounts;
    void CellSelected(int col, int row) override { selected.emplace_back(col, row); }
    void CurrentCellChanged(int col, int row) override { current.emplace_back(col, row); }
    void RowCountChanged(int oldCount, int newCount) override {
        rowCounts.emplace_back(oldCount, newCount);
    }
};

// A table as a load of these names would leave it: entry n in row n, numbered.
EntryTable TableOf(const std::vector<std::string>& names) {
    // A path is derived from its name, "patha" for "a", so a test can tell whether the fields of
    // an entry stayed together when rows moved.
    return test::TableOfNames(names, [](const std::string& name) { return "path" + name; });
}

// Leaves out the heading, so the entry at index 0 is data row 1.
std::vector<std::string> Names(const EntryTable& table) {
    std::vector<std::string> names;
    for (int r = 1; r < table.RowCount(); ++r) names.push_back(std::string(table.Cell(kName, r)));
    return names;
}

std::vector<std::string> Numbers(const EntryTable& table) {
    std::vector<std::string> numbers;
    for (int r = 1; r < table.RowCount(); ++r)
        numbers.push_back(std::string(table.Cell(kNumber, r)));
    return numbers;
}

using Strings = std::vector<std::string>;

TEST(EntryTableTest, StartsLikeAFreshGrid) {
    EntryTable table;
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Col(), kName);
    EXPECT_EQ(table.Row(), 1);
    EXPECT_EQ(table.LastCellText(), "");
    // Row 0 as the last selected row means that no cell was selected so far, although the current
    // cell is already the name in row 1. Several tests below rely on this difference.
    EXPECT_EQ(table.LastCol(), 0);
    EXPECT_EQ(table.LastRow(), 0);
    EXPECT_FALSE(table.GridClicked());
}

TEST(EntryTableTest, RowCountRules) {
    EntryTable table = TableOf({"a", "b", "c"});
    table.SetRowCount(0);
    EXPECT_EQ(table.RowCount(), 1) << "the heading row always stays";
    EXPECT_EQ(table.Cell(kName, 0), "Nazev");

    // The count was cut to the heading alone, so rows 1 to 3 are new ones here.
    table.SetRowCount(4);
    EXPECT_EQ(Names(table), (Strings{"", "", ""})) << "dropped rows never come back";
    EXPECT_EQ(Numbers(table), (Strings{"", "", ""})) << "raising the count adds no numbers";

    table.SetCell(kName, 7, "ghost");
    EXPECT_EQ(table.Cell(kName, 7), "");
    // Row 7 did not exist when "ghost" was written, as the table ended at row 3. With a count of 9
    // it does exist, and would show a text that had been kept somewhere.
    table.SetRowCount(9);
    EXPECT_EQ(table.Cell(kName, 7), "") << "a write to a missing row must not reappear";
    // There is no column 9, and reading it gives an empty text.
    EXPECT_EQ(table.Cell(9, 1), "");
}

TEST(EntryTableTest, DroppingTheCurrentRowMovesUpAndSelects) {
    EntryTable table = TableOf({"a", "b", "c", "d"});
    ASSERT_TRUE(table.MoveCurrentCell(kPath, 4));
    // Added after the first selection, so that the list below holds just the notice caused by the
    // dropped rows.
    RecordingListener listener;
    table.AddListener(&listener);

    // A count of 3 leaves rows 0 to 2. The current row 4 is gone, so the last remaining row
    // becomes current in the same column, and its text "pathb" is remembered as if it had been
    // selected.
    table.SetRowCount(3);
    EXPECT_EQ(table.Row(), 2);
    EXPECT_EQ(table.Col(), kPath);
    EXPECT_EQ(table.LastCellText(), "pathb");
    EXPECT_EQ(table.LastRow(), 2);
    EXPECT_EQ(listener.selected, (std::vector<std::pair<int, int>>{{kPath, 2}}));
    EXPECT_FALSE(table.GridClicked()) << "a move caused by dropped rows is no click";
}

TEST(EntryTableTest, SelectionSnapshotsBeforeTheHookAndOnlyOnRealMoves) {
    EntryTable table = TableOf({"a", "b", "c"});
    // Reads the table from inside the notice. That pins the order of a selection: the text is
    // remembered first, then listeners are told, and the current cell moves last. A view that
    // fills its fields in this notice depends on that order.
    struct Hook : EntryTable::Listener {
        EntryTable* table = nullptr;
        std::string seenText;
        int seenRow = -1;
        void CellSelected(int, int) override {
            seenText = table->LastCellText();
            seenRow = table->Row();
        }
    } hook;
    hook.table = &table;
    table.AddListener(&hook);

    EXPECT_FALSE(table.MoveCurrentCell(kName, 1)) << "the cell that is already current";
    // No selection took place, so there is no remembered cell yet. A move to the current cell must
    // not take a new snapshot.
    EXPECT_EQ(table.LastRow(), 0);

    EXPECT_TRUE(table.MoveCurrentCell(kName, 3));
    EXPECT_EQ(hook.seenText, "c") << "the snapshot is taken before the edit bar is filled";
    EXPECT_EQ(hook.seenRow, 1) << "the selection step runs before the current cell moves";
    EXPECT_EQ(table.Row(), 3);
    EXPECT_FALSE(table.MoveCurrentCell(kName, 0)) << "the heading is not selectable";
    EXPECT_FALSE(table.MoveCurrentCell(kNumber, 2)) << "the number column is not selectable";
}

// `names` is the list expected after the command. `row` is checked both as the current row and as
// the last selected one, because insert and delete also select a cell.
struct RowCommandCase {
    const char* name;
    bool gridClicked;
    int currentRow;
    bool insert;
    Strings names;
    int row;  // current row afterwards
    std::string lastCellText;
};

class RowCommandTest : public ::testing::TestWithParam<RowCommandCase> {};

TEST_P(RowCommandTest, ActsWhereGridClickedSays) {
    const RowCommandCase& c = GetParam();
    EntryTable table = TableOf({"a", "b", "c"});
    // For row 1 this does nothing, since that cell is current from the start and LastRow stays 0.
    // That LastRow is 1 afterwards is then the command's own doing.
    table.MoveCurrentCell(kName, c.currentRow);
    table.SetGridClicked(c.gridClicked);

    if (c.insert) {
        table.InsertRow();
    } else {
        table.DeleteRow();
    }
    EXPECT_EQ(Names(table), c.names);
    EXPECT_EQ(table.Row(), c.row);
    EXPECT_EQ(table.LastRow(), c.row);
    EXPECT_EQ(table.LastCellText(), c.lastCellText);
    Strings numbers;
    for (std::size_t i = 1; i <= c.names.size(); ++i) numbers.push_back(std::to_string(i));
    EXPECT_EQ(Numbers(table), numbers) << "numbers stay 1 to R - 1";
}

// With the flag set the command works at the current row, otherwise at the end. Deleting row 2 of
// a, b, c brings "c" up into it, and "c" becomes the remembered text. Deleting the last row 3
// leaves row 2 current with "b". An append leaves row 2 current and remembers its "b", not the new
// empty text.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowCommandTest,
    ::testing::Values(
        RowCommandCase{"InsertAtFirstRow", true, 1, true, {"", "a", "b", "c"}, 1, ""},
        RowCommandCase{"InsertAtMiddleRow", true, 2, true, {"a", "", "b", "c"}, 2, ""},
        RowCommandCase{"InsertAppendsWhenNotClicked", false, 2, true, {"a", "b", "c", ""}, 2, "b"},
        RowCommandCase{"DeleteAtMiddleRow", true, 2, false, {"a", "c"}, 2, "c"},
        RowCommandCase{"DeleteAtLastRowMovesUp", true, 3, false, {"a", "b"}, 2, "b"},
        RowCommandCase{"DeleteRemovesLastWhenNotClicked", false, 1, false, {"a", "b"}, 1, "a"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EntryTableTest, InsertAtEndClearsGridClickedAndDeletedEntryStaysGone) {
    EntryTable table = TableOf({"a", "b", "c"});
    table.MoveCurrentCell(kName, 2);
    table.SetGridClicked(false);
    // The flag is off, so the last entry "c" goes although row 2 is current.
    table.DeleteRow();
    table.SetGridClicked(true);
    // The flag was set just before to show that this command ignores it and then clears it. The
    // new row 3 takes the place of the deleted "c" and must not show its fields again.
    table.InsertRowAtEnd();
    EXPECT_FALSE(table.GridClicked());
    EXPECT_EQ(Names(table), (Strings{"a", "b", ""}));
    EXPECT_EQ(table.Cell(kNumber, 3), "3");
    EXPECT_EQ(table.Cell(kPath, 3), "");
}

TEST(EntryTableTest, DeletingTheOnlyRowSelectsTheHeading) {
    EntryTable table = TableOf({"a"});
    table.SetGridClicked(true);
    table.DeleteRow();
    EXPECT_EQ(table.RowCount(), 1);
    // Without data rows the selection falls back to the name column of the heading, and its text
    // is what is remembered.
    EXPECT_EQ(table.LastCellText(), "Nazev");
    EXPECT_EQ(table.LastCol(), kName);
    EXPECT_EQ(table.LastRow(), 0);

    table.DeleteRow();
    EXPECT_EQ(table.RowCount(), 1) << "delete on a table without data rows changes nothing";
    // The byte E1 is the accented letter in CP1250, the encoding of a new table's cells.
    EXPECT_EQ(table.Cell(kFormat, 0), "Form\xE1t D/T");
}

// Every row is text of the table's encoding, the heading included, whatever came before.
TEST(EntryTableTest, HeadingsAreWrittenInTheTablesEncoding) {
    struct Case {
        const char* start;  // of a file of the encoding
        const char* format;
    };
    EntryTable table = TableOf({"a"});
    EXPECT_EQ(table.Encoding(), FileEncoding{}) << "a new table's cells are CP1250";
    // The marks stand for UTF-8 and little-endian UTF-16; in both cases the heading is expected as
    // UTF-8, where the accented letter takes the two bytes C3 A1. The last case has no mark and
    // goes back to CP1250, so the heading must be rewritten in that direction too.
    for (const Case& c : {Case{"\xEF\xBB\xBF", "Form\xC3\xA1t D/T"},
                          Case{"\xFF\xFE", "Form\xC3\xA1t D/T"}, Case{"", "Form\xE1t D/T"}}) {
        const FileEncoding encoding = DetectEncoding(c.start);
        SCOPED_TRACE(encoding.name);
        table.SetEncoding(encoding);
        EXPECT_EQ(table.Encoding(), encoding);
        EXPECT_EQ(table.Cell(kFormat, 0), c.format);
        EXPECT_EQ(table.Cell(kName, 0), "Nazev");
        EXPECT_EQ(table.Cell(kName, 1), "a") << "the data cells are the caller's to convert";
    }
}

TEST(EntryTableTest, InsertIntoAnEmptyTableAppendsRowOne) {
    EntryTable table = TableOf({});
    table.SetRowCount(1);
    table.SetGridClicked(true);
    // The flag asks for an insert at the current row, but there is no data row to shift. The
    // command appends instead and makes the new row's name the current cell.
    table.InsertRow();
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(kNumber, 1), "1");
    EXPECT_EQ(table.Cell(kName, 0), "Nazev") << "the heading is never shifted";
    EXPECT_EQ(table.Col(), kName);
    EXPECT_EQ(table.Row(), 1);
    EXPECT_EQ(table.LastRow(), 1);
}

TEST(EntryTableTest, UndoRestoresTheSelectedCellOnly) {
    EntryTable table = TableOf({"a", "b", "c"});
    table.MoveCurrentCell(kName, 3);
    table.WriteSelectedRow(kName, "typed");
    table.WriteSelectedRow(kPath, "new path");
    // Writes the remembered text back into the one cell that was selected last, here the name in
    // row 3. The path was typed into the same row but was not the selected cell, so it stays.
    table.UndoCell();
    EXPECT_EQ(table.Cell(kName, 3), "c");
    EXPECT_EQ(table.Cell(kPath, 3), "new path");
    table.UndoCell();
    EXPECT_EQ(table.Cell(kName, 3), "c") << "repeating changes nothing further";
}

TEST(EntryTableTest, UndoAfterInsertRestoresTheTextAtTheInsert) {
    EntryTable table = TableOf({"a", "b"});
    table.MoveCurrentCell(kName, 2);
    table.WriteSelectedRow(kName, "typed");
    table.SetGridClicked(false);
    // The insert appends a row and selects the current cell again, which replaces the remembered
    // "b" by "typed". That is the text the undo below has to bring back.
    table.InsertRow();
    table.SetCell(kName, 2, "changed later");
    table.UndoCell();
    EXPECT_EQ(table.Cell(kName, 2), "typed");
}

TEST(EntryTableTest, ClickOnCurrentCellKeepsTheEarlierSnapshot) {
    EntryTable table = TableOf({"a", "b"});
    table.MoveCurrentCell(kName, 2);
    table.SetCell(kName, 2, "edited in the grid");
    // The cell is already current, so the remembered text is still "b". A new snapshot here would
    // make the undo restore the edit itself.
    EXPECT_FALSE(table.MoveCurrentCell(kName, 2));
    table.UndoCell();
    EXPECT_EQ(table.Cell(kName, 2), "b");
}

TEST(EntryTableTest, EditBarWritesOnlyIntoExistingDataRows) {
    EntryTable table = TableOf({"a", "b", "c"});
    // The last selected row is still 0, which is the heading, and a write to the selected row must
    // not reach it.
    table.WriteSelectedRow(kName, "before any selection");
    EXPECT_EQ(table.Cell(kName, 0), "Nazev") << "the heading does not follow the edit bar";

    table.MoveCurrentCell(kName, 3);
    // Dropping the current row also moves the selection up, as
    // DroppingTheCurrentRowMovesUpAndSelects shows. What counts here is that row 3, once it exists
    // again, is empty after the write and after the undo.
    table.SetRowCount(2);  // a load of a shorter list
    table.WriteSelectedRow(kName, "stale");
    table.SetRowCount(4);
    EXPECT_EQ(table.Cell(kName, 3), "") << "a write to a dropped row is ignored";

    table.UndoCell();
    EXPECT_EQ(table.Cell(kName, 3), "") << "undo into a row that went away is ignored too";
}

struct MoveCase {
    const char* name;
    int row;    // current row before the move (column kPath)
    int delta;  // -1 up, +1 down
    Strings names;
    int rowAfter;  // 0: the move does nothing
};

// Pairs each move with both values of the click flag, since a move must neither depend on the flag
// nor change it.
class MoveRowTest : public ::testing::TestWithParam<std::tuple<MoveCase, bool>> {};

// Records the rows a view is told to repaint.
struct ChangedRows : RecordingListener {
    std::vector<std::pair<int, int>> changed;
    void RowsChanged(int first, int last) override { changed.emplace_back(first, last); }
};

TEST_P(MoveRowTest, SwapsWithTheNeighbourAndFollowsTheEntry) {
    const auto& [c, gridClicked] = GetParam();
    EntryTable table = TableOf({"a", "b", "c", "d"});
    table.MoveCurrentCell(kPath, c.row);
    table.SetGridClicked(gridClicked);
    // Comes after the selection, as does adding the listener, so that the flag and the recorded
    // notices show the effect of the move alone.
    table.MarkUnchanged();
    ChangedRows listener;
    table.AddListener(&listener);

    const bool moved = table.MoveCurrentRow(c.delta);
    // The listener is declared after the table and is therefore destroyed before it. Its records
    // are still read below.
    table.RemoveListener(&listener);
    EXPECT_EQ(Names(table), c.names);
    EXPECT_EQ(Numbers(table), (Strings{"1", "2", "3", "4"})) << "numbers stay in place";
    EXPECT_EQ(table.GridClicked(), gridClicked) << "a move does not touch the flag";
    EXPECT_EQ(table.Col(), kPath);
    // Moves past either end change nothing: no selection, no repaint, and the list does not count
    // as changed.
    if (c.rowAfter == 0) {
        EXPECT_FALSE(moved);
        EXPECT_EQ(table.Row(), c.row);
        EXPECT_FALSE(table.IsChanged());
        EXPECT_TRUE(listener.selected.empty());
        EXPECT_TRUE(listener.changed.empty());
        return;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(table.Row(), c.rowAfter);
    EXPECT_EQ(table.Cell(kPath, c.rowAfter), "path" + std::string(table.Cell(kName, c.rowAfter)))
        << "every field moves with its entry";
    EXPECT_EQ(table.LastRow(), c.rowAfter);
    EXPECT_EQ(table.LastCol(), kPath);
    EXPECT_EQ(table.LastCellText(), table.Cell(kPath, c.rowAfter));
    EXPECT_TRUE(table.IsChanged()) << "the list counts as changed";
    // A listener without a RowsSwapped of its own gets the swap as one RowsChanged over both rows.
    // Moving row 3 up gives 2 and 3, the same pair as moving row 2 down.
    const int first = std::min(c.row, c.rowAfter);
    EXPECT_EQ(listener.changed, (std::vector<std::pair<int, int>>{{first, first + 1}}))
        << "only the two rows are repainted";
    EXPECT_EQ(listener.selected, (std::vector<std::pair<int, int>>{{kPath, c.rowAfter}}));
    EXPECT_EQ(listener.current, (std::vector<std::pair<int, int>>{{kPath, c.rowAfter}}));
}

// Six moves with two flag values make twelve tests. In a, b, c, d, MiddleUp takes "c" from row 3
// to row 2 and gives a, c, b, d.
INSTANTIATE_TEST_SUITE_P(
    Rows, MoveRowTest,
    ::testing::Combine(::testing::Values(MoveCase{"FirstUp", 1, -1, {"a", "b", "c", "d"}, 0},
                                         MoveCase{"FirstDown", 1, +1, {"b", "a", "c", "d"}, 2},
                                         MoveCase{"MiddleUp", 3, -1, {"a", "c", "b", "d"}, 2},
                                         MoveCase{"MiddleDown", 2, +1, {"a", "c", "b", "d"}, 3},
                                         MoveCase{"LastUp", 4, -1, {"a", "b", "d", "c"}, 3},
                                         MoveCase{"LastDown", 4, +1, {"a", "b", "c", "d"}, 0}),
                       ::testing::Bool()),
    [](const auto& info) {
        // The flag has to be part of the name, because test names must be unique and each move
        // runs twice, for example as MiddleUpGridClicked and MiddleUpNotClicked.
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "GridClicked" : "NotClicked");
    });

TEST(EntryTableTest, MoveNeedsTwoDataRows) {
    EntryTable single = TableOf({"a"});
    EXPECT_FALSE(single.MoveCurrentRow(-1));
    EXPECT_FALSE(single.MoveCurrentRow(+1));
    EXPECT_EQ(single.LastRow(), 0) << "no selection step without a move";

    // No names give a table with just the heading, so there is no data row to move and no
    // neighbour.
    EntryTable empty = TableOf({});
    EXPECT_FALSE(empty.MoveCurrentRow(+1));
    EXPECT_EQ(empty.RowCount(), 1);
    EXPECT_EQ(empty.Cell(kName, 0), "Nazev") << "the heading never moves";
}

TEST(EntryTableTest, UndoAfterAMoveActsOnTheMovedEntry) {
    EntryTable table = TableOf({"a", "b", "c"});
    table.MoveCurrentCell(kName, 2);
    table.WriteSelectedRow(kName, "typed before");
    // The entry goes to row 3 and is selected again there, so the remembered text becomes "typed
    // before" and later writes to the selected row follow the entry. Undo then returns to the text
    // at the move, not to the "b" from before it.
    table.MoveCurrentRow(+1);
    EXPECT_EQ(table.LastCellText(), "typed before") << "the snapshot is taken after the move";
    table.WriteSelectedRow(kName, "typed after");
    EXPECT_EQ(Names(table), (Strings{"a", "c", "typed after"}));
    table.UndoCell();
    EXPECT_EQ(Names(table), (Strings{"a", "c", "typed before"}));
}

TEST(EntryTableTest, OnlyRealChangesCount) {
    EntryTable table = TableOf({"a"});
    table.MarkUnchanged();
    table.SetCell(kName, 1, "a");
    // Selecting makes the path the remembered cell but edits nothing, so the flag stays off.
    table.MoveCurrentCell(kPath, 1);
    EXPECT_FALSE(table.IsChanged()) << "rewriting a text or selecting is no change";
    table.SetCell(kName, 1, "b");
    EXPECT_TRUE(table.IsChanged());
}

TEST(EntryTableTest, ChangedSinceTheLastLoadOrSave) {
    EntryTable table = TableOf({"a", "b"});
    table.MarkUnchanged();
    EXPECT_FALSE(table.IsChanged());
    table.SetCell(kName, 1, "a");
    EXPECT_FALSE(table.IsChanged()) << "the same text again is no change";
    table.SetCell(kName, 1, "x");
    EXPECT_TRUE(table.IsChanged());
    // The flag does not compare texts with the loaded ones. An edit sets it, and it stays set
    // until MarkUnchanged.
    table.SetCell(kName, 1, "a");
    EXPECT_TRUE(table.IsChanged()) << "writing the old text back is an edit too";
    table.MarkUnchanged();
    table.MarkChanged();
    EXPECT_TRUE(table.IsChanged()) << "the file went away";

    // The new empty list: one data row, empty fields, its number kept; a change of the list.
    table.MarkUnchanged();
    // Goes from two data rows to one. The list counts as changed although it is empty, so it
    // differs from a list that was just loaded.
    table.MakeEmptyList();
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(kNumber, 1), "1");
    for (int col = kName; col <= kFormat; ++col) EXPECT_EQ(table.Cell(col, 1), "");
    EXPECT_TRUE(table.IsChanged());
}

// A loaded list's cells refer into the file's text that the table keeps; every text, short
// or long, must read the same after edits, row commands, copies of the table, a text kept
// for the next load, and the end of the table it was copied from.
TEST(EntryTableTest, CellsOfAKeptTextReadTheSameWhateverHappensAround) {
    // The lengths are 0, 5, 15, 16, 301 and 4, so that both very short and long texts are covered,
    // and one with a byte outside ASCII.
    const Strings texts = {
        "",    "short", std::string(15, 'a'), std::string(16, 'b'), std::string(300, 'c') + "\xE1",
        "last"};
    std::string file;
    for (const std::string& text : texts) file += text + "\n";
    // Declared outside the block on purpose: it has to be read after the table it was copied from
    // has ended.
    EntryTable copy;
    {
        EntryTable table;
        table.SetRowCount(static_cast<int>(texts.size()) + 1);
        const std::string_view kept = table.KeepText(file);
        // Counts the notices. Five of the six texts are not empty and each is written into two
        // columns, which makes ten.
        struct Changes : EntryTable::Listener {
            void RowsChanged(int first, int last) override { rows.emplace_back(first, last); }
            std::vector<std::pair<int, int>> rows;
        } changes;
        table.AddListener(&changes);
        std::size_t at = 0;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            // The views are cut from `kept`, not from `file`, because a cell can refer only into
            // the text that the table keeps.
            table.SetCellFromKeptText(kName, row, kept.substr(at, texts[i].size()));
            table.SetCellFromKeptText(kPath, row, kept.substr(at, texts[i].size()));
            // The extra 1 skips the line break. The texts start at 0, 1, 7, 23, 40 and 342.
            at += texts[i].size() + 1;
        }
        // The same notices as SetCell: one per cell that changed, none for an empty one.
        EXPECT_EQ(changes.rows.size(), 2 * (texts.size() - 1));
        table.RemoveListener(&changes);

        // A text outside the kept one is copied, not referred to.
        std::string elsewhere = "elsewhere, long enough not to fit in place";
        table.SetCellFromKeptText(kCam, 1, elsewhere);
        // Overwrites the characters in place with the same length. A cell that merely referred to
        // this string would now read as a row of x.
        elsewhere.assign(elsewhere.size(), 'x');
        EXPECT_EQ(table.Cell(kCam, 1), "elsewhere, long enough not to fit in place");
        table.SetCell(kCam, 1, "");

        // Taken before the edits, so the copy must go on showing "short" in row 2 while the table
        // shows "edited".
        copy = table;
        table.SetCell(kName, 2, "edited");
        table.MoveCurrentCell(kName, 3);
        table.SetGridClicked(true);
        // This insert and the three commands after it cancel out. They send the cells through the
        // shifting and swapping code, and each row must end with the text it had.
        table.InsertRow();  // rows 3.. move down
        table.DeleteRow();  // and back up
        table.MoveCurrentRow(1);
        table.MoveCurrentRow(-1);
        // Cells that refer into the first kept text must stay readable when the table is given a
        // second one.
        table.KeepText("the next load");
        for (std::size_t i = 0; i < texts.size(); ++i) {
            SCOPED_TRACE(i);
            const int row = static_cast<int>(i) + 1;
            EXPECT_EQ(table.Cell(kName, row), row == 2 ? "edited" : texts[i]);
            EXPECT_EQ(table.Cell(kPath, row), texts[i]);
        }
        table.SetRowCount(2);  // drops the kept texts
        EXPECT_EQ(table.Cell(kPath, 1), texts[0]);
    }
    // The table is gone by now, so the copy's cells cannot depend on it to keep their text alive.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copy.Cell(kName, static_cast<int>(i) + 1), texts[i]);
        EXPECT_EQ(copy.Cell(kPath, static_cast<int>(i) + 1), texts[i]);
    }
}

// Rows a load appends arrive with their texts in one change of the row count, and a table
// that had no data rows gets its first data cell current, as SetRowCount does.
TEST(EntryTableTest, AppendedRowsArriveWithTheirTextsInOneChange) {
    // A count of 1 is the table without data rows; 3 has two empty ones already.
    for (const int before : {1, 3}) {
        SCOPED_TRACE(before);
        EntryTable table;
        table.SetRowCount(before);
        const std::string_view kept = table.KeepText("alpha, a name long enough to refer to");
        RecordingListener told;
        table.AddListener(&told);
        // The callback gets the table's own row number, `before` and then `before + 1`, and
        // returns the texts in column order, starting with the number. A text from outside the
        // kept one, such as the last, is copied.
        table.AppendRows(2, [&](int row) {
            return std::array<std::string_view, EntryTable::kColumnCount>{
                row == before ? "n1" : "n2", kept, "", "cam", "copied text that is no view"};
        });
        // One notice covers both rows, 3 to 5 for example. A listener told row by row would see a
        // half-appended list.
        EXPECT_EQ(told.rowCounts, (std::vector<std::pair<int, int>>{{before, before + 2}}));
        EXPECT_EQ(table.RowCount(), before + 2);
        EXPECT_EQ(table.Cell(kNumber, before + 1), "n2");
        EXPECT_EQ(table.Cell(kName, before), kept);
        EXPECT_EQ(table.Cell(kFormat, before + 1), "copied text that is no view");
        EXPECT_EQ(table.Row(), 1);
        EXPECT_TRUE(table.IsChanged());
        table.RemoveListener(&told);
    }
}

// Every listener follows every change, in the order they were added; the changed state is told
// only when it flips; a reset is one bracket without the notices of its single steps.
TEST(EntryTableTest, TellsEveryListenerInOrder) {
    std::vector<std::string> log;
    struct Logger : EntryTable::Listener {
        Logger(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) {}
        void RowsChanged(int first, int) override { Add("cell " + std::to_string(first)); }
        void RowCountChanged(int, int newCount) override {
            Add("rows " + std::to_string(newCount));
        }
        void RowsSwapped(int a, int b) override {
            Add("swap " + std::to_string(a) + std::to_string(b));
        }
        void TableAboutToReset() override { Add("reset?"); }
        void TableReset() override { Add("reset"); }
        void ChangedStateChanged(bool changed) override { Add(changed ? "changed" : "saved"); }
        void Add(const std::string& what) { log.push_back(name + ":" + what); }
        std::vector<std::string>& log;
        std::string name;
    };
    EntryTable table = TableOf({"a", "b"});
    // Starts from the unchanged state, so that the first edit below flips it and the notice can be
    // seen.
    table.MarkUnchanged();
    Logger first(log, "1");
    Logger second(log, "2");
    table.AddListener(&first);
    table.AddListener(&second);
    table.AddListener(&first);  // once is enough

    table.SetCell(kName, 2, "x");
    // The list is already changed, so this edit gives a cell notice but no second "changed". In
    // the first edit the cell notice comes before the one about the state.
    table.SetCell(kName, 2, "y");
    EXPECT_EQ(log,
              (Strings{"1:cell 2", "2:cell 2", "1:changed", "2:changed", "1:cell 2", "2:cell 2"}));
    log.clear();
    table.MarkUnchanged();
    // The second call finds the state already unchanged and tells nobody.
    table.MarkUnchanged();
    table.MoveCurrentCell(kName, 1);
    table.MoveCurrentRow(1);
    EXPECT_EQ(log,
              (Strings{"1:saved", "2:saved", "1:swap 12", "2:swap 12", "1:changed", "2:changed"}));

    log.clear();
    table.RemoveListener(&second);
    // The new count and the cell written inside are not told one by one, as listeners read the
    // table afresh after the reset. The list was changed before, so the flip to "saved" is told
    // too, but only after the bracket has closed.
    table.ResetAround([&] {
        table.SetRowCount(5);
        table.SetCell(kName, 4, "z");
        table.MarkUnchanged();
    });
    EXPECT_EQ(log, (Strings{"1:reset?", "1:reset", "1:saved"}));

    log.clear();
    EntryTable copy = table;
    copy.SetCell(kName, 1, "copied");
    EXPECT_TRUE(log.empty()) << "a copy is a list of its own that nobody follows";
    table.RemoveListener(&first);
}

// The notices before a change find the table still holding what the change overwrites: the
// history keeps exactly that.
TEST(EntryTableTest, TellsWhatAChangeOverwritesBeforeIt) {
    struct Overwritten : EntryTable::Listener {
        const EntryTable* table = nullptr;
        Strings seen;
        void CellAboutToChange(int col, int row) override {
            seen.push_back("cell " + std::string(table->Cell(col, row)));
        }
        void RowsAboutToShift(int firstRow, int lastRow, int by) override {
            // Picks the row whose text is about to be lost: the last one when rows move down, the
            // first one when they move up.
            seen.push_back("shift " + std::string(table->Cell(kName, by > 0 ? lastRow : firstRow)));
        }
    } listener;
    EntryTable table = TableOf({"a", "b", "c"});
    listener.table = &table;
    table.AddListener(&listener);
    table.SetCell(kName, 2, "B");
    table.SetCell(kName, 2, "B");  // no change, no notice
    table.ShiftRows(1, 3, 1);      // row 3's "c" is overwritten, row 1 ends empty
    EXPECT_EQ(Names(table), (Strings{"", "a", "B"}));
    // Rows 1 and 2 take the texts of rows 2 and 3, the reverse of the shift above.
    table.ShiftRows(1, 2, -1);  // row 1's "" is overwritten, row 3 ends empty
    EXPECT_EQ(Names(table), (Strings{"a", "B", ""}));
    table.SwapRows(1, 2);
    // The table ends at row 3. A swap with a row that does not exist must leave row 1 as it is.
    table.SwapRows(1, 4);  // no data row: nothing
    EXPECT_EQ(Names(table), (Strings{"B", "a", ""}));
    // Shifts and swaps move the fields of the entries but not the number column.
    EXPECT_EQ(Numbers(table), (Strings{"1", "2", "3"}));
    // Three notices for the whole sequence: the repeated write gives none, and neither hook is
    // called for a swap, which overwrites nothing for good.
    EXPECT_EQ(listener.seen, (Strings{"cell b", "shift c", "shift "}));
}

}  // namespace
}  // namespace lomtrak
