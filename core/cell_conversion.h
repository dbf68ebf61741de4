#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/entry_table.h"
#include "core/file_encoding.h"

namespace lomtrak {

// A data cell whose text has no exact counterpart in another text encoding.
struct UnconvertibleCell {
    int row = 0;            // 1 on
    int column = 0;         // kName to kFormat
    std::string character;  // the first such character, as the cell holds it
    bool operator==(const UnconvertibleCell&) const = default;
};

// The data cells of a table (rows 1 on, columns kName to kFormat) as they read in another text
// encoding: every one converted exactly (ConvertText), or the first one in row order that cannot
// be. The heading row and the numbers are the program's own texts and stay out of it (the table
// writes its headings in its encoding itself, EntryTable::SetEncoding). Between
// equal encodings nothing is copied: CP1250 cells are taken as they are and UTF-8 cells are
// only checked. Holds a reference to the table, which must outlive it and stay unchanged.
class CellsInEncoding {
public:
    CellsInEncoding(const EntryTable& table, TextEncoding from, TextEncoding to);

    // The first cell that cannot be converted; then no cell is to be read.
    const std::optional<UnconvertibleCell>& Refused() const { return refused_; }
    // A data cell in the new encoding; "" beyond the table, as the table gives.
    std::string_view Cell(int col, int row) const {
        if (converted_.empty() || !table_.IsDataRow(row)) return table_.Cell(col, row);
        return converted_[static_cast<std::size_t>(row) - 1][static_cast<std::size_t>(col - kName)];
    }
    const EntryTable& Table() const { return table_; }

    // Writes the converted texts into `table` (the one they came from) and leaves this empty.
    // Only when nothing was refused.
    void MoveInto(EntryTable& table);

private:
    const EntryTable& table_;
    std::optional<UnconvertibleCell> refused_;
    std::vector<std::array<std::string, 4>> converted_;  // empty when no copy is needed
};

// Converts the data cells of `table` in place, all or nothing: returns the first cell that
// cannot be converted, the table then unchanged. For a list that takes on another file's
// encoding after it was saved there.
std::optional<UnconvertibleCell> ConvertCells(EntryTable& table, TextEncoding from,
                                              TextEncoding to);

}  // namespace lomtrak
