/*
 * Keeps a verdict for each row of a table and updates it from the table's change notices. A
 * changed row goes through Check, which reads its cells, and then SetRow, which stores the result,
 * adjusts the shared name counts and last text row, and widens the span of rows to repaint. Row
 * shifts and swaps move the stored states instead of checking those rows again. After a long reset
 * the rows may start unchecked and be worked off by CheckPending. ProblemAt and Problems turn the
 * stored state into reported problems.
 */
#include "core/list_check.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/name_search.h"
#include "core/save_check.h"

namespace lomtrak {

ListCheck::ListCheck(EntryTable& table, FormatSettings settings, AfterReset afterReset)
    : table_(table), settings_(std::move(settings)), afterReset_(afterReset), rows_(1) {
    CheckAll();
    // The first check widened the span over the rows it set; emptying it means only changes after
    // construction are reported.
    changed_ = {};
    table_.AddListener(this);
}

ListCheck::~ListCheck() { table_.RemoveListener(this); }

ListCheck::RowSpan ListCheck::TakeChangedRows() { return std::exchange(changed_, RowSpan{}); }

// Looks the format up by a plain walk along at most 32 remembered verdicts. Once those are full, a
// further distinct format is checked anew each time. The verdicts hold only for the current
// settings_, so changing the settings would mean emptying knownFormats_.
ProblemKind ListCheck::FormatKind(std::string_view format) {
    for (const auto& [known, kind] : knownFormats_) {
        if (known == format) return kind;
    }
    const ProblemKind kind = CheckFormat(format, settings_).kind;
    if (knownFormats_.size() < kKnownFormats) knownFormats_.emplace_back(format, kind);
    return kind;
}

ListCheck::RowCheck ListCheck::Check(int row) {
    RowCheck check;
    const std::string_view name = table_.Cell(kName, row);
    if (!name.empty()) {
        check.hasName = true;
        // The one buffer is overwritten by the next named row, so SetRow has to use a result
        // before Check runs again.
        NameSearch::FoldInto(name, foldedName_);
    }
    check.holdsText = RowHoldsText(table_, row);
    check.path = CheckPath(table_.Cell(kPath, row)).kind;
    check.format = FormatKind(table_.Cell(kFormat, row));
    return check;
}

void ListCheck::MarkAllUnchecked() {
    // Clearing the counts leaves the name pointers in the row states dangling, so the states must
    // be replaced along with them.
    nameCounts_.clear();
    rows_.assign(static_cast<std::size_t>(table_.RowCount()), RowState{});
    rows_[0].checked = true;  // the heading
    lastTextRow_ = 0;
    uncheckedRows_ = RowCount() - 1;
    passRow_ = 1;
}

void ListCheck::CheckAll() {
    MarkAllUnchecked();
    FinishPass();
}

void ListCheck::TableReset() {
    // The heading is not counted: 4096 data rows are still checked at once, 4097 start unchecked.
    if (afterReset_ == AfterReset::kCheckInPasses && table_.RowCount() - 1 > kRowsPerPass) {
        MarkAllUnchecked();
    } else {
        CheckAll();
    }
    // Replaces the span instead of widening it, since an older one refers to rows of the previous
    // list.
    changed_ = Whole();
}

void ListCheck::CheckRow(int row) {
    if (row < 1 || row >= RowCount() || rows_[static_cast<std::size_t>(row)].checked) return;
    SetRow(row, Check(row), changed_);
}

// Rows already checked also count towards `maxRows`, which bounds the work of one call. With 10000
// waiting rows and the default, three calls cover 1 to 4096, 4097 to 8192 and 8193 to 10000.
void ListCheck::CheckPending(int maxRows) {
    // Edits during the pass can move an unchecked row behind it: it then starts over.
    for (int seen = 0; uncheckedRows_ > 0 && seen < maxRows; ++seen, ++passRow_) {
        if (passRow_ >= RowCount()) passRow_ = 1;
        CheckRow(passRow_);
    }
}

void ListCheck::FinishPass() {
    while (PassPending()) CheckPending();
}

bool ListCheck::CountIn(RowState& state, const std::string& nameKey) {
    auto& entry = *nameCounts_.try_emplace(nameKey, 0).first;
    // Pointers to elements of an unordered_map survive a rehash, so the rows of one name can share
    // its entry while other names are added.
    state.name = &entry;
    // The other rows of a repeated name show how many rows hold it.
    return ++entry.second >= 2;
}

bool ListCheck::CountOut(RowState& state) {
    if (state.name == nullptr) return false;
    const int before = state.name->second--;
    if (before == 1) nameCounts_.erase(state.name->first);
    state.name = nullptr;
    // From 2 to 1 the remaining row stops being a repeat; from 3 to 2 the others show a new count.
    // From 1 to 0 no other row is concerned.
    return before >= 2;
}

void ListCheck::Widen(RowSpan& span, int first, int last) {
    if (last < first) return;
    // An empty span is replaced, not merged: joining the default 1..0 with 5..7 would give 1..7.
    if (span.lastRow < span.firstRow) {
        span = {first, last};
    } else {
        span = {std::min(span.firstRow, first), std::max(span.lastRow, last)};
    }
}

// Rows without a name up to the last row with text end the list; when that row moves, the
// rows between its old and new place change their verdict.
void ListCheck::WidenForLastTextRow(int before, RowSpan& span) const {
    if (before == lastTextRow_) return;
    // When the last text row moves from 3 to 7, rows 4 to 7 are marked. The upper bound is clamped
    // because `before` can lie past the end after rows were dropped.
    Widen(span, std::max(1, std::min(before, lastTextRow_) + 1),
          std::min(RowCount() - 1, std::max(before, lastTextRow_)));
}

// Searches upwards in the list from `from`, so no text row may lie beyond it. Unchecked rows have
// holdsText false and are passed over; 0 means none was found.
void ListCheck::FindLastTextRow(int from) {
    int row = std::min(from, RowCount() - 1);
    while (row >= 1 && !rows_[static_cast<std::size_t>(row)].holdsText) --row;
    lastTextRow_ = std::max(row, 0);
}

void ListCheck::SetRow(int row, const RowCheck& check, RowSpan& span) {
    RowState& old = rows_[static_cast<std::size_t>(row)];
    bool others = false;
    const bool sameName =
        old.name != nullptr ? check.hasName && foldedName_ == old.name->first : !check.hasName;
    if (!sameName) {
        // The old name is counted out first, because CountIn overwrites the pointer to its entry.
        others |= CountOut(old);
        if (check.hasName) others |= CountIn(old, foldedName_);
    }
    if (!old.checked) {
        old.checked = true;
        --uncheckedRows_;
    }
    const int before = lastTextRow_;
    old.path = check.path;
    old.format = check.format;
    old.holdsText = check.holdsText;
    if (old.holdsText && row > lastTextRow_) {
        lastTextRow_ = row;
    } else if (!old.holdsText && row == lastTextRow_) {
        FindLastTextRow(row);
    }
    Widen(span, row, row);
    // The rows sharing a name are not indexed, so the whole list is marked when another row's
    // verdict changes.
    if (others) Widen(span, 1, RowCount() - 1);
    WidenForLastTextRow(before, span);
}

void ListCheck::RowsChanged(int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, RowCount() - 1);
    for (int row = firstRow; row <= lastRow; ++row) SetRow(row, Check(row), changed_);
}

void ListCheck::RowCountChanged(int oldCount, int newCount) {
    // States are matched to table rows by index alone, so a missed change would put every later
    // verdict on the wrong row.
    if (oldCount != RowCount()) throw std::logic_error("ListCheck missed a change of the table");
    if (newCount > oldCount) {
        rows_.resize(static_cast<std::size_t>(newCount));
        // SetRow takes one off for each new row, so growing from 5 to 8 adds three here and ends
        // where it began.
        uncheckedRows_ += newCount - oldCount;
        for (int row = oldCount; row < newCount; ++row) SetRow(row, Check(row), changed_);
        return;
    }
    bool others = false;
    for (int row = newCount; row < oldCount; ++row) {
        RowState& dropped = rows_[static_cast<std::size_t>(row)];
        // Has to happen before the resize discards the state, or the name would stay counted for a
        // row that is gone.
        others |= CountOut(dropped);
        if (!dropped.checked) --uncheckedRows_;
    }
    const int before = lastTextRow_;
    rows_.resize(static_cast<std::size_t>(std::max(newCount, 1)));
    if (lastTextRow_ >= RowCount()) FindLastTextRow(RowCount() - 1);
    // The span may name dropped rows; keep it within the list.
    changed_.lastRow = std::min(changed_.lastRow, RowCount() - 1);
    if (others) Widen(changed_, 1, RowCount() - 1);
    WidenForLastTextRow(before, changed_);
}

void ListCheck::RowsShifted(int firstRow, int lastRow, int by) {
    if (firstRow < 1 || lastRow < firstRow) return;
    const auto at = [this](int row) { return rows_.begin() + row; };
    const int before = lastTextRow_;
    if (by > 0) {
        // The row emptied at firstRow is the one that was added at the end.
        if (lastRow >= RowCount()) return RowsChanged(firstRow, lastRow);
        // One saved row and a block move: a rotate swaps element by element.
        const RowState added = *at(lastRow);
        // With rows 3 to 6, the states of 3, 4 and 5 move to 4, 5 and 6, and the one from 6 goes
        // to 3.
        std::move_backward(at(firstRow), at(lastRow), at(lastRow + 1));
        *at(firstRow) = added;
        if (lastTextRow_ >= firstRow) ++lastTextRow_;
        SetRow(firstRow, Check(firstRow), changed_);
    } else {
        // The row removed at firstRow waits at lastRow + 1 until the row count drops it.
        if (lastRow + 1 >= RowCount()) return RowsChanged(firstRow, lastRow);
        const RowState removed = *at(firstRow);
        // With rows 3 to 6, the states of 4 to 7 move to 3 to 6. The removed state keeps its name
        // counted at row 7 until RowCountChanged counts it out.
        std::move(at(firstRow + 1), at(lastRow + 2), at(firstRow));
        *at(lastRow + 1) = removed;
        if (lastTextRow_ >= firstRow) FindLastTextRow(lastRow + 1);
    }
    Widen(changed_, firstRow, lastRow);
    WidenForLastTextRow(before, changed_);
}

void ListCheck::RowsSwapped(int rowA, int rowB) {
    if (rowA < 1 || rowB < 1 || rowA >= RowCount() || rowB >= RowCount()) return;
    std::swap(rows_[static_cast<std::size_t>(rowA)], rows_[static_cast<std::size_t>(rowB)]);
    const int before = lastTextRow_;
    // The swap may carry text below the old last row: with 4 as the last, swapping 4 and 9 needs a
    // search from 9. Name counts stay right since each pointer moves with its state.
    FindLastTextRow(std::max({lastTextRow_, rowA, rowB}));
    Widen(changed_, std::min(rowA, rowB), std::max(rowA, rowB));
    WidenForLastTextRow(before, changed_);
}

std::optional<CellProblem> ListCheck::ProblemAt(int col, int row) const {
    if (row < 1 || row >= RowCount()) return std::nullopt;
    const RowState& state = rows_[static_cast<std::size_t>(row)];
    if (!state.checked) return std::nullopt;
    CellProblem problem{row, col, ProblemKind::kNone, {}, 0};
    switch (col) {
        case kName:
            if (NamelessRowEndsList(state.name != nullptr, row, lastTextRow_)) {
                problem.kind = ProblemKind::kNameEndsList;
            } else if (const int count = state.name ? state.name->second : 0; count > 1) {
                problem.kind = ProblemKind::kNameRepeated;
                problem.count = count;
            }
            break;
        // The details are rare: worked out again from the cell, which the check follows.
        case kPath:
            problem.kind = state.path;
            if (problem.kind != ProblemKind::kNone) {
                problem.detail = CheckPath(table_.Cell(kPath, row)).detail;
            }
            break;
        case kFormat:
            problem.kind = state.format;
            if (problem.kind != ProblemKind::kNone) {
                problem.detail = CheckFormat(table_.Cell(kFormat, row), settings_).detail;
            }
            break;
        default:
            break;
    }
    if (problem.kind == ProblemKind::kNone) return std::nullopt;
    return problem;
}

std::vector<CellProblem> ListCheck::Problems() const {
    std::vector<CellProblem> problems;
    for (int row = 1; row < RowCount(); ++row) {
        // Most rows have no problem: a look at what is kept passes them.
        const RowState& state = rows_[static_cast<std::size_t>(row)];
        if (!state.checked) continue;
        // Mirrors the kName case of ProblemAt; a name rule added only there would be skipped here
        // when path and format are fine.
        const bool nameFine = !NamelessRowEndsList(state.name != nullptr, row, lastTextRow_) &&
                              (state.name == nullptr || state.name->second < 2);
        if (nameFine && state.path == ProblemKind::kNone && state.format == ProblemKind::kNone) {
            continue;
        }
        for (int col = kName; col <= kFormat; ++col) {
            if (auto problem = ProblemAt(col, row)) problems.push_back(std::move(*problem));
        }
    }
    return problems;
}

}  // namespace lomtrak
