#pragma once

// What both start-up probes share: the bare reference window, showing a window until the
// window system has exposed it, and reporting the moment of that and the resident memory of
// the process.

#include <unistd.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace lomtrak::bench {

// The Lomtrak probe's exit code when the web view was made at start-up.
constexpr int kBrowserCreated = 3;

// Shows the window and runs the event loop until the window system has exposed it; the window
// has had its first paint then. Returns that moment, before the events that follow it run.
inline std::chrono::steady_clock::time_point ShowAndWait(QWidget& window) {
    window.show();
    // One pass at a time: given a time, a pass would go on with the events that follow the
    // paint, such as the work a window queues for after its first paint, for up to that long.
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const auto exposed = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    return exposed;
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

// Ends a probe once its window is shown, telling the benchmark on standard output the moment
// the window was `exposed` (steady clock, in nanoseconds: one clock for every process of the
// machine), the resident memory and `mapped` (whether a module is mapped). The benchmark takes
// the time up to `exposed`: tearing down is not start-up, and a process ends at very different
// costs (closing a file watch's inotify descriptor waits for a kernel grace period of about 10
// ms).
[[noreturn]] inline void EndProbe(std::chrono::steady_clock::time_point exposed, int exitCode,
                                  bool mapped = false) {
    std::printf("%lld %ld %d\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(exposed.time_since_epoch())
                        .count()),
                ResidentKilobytes(), mapped ? 1 : 0);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace lomtrak::bench
