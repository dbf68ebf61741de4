#pragma once

class QPainter;
class QStyleOptionViewItem;

namespace lomtrak::ui {

// Paints a grid cell of one line of plain text: the style draws the panel (selection, marks,
// focus) and the text is drawn once on its line, elided at the cell's end as the style would.
// The style's own item text path lays each text out three times (size, elision, drawing) for
// wrapping and decorations the grid never has; on a full screen of cells that is most of the
// first paint.
void PaintPlainCell(QPainter* painter, const QStyleOptionViewItem& option);

}  // namespace lomtrak::ui
