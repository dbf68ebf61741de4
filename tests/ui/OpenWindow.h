#pragma once

#include <QString>
#include <QTest>
#include <memory>

#include "ui/Dialogs.h"
#include "ui/Unit1.h"

namespace lomtrak::ui::test {

// A main window showing the list in `path`, answering through `dialogs`, shown and made the
// active window (focus rules need one).
inline std::unique_ptr<TMain> OpenWindow(const QString& path, Dialogs* dialogs) {
    auto window = std::make_unique<TMain>(dialogs);
    window->setCurrentFile(path);
    window->NaplnStringGrid();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get())) qWarning("window not active");
    return window;
}

}  // namespace lomtrak::ui::test
