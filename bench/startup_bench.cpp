// Start-up of the program against a bare Qt main window with a menu bar, both measured in the
// same run.
//
// The measure that matters is a whole process: from exec until the main window is exposed,
// including loading the libraries (the web engine's among them) and creating the application.
// The benchmark runs this very executable as a child in probe mode, which starts either the
// program's windows in the program's order or the bare window, and ends the moment the main
// window is exposed. The ratio of the two is checked against the target at the end.
//
// The in-process figures (windows only, on a warm application) show what the windows
// themselves cost; they carry no target.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ui/Dialogs.h"
#include "ui/ProgramWindows.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTargetRatio = 1.5;
constexpr char kProbeBare[] = "--probe-bare";
constexpr char kProbeLomtrak[] = "--probe-lomtrak";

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
    bool browserCreated() const { return false; }
};

// The program's own windows, built as at start-up.
struct LomtrakWindows {
    lomtrak::ui::ProgramWindows windows;
    QWidget& main() { return windows.main; }
    bool browserCreated() const { return windows.preview.HasBrowser(); }
};

template <typename Windows>
int Probe(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    Windows windows;
    ShowAndWait(windows.main());
    // Leave at once: tearing down is not start-up.
    std::fflush(nullptr);
    std::_Exit(windows.browserCreated() ? 3 : 0);
}

// Seconds from spawning a probe until it has shown its window and ended.
double RunProbe(const char* mode, benchmark::State& state) {
    char self[] = "/proc/self/exe";
    std::string modeArg = mode;
    char* args[] = {self, modeArg.data(), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self, nullptr, nullptr, args, environ) != 0) {
        state.SkipWithError("cannot start the probe");
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError(WIFEXITED(status) && WEXITSTATUS(status) == 3
                                ? "the web view was created at start-up"
                                : "the probe failed");
    return elapsed;
}

double g_bare_process = 0;
double g_lomtrak_process = 0;

void MeasureProcess(benchmark::State& state, const char* mode, double& mean) {
    double total = 0;
    for (auto _ : state) {
        const double elapsed = RunProbe(mode, state);
        state.SetIterationTime(elapsed);
        total += elapsed;
    }
    mean = state.iterations() ? total / static_cast<double>(state.iterations()) : 0;
}

void BM_ProcessStartupBareMainWindow(benchmark::State& state) {
    MeasureProcess(state, kProbeBare, g_bare_process);
}
void BM_ProcessStartupLomtrak(benchmark::State& state) {
    MeasureProcess(state, kProbeLomtrak, g_lomtrak_process);
}

template <typename Windows>
void BM_WindowsOnly(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        auto windows = std::make_unique<Windows>();
        ShowAndWait(windows->main());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (windows->browserCreated()) state.SkipWithError("the web view was created at start-up");
        windows.reset();
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_ProcessStartupBareMainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(BM_ProcessStartupLomtrak)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_TEMPLATE(BM_WindowsOnly, BareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK_TEMPLATE(BM_WindowsOnly, LomtrakWindows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Start-up reads Data/vkl.ini below the working directory: use the project's sample list.
    QDir::setCurrent(QStringLiteral(LOMTRAK_SOURCE_DIR));
    if (argc > 1 && std::strcmp(argv[1], kProbeBare) == 0) return Probe<BareWindow>(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kProbeLomtrak) == 0)
        return Probe<LomtrakWindows>(argc, argv);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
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

    if (g_bare_process > 0 && g_lomtrak_process > 0) {
        const double ratio = g_lomtrak_process / g_bare_process;
        std::printf(
            "process start-up until the main window is shown: Lomtrak %.1f ms, bare %.1f ms, "
            "ratio %.2f (target at most %.1f)\n",
            g_lomtrak_process * 1e3, g_bare_process * 1e3, ratio, kTargetRatio);
        if (ratio > kTargetRatio) return 2;
    }
    return 0;
}
