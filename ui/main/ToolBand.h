#pragma once

#include <QAction>
#include <QToolBar>

namespace lomtrak::ui {

// The height of the controls on the main window's bands.
inline constexpr int kBandHeight = 21;

// A band of the cool bar stays where it is.
inline void FixBand(QToolBar* band) {
    band->setMovable(false);
    band->setFloatable(false);
    band->toggleViewAction()->setVisible(false);
}

}  // namespace lomtrak::ui
