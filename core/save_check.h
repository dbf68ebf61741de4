#pragma once

#include "core/entry_table.h"

namespace lomtrak {

// A load stops at the first entry with an empty name, so saving a list in which such a row
// comes before any text makes that row and every row after it vanish on the next load.
// Returns the first data row with an empty name that holds text in another field or after
// which some row holds text; that is the row the next load ends before. Returns 0 when a save
// loses nothing, which includes empty rows at the end (a row just added and not yet filled).
int FirstRowLostOnSave(const EntryTable& table);

// Whether any field (columns 1 to 4) of the row holds text; the number does not count.
bool RowHoldsText(const EntryTable& table, int row);

// The rule a load keeps: it stops at the first row without a name, so such a row loses itself
// and every row after it when it comes at or before the last row that holds text
// (`lastTextRow`, 0 when no row does). The list check and the save's question both ask this.
inline bool NamelessRowEndsList(bool hasName, int row, int lastTextRow) {
    return !hasName && row <= lastTextRow;
}

}  // namespace lomtrak
