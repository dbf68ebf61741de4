#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/entry_table.h"
#include "core/field_rules.h"
#include "core/format_settings.h"

namespace lomtrak {

struct CellProblem {
    int row = 0;
    int col = 0;
    ProblemKind kind = ProblemKind::kNone;
    // kPathBadCharacter: the character; kFormatStrayLetter: the letters, each once, in order.
    std::string detail;
    int count = 0;  // kNameRepeated: how many rows hold the name
};

// The problems of a list, kept row by row while the list changes, so that a change costs about
// the same whatever the length of the list: a changed row is checked alone, and the rules
// between rows draw on a count of each name and on the last row that holds text.
//
// The check follows its table from construction on, as one of the table's listeners; add it
// before the listeners that read it (the grid's model), so that it is current when they are
// told. Rows are table rows (1 is the first data row); the heading row is never flagged.
//
// After a reset (a load) a long list can be checked in passes instead of at once, so that a
// window shows the list first: the rows start unchecked, an unchecked row shows no problem,
// and CheckRow, CheckPending and FinishPass check them. A rule between rows flags a row only
// on what checked rows hold, so a problem is never shown that is not there; it may be missing
// until the pass has checked the rows it draws on.
class ListCheck : private EntryTable::Listener {
public:
    enum class AfterReset {
        kCheckAll,       // every row is checked within the reset
        kCheckInPasses,  // a list longer than one pass's rows starts unchecked
    };
    // Rows checked at once after a reset, and by one CheckPending of a window's pass.
    static constexpr int kRowsPerPass = 4096;

    // Rows whose problems may have changed, firstRow..lastRow; empty when lastRow < firstRow.
    struct RowSpan {
        int firstRow = 1;
        int lastRow = 0;
        bool Empty() const { return lastRow < firstRow; }
    };

    // `table` must outlive the check.
    ListCheck(EntryTable& table, FormatSettings settings,
              AfterReset afterReset = AfterReset::kCheckAll);
    ~ListCheck() override;
    ListCheck(const ListCheck&) = delete;
    ListCheck& operator=(const ListCheck&) = delete;

    // The rows whose problems changed since the last call; the span is then emptied. A view
    // asks after each notice of the table to repaint just those rows.
    RowSpan TakeChangedRows();

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The problem of one cell, if any; none while its row is unchecked.
    std::optional<CellProblem> ProblemAt(int col, int row) const;
    // Every problem in row order, and within a row in column order; those of checked rows
    // only, so FinishPass first for all of them.
    std::vector<CellProblem> Problems() const;

    // Whether rows wait for a pass after a reset.
    bool PassPending() const { return uncheckedRows_ > 0; }
    // Checks one row now if it waits (a row a view is about to show).
    void CheckRow(int row);
    // Goes on with the pass over at most `maxRows` rows.
    void CheckPending(int maxRows = kRowsPerPass);
    void FinishPass();

private:
    using NameCounts = std::unordered_map<std::string, int>;
    // Small, so that a reset of a long list costs little: the name as the entry of
    // nameCounts_ it is counted in, the details of a verdict worked out again when asked.
    struct RowState {
        NameCounts::value_type* name = nullptr;  // the folded name; none without a name
        ProblemKind path = ProblemKind::kNone;
        ProblemKind format = ProblemKind::kNone;
        bool holdsText = false;
        bool checked = false;
    };
    // A row shift moves the states below it as one block of bytes.
    static_assert(std::is_trivially_copyable_v<RowState>);
    struct RowCheck {
        bool hasName = false;  // its folded name is in foldedName_
        ProblemKind path = ProblemKind::kNone;
        ProblemKind format = ProblemKind::kNone;
        bool holdsText = false;
    };

    // EntryTable::Listener
    void RowCountChanged(int oldCount, int newCount) override;
    void RowsChanged(int firstRow, int lastRow) override;
    // What was kept for each row moves with it, and only the emptied row is checked again.
    void RowsShifted(int firstRow, int lastRow, int by) override;
    void RowsSwapped(int a, int b) override;
    void TableReset() override;

    void CheckAll();
    void MarkAllUnchecked();
    RowCheck Check(int row);
    // The kind of CheckFormat's verdict; lists repeat a few formats in many rows.
    ProblemKind FormatKind(std::string_view format);
    // Count a row's name in or out; return whether another row's verdict changed with it.
    bool CountIn(RowState& state, const std::string& nameKey);
    bool CountOut(RowState& state);
    void SetRow(int row, const RowCheck& check, RowSpan& span);
    void FindLastTextRow(int from);
    RowSpan Whole() const { return {1, RowCount() - 1}; }
    static void Widen(RowSpan& span, int first, int last);
    void WidenForLastTextRow(int before, RowSpan& span) const;

    EntryTable& table_;
    FormatSettings settings_;
    RowSpan changed_;
    AfterReset afterReset_;
    std::vector<RowState> rows_;  // index = table row; row 0 stays empty
    NameCounts nameCounts_;
    // The verdicts of the first distinct formats met, found by a look along them.
    static constexpr std::size_t kKnownFormats = 32;
    std::vector<std::pair<std::string, ProblemKind>> knownFormats_;
    // The folded name of the row Check looked at last: one buffer for all rows, not a string
    // each.
    std::string foldedName_;
    int lastTextRow_ = 0;  // 0 when no checked data row holds text
    int uncheckedRows_ = 0;
    int passRow_ = 1;  // where the pass goes on
};

}  // namespace lomtrak
