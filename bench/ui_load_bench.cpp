// Opening a list of 100,000 entries: from LoadEntries to the grid painting the list, against
// the core load alone into a bare table, target within 1.3 x. Both run in the same process on
// the same file; the ratio is checked against the target at the end. The list check's pass
// over the rows not yet shown runs after the first paint and is timed on its own.
//
// Also timed, without a target: inserting and deleting at row 1 of the big list with the grid
// following, a keystroke into the path field (which also refreshes the path samples), and
// scrolling the grid to its end. Moving an entry in the middle of the big list is set against
// the same move in a list of 10 entries, target within 2 x.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "bench/data_file_generator.h"
#include "core/data_file.h"
#include "core/entry_table.h"
#include "ui/files/FileSession.h"
#include "ui/grid/EditField.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 100'000;
constexpr double kTargetRatio = 1.3;  // the open against the core load
constexpr double kMoveTargetRatio = 2.0;

QString g_path;
QString g_shortPath;  // 10 entries, the yardstick for the row commands that must not grow
double g_core_seconds = 0;
double g_grid_seconds = 0;

// One window for all benchmarks; main destroys it before the application.
std::unique_ptr<lomtrak::ui::TMain> g_window;
// The window's controls the benchmarks use, found by their names once, outside the timed loops.
lomtrak::ui::EntryGrid* g_grid = nullptr;
QLineEdit* g_pathField = nullptr;

lomtrak::ui::TMain& Window() {
    if (!g_window) {
        g_window = std::make_unique<lomtrak::ui::TMain>();
        g_window->show();
        QCoreApplication::processEvents();
        g_grid = g_window->findChild<lomtrak::ui::EntryGrid*>(QStringLiteral("StringGrid1"));
        g_pathField = g_window->findChild<QLineEdit*>(QStringLiteral("Edit4"));
        if (g_grid == nullptr || g_pathField == nullptr)
            qFatal("the main window lacks StringGrid1 or Edit4");
    }
    return *g_window;
}

// Paints what the user would see now, without waiting for the event loop.
void PaintGrid() {
    g_grid->viewport()->repaint();
    g_grid->verticalHeader()->viewport()->repaint();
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
    window.files().open(g_path);
    double total = 0;
    for (auto _ : state) {
        // Dropping the previous list is the caller's step before a load, not part of it.
        window.table().SetRowCount(2);
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        window.files().NaplnStringGrid();
        PaintGrid();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        total += elapsed;
        if (window.table().RowCount() != kEntries + 1)
            state.SkipWithError("the list did not load whole");
    }
    g_grid_seconds = total / static_cast<double>(state.iterations());
}

// The list check's pass over the rows the first paint did not show, run to its end at once
// as the check window runs it (in the program it goes in slices from the event loop).
double g_pass_seconds = 0;

void BM_GridCheckPass(benchmark::State& state) {
    lomtrak::ui::TMain& window = Window();
    window.files().open(g_path);
    double total = 0;
    for (auto _ : state) {
        window.table().SetRowCount(2);
        QCoreApplication::processEvents();
        window.files().NaplnStringGrid();
        PaintGrid();
        const auto start = Clock::now();
        window.model()->finishListCheck();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        total += elapsed;
    }
    g_pass_seconds = total / static_cast<double>(state.iterations());
}

// Insert and delete at row 1 with the grid clicked there: every entry moves.
void BM_GridInsertDeleteAtRowOne(benchmark::State& state) {
    lomtrak::ui::TMain& window = Window();
    window.files().open(g_path);
    window.table().MoveCurrentCell(lomtrak::kName, 1);
    window.table().SetGridClicked(true);
    for (auto _ : state) {
        window.dek1Click();
        PaintGrid();
        window.Odebratdek2Click();
        PaintGrid();
    }
}

// Down and back up in the middle of a list of state.range(0) entries with the grid following;
// state.range(1) says whether the grid repaints after each move. Without painting, the time
// per move is kept for the verdict: the long list against the short one.
double g_move_seconds[2] = {0, 0};  // short list, long list

void BM_GridMoveRow(benchmark::State& state) {
    lomtrak::ui::TMain& window = Window();
    const bool longList = state.range(0) == kEntries;
    const bool paint = state.range(1) != 0;
    window.files().open(longList ? g_path : g_shortPath);
    window.table().MoveCurrentCell(lomtrak::kPath, static_cast<int>(state.range(0)) / 2);
    QCoreApplication::processEvents();  // the grid's delayed layout after the load
    const auto start = Clock::now();
    for (auto _ : state) {
        window.Posunoutdolu1Click();
        if (paint) PaintGrid();
        window.Posunoutnahoru1Click();
        if (paint) PaintGrid();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    if (!paint) g_move_seconds[longList ? 1 : 0] = elapsed / (2.0 * state.iterations());
}

// Two keystrokes' worth of changes to the path of a row in the middle, a timestamp in it.
void BM_GridTypeInPathField(benchmark::State& state) {
    lomtrak::ui::TMain& window = Window();
    window.table().MoveCurrentCell(lomtrak::kPath, kEntries / 2);
    const QString path = QStringLiteral("http://kamery.example.com/snimek_§t.jpg");
    for (auto _ : state) {
        g_pathField->setText(path + QStringLiteral("x"));
        PaintGrid();
        g_pathField->setText(path);
        PaintGrid();
    }
}

void BM_GridScrollToEnd(benchmark::State& state) {
    Window();  // makes g_grid on first use
    QScrollBar* bar = g_grid->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->maximum());
        PaintGrid();
        bar->setValue(0);
        PaintGrid();
    }
}

BENCHMARK(BM_CoreLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridCheckPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridInsertDeleteAtRowOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridMoveRow)
    ->Args({10, 0})
    ->Args({kEntries, 0})
    ->Args({10, 1})
    ->Args({kEntries, 1})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridTypeInPathField)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GridScrollToEnd)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Start-up loads Data/vkl.ini below the working directory: keep it empty.
    QDir::setCurrent(dir.path());
    g_path = dir.filePath(QStringLiteral("big.ini"));
    g_shortPath = dir.filePath(QStringLiteral("short.ini"));
    for (const auto& [path, entries] : {std::pair{g_path, kEntries}, std::pair{g_shortPath, 10}}) {
        QFile file(path);
        const std::string bytes = lomtrak::bench::GenerateDataFile(entries);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
                static_cast<qint64>(bytes.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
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
    if (g_pass_seconds > 0 && g_core_seconds > 0) {
        std::printf("check pass after the open: %.1f ms, %.2f x the core load (no target)\n",
                    g_pass_seconds * 1e3, g_pass_seconds / g_core_seconds);
    }
    if (g_move_seconds[0] > 0 && g_move_seconds[1] > 0) {
        const double ratio = g_move_seconds[1] / g_move_seconds[0];
        std::printf(
            "move an entry: %d entries %.1f us, 10 entries %.1f us, ratio %.2f (target <= %.1f): "
            "%s\n",
            kEntries, g_move_seconds[1] * 1e6, g_move_seconds[0] * 1e6, ratio, kMoveTargetRatio,
            ratio <= kMoveTargetRatio ? "met" : "MISSED");
    }
    return 0;
}
