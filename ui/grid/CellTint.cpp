/*
 * Mixes a colour into the application palette's base colour, channel by channel, into an opaque
 * brush.
 */
#include "ui/grid/CellTint.h"

#include <QGuiApplication>
#include <QPalette>

namespace lomtrak::ui {

QBrush CellTint(const QColor& colour, double lightAlpha, double darkAlpha) {
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    const double a = base.lightness() > 128 ? lightAlpha : darkAlpha;
    // The cast truncates: 255 towards 60 at 0.22 gives 212.1, stored as 212.
    const auto mix = [a](int from, int to) { return static_cast<int>(from * (1 - a) + to * a); };
    return QColor(mix(base.red(), colour.red()), mix(base.green(), colour.green()),
                  mix(base.blue(), colour.blue()));
}

}  // namespace lomtrak::ui
