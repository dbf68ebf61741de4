/*
 * Holds the list as rows of cells, headings in row 0 and entries from row 1, and tells its
 * listeners what changes. Cell writes, row counts, shifts and swaps each notify, change rows_ and
 * end in Touch, which moves the revision on and reports when the list turns changed or unchanged.
 * Inserting, deleting and moving entries are built from these and then select a cell. Cells may
 * refer to a kept text instead of owning a copy, so they are given copies before that text is
 * released.
 */
#include "core/entry_table.h"

#include <algorithm>
#include <utility>

namespace lomtrak {

namespace {
bool IsColumn(int col) { return col >= 0 && col < EntryTable::kColumnCount; }
bool IsField(int col) { return col >= kName && col < EntryTable::kColumnCount; }
}  // namespace

EntryTable::EntryTable() : rows_(2) {}

void EntryTable::AddListener(Listener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void EntryTable::RemoveListener(Listener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void EntryTable::BeginReset() {
    if (resetDepth_++ == 0) {
        for (Listener* listener : listeners_) listener->TableAboutToReset();
    }
}

// Must match a BeginReset. Listeners hear TableReset before the changed state, so a history
// restarted by the first has its new state in place for the second.
void EntryTable::EndReset() {
    if (--resetDepth_ > 0) return;
    for (Listener* listener : listeners_) listener->TableReset();
    NoteChangedState();
}

void EntryTable::Touch() {
    ++revision_;
    if (IsChanged() != reportedChanged_) NoteChangedState();
}

void EntryTable::MarkUnchanged() {
    unchangedRevision_ = revision_;
    NoteChangedState();
}

void EntryTable::MarkChanged() {
    unchangedRevision_ = ~revision_;
    NoteChangedState();
}

// Reports each turn of the state once, and leaves turns inside a reset to EndReset.
// reportedChanged_ is set before the notice, so a listener that calls back does not set off a
// second one.
void EntryTable::NoteChangedState() {
    if (Resetting() || IsChanged() == reportedChanged_) return;
    reportedChanged_ = IsChanged();
    Notify(&Listener::ChangedStateChanged, reportedChanged_);
}

// The heading row stays, so a count below 1 becomes 1. The first notice comes while dropped rows
// can still be read, the second when rows_ has its new size.
void EntryTable::SetRowCount(int count) {
    count = std::max(count, 1);
    const int old = RowCount();
    if (count == old) return;

    Notify(&Listener::RowCountAboutToChange, old, count);
    rows_.resize(static_cast<std::size_t>(count));
    // A list dropped down to a few rows (before a load, a new list) lets go of its file's text.
    constexpr int kFewRows = 16;
    if (count < old && count <= kFewRows) ReleaseKeptTexts();
    Notify(&Listener::RowCountChanged, old, count);
    Touch();

    // Moves the current cell off a dropped row: with row 5 current and 4 rows left, row 3 follows.
    // Growing from the headings alone makes row 1 current.
    if (count < old && row_ >= count) {
        if (count > 1) {
            SelectCell(col_, count - 1);
            SetCurrent(col_, count - 1);
        } else {
            SetCurrent(col_, 0);
        }
    } else if (old == 1) {
        SetCurrent(kName, 1);
    }
}

std::string_view EntryTable::Cell(int col, int row) const {
    if (!IsColumn(col) || row < 0 || row >= RowCount()) return {};
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].Text();
}

void EntryTable::SetCell(int col, int row, std::string_view text) {
    WriteCell(col, row, text, false);
}

void EntryTable::SetCellFromKeptText(int col, int row, std::string_view text) {
    WriteCell(col, row, text, true);
}

// Equal text is no change: no notice and no new revision. The first notice comes before the write
// because the history reads the old text through Cell.
void EntryTable::WriteCell(int col, int row, std::string_view text, bool mayRefer) {
    if (!IsColumn(col) || row < 0 || row >= RowCount()) return;
    CellText& cell = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    if (cell.Text() == text) return;
    Notify(&Listener::CellAboutToChange, col, row);
    if (mayRefer) {
        cell = KeptOrCopied(text);
    } else {
        cell.Assign(text);
    }
    Notify(&Listener::RowsChanged, row, row);
    Touch();
}

CellText EntryTable::KeptOrCopied(std::string_view text) const {
    return IsKept(text) ? CellText::View(text) : CellText::Copy(text);
}

std::string_view EntryTable::KeepText(std::string text) {
    return KeepText(std::make_shared<const std::string>(std::move(text)));
}

// `text` must not be null. Cells that refer to an earlier kept text get their copies before the
// new one is stored.
std::string_view EntryTable::KeepText(std::shared_ptr<const std::string> text) {
    ReleaseKeptTexts();
    keptTexts_.push_back(std::move(text));
    return *keptTexts_.back();
}

// The texts stay equal, so listeners hear nothing; clearing keptTexts_ before the copies would
// leave views dangling.
void EntryTable::ReleaseKeptTexts() {
    if (keptTexts_.empty()) return;
    for (Row_& row : rows_) {
        for (CellText& cell : row) {
            if (cell.IsView()) cell = CellText::Copy(cell.Text());
        }
    }
    keptTexts_.clear();
}

void EntryTable::WriteHeadings() {
    SetCell(kName, 0, "Nazev");
    SetCell(kPath, 0, "Cesta");
    SetCell(kCam, 0, "Cam");
    // "Formát D/T"
    SetCell(kFormat, 0, encoding_.TextIsUtf8() ? "Form\xC3\xA1t D/T" : "Form\xE1t D/T");
}

void EntryTable::SetEncoding(const FileEncoding& encoding) {
    encoding_ = encoding;
    WriteHeadings();
}

bool EntryTable::MoveCurrentCell(int col, int row) {
    if (!IsField(col) || !IsDataRow(row)) return false;
    if (col == col_ && row == row_) return false;
    SelectCell(col, row);
    SetCurrent(col, row);
    return true;
}

void EntryTable::SetCurrent(int col, int row) {
    col_ = col;
    row_ = row;
    Notify(&Listener::CurrentCellChanged, col, row);
}

void EntryTable::SelectCell(int col, int row) {
    lastCellText_ = Cell(col, row);
    lastCol_ = col;
    lastRow_ = row;
    // The window refills its edit bar from here, in a reset too.
    for (Listener* listener : listeners_) listener->CellSelected(col, row);
}

// Appends and numbers a row, then moves fields but not numbers, so the numbers stay in order. With
// entries 1 to 4 and row 2 clicked, row 5 is added, the fields of 2 to 4 go to 3 to 5, and row 2
// is empty.
void EntryTable::InsertRow() {
    const int oldCount = RowCount();
    SetRowCount(oldCount + 1);
    SetCell(kNumber, oldCount, std::to_string(oldCount));
    if (gridClicked_ && oldCount > 1) ShiftRowsDown(row_, RowCount() - 1);
    SelectCell(col_, row_);
}

void EntryTable::InsertRowAtEnd() {
    gridClicked_ = false;
    InsertRow();
}

// Without gridClicked_ the last row goes. If the clicked row is the last, ShiftRowsUp does nothing
// and the drop alone removes it.
void EntryTable::DeleteRow() {
    if (!HasDataRows()) return;
    if (gridClicked_) ShiftRowsUp(row_, RowCount() - 1);
    SetRowCount(RowCount() - 1);
    if (HasDataRows()) {
        SelectCell(col_, row_);
    } else {
        SelectCell(kName, 0);
    }
}

void EntryTable::UndoCell() { SetCell(lastCol_, lastRow_, lastCellText_); }

// Trades places with the row `delta` away and leaves those between: from row 3 by 2, rows 3 and 5
// swap and row 4 stays.
bool EntryTable::MoveCurrentRow(int delta) {
    const int from = row_;
    const int to = from + delta;
    if (delta == 0 || !IsDataRow(from) || !IsDataRow(to)) return false;
    SwapRows(from, to);
    SelectCell(col_, to);
    SetCurrent(col_, to);
    return true;
}

void EntryTable::WriteSelectedRow(int col, std::string_view text) {
    if (!IsField(col) || !IsDataRow(lastRow_)) return;
    SetCell(col, lastRow_, text);
}

// The range is that of the shift notices, while ShiftRowsUp counts the emptied row too, hence the
// + 1: (2, 4, -1) moves the fields of rows 3 to 5 into 2 to 4 and empties row 5.
void EntryTable::ShiftRows(int firstRow, int lastRow, int by) {
    if (by == 1) ShiftRowsDown(firstRow, lastRow);
    if (by == -1 && firstRow >= 1 && firstRow <= lastRow && lastRow + 1 < RowCount()) {
        ShiftRowsUp(firstRow, lastRow + 1);
        // Listeners take that row for a stale copy that a row count change drops; here it
        // stays, empty.
        Notify(&Listener::RowsChanged, lastRow + 1, lastRow + 1);
    }
}

void EntryTable::SwapRows(int a, int b) {
    if (a == b || !IsDataRow(a) || !IsDataRow(b)) return;
    auto& rowA = rows_[static_cast<std::size_t>(a)];
    auto& rowB = rows_[static_cast<std::size_t>(b)];
    for (int c = kName; c < kColumnCount; ++c) rowA[c].Swap(rowB[c]);
    Notify(&Listener::RowsSwapped, a, b);
    Touch();
}

// Moves the fields (not the numbers) of rows from..last-1 one row down and empties row `from`.
void EntryTable::ShiftRowsDown(int from, int last) {
    if (from < 1 || from > last || last >= RowCount()) return;
    Notify(&Listener::RowsAboutToShift, from, last, 1);
    // From the bottom up, so that each row is read before it is overwritten; ShiftRowsUp runs the
    // other way for the same reason.
    for (int r = last; r > from; --r) {
        auto& dst = rows_[static_cast<std::size_t>(r)];
        auto& src = rows_[static_cast<std::size_t>(r - 1)];
        for (int c = kName; c < kColumnCount; ++c) dst[c] = std::move(src[c]);
    }
    for (int c = kName; c < kColumnCount; ++c)
        rows_[static_cast<std::size_t>(from)][c] = CellText();
    Notify(&Listener::RowsShifted, from, last, 1);
    Touch();
}

// Moves the fields of rows into+1..last one row up; row `last` is left empty, for a delete's
// caller to drop.
void EntryTable::ShiftRowsUp(int into, int last) {
    if (into < 1 || into >= last || last >= RowCount()) return;
    Notify(&Listener::RowsAboutToShift, into, last - 1, -1);
    for (int r = into; r < last; ++r) {
        auto& dst = rows_[static_cast<std::size_t>(r)];
        auto& src = rows_[static_cast<std::size_t>(r + 1)];
        for (int c = kName; c < kColumnCount; ++c) dst[c] = std::move(src[c]);
    }
    Notify(&Listener::RowsShifted, into, last - 1, -1);
    Touch();
}

// SetRowCount leaves an existing row 1 as it was, so its fields are cleared here.
void EntryTable::MakeEmptyList() {
    SetRowCount(2);
    for (int col = kName; col <= kFormat; ++col) SetCell(col, 1, std::string());
}

}  // namespace lomtrak
