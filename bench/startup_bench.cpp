// Start-up cost of the program's windows against a bare Qt main window with a menu bar,
// both measured in the same run, from construction until the main window is exposed.
//
// The preview window's web view is created on first use, so Chromium never starts here; a
// run where it did would be reported as an error, as would a ratio above the target.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "ui/Dialogs.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

namespace {

using Clock = std::chrono::steady_clock;

// Shows the window and runs the event loop until the window system has exposed it.
void ShowAndWait(QWidget& window) {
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

// The program's start-up order: the main window, then the about box, then the preview window.
struct LomtrakWindows {
    lomtrak::ui::TMain main_window;
    lomtrak::ui::TAboutBox about{&main_window};
    lomtrak::ui::TNahled preview{&main_window};
    LomtrakWindows() { main_window.SetCompanions(&about, &preview); }
    QWidget& main() { return main_window; }
};

double g_bare_seconds = 0;
double g_lomtrak_seconds = 0;

template <typename Windows>
void MeasureStartup(benchmark::State& state, double& mean) {
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto windows = std::make_unique<Windows>();
        ShowAndWait(windows->main());
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        total += elapsed;
        if constexpr (std::is_same_v<Windows, LomtrakWindows>) {
            if (windows->preview.HasBrowser())
                state.SkipWithError("the web view was created at start-up");
        }
        windows.reset();
        QCoreApplication::processEvents();
    }
    mean = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

void BM_BareMainWindow(benchmark::State& state) {
    MeasureStartup<BareWindow>(state, g_bare_seconds);
}
void BM_LomtrakStartup(benchmark::State& state) {
    MeasureStartup<LomtrakWindows>(state, g_lomtrak_seconds);
}

BENCHMARK(BM_BareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_LomtrakStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

constexpr double kTargetRatio = 1.5;

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Start-up reads Data/vkl.ini below the working directory: use the project's sample list.
    QDir::setCurrent(QStringLiteral(LOMTRAK_SOURCE_DIR));

    // One-time costs of the process (style, fonts, platform plugin) belong to neither side.
    {
        BareWindow warm;
        ShowAndWait(warm.main());
    }
    {
        LomtrakWindows warm;
        ShowAndWait(warm.main());
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_bare_seconds > 0 && g_lomtrak_seconds > 0) {
        const double ratio = g_lomtrak_seconds / g_bare_seconds;
        std::printf("start-up ratio Lomtrak / bare main window: %.2f (target at most %.1f)\n",
                    ratio, kTargetRatio);
        if (ratio > kTargetRatio) return 2;
    }
    return 0;
}
