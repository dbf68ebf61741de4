/*
 * Turns the table's change notices into steps of swap records that Undo, Redo and GoTo play back.
 * A notice of a change takes the open step from StepFor, or a new one, and appends what is needed
 * to reverse it. Apply replays a step from its end through the table's own methods and leaves the
 * opposite records in its place; meanwhile applying_ is raised, so the notices this causes record
 * nothing. An open step is the last of steps_ and the current one, which is why Undo and Redo
 * close it first.
 */
#include "core/edit_history.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

namespace lomtrak {

// A step's records lie one after another in one string, each ending in its own length so that
// Apply can walk them from the end. Every record swaps one change with the table's state:
//   cell   (col, row, text):          the cell's text and `text` change places;
//   count  (target, rows):            the row count becomes `target`; rows dropped on the way
//                                     are kept in the new record, kept rows come back;
//   shift  (first, last, by, fields): the table's ShiftRows(first, last, by), and the row it
//                                     emptied takes `fields`; the row it overwrote is kept;
//   swap   (a, b):                    the fields of rows a and b change places.
// The record that Apply writes in place of each is the change back, so the records of a step
// undo it and, applied again in the opposite order, redo it.
namespace {

enum Record : unsigned char {
    kCellRecord = 1,
    kCountRecord = 2,
    kShiftRecord = 3,
    kSwapRecord = 4
};

constexpr int kFields = EntryTable::kColumnCount - 1;

void PutU32(std::string& out, std::uint32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}
void PutI32(std::string& out, int value) { PutU32(out, static_cast<std::uint32_t>(value)); }
void PutText(std::string& out, std::string_view text) {
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

std::uint32_t GetU32(const char* at) {
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

// Reads a record's fields in the order they were written, so each kind's reads must match its
// writes field for field. Text returns a view into the record string, which must outlive it.
struct Reader {
    const char* at;
    unsigned char U8() { return static_cast<unsigned char>(*at++); }
    int I32() {
        const auto value = static_cast<int>(GetU32(at));
        at += 4;
        return value;
    }
    std::string_view Text() {
        const std::uint32_t size = GetU32(at);
        const std::string_view text(at + 4, size);
        at += 4 + size;
        return text;
    }
};

// Writes one record through `body` and ends it with its length.
template <class Body>
void PutRecord(std::string& out, Record kind, Body&& body) {
    // The length counts the whole record, kind byte and length included: a cell record with a
    // three-byte text takes 1 + 1 + 4 + 4 + 3 + 4 = 17 bytes.
    const std::size_t start = out.size();
    out.push_back(static_cast<char>(kind));
    body();
    PutU32(out, static_cast<std::uint32_t>(out.size() - start + 4));
}

void PutFields(std::string& out, const EntryTable& table, int row) {
    for (int col = kName; col < EntryTable::kColumnCount; ++col) PutText(out, table.Cell(col, row));
}

void WriteFields(EntryTable& table, int row, const std::array<std::string_view, kFields>& fields) {
    for (int col = kName; col < EntryTable::kColumnCount; ++col) {
        table.SetCell(col, row, fields[static_cast<std::size_t>(col - kName)]);
    }
}

}  // namespace

EditHistory::EditHistory(EntryTable& table) : table_(table) {
    table_.AddListener(this);
    // -1 equals no value of current_, so on a table already changed no undo marks the list
    // unchanged.
    saved_ = table_.IsChanged() ? -1 : 0;
}

EditHistory::~EditHistory() { table_.RemoveListener(this); }

// Emptying steps_ and closing open_ belong together, since StepFor and CloseStep take
// steps_.back() while a step counts as open. commandDepth_ stays, so a command that resets the
// table goes on grouping its later changes.
void EditHistory::Clear() {
    steps_.clear();
    current_ = 0;
    open_ = Grouping::kClosed;
    saved_ = table_.IsChanged() ? -1 : 0;
    if (onCleared) onCleared();
}

void EditHistory::BeginCommand() {
    if (commandDepth_++ == 0) CloseStep();
}

void EditHistory::EndCommand() {
    if (commandDepth_ > 0 && --commandDepth_ == 0) CloseStep();
}

// Takes effect once the command has recorded a change; before that, steps_.back() would be an
// earlier step or none.
void EditHistory::NameStep(const StepName& name) {
    if (open_ != Grouping::kCommand) return;
    steps_.back().name = name;
    steps_.back().named = true;
    if (onRenamed) onRenamed(current_);
}

// Tells onRenamed because onAdded ran while the step was still empty; by now its changes decide
// what NameOf returns.
void EditHistory::CloseStep() {
    if (open_ == Grouping::kClosed) return;
    open_ = Grouping::kClosed;
    steps_.back().records.shrink_to_fit();
    if (onRenamed) onRenamed(current_);
}

EditHistory::Step& EditHistory::StepFor(Grouping grouping) {
    if (commandDepth_ > 0) grouping = Grouping::kCommand;
    if (open_ == grouping) return steps_.back();
    // A row command run outside a command writes the new row's number too.
    if (open_ == Grouping::kRows && grouping == Grouping::kTyping) return steps_.back();
    CloseStep();
    bool savedGone = false;
    // A change made after some undos discards the steps that could have been redone. With five
    // steps, current_ 2 and saved_ 4, steps 3 to 5 go, saved_ becomes -1 and the new step is
    // number 3.
    if (current_ < StepCount()) {
        steps_.resize(static_cast<std::size_t>(current_));
        if (saved_ > current_) {
            saved_ = -1;
            savedGone = true;
        }
    }
    steps_.emplace_back();
    ++current_;
    open_ = grouping;
    if (onAdded) onAdded(current_);
    if (savedGone && onSavedMoved) onSavedMoved();
    return steps_.back();
}

void EditHistory::CellAboutToChange(int col, int row) {
    if (!Recording()) return;
    if (commandDepth_ == 0 && open_ == Grouping::kTyping && col == typingCol_ &&
        row == typingRow_) {
        return;  // the step keeps the text the typing began from
    }
    const bool typing = commandDepth_ == 0 && open_ != Grouping::kRows;
    if (typing) CloseStep();  // another cell: typing there is a step of its own
    Step& step = StepFor(Grouping::kTyping);
    if (typing) {
        typingCol_ = col;
        typingRow_ = row;
    }
    PutRecord(step.records, kCellRecord, [&] {
        step.records.push_back(static_cast<char>(col));
        PutI32(step.records, row);
        PutText(step.records, table_.Cell(col, row));
    });
    // Names and selects the step: its first cell of a data row.
    if (step.changes++ == 0 || step.cellRow == 0) {
        // Row 0, the headings, gives way to a later data row: after (4, 0) the cell (1, 3) takes
        // over, and a following (2, 5) does not.
        step.cellCol = col;
        step.cellRow = row;
    }
}

// Runs before the table resizes, while the rows to be dropped can still be read. They are kept
// with all columns, the number included, because undoing the drop creates the rows anew.
void EditHistory::RowCountAboutToChange(int oldCount, int newCount) {
    if (!Recording()) return;
    Step& step = StepFor(Grouping::kRows);
    PutRecord(step.records, kCountRecord, [&] {
        PutI32(step.records, oldCount);
        const int dropped = std::max(oldCount - newCount, 0);
        PutU32(step.records, static_cast<std::uint32_t>(dropped));
        for (int row = newCount; row < oldCount; ++row) {
            for (int col = 0; col < EntryTable::kColumnCount; ++col) {
                PutText(step.records, table_.Cell(col, row));
            }
        }
    });
    if (!step.rowsGrew && !step.rowsShrank) {
        step.countFrom = oldCount;
        step.countTo = newCount;
    }
    (newCount > oldCount ? step.rowsGrew : step.rowsShrank) = true;
    ++step.changes;
}

// Works out the reverse before any row moves. The notice (2, 5, 1) overwrites row 5, so the record
// is 2, 4, -1 with the fields of row 5; the notice (2, 4, -1) overwrites row 2, so it is 2, 5, 1
// with those of row 2.
void EditHistory::RowsAboutToShift(int firstRow, int lastRow, int by) {
    if (!Recording()) return;
    Step& step = StepFor(Grouping::kRows);
    // Kept: the row the shift overwrites. The record is the shift back.
    PutRecord(step.records, kShiftRecord, [&] {
        PutI32(step.records, firstRow);
        PutI32(step.records, by > 0 ? lastRow - 1 : lastRow + 1);
        step.records.push_back(static_cast<char>(by > 0 ? -1 : 1));
        PutFields(step.records, table_, by > 0 ? lastRow : firstRow);
    });
    if (step.shiftBy == 0) {
        step.shiftFirst = firstRow;
        step.shiftBy = by;
    }
    ++step.changes;
}

// Comes after the swap, which makes no difference: the record holds just the two rows, and
// swapping them again is the way back.
void EditHistory::RowsSwapped(int a, int b) {
    if (!Recording()) return;
    Step& step = StepFor(Grouping::kRows);
    PutRecord(step.records, kSwapRecord, [&] {
        PutI32(step.records, a);
        PutI32(step.records, b);
    });
    if (step.swapA == 0) {
        step.swapA = a;
        step.swapB = b;
    }
    ++step.changes;
}

void EditHistory::CellSelected(int col, int row) {
    if (!Recording() || commandDepth_ > 0) return;
    if (open_ == Grouping::kRows ||
        (open_ == Grouping::kTyping && (col != typingCol_ || row != typingRow_))) {
        CloseStep();
    }
}

void EditHistory::TableReset() { Clear(); }

// The table reports a change after the history has recorded it, so for an ordinary edit current_
// has already moved past saved_ and the second branch returns without effect.
void EditHistory::ChangedStateChanged(bool changed) {
    if (!Recording()) return;
    // The step must close on a save: typing on in the same cell would otherwise record nothing,
    // and the saved step would come to stand for unsaved text.
    if (!changed) {
        // Loaded or saved: typing goes on in a step of its own.
        CloseStep();
        if (saved_ == current_) return;
        saved_ = current_;
    } else {
        // Marked changed although no step was taken (the file went away, a recovered list).
        if (saved_ != current_) return;
        saved_ = -1;
    }
    if (onSavedMoved) onSavedMoved();
}

bool EditHistory::Undo() {
    CloseStep();
    if (current_ == 0) return false;
    Step& step = steps_[static_cast<std::size_t>(current_ - 1)];
    ++applying_;
    Apply(step, true);
    --current_;
    Select(step, true);
    SettleChangedState();
    --applying_;
    return true;
}

bool EditHistory::Redo() {
    CloseStep();
    if (current_ == StepCount()) return false;
    Step& step = steps_[static_cast<std::size_t>(current_)];
    ++applying_;
    Apply(step, false);
    ++current_;
    Select(step, false);
    SettleChangedState();
    --applying_;
    return true;
}

// Goes through every step between, since each fits just the list its neighbour leaves. With four
// steps, GoTo(9) ends at 4.
void EditHistory::GoTo(int step) {
    step = std::clamp(step, 0, StepCount());
    while (current_ > step && Undo()) {
    }
    while (current_ < step && Redo()) {
    }
}

// Applying a step moves the table's revision on even when the old content is back, so the state
// has to be set from the step number.
void EditHistory::SettleChangedState() {
    if (current_ == saved_) {
        table_.MarkUnchanged();
    } else {
        table_.MarkChanged();
    }
}

// Works alike in both directions, as each record holds the change to make now. Writing the new
// records in replay order turns them round for the next time: an insert recorded as count, cell,
// shift is undone as shift, cell, count and redone as count, cell, shift.
void EditHistory::Apply(Step& step, bool /*undo*/) {
    const std::string& records = step.records;
    std::string next;
    next.reserve(records.size());
    std::string kept;
    for (std::size_t end = records.size(); end > 0;) {
        const std::uint32_t size = GetU32(records.data() + end - 4);
        Reader in{records.data() + end - size + 1};
        switch (static_cast<Record>(records[end - size])) {
            case kCellRecord: {
                const int col = in.U8();
                const int row = in.I32();
                const std::string_view text = in.Text();
                PutRecord(next, kCellRecord, [&] {
                    next.push_back(static_cast<char>(col));
                    PutI32(next, row);
                    PutText(next, table_.Cell(col, row));
                });
                table_.SetCell(col, row, text);
                break;
            }
            case kCountRecord: {
                const int target = in.I32();
                const int count = table_.RowCount();
                const auto rows = static_cast<int>(GetU32(in.at));
                in.at += 4;
                PutRecord(next, kCountRecord, [&] {
                    PutI32(next, count);
                    PutU32(next, static_cast<std::uint32_t>(std::max(count - target, 0)));
                    for (int row = target; row < count; ++row) {
                        for (int col = 0; col < EntryTable::kColumnCount; ++col) {
                            PutText(next, table_.Cell(col, row));
                        }
                    }
                });
                if (target < count) {
                    table_.SetRowCount(target);
                } else if (target > count) {
                    // Rows the record keeps no texts for stay empty views. The others point into
                    // step.records, which is left untouched until the loop ends.
                    std::vector<std::array<std::string_view, EntryTable::kColumnCount>> texts(
                        static_cast<std::size_t>(target - count));
                    for (int i = 0; i < rows && i < target - count; ++i) {
                        for (auto& text : texts[static_cast<std::size_t>(i)]) text = in.Text();
                    }
                    table_.AppendRows(target - count, [&](int row) {
                        return texts[static_cast<std::size_t>(row - count)];
                    });
                }
                break;
            }
            case kShiftRecord: {
                const int first = in.I32();
                const int last = in.I32();
                // Without the signed cast, a stored -1 would come back as 255 and pass for a shift
                // down.
                const int by = static_cast<signed char>(in.U8());
                std::array<std::string_view, kFields> fields;
                for (auto& field : fields) field = in.Text();
                const int overwritten = by > 0 ? last : first;
                PutRecord(next, kShiftRecord, [&] {
                    PutI32(next, first);
                    PutI32(next, by > 0 ? last - 1 : last + 1);
                    next.push_back(static_cast<char>(by > 0 ? -1 : 1));
                    PutFields(next, table_, overwritten);
                });
                // The notice (5, 5, 1) merely empties row 5. Its record is 5, 4, -1, which
                // ShiftRows passes over, and WriteFields alone restores last + 1, row 5.
                table_.ShiftRows(first, last, by);
                WriteFields(table_, by > 0 ? first : last + 1, fields);
                break;
            }
            case kSwapRecord: {
                const int a = in.I32();
                const int b = in.I32();
                PutRecord(next, kSwapRecord, [&] {
                    PutI32(next, a);
                    PutI32(next, b);
                });
                table_.SwapRows(a, b);
                break;
            }
        }
        end -= size;
    }
    step.records = std::move(next);
    if (step.records.capacity() > step.records.size() + step.records.size() / 8) {
        step.records.shrink_to_fit();
    }
}

// A swap outranks a shift, and a shift a row count, because one command can record several of
// them. Undoing a move from row 3 to 4 selects 3, redoing it 4.
void EditHistory::Select(const Step& step, bool undo) {
    if (!table_.HasDataRows()) return;
    int col = 0;
    int row;
    if (step.swapA != 0) {
        row = undo ? step.swapA : step.swapB;
    } else if (step.shiftBy != 0) {
        row = step.shiftFirst;
    } else if (step.rowsGrew || step.rowsShrank) {
        row = std::min(step.countFrom, step.countTo);
    } else {
        col = step.cellCol;
        row = step.cellRow;
    }
    // The row may be gone: redoing the removal of row 5 from 6 rows leaves rows 0 to 4, so 4 is
    // selected.
    row = std::clamp(row, 1, table_.RowCount() - 1);
    if (col < kName) col = std::max(table_.Col(), static_cast<int>(kName));
    // MoveCurrentCell does nothing when the cell is already current, but its text may have
    // changed, so it is selected anyway.
    if (!table_.MoveCurrentCell(col, row)) table_.SelectCell(col, row);
}

EditHistory::StepName EditHistory::Name(int step) const {
    if (step < 1 || step > StepCount()) return {};
    return NameOf(steps_[static_cast<std::size_t>(step - 1)]);
}

// Rows only added or only removed make an insert or a delete however many records the step has,
// since one insert writes a count, a cell and perhaps a shift. Without a shift, growing from 4
// rows to 5 gives row 4, the new one.
EditHistory::StepName EditHistory::NameOf(const Step& step) const {
    if (step.named) return step.name;
    StepName name;
    if (step.rowsGrew != step.rowsShrank) {
        name.kind = step.rowsGrew ? StepName::kInsert : StepName::kDelete;
        name.row = step.shiftBy != 0 ? step.shiftFirst : std::min(step.countFrom, step.countTo);
    } else if (step.swapA != 0 && step.changes == 1) {
        name.kind = step.swapB < step.swapA ? StepName::kMoveUp : StepName::kMoveDown;
        name.row = step.swapA;
    } else if (step.changes == 1 && step.cellRow != 0) {
        name.kind = StepName::kCell;
        name.col = step.cellCol;
        name.row = step.cellRow;
    }
    return name;
}

std::size_t EditHistory::MemoryBytes() const {
    std::size_t bytes = steps_.capacity() * sizeof(Step);
    for (const Step& step : steps_) bytes += step.records.capacity();
    return bytes;
}

}  // namespace lomtrak
