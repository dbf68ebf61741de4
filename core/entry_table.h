#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cell_text.h"
#include "core/file_encoding.h"

namespace lomtrak {

// Column indexes of the entry table. Column 0 holds the entry number.
enum Column : int { kNumber = 0, kName = 1, kPath = 2, kCam = 3, kFormat = 4 };

// The in-memory entry list: a grid of byte strings, five columns wide, with the heading in
// row 0 and entry n in row n. Every cell, the headings included, is text of one encoding,
// which the table knows (Encoding), so that a reader decodes all rows alike. It also holds the
// grid's current cell, the selection snapshot (LastCellText, LastCol, LastRow) and GridClicked,
// which decides whether the row commands act at the current row or at the end.
//
// The table never shrinks below one row (the heading). Cells exist only for rows below the
// row count: reading beyond it gives "" and writing beyond it is ignored, so a dropped row
// never comes back with old texts.
class EntryTable {
public:
    static constexpr int kColumnCount = 5;

    // Follows the table's changes: the grid's model, the list check and whatever else keeps
    // something per row. Every callback is optional. Listeners are told in the order they were
    // added, and none may be added or removed while the table is telling them.
    class Listener {
    public:
        virtual ~Listener() = default;
        // Bracket every change of the row count (rows are only ever added or dropped at the end).
        virtual void RowCountAboutToChange(int /*oldCount*/, int /*newCount*/) {}
        virtual void RowCountChanged(int /*oldCount*/, int /*newCount*/) {}
        // Texts of rows firstRow..lastRow (inclusive) may have changed, in any column.
        virtual void RowsChanged(int /*firstRow*/, int /*lastRow*/) {}
        // Told before a cell's text changes, while the table still holds the old text: the
        // edit history keeps what a change overwrote, and nothing else does.
        virtual void CellAboutToChange(int /*col*/, int /*row*/) {}
        // Told before RowsShifted with the same arguments, while the row a shift overwrites
        // (lastRow for `by` = 1, firstRow for `by` = -1) still holds its fields.
        virtual void RowsAboutToShift(int /*firstRow*/, int /*lastRow*/, int /*by*/) {}
        // The fields of rows firstRow..lastRow moved by one row as a whole: with `by` = 1 row r
        // now holds what row r - 1 held and row firstRow is empty (an insert); with `by` = -1
        // row r holds what row r + 1 held and row lastRow + 1 keeps a stale copy that a row
        // count change drops next (a delete). Lets a listener move what it keeps per row
        // instead of working it out again; by default it is a change of those rows.
        virtual void RowsShifted(int firstRow, int lastRow, int /*by*/) {
            RowsChanged(firstRow, lastRow);
        }
        // Rows a and b exchanged their fields; their numbers (column 0) stayed.
        virtual void RowsSwapped(int a, int b) { RowsChanged(std::min(a, b), std::max(a, b)); }
        // The current cell moved; the table has already run the selection step when it should.
        virtual void CurrentCellChanged(int /*col*/, int /*row*/) {}
        // Runs right after the selection snapshot; the window refills its edit bar here.
        virtual void CellSelected(int /*col*/, int /*row*/) {}
        // Bracket a change of the whole list (a load, a new list). In between, none of the
        // notices above arrive except CellSelected; after TableReset everything may differ,
        // the current cell included.
        virtual void TableAboutToReset() {}
        virtual void TableReset() {}
        // IsChanged() flipped.
        virtual void ChangedStateChanged(bool /*changed*/) {}
    };

    // A new table looks like a freshly created grid: the heading row and one empty data row,
    // with column 1 of row 1 current and no selection taken yet.
    EntryTable();

    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    // Runs `change` as one reset of the whole list (see Listener::TableAboutToReset).
    template <class F>
    void ResetAround(F&& change) {
        BeginReset();
        try {
            change();
        } catch (...) {
            EndReset();
            throw;
        }
        EndReset();
    }
    bool Resetting() const { return resetDepth_ > 0; }

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Values below 1 become 1. Dropping the current row moves the current cell to the new
    // last row in the same column, running the selection step on the way (when a data row is
    // left). Adding rows to a table without data rows makes column 1 of row 1 current
    // without a selection step.
    void SetRowCount(int count);
    bool HasDataRows() const { return RowCount() > 1; }
    bool IsDataRow(int row) const { return row >= 1 && row < RowCount(); }

    // The cell's bytes; valid until the table next changes.
    std::string_view Cell(int col, int row) const;
    // Ignored for a column outside 0..4 or a row that does not exist.
    void SetCell(int col, int row, std::string_view text);

    // A text that cells may refer to without copies of their own: a load hands over the
    // file's whole text and its cells become views into it. Returns the text as kept, which
    // stays valid while the table holds it: until a later KeepText, or until the table shrinks
    // to a few rows. Cells that still refer to texts kept before get copies of their own
    // first, a pass over the rows: keep a text once per load, with the rows dropped already.
    std::string_view KeepText(std::string text);
    // As KeepText, for a text that is shared with others (a recovery record's bytes).
    std::string_view KeepText(std::shared_ptr<const std::string> text);
    // As SetCell; a text that lies within the text last kept is referred to, not copied.
    void SetCellFromKeptText(int col, int row, std::string_view text);
    // Adds `count` rows at the end that arrive with their texts, `textsOf(row)` giving the
    // five of each (as for SetCellFromKeptText; the views need to last only until the next
    // call). Told as one change of the row count, as SetRowCount tells it; the new rows'
    // texts are part of that change. A load fills a long list this way, each row written once.
    template <class TextsOf>
    void AppendRows(int count, const TextsOf& textsOf) {
        if (count <= 0) return;
        const int old = RowCount();
        rows_.reserve(static_cast<std::size_t>(old) + static_cast<std::size_t>(count));
        Notify(&Listener::RowCountAboutToChange, old, old + count);
        // The kept text's bounds are taken once: the cells' bytes may alias anything, and the
        // compiler would read them anew for every cell.
        const std::string_view kept = keptTexts_.empty() ? std::string_view() : *keptTexts_.back();
        for (int row = old; row < old + count; ++row) {
            const std::array<std::string_view, kColumnCount> texts = textsOf(row);
            Row_& cells = rows_.emplace_back();
            for (int col = 0; col < kColumnCount; ++col) cells[col].AssignNew(texts[col], kept);
        }
        Notify(&Listener::RowCountChanged, old, old + count);
        Touch();
        if (old == 1) SetCurrent(kName, 1);
    }
    // Writes the four header texts into row 0 in the text of Encoding() (column 0 stays empty).
    void WriteHeadings();

    // The encoding of the file the list was read from or last saved into: its Text() is the
    // encoding of every cell, and a new file the list is saved into gets it. CP1250 for a new
    // table.
    const FileEncoding& Encoding() const { return encoding_; }
    // Takes on `encoding` and writes the headings in its text. The data cells are the caller's
    // to convert (ConvertCells) before.
    void SetEncoding(const FileEncoding& encoding);

    // Current cell. With data rows it is always a data cell; without, Row() is 0.
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Makes a data cell current as a grid does: when it differs from the current cell, the
    // selection step runs first, then the cell becomes current. Returns whether it moved.
    bool MoveCurrentCell(int col, int row);

    // The selection step: snapshot of the cell's text and position, then the CellSelected hook.
    void SelectCell(int col, int row);
    const std::string& LastCellText() const { return lastCellText_; }
    int LastCol() const { return lastCol_; }
    int LastRow() const { return lastRow_; }

    bool GridClicked() const { return gridClicked_; }
    void SetGridClicked(bool clicked) { gridClicked_ = clicked; }

    // Row commands. InsertRow and DeleteRow act at the current row when GridClicked is true and
    // at the end of the table otherwise; both end with a selection step on the current cell.
    void InsertRow();
    void InsertRowAtEnd();
    void DeleteRow();
    // Restores the last selected cell to the text it had when it was selected.
    void UndoCell();
    // Swaps the fields of the current row with those of the row `delta` rows away (-1 up,
    // +1 down), whatever GridClicked says; the numbers stay in place. The current cell follows
    // the moved entry in its column, with a selection step on the way. Returns false, changing
    // nothing, when either row is not a data row. Constant time whatever the table's size.
    bool MoveCurrentRow(int delta);

    // The row moves the history replays (edit_history.h), told as the row commands tell them
    // but with no selection step. ShiftRows moves the fields of rows firstRow..lastRow down by
    // one (`by` = 1: row firstRow ends empty, row lastRow's fields are overwritten) or those of
    // rows firstRow+1..lastRow+1 up by one (`by` = -1: row lastRow+1 ends empty, row firstRow's
    // fields are overwritten). SwapRows exchanges the fields of two data rows. Both ignore
    // rows that are no data rows.
    void ShiftRows(int firstRow, int lastRow, int by);
    void SwapRows(int a, int b);

    // An edit bar field writes its whole text into row LastRow. Nothing is written while the
    // snapshot names the heading row or a row that no longer exists.
    void WriteSelectedRow(int col, std::string_view text);

    // Whether the list differs from what was last loaded or saved: MarkUnchanged records that
    // moment, MarkChanged says the list differs from its file although no cell changed (the
    // file went away). A new table counts as unchanged.
    bool IsChanged() const { return revision_ != unchangedRevision_; }
    void MarkUnchanged();
    void MarkChanged();

    // The new empty list: one data row with empty fields; its number stays.
    void MakeEmptyList();

private:
    using Row_ = std::array<CellText, kColumnCount>;

    void WriteCell(int col, int row, std::string_view text, bool mayRefer);
    // Whether `text` lies within the text last kept, which a cell may refer to.
    bool IsKept(std::string_view text) const {
        if (keptTexts_.empty()) return false;
        const std::string& kept = *keptTexts_.back();
        return text.data() >= kept.data() && text.data() + text.size() <= kept.data() + kept.size();
    }
    // A view when `text` lies within the text last kept, else a copy.
    CellText KeptOrCopied(std::string_view text) const;
    // Cells that refer to kept texts get copies of their own; the texts are let go.
    void ReleaseKeptTexts();

    void BeginReset();
    void EndReset();
    // Tells every listener, except while a reset runs; CellSelected is told always.
    template <class... Params, class... Args>
    void Notify(void (Listener::*notice)(Params...), Args... args) {
        if (Resetting()) return;
        for (Listener* listener : listeners_) (listener->*notice)(args...);
    }
    // Counts a change of texts or rows and tells the listeners when IsChanged() flipped.
    void Touch();
    void NoteChangedState();

    void ShiftRowsDown(int from, int last);
    void ShiftRowsUp(int into, int last);
    void SetCurrent(int col, int row);

    std::vector<Row_> rows_;
    FileEncoding encoding_;
    // Texts that cells may refer to; shared with copies of the table, never changed.
    std::vector<std::shared_ptr<const std::string>> keptTexts_;
    int col_ = kName;
    int row_ = 1;
    std::string lastCellText_;
    int lastCol_ = 0;
    int lastRow_ = 0;
    bool gridClicked_ = false;
    std::uint64_t revision_ = 0;  // grows whenever a cell's text or the row count changes
    std::uint64_t unchangedRevision_ = 0;
    bool reportedChanged_ = false;
    int resetDepth_ = 0;
    // A copy of a table is a new list that nobody follows yet.
    struct ListenerList : std::vector<Listener*> {
        ListenerList() = default;
        ListenerList(const ListenerList&) : std::vector<Listener*>() {}
        ListenerList& operator=(const ListenerList&) { return *this; }
    };
    ListenerList listeners_;
};

}  // namespace lomtrak
