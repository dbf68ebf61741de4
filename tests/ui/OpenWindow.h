#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <memory>

#include "ui/files/FileSession.h"
#include "ui/main/Unit1.h"
#include "ui/program/Dialogs.h"
#include "ui/program/ProgramWindows.h"

namespace lomtrak::ui::test {

// Shows `window` and makes it the active window (focus rules need one).
inline void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) qWarning("window not active");
}

// Shows `window` as ShowActive does and waits until it has done what a start leaves for after
// its first paint: the recovery offer of the start's file, then the text view.
inline void ShowStarted(TMain& window) {
    ShowActive(window);
    if (!QTest::qWaitFor([&] {
            return window.findChild<QPlainTextEdit*>(QStringLiteral("TextEdit")) != nullptr;
        })) {
        qWarning("the start's work after the first paint did not run");
    }
}

// Loads the list in `path` into `window`, as the program loads its start file.
inline void LoadFile(TMain& window, const QString& path) { window.files().open(path); }

// A main window showing the list in `path`, answering through `dialogs`, shown, made the
// active window and past its start (ShowStarted).
inline std::unique_ptr<TMain> OpenWindow(const QString& path, Dialogs* dialogs) {
    auto window = std::make_unique<TMain>(dialogs);
    LoadFile(*window, path);
    ShowStarted(*window);
    return window;
}

// The main window as the program starts it, loading `startFile` or else Data/vkl.ini below the
// working directory, answering through `dialogs`, shown, made the active window and past its
// start.
inline std::unique_ptr<TMain> StartWindow(Dialogs* dialogs, const QString& startFile = QString()) {
    auto window = std::make_unique<TMain>(dialogs, nullptr, startFile);
    ShowStarted(*window);
    return window;
}

// The program's windows as the program starts them (the about box and the preview made when
// first asked for), loading as StartWindow does, the main window shown and made active.
inline std::unique_ptr<ProgramWindows> StartProgram(Dialogs* dialogs,
                                                    const QString& startFile = QString()) {
    auto windows = std::make_unique<ProgramWindows>(dialogs, startFile);
    ShowStarted(windows->main);
    return windows;
}

}  // namespace lomtrak::ui::test
