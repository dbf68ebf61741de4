#include "core/save_check.h"

namespace lomtrak {

bool RowHoldsText(const EntryTable& table, int row) {
    for (int col = kName; col <= kFormat; ++col) {
        if (!table.Cell(col, row).empty()) return true;
    }
    return false;
}

int FirstRowLostOnSave(const EntryTable& table) {
    int firstNameless = 0;
    for (int row = 1; row < table.RowCount(); ++row) {
        if (firstNameless == 0 && table.Cell(kName, row).empty()) firstNameless = row;
        if (firstNameless != 0 && RowHoldsText(table, row)) return firstNameless;
    }
    return 0;
}

}  // namespace lomtrak
