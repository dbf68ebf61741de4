#pragma once

#include <QPoint>
#include <QTest>

#include "Control.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/Unit1.h"

namespace lomtrak::ui::test {

// The main window's grid.
inline EntryGrid* Grid(const TMain& window) { return Control<EntryGrid>(window, "StringGrid1"); }

// The centre of the table's cell (col, row) in the grid's viewport.
inline QPoint CellCenter(const TMain& window, int col, int row) {
    return Grid(window)->visualRect(window.model()->indexOfCell(col, row)).center();
}

// The user's clicks on the table's cell (col, row).
inline void ClickCell(const TMain& window, int col, int row,
                      Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(Grid(window)->viewport(), button, {}, CellCenter(window, col, row));
}
inline void DoubleClickCell(const TMain& window, int col, int row) {
    QTest::mouseDClick(Grid(window)->viewport(), Qt::LeftButton, {}, CellCenter(window, col, row));
}

}  // namespace lomtrak::ui::test
