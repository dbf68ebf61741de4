/*
 * Finds where the next load would cut the list short: empty rows at the end are trimmed first,
 * then the first nameless row among the rest, counted from 1, is the answer.
 */
#include "core/save_check.h"

namespace lomtrak {

bool RowHoldsText(const EntryTable& table, int row) {
    for (int col = kName; col <= kFormat; ++col) {
        if (!table.Cell(col, row).empty()) return true;
    }
    return false;
}

int FirstRowLostOnSave(const EntryTable& table) {
    int lastTextRow = table.RowCount() - 1;
    while (lastTextRow >= 1 && !RowHoldsText(table, lastTextRow)) --lastTextRow;
    for (int row = 1; row <= lastTextRow; ++row) {
        if (NamelessRowEndsList(!table.Cell(kName, row).empty(), row, lastTextRow)) return row;
    }
    return 0;
}

}  // namespace lomtrak
