#pragma once

// What both start-up probes share: the bare reference window, showing a window until the
// window system has exposed it, and reporting the resident memory of the process.

#include <unistd.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

namespace lomtrak::bench {

// The Lomtrak probe's exit code when the web view was made at start-up.
constexpr int kBrowserCreated = 3;

// Shows the window and runs the event loop until the window system has exposed it.
inline void ShowAndWait(QWidget& window) {
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

// The baseline: what any Qt program with a main menu pays.
struct BareWindow {
    QMainWindow window;
    BareWindow() {
        QMenu* menu = window.menuBar()->addMenu(QStringLiteral("Program"));
        menu->addAction(QStringLiteral("Konec"));
        window.resize(736, 480);
    }
    QWidget& main() { return window; }
};

// Resident memory of this process now, in kB (0 when /proc is not there).
inline long ResidentKilobytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Ends a probe the moment its window is shown, telling the benchmark the resident memory and
// `mapped` (whether a module is mapped) on standard output: tearing down is not
// start-up.
[[noreturn]] inline void EndProbe(int exitCode, bool mapped = false) {
    std::printf("%ld %d\n", ResidentKilobytes(), mapped ? 1 : 0);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace lomtrak::bench
