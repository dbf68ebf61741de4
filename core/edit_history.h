#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/entry_table.h"

namespace lomtrak {

// The list's history of changes: a row of steps, each what one command or one run of typing
// into a cell did, that Undo and Redo walk. It follows the table as a listener and builds each
// step from the table's own change notices, so no command needs undo code of its own.
//
// A step keeps, for each change it grouped, only what the change overwrote (the old text of a
// cell, a row a shift or a drop let go); undoing a change swaps that with what the table holds,
// so the same record serves the redo. Nothing refers to a row by a position that a later step
// could have moved: a step is applied only onto the very list it was recorded on. The history
// thus costs memory in proportion to what the steps changed, never a copy of the table.
//
// Grouping: everything between BeginCommand and EndCommand is one step. Outside a command,
// changes of one cell in a row are one step (typing), until another cell is selected or changed;
// row moves outside a command group until the next selection step (a row command's last act).
//
// The history also decides the table's changed state: the list is unchanged exactly when the
// current step is the one it was last loaded or saved at (MarkUnchanged, told as
// ChangedStateChanged, records that step).
class EditHistory : public EntryTable::Listener {
public:
    // What a step did, for its line in the history window.
    struct StepName {
        enum Kind {
            kEdit,      // several changes: "the list changed"
            kCell,      // one cell (col, row)
            kInsert,    // row `row` added
            kDelete,    // row `row` removed
            kMoveUp,    // the entry of row `row` moved up
            kMoveDown,  // the entry of row `row` moved down
            kReplace,   // `count` occurrences replaced
        };
        Kind kind = kEdit;
        int col = 0;
        int row = 0;
        int count = 0;
    };

    explicit EditHistory(EntryTable& table);
    ~EditHistory() override;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    // Told to the user interface, which mirrors the steps (an undo stack, its view).
    std::function<void()> onCleared;          // every step is gone
    std::function<void(int step)> onAdded;    // step `step` (1 on) is new; the ones after it went
    std::function<void(int step)> onRenamed;  // Name(step) may differ now
    std::function<void()> onSavedMoved;       // SavedStep() changed

    // A new history with the list as it stands as its first state, unsaved when the table says
    // it is changed. A reset of the table (a load) does this by itself.
    void Clear();

    // Groups all changes until the matching EndCommand into one step (calls may nest).
    void BeginCommand();
    void EndCommand();
    // Names the step of the command that runs (after its changes, before EndCommand).
    void NameStep(const StepName& name);
    // The step being recorded takes no more changes.
    void CloseStep();

    // Steps 1..StepCount(); CurrentStep() of them are applied. Step 0 is the list as opened.
    int StepCount() const { return static_cast<int>(steps_.size()); }
    int CurrentStep() const { return current_; }
    // The step the list was last loaded or saved at, -1 when that step is gone.
    int SavedStep() const { return saved_; }
    StepName Name(int step) const;

    // Each applies one step and selects the cell it changed (a selection step, which refills
    // the edit bar). False when there is no step to go to.
    bool Undo();
    bool Redo();
    void GoTo(int step);

    // The bytes the steps hold.
    std::size_t MemoryBytes() const;

    // EntryTable::Listener
    void CellAboutToChange(int col, int row) override;
    void RowCountAboutToChange(int oldCount, int newCount) override;
    void RowsAboutToShift(int firstRow, int lastRow, int by) override;
    void RowsSwapped(int a, int b) override;
    void CellSelected(int col, int row) override;
    void TableReset() override;
    void ChangedStateChanged(bool changed) override;

private:
    enum class Grouping { kClosed, kCommand, kTyping, kRows };
    struct Step {
        // The changes as records that each swap with the table's state (see the .cpp file),
        // in the order the next Apply takes them from the end.
        std::string records;
        StepName name;
        bool named = false;
        // What names and selects it: taken from the changes as recorded.
        int changes = 0;
        int cellCol = 0, cellRow = 0;  // the first cell written
        bool rowsGrew = false, rowsShrank = false;
        int countFrom = 0, countTo = 0;   // the first row count change
        int shiftFirst = 0, shiftBy = 0;  // the first shift
        int swapA = 0, swapB = 0;         // the first swap
    };

    // The step that takes the next change under `grouping`, opened when needed.
    Step& StepFor(Grouping grouping);
    void Opened();
    void Apply(Step& step, bool undo);
    void Select(const Step& step, bool undo);
    void SettleChangedState();
    StepName NameOf(const Step& step) const;
    bool Recording() const { return applying_ == 0; }

    EntryTable& table_;
    std::vector<Step> steps_;
    int current_ = 0;
    int saved_ = 0;
    int commandDepth_ = 0;
    Grouping open_ = Grouping::kClosed;
    int typingCol_ = 0, typingRow_ = 0;
    int applying_ = 0;
};

}  // namespace lomtrak
