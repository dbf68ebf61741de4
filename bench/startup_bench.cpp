// Start-up of the program against a bare Qt main window with a menu bar, both measured in the
// same run.
//
// The measure that matters is a whole process: from exec until the main window is exposed
// (and so has had its first paint), including loading and relocating the libraries and
// creating the application, and the resident memory at that moment. The benchmark alternates
// child processes in an order that turns each round, so a busy machine slows them alike:
// startup_bare_probe (a bare main window with a menu, linking Qt Widgets only) and
// startup_lomtrak_probe, which links what the program links and starts the program's windows
// in the program's order; the latter also shows the bare window, which tells the libraries'
// share apart from the windows'. Each tells the moment its window was exposed and its resident
// memory, and ends. The time taken is up to that moment: how long a process takes to end is
// not start-up, and differs by far more than the windows do (the file watch's inotify
// descriptor alone holds the end of the program's process for about 10 ms); it is printed
// for comparison.
// The medians of the runs and their ratios are checked against the targets at the end. The
// probes run on one processor: a start that spreads over two processors of this virtual
// machine takes either about a quarter more or less, by chance, and the medians of such
// two-humped series jumped between the humps from run to run.
//
// The in-process figures (windows only, on a warm application) show what the windows
// themselves cost; they carry no target.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "startup_probe.h"
#include "ui/program/Dialogs.h"
#include "ui/program/ProgramWindows.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using lomtrak::bench::BareWindow;
using lomtrak::bench::ShowAndWait;

constexpr double kTimeTarget = 1.20;
constexpr double kMemoryTarget = 1.5;
constexpr int kDefaultRuns = 11;
constexpr int kMinimumRuns = 5;
constexpr char kProbeBare[] = "--bare";
constexpr char kRunsOption[] = "--startup_runs=";

struct ProbeRun {
    double seconds = 0;       // until the window was exposed
    double endedSeconds = 0;  // until the process had ended
    long residentKb = 0;
    bool engineMapped = false;
    std::string failure;  // empty when the probe ended as it should
};

// Starts `program` (with `mode` as its only argument, if given) and waits until it has shown
// its window and ended. Its warnings go nowhere: run the probe by hand to see them.
ProbeRun RunProbe(const char* program, const char* mode) {
    ProbeRun run;
    int out[2];
    if (pipe(out) != 0) return {0, 0, 0, false, "no pipe"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string programArg = program;
    std::string modeArg = mode ? mode : "";
    char* args[] = {programArg.data(), mode ? modeArg.data() : nullptr, nullptr};

    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string printed;
    char buffer[64];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    if (spawned != 0) return {0, 0, 0, false, std::string("cannot start ") + program};
    int status = 0;
    waitpid(pid, &status, 0);
    run.endedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    long long exposedNs = 0;
    int mapped = 0;
    if (std::sscanf(printed.c_str(), "%lld %ld %d", &exposedNs, &run.residentKb, &mapped) != 3)
        run.residentKb = 0;
    // The probe read the same steady clock, which is the machine's, not the process's.
    run.seconds = std::chrono::duration<double>(
                      Clock::time_point(std::chrono::nanoseconds(exposedNs)) - start)
                      .count();
    run.engineMapped = mapped != 0;
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == lomtrak::bench::kBrowserCreated)
        run.failure = "the web view was created at start-up";
    else if (code != 0 || run.residentKb <= 0 || run.seconds <= 0)
        run.failure = std::string(program) + (mode ? std::string(" ") + mode : "") + " failed";
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Prints one figure against its target; returns whether the target is met.
bool Report(const char* what, const char* unit, double lomtrak, double bare, double target) {
    const double ratio = lomtrak / bare;
    const bool met = ratio <= target;
    std::printf("  %-28s Lomtrak %7.1f %s, bare %7.1f %s, ratio %.2f (target at most %.2f): %s\n",
                what, lomtrak, unit, bare, unit, ratio, target, met ? "met" : "NOT met");
    return met;
}

// Keeps this process, and the probes it starts, on the processor it runs on, until it goes.
class OnOneProcessor {
public:
    OnOneProcessor() {
        saved_ = sched_getaffinity(0, sizeof all_, &all_) == 0;
        const int processor = sched_getcpu();
        if (!saved_ || processor < 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OnOneProcessor() {
        if (saved_) sched_setaffinity(0, sizeof all_, &all_);
    }
    OnOneProcessor(const OnOneProcessor&) = delete;
    OnOneProcessor& operator=(const OnOneProcessor&) = delete;

private:
    cpu_set_t all_{};
    bool saved_ = false;
};

// The whole-process comparison; returns whether both targets are met.
bool CompareProcesses(int runs) {
    const OnOneProcessor pinned;
    // The first start of each fills the page cache; it is not counted.
    RunProbe(LOMTRAK_BARE_PROBE, nullptr);
    RunProbe(LOMTRAK_PROBE, nullptr);
    RunProbe(LOMTRAK_PROBE, kProbeBare);
    std::vector<double> bareTime, lomtrakTime, bareMemory, lomtrakMemory, bareHereTime;
    std::vector<double> bareEnded, lomtrakEnded;
    bool engineMapped = false;
    for (int i = 0; i < runs; ++i) {
        // The order turns each round: a start after a large process runs differently from one
        // after a small process, and no probe may always follow the same one.
        ProbeRun bare, lomtrak, bareHere;
        for (int step = 0; step < 3; ++step) {
            switch ((i + step) % 3) {
                case 0:
                    bare = RunProbe(LOMTRAK_BARE_PROBE, nullptr);
                    break;
                case 1:
                    lomtrak = RunProbe(LOMTRAK_PROBE, nullptr);
                    break;
                default:
                    bareHere = RunProbe(LOMTRAK_PROBE, kProbeBare);
                    break;
            }
        }
        for (const ProbeRun* run : {&bare, &lomtrak, &bareHere}) {
            if (!run->failure.empty()) {
                std::printf("start-up probe: %s\n", run->failure.c_str());
                return false;
            }
        }
        engineMapped = engineMapped || lomtrak.engineMapped;
        bareTime.push_back(bare.seconds * 1e3);
        bareHereTime.push_back(bareHere.seconds * 1e3);
        lomtrakTime.push_back(lomtrak.seconds * 1e3);
        bareEnded.push_back(bare.endedSeconds * 1e3);
        lomtrakEnded.push_back(lomtrak.endedSeconds * 1e3);
        bareMemory.push_back(static_cast<double>(bare.residentKb) / 1024);
        lomtrakMemory.push_back(static_cast<double>(lomtrak.residentKb) / 1024);
    }
    std::printf(
        "process start-up until the main window is shown, medians of %d rounds in turning order:\n",
        runs);
    const bool timeMet =
        Report("time to a shown window:", "ms", Median(lomtrakTime), Median(bareTime), kTimeTarget);
    const bool memoryMet = Report("resident memory then:", "MB", Median(lomtrakMemory),
                                  Median(bareMemory), kMemoryTarget);
    std::printf(
        "  (for comparison: the bare window with the libraries Lomtrak links %.1f ms, "
        "%.2f times the bare window; Lomtrak %.2f times that)\n",
        Median(bareHereTime), Median(bareHereTime) / Median(bareTime),
        Median(lomtrakTime) / Median(bareHereTime));
    std::printf("  (until the process had ended: Lomtrak %.1f ms, bare %.1f ms, ratio %.2f)\n",
                Median(lomtrakEnded), Median(bareEnded), Median(lomtrakEnded) / Median(bareEnded));
    std::printf(
        "  modules mapped at start-up (browser engine, network, printing): %s (target: no)\n",
        engineMapped ? "yes" : "no");
    return timeMet && memoryMet && !engineMapped;
}

// The program's own windows, built as at start-up.
struct LomtrakWindows {
    lomtrak::ui::ProgramWindows windows;
    QWidget& main() { return windows.main; }
};

template <typename Windows>
void BM_WindowsOnly(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        auto windows = std::make_unique<Windows>();
        ShowAndWait(windows->main());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        windows.reset();
        QCoreApplication::processEvents();
    }
}

BENCHMARK_TEMPLATE(BM_WindowsOnly, BareWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK_TEMPLATE(BM_WindowsOnly, LomtrakWindows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// Takes --startup_runs=N out of the arguments, which Google Benchmark would refuse.
int TakeRuns(int& argc, char** argv) {
    int runs = kDefaultRuns;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kRunsOption, std::strlen(kRunsOption)) != 0) continue;
        runs = std::max(kMinimumRuns, std::atoi(argv[i] + std::strlen(kRunsOption)));
        std::copy(argv + i + 1, argv + argc + 1, argv + i);
        --argc;
        break;
    }
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Start-up reads Data/vkl.ini below the working directory: use the project's sample list.
    QDir::setCurrent(QStringLiteral(LOMTRAK_SOURCE_DIR));
    const int runs = TakeRuns(argc, argv);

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

    return CompareProcesses(runs) ? 0 : 2;
}
