// Opening a list of 100,000 entries: from LoadEntries to the grid painting the list, against
// the core load alone into a bare table. Both run in the same process on the same file; the
// ratio is checked against the target at the end.
//
// Also timed, without a target: inserting and deleting at row 1 of the big list with the grid
// following, and scrolling the grid to its end.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/data_file_generator.h"
#include "core/data_file.h"
#include "core/entry_table.h"
#include "ui/EntryGrid.h"
#include "ui/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 100'000;
constexpr double kTargetRatio = 2.0;

QString g_path;
double g_core_seconds = 0;
double g_grid_seconds = 0;

// Paints what the user would see now, without waiting for the event loop.
void PaintGrid(lomtrak::ui::TMain& window) {
    window.StringGrid1->viewport()->repaint();
    window.StringGrid1->verticalHeader()->viewport()->repaint();
}

// One window for all benchmarks; main destroys it before the application.
std::unique_ptr<lomtrak::ui::TMain> g_window;

lomtrak::ui::TMain& Window() {
    if (!g_window) {
        g_window = std::make_unique<lomtrak::ui::TMain>();
        g_window->show();
        QCoreApplication::processEvents();
    }
    return *g_window;
}

void BM_CoreLoad(benchmark::State& state) {
    const std::string path = QFile::encodeName(g_path).toStdString();
    double total = 0;
    lomtrak::EntryTable table;
    for (auto _ : state) {
        // The same steps as the window's: drop the previous list untimed, then load.
        table.SetRowCount(2);
        const auto start = Clock::now();
        lomtrak::LoadEntries(table, path);
        benchmark::DoNotOptimize(table.RowCount());
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        total += elapsed;
        if (table.RowCount() != kEntries + 1) state.SkipWithError("the list did not load whole");
    }
    g_core_seconds = total / static_cast<double>(state.iterations());
}

void BM_GridLoad(benchmark::State& state) {
    lomtrak::ui::TMain& window = Window();
    window.setCurrentFile(g_path);
    double total = 0;
    for (auto _ : state) {
        // Dropping the previous list is the caller's step before a load, not part of it.
        window.table().SetRowCount(2);
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        window.NaplnStringGrid();
        PaintGrid(window);
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        total += elapsed;
        if (window.table().RowCount() != kEntries + 1)
            state.SkipWithError("the list did not load whole");
    }
    g_grid_seconds = total / static_cast<double>(state.iterations());
}

// Insert and delete at row 1 with the grid clicked there: every entry moves.
void BM_GridInsertDeleteAtRowOne(benchmark::State& state) {
    lomtrak::ui::TMain& window = Window();
    window.setCurrentFile(g_path);
    window.loadCurrentFile();
    window.table().MoveCurrentCell(lomtrak::kName, 1);
    window.table().SetGridClicked(true);
    for (auto _ : state) {
        window.dek1Click();
        PaintGrid(window);
        window.Odebratdek2Click();
        PaintGrid(window);
    }
}

void BM_GridScrollToEnd(benchmark::State& state) {
    lomtrak::ui::TMain& window = Window();
    QScrollBar* bar = window.StringGrid1->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        PaintGrid(window);
        bar->setValue(0);
        PaintGrid(window);
    }
}

BENCHMARK(BM_CoreLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridInsertDeleteAtRowOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridScrollToEnd)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Start-up loads Data/vkl.ini below the working directory: keep it empty.
    QDir::setCurrent(dir.path());
    g_path = dir.filePath(QStringLiteral("big.ini"));
    {
        QFile file(g_path);
        const std::string bytes = lomtrak::bench::GenerateDataFile(kEntries);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(g_path));
            return 1;
        }
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_window.reset();

    if (g_core_seconds > 0 && g_grid_seconds > 0) {
        const double ratio = g_grid_seconds / g_core_seconds;
        std::printf(
            "open %d entries: grid %.1f ms, core alone %.1f ms, ratio %.2f (target <= %.1f): %s\n",
            kEntries, g_grid_seconds * 1e3, g_core_seconds * 1e3, ratio, kTargetRatio,
            ratio <= kTargetRatio ? "met" : "MISSED");
    }
    return 0;
}
