/*
 * Drives an EntryTable while an EditHistory follows it, and checks that undo, redo and the saved
 * mark lead back to the right lists. Fill loads a table inside one reset, Command brackets an
 * action into a single step, and ListOf takes a copy to compare with. The first test does random
 * operations on the real table and repeats their effect on ReferenceHistory, which stores whole
 * lists, then compares both. The other tests fix single rules by hand: how typing merges, what a
 * step selects, what saving and resetting do, and how much memory a replace may hold.
 */
#include "core/edit_history.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/text_replace.h"

namespace lomtrak {
namespace {

using Row = std::array<std::string, EntryTable::kColumnCount>;
using List = std::vector<Row>;

// Copies row 0, the heading, as well, so an index into a List is the table's own row number. The
// cells become strings of their own and keep their text when the table changes later.
List ListOf(const EntryTable& table) {
    List list;
    for (int row = 0; row < table.RowCount(); ++row) {
        Row cells;
        for (int col = 0; col < EntryTable::kColumnCount; ++col) {
            cells[static_cast<std::size_t>(col)] = std::string(table.Cell(col, row));
        }
        list.push_back(cells);
    }
    return list;
}

// A loaded list of `rows` entries: numbered rows whose fields come from `field`.
template <class Field>
void Fill(EntryTable& table, int rows, Field field) {
    // The reset bracket makes the fill a load and not an edit: a history that already follows the
    // table starts again at step 0 instead of recording these writes as steps.
    table.ResetAround([&] {
        // One more than `rows`, because the heading takes row 0.
        table.SetRowCount(rows + 1);
        table.WriteHeadings();
        for (int row = 1; row <= rows; ++row) {
            table.SetCell(kNumber, row, std::to_string(row));
            for (int col = kName; col <= kFormat; ++col) table.SetCell(col, row, field(col, row));
        }
    });
    // Makes the filled list the saved one. With a history attached, step 0 becomes its saved step.
    table.MarkUnchanged();
}

// Runs `body` as the window runs a command: one step of the history.
template <class Body>
void Command(EditHistory& history, Body body) {
    // What `body` changes up to EndCommand becomes one step, however many cells it touches. A body
    // that changes nothing leaves the number of steps as it was.
    history.BeginCommand();
    body();
    history.EndCommand();
}

// Takes the seed from LOMTRAK_TEST_SEED, read as a decimal number, and falls back to the fixed
// default when the variable is unset or empty. Text without leading digits gives 0, as strtoul
// does. The seed is printed so that a failing run can be repeated.
unsigned Seed() {
    constexpr unsigned kDefaultSeed = 20261215;
    unsigned seed = kDefaultSeed;
    if (const char* given = std::getenv("LOMTRAK_TEST_SEED"); given != nullptr && *given != '\0') {
        seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    }
    std::printf("history operations from seed %u (LOMTRAK_TEST_SEED=%u runs them again)\n", seed,
                seed);
    return seed;
}

// The history as a plain list of whole lists, one per step: what the real one must match.
struct ReferenceHistory {
    // states[0] is the list before the first step, so there is one more state than there are
    // steps, and `current` and `saved` are indexes into this vector. `saved` is -1 once the saved
    // list can no longer be reached.
    std::vector<List> states;
    int current = 0;
    int saved = 0;
    // The cell whose typing still adds to the last step.
    int typingCol = -1, typingRow = -1;

    const List& Now() const { return states[static_cast<std::size_t>(current)]; }
    // A new step drops what could still be redone. With 5 states, current 2 and saved 4, the
    // resize leaves 3 states, saved becomes -1, and the push gives 4 states with current 3.
    // `saved` has to be compared before `current` goes up, or a saved state 3 would be mistaken
    // for the new one.
    void Push(const List& list) {
        states.resize(static_cast<std::size_t>(current) + 1);
        if (saved > current) saved = -1;
        states.push_back(list);
        ++current;
    }
};

// Gives 0 to 20 characters, so empty texts occur too. The small alphabet holds every character of
// the texts that the replace operation looks for, which makes hits likely. The `- 1` leaves out
// the literal's closing NUL.
std::string RandomText(std::mt19937& random) {
    static const char kLetters[] = "abAB/.:x";
    const int size = std::uniform_int_distribution<int>(0, 20)(random);
    std::string text;
    for (int i = 0; i < size; ++i) text.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    return text;
}

// Each round picks an operation, does it on the table and works out the resulting list separately
// in `expected`, by plain loops over rows and columns. Operations that count as a step push
// `expected` to the reference. The checks at the end of the round then hold the table, the history
// and the reference against each other.
TEST(EditHistoryTest, TenThousandRandomOperationsMatchAPlainList) {
    const unsigned seed = Seed();
    std::mt19937 random(seed);
    EntryTable table;
    Fill(table, 6, [&](int, int) { return RandomText(random); });
    EditHistory history(table);
    ReferenceHistory ref;
    ref.states.push_back(ListOf(table));

    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Moving to a different cell ends the typing run, so the reference forgets its typing cell.
    // The comparison has to come before the move, since afterwards the table's current cell is
    // already the new one.
    const auto selectRandomCell = [&] {
        if (!table.HasDataRows()) return;
        const int col = pick(kName, kFormat);
        const int row = pick(1, table.RowCount() - 1);
        if (col != table.Col() || row != table.Row()) ref.typingCol = ref.typingRow = -1;
        table.MoveCurrentCell(col, row);
    };

    for (int op = 0; op < 10000; ++op) {
        const int kind = pick(0, 9);
        SCOPED_TRACE("operation " + std::to_string(op) + " of kind " + std::to_string(kind) +
                     ", seed " + std::to_string(seed));
        List expected = ref.Now();
        // Stays false for operations that end the run of typing; the line after the switch then
        // clears the reference's typing cell.
        bool keepTyping = false;
        const int dataRows = static_cast<int>(expected.size()) - 1;
        switch (kind) {
            case 0: {  // typing: a few keystrokes into one cell
                // In one of three rounds the selection stays where it is, so that typing from
                // separate rounds can meet in the same cell and has to merge.
                if (pick(0, 2) != 0) selectRandomCell();
                if (!table.HasDataRows()) break;
                const int col = table.Col();
                const int row = table.Row();
                bool changed = false;
                for (int key = pick(1, 3); key > 0; --key) {
                    const std::string text = RandomText(random);
                    // Compares before the write and collects over all keystrokes: typing "b" and
                    // then "a" again into a cell that held "a" ends with the old text and still
                    // counts as a step.
                    changed |= text != table.Cell(col, row);
                    table.SetCell(col, row, text);
                    expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
                }
                if (!changed) break;
                if (ref.typingCol == col && ref.typingRow == row) {
                    // Replacing the last state is right only because it is also the current one
                    // here. Undo, redo and save clear the typing cell, so a run cannot go on from
                    // an earlier state or overwrite a saved one.
                    ref.states.back() = expected;
                } else {
                    ref.Push(expected);
                    ref.typingCol = col;
                    ref.typingRow = row;
                }
                keepTyping = true;  // more typing into this cell goes on in the same step
                break;
            }
            case 1: {  // Zpět: the last selected cell as it was when selected
                // Column, row and text are read before the command, so that the expectation does
                // not depend on what UndoCell itself leaves behind.
                const int col = table.LastCol();
                const int row = table.LastRow();
                const std::string text = table.LastCellText();
                Command(history, [&] { table.UndoCell(); });
                // The last selected row may lie past the end of the list, in which case nothing is
                // restored and no step is added. Nor is there a step when the cell already holds
                // the text.
                if (row < static_cast<int>(expected.size()) &&
                    expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] !=
                        text) {
                    expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
                    ref.Push(expected);
                }
                break;
            }
            case 2: {  // insert, at the current row or at the end
                if (dataRows > 30) {
                    keepTyping = true;  // nothing done, nothing selected
                    break;
                }
                selectRandomCell();
                table.SetGridClicked(pick(0, 1) == 1);
                // A click flag alone is not enough: without data rows there is no row to insert
                // at, and the new one is appended.
                const bool atRow = table.GridClicked() && dataRows > 0;
                const int at = table.Row();
                Command(history, [&] { table.InsertRow(); });
                Row added;
                added[kNumber] = std::to_string(dataRows + 1);
                expected.push_back(added);
                if (atRow) {
                    // Runs from the bottom up so that a row is copied before it is overwritten.
                    // With 3 data rows and an insert at row 2, row 4 takes row 3, row 3 takes row
                    // 2, and row 2 is cleared. The number column is left out, so the numbers still
                    // count from 1 upwards.
                    for (int row = dataRows + 1; row > at; --row) {
                        for (int col = kName; col <= kFormat; ++col) {
                            expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
                                expected[static_cast<std::size_t>(row - 1)]
                                        [static_cast<std::size_t>(col)];
                        }
                    }
                    for (int col = kName; col <= kFormat; ++col) {
                        expected[static_cast<std::size_t>(at)][static_cast<std::size_t>(col)]
                            .clear();
                    }
                }
                ref.Push(expected);
                break;
            }
            case 3: {  // delete, at the current row or at the end
                selectRandomCell();
                table.SetGridClicked(pick(0, 1) == 1);
                const int at = table.Row();
                const bool atRow = table.GridClicked();
                Command(history, [&] { table.DeleteRow(); });
                if (dataRows == 0) break;
                if (atRow) {
                    // Moves the fields below `at` up by one; the pop afterwards removes the last
                    // row together with its number. For the last row the loop does nothing and the
                    // pop alone is the delete.
                    for (int row = at; row < dataRows; ++row) {
                        for (int col = kName; col <= kFormat; ++col) {
                            expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] =
                                expected[static_cast<std::size_t>(row + 1)]
                                        [static_cast<std::size_t>(col)];
                        }
                    }
                }
                expected.pop_back();
                ref.Push(expected);
                break;
            }
            case 4: {  // move up or down
                selectRandomCell();
                const int delta = pick(0, 1) == 1 ? 1 : -1;
                const int from = table.Row();
                bool moved = false;
                Command(history, [&] { moved = table.MoveCurrentRow(delta); });
                // Both the row and its neighbour must be data rows. `from >= 1` covers the list
                // without data rows, where the heading may be current.
                EXPECT_EQ(moved, from >= 1 && from + delta >= 1 && from + delta <= dataRows);
                if (!moved) break;
                for (int col = kName; col <= kFormat; ++col) {
                    std::swap(
                        expected[static_cast<std::size_t>(from)][static_cast<std::size_t>(col)],
                        expected[static_cast<std::size_t>(from + delta)]
                                [static_cast<std::size_t>(col)]);
                }
                ref.Push(expected);
                break;
            }
            case 5: {  // Nahradit vše, byte for byte
                static const char* const kFinds[] = {"a", "ab", "/", "x.", "B"};
                const std::string find = kFinds[pick(0, 4)];
                const std::string by = RandomText(random).substr(0, 4);
                const PlainMatcher matcher(std::u32string(find.begin(), find.end()), true);
                ReplaceRule rule;
                // The rule holds just the address of the matcher, so the matcher has to outlive
                // the ReplaceAll call below.
                rule.matcher = &matcher;
                rule.replacement = std::u32string(by.begin(), by.end());
                rule.column = pick(0, kFormat);
                Command(history, [&] {
                    const ReplacePlan done = ReplaceAll(table, rule);
                    history.NameStep({EditHistory::StepName::kReplace, 0, 0, done.occurrences});
                });
                bool changed = false;
                for (int row = 1; row <= dataRows; ++row) {
                    for (int col = kName; col <= kFormat; ++col) {
                        if (rule.column != 0 && col != rule.column) continue;
                        std::string& cell =
                            expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
                        std::string out;
                        // Goes on after the hit in the old text, so inserted text is not searched
                        // again: replacing "a" by "ba" in "aab" gives "babab". When nothing more
                        // is found, `hit - at` is larger than what is left and substr takes the
                        // whole rest.
                        for (std::size_t at = 0;;) {
                            const std::size_t hit = cell.find(find, at);
                            out += cell.substr(at, hit - at);
                            if (hit == std::string::npos) break;
                            out += by;
                            at = hit + find.size();
                        }
                        changed |= out != cell;
                        cell = out;
                    }
                }
                // Occurrences alone make no step. Replacing "a" by "a" finds hits but leaves the
                // cells as they were.
                if (changed) ref.Push(expected);
                break;
            }
            // Two of the ten kinds are undo and one is redo, so the history often stands at an
            // earlier step, where the next edit must cut off the redo part.
            case 6:
            case 7: {  // Krok zpět
                const bool can = ref.current > 0;
                EXPECT_EQ(history.Undo(), can);
                if (can) --ref.current;
                expected = ref.Now();
                break;
            }
            case 8: {  // Krok vpřed
                const bool can = ref.current + 1 < static_cast<int>(ref.states.size());
                EXPECT_EQ(history.Redo(), can);
                if (can) ++ref.current;
                expected = ref.Now();
                break;
            }
            case 9:  // Uložit, as far as the list is concerned
                table.MarkUnchanged();
                ref.saved = ref.current;
                break;
        }
        if (!keepTyping) ref.typingCol = ref.typingRow = -1;
        // The ASSERT forms end the test at the first difference, since later operations would
        // start from lists that already disagree. Comparing with `expected` as well catches a
        // change that was worked out but not pushed to the reference.
        ASSERT_EQ(ListOf(table), ref.Now());
        ASSERT_EQ(ListOf(table), expected);
        ASSERT_EQ(history.CurrentStep(), ref.current);
        ASSERT_EQ(history.StepCount() + 1, static_cast<int>(ref.states.size()));
        ASSERT_EQ(table.IsChanged(), ref.current != ref.saved);
        ASSERT_EQ(history.SavedStep() == history.CurrentStep(), ref.current == ref.saved);
    }
}

TEST(EditHistoryTest, TypingInOneCellIsOneStepUntilAnotherCellIsSelected) {
    EntryTable table;
    Fill(table, 3, [](int col, int row) { return std::to_string(col * 10 + row); });
    EditHistory history(table);
    table.MoveCurrentCell(kPath, 2);
    // These writes are not inside a Command, and the history joins them by itself because they go
    // to the same cell.
    for (const char* text : {"2", "2x", "2xy"}) table.SetCell(kPath, 2, text);
    EXPECT_EQ(history.StepCount(), 1);
    table.SetCell(kCam, 2, "k");  // the edit bar's next field: another cell
    EXPECT_EQ(history.StepCount(), 2);
    table.MoveCurrentCell(kName, 3);
    // Coming back to the same cell does not reopen its earlier step: "kk" becomes step 3, and the
    // undo that follows gives "k" and not "32".
    table.MoveCurrentCell(kCam, 2);
    table.SetCell(kCam, 2, "kk");
    EXPECT_EQ(history.StepCount(), 3);
    history.Undo();
    EXPECT_EQ(table.Cell(kCam, 2), "k");
    history.Undo();
    EXPECT_EQ(table.Cell(kCam, 2), "32");
    history.Undo();
    // The whole run goes back at once, to the text from before its first keystroke: column 2, row
    // 2 was filled with 2 * 10 + 2.
    EXPECT_EQ(table.Cell(kPath, 2), "22");
    EXPECT_FALSE(table.IsChanged());
}

// Each step selects the cell it changed, and its name is what the history window shows.
TEST(EditHistoryTest, StepsAreNamedAndSelectTheirCell) {
    struct Case {
        const char* what;
        void (*run)(EntryTable&);
        EditHistory::StepName::Kind kind;
        // `row` is the row in the step's name, while `undoRow` and `redoRow` are the current rows
        // after going back and forth. They differ where the entry travels: moving row 4 up is
        // named after row 4, undo selects 4 and redo selects 3. Undoing an insert at row 5 selects
        // row 4, the last one left.
        int row;
        int undoRow;
        int redoRow;
    };
    const Case cases[] = {
        {"cell", [](EntryTable& t) { t.SetCell(kCam, 3, "c"); }, EditHistory::StepName::kCell, 3, 3,
         3},
        {"insert at row 2",
         [](EntryTable& t) {
             t.MoveCurrentCell(kPath, 2);
             t.SetGridClicked(true);
             t.InsertRow();
         },
         EditHistory::StepName::kInsert, 2, 2, 2},
        {"insert at the end", [](EntryTable& t) { t.InsertRowAtEnd(); },
         EditHistory::StepName::kInsert, 5, 4, 5},
        {"delete row 3",
         [](EntryTable& t) {
             t.MoveCurrentCell(kName, 3);
             t.SetGridClicked(true);
             t.DeleteRow();
         },
         EditHistory::StepName::kDelete, 3, 3, 3},
        {"move row 4 up",
         [](EntryTable& t) {
             t.MoveCurrentCell(kName, 4);
             t.MoveCurrentRow(-1);
         },
         EditHistory::StepName::kMoveUp, 4, 4, 3},
        {"move row 1 down",
         [](EntryTable& t) {
             t.MoveCurrentCell(kName, 1);
             t.MoveCurrentRow(1);
         },
         EditHistory::StepName::kMoveDown, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryTable table;
        Fill(table, 4, [](int col, int row) { return std::to_string(col * 10 + row); });
        EditHistory history(table);
        const List before = ListOf(table);
        Command(history, [&] { c.run(table); });
        const List after = ListOf(table);
        ASSERT_EQ(history.StepCount(), 1);
        EXPECT_EQ(history.Name(1).kind, c.kind);
        EXPECT_EQ(history.Name(1).row, c.row);
        // Takes the selection away from the changed cell, so that the row checked below has to
        // come from Undo and not from the command.
        table.MoveCurrentCell(kFormat, 1);
        history.Undo();
        EXPECT_EQ(ListOf(table), before);
        EXPECT_EQ(table.Row(), c.undoRow);
        EXPECT_EQ(table.LastRow(), c.undoRow);
        EXPECT_FALSE(table.IsChanged());
        history.Redo();
        EXPECT_EQ(ListOf(table), after);
        EXPECT_EQ(table.Row(), c.redoRow);
        EXPECT_TRUE(table.IsChanged());
    }
}

TEST(EditHistoryTest, SaveKeepsTheHistoryAndMarksItsStep) {
    EntryTable table;
    Fill(table, 2, [](int, int row) { return std::to_string(row); });
    EditHistory history(table);
    table.SetCell(kName, 1, "a");
    table.SetCell(kName, 2, "b");
    table.MarkUnchanged();  // saved at step 2
    EXPECT_EQ(history.SavedStep(), 2);
    // Goes into the cell that was typed into last. Merging it into step 2 would change the list
    // that was saved.
    table.SetCell(kName, 2, "bb");
    EXPECT_EQ(history.StepCount(), 3);  // typing after the save is a step of its own
    EXPECT_TRUE(table.IsChanged());
    history.Undo();
    EXPECT_FALSE(table.IsChanged());
    history.Undo();
    EXPECT_TRUE(table.IsChanged());
    // Two undos have led back to step 1, so this edit becomes the new step 2 and drops the old
    // steps 2 and 3, the saved one among them.
    table.SetCell(kCam, 1, "x");  // a new branch: the saved step is gone
    EXPECT_EQ(history.SavedStep(), -1);
    // Even the starting list counts as changed now, because none of the remaining states is the
    // saved one.
    history.GoTo(0);
    EXPECT_TRUE(table.IsChanged());
    table.MarkChanged();  // the file went away: no step is saved
    EXPECT_TRUE(table.IsChanged());
}

TEST(EditHistoryTest, AResetStartsANewHistory) {
    EntryTable table;
    Fill(table, 2, [](int, int row) { return std::to_string(row); });
    EditHistory history(table);
    table.SetCell(kName, 1, "a");
    ASSERT_EQ(history.StepCount(), 1);
    // This time the history is already attached, so the reset inside Fill empties it and
    // MarkUnchanged makes step 0 the saved step.
    Fill(table, 3, [](int, int) { return std::string("n"); });
    EXPECT_EQ(history.StepCount(), 0);
    EXPECT_EQ(history.SavedStep(), 0);
    // A recovered list is unsaved from its first state on.
    table.ResetAround([] {});
    table.MarkChanged();
    EXPECT_EQ(history.SavedStep(), -1);
    table.SetCell(kName, 1, "b");
    history.Undo();
    EXPECT_TRUE(table.IsChanged());
}

// One replace of every path is one step that keeps only the old paths, not the table.
TEST(EditHistoryTest, AReplaceOfEveryCellIsOneStepOfItsOwnSize) {
    EntryTable table;
    constexpr int kRows = 2000;
    Fill(table, kRows, [](int col, int row) {
        return col == kPath ? "http://old.example/cam/" + std::to_string(row) + "/snapshot.jpg"
                            : std::string("n") + std::to_string(row);
    });
    EditHistory history(table);
    const PlainMatcher matcher(U"old.example", false);
    ReplaceRule rule;
    rule.matcher = &matcher;
    rule.replacement = U"new.example";
    const ReplacePlan plan = PlanReplaceAll(table, rule);
    ASSERT_EQ(plan.occurrences, kRows);
    // Has to be summed before the plan is applied, while the table still holds the old texts. The
    // 2000 paths are 37 to 40 characters long, 78893 bytes in all, so the history may use 157786.
    std::size_t bytes = 0;
    for (const CellChange& change : plan.changes)
        bytes += table.Cell(change.col, change.row).size();
    Command(history, [&] { ApplyReplace(table, plan); });
    EXPECT_EQ(history.StepCount(), 1);
    EXPECT_LE(history.MemoryBytes(), 2 * bytes);
    history.Undo();
    EXPECT_EQ(table.Cell(kPath, kRows), "http://old.example/cam/2000/snapshot.jpg");
    // After the undo the paths to bring back are the new ones. "new.example" is as long as
    // "old.example", so the same limit fits.
    EXPECT_LE(history.MemoryBytes(), 2 * bytes);
    history.Redo();
    EXPECT_EQ(table.Cell(kPath, 1), "http://new.example/cam/1/snapshot.jpg");
}

}  // namespace
}  // namespace lomtrak
