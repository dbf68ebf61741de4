#pragma once

#include <QBrush>
#include <QColor>

namespace lomtrak::ui {

// `colour` laid over the palette's base colour as a grid cell's background: `lightAlpha` of it
// in a light theme, `darkAlpha` in a dark one, so that the cell's text, drawn in the palette's
// text colour, stays as readable as elsewhere. Every tint of the grid is mixed here.
QBrush CellTint(const QColor& colour, double lightAlpha, double darkAlpha);

}  // namespace lomtrak::ui
