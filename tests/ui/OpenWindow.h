#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <memory>

#include "ui/files/FileSession.h"
#include "ui/main/Unit1.h"
#include "ui/program/Dialogs.h"

namespace lomtrak::ui::test {

// Shows `window` and makes it the active window (focus rules need one).
inline void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) qWarning("window not active");
}

// Loads the list in `path` into `window`, as the program loads its start file.
inline void LoadFile(TMain& window, const QString& path) { window.files().open(path); }

// A main window showing the list in `path`, answering through `dialogs`, shown and made the
// active window.
inline std::unique_ptr<TMain> OpenWindow(const QString& path, Dialogs* dialogs) {
    auto window = std::make_unique<TMain>(dialogs);
    LoadFile(*window, path);
    ShowActive(*window);
    return window;
}

}  // namespace lomtrak::ui::test
