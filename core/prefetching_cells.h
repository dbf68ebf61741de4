#pragma once

#include <string_view>

#include "core/cell_conversion.h"
#include "core/entry_table.h"
#include "core/prefetch.h"

namespace lomtrak {

// The cells of a list as a walk that goes down the rows reads them: whenever the walk turns to
// another row, the processor is asked for the texts of a row some rows further down. The texts
// of a large list lie scattered over the heap, and a walk that reads them one by one otherwise
// waits for each. Holds a reference to the cells, which must outlive it.
class PrefetchingCells {
public:
    explicit PrefetchingCells(const CellsInEncoding& cells)
        : cells_(cells), rowCount_(cells.Table().RowCount()) {}

    // As CellsInEncoding::Cell.
    std::string_view Cell(int col, int row) {
        if (row != row_) {
            row_ = row;
            FetchAhead(row);
        }
        return cells_.Cell(col, row);
    }
    const CellsInEncoding& Cells() const { return cells_; }

private:
    void FetchAhead(int row) const {
        constexpr int kAhead = 16;
        if (row + kAhead >= rowCount_) return;
        for (int col = kName; col <= kFormat; ++col)
            Prefetch(cells_.Cell(col, row + kAhead).data());
    }

    const CellsInEncoding& cells_;
    int rowCount_;
    int row_ = -1;  // the row read last
};

}  // namespace lomtrak
