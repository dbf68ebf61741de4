/*
 * Converts a table's data cells in two phases: the constructor fills a separate copy or stops at
 * the first refusal, and only then may MoveInto write to the table. ConvertCells joins both into
 * one all-or-nothing step.
 */
#include "core/cell_conversion.h"

#include <algorithm>
#include <utility>

namespace lomtrak {

CellsInEncoding::CellsInEncoding(const EntryTable& table, TextEncoding from, TextEncoding to)
    : table_(table) {
    if (from == TextEncoding::kCp1250 && to == TextEncoding::kCp1250) return;
    const bool copy = from != to;
    // Row 1 is stored at index 0, as the heading is left out. Without the max, a table of no rows
    // would turn -1 into a huge size.
    if (copy) converted_.resize(static_cast<std::size_t>(std::max(0, table.RowCount() - 1)));
    for (int row = 1; row < table.RowCount(); ++row) {
        for (int col = kName; col <= kFormat; ++col) {
            const std::string& text = table.Cell(col, row);
            // Between UTF-8 and UTF-8 only a malformed cell goes on to ConvertText, which locates
            // the offending bytes in `at`.
            if (!copy && IsValidUtf8(text)) continue;
            TextSpan at;
            std::optional<std::string> converted = ConvertText(text, from, to, &at);
            if (!converted) {
                refused_ = UnconvertibleCell{row, col, text.substr(at.offset, at.size)};
                // Drops the rows already converted, so no partial result remains for MoveInto to
                // write.
                converted_.clear();
                return;
            }
            if (copy) {
                converted_[static_cast<std::size_t>(row) - 1]
                          [static_cast<std::size_t>(col - kName)] = std::move(*converted);
            }
        }
    }
}

void CellsInEncoding::MoveInto(EntryTable& table) {
    for (std::size_t i = 0; i < converted_.size(); ++i) {
        for (int col = kName; col <= kFormat; ++col) {
            table.SetCell(col, static_cast<int>(i) + 1,
                          std::move(converted_[i][static_cast<std::size_t>(col - kName)]));
        }
    }
    converted_.clear();
}

std::optional<UnconvertibleCell> ConvertCells(EntryTable& table, TextEncoding from,
                                              TextEncoding to) {
    CellsInEncoding cells(table, from, to);
    if (!cells.Refused()) cells.MoveInto(table);
    return cells.Refused();
}

}  // namespace lomtrak
