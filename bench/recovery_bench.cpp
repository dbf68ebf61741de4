// The recovery record's costs in a list of 100,000 entries, each against its reference
// measured in the same run:
// - a keystroke with the recorder following the table, against the same keystroke without it
//   (the table with the list check, as the main window has it; the bare table for comparison);
// - the recorder's own work per keystroke in 1,000 and in 100,000 entries (it must not grow);
// - recovering the list from a record of its base and 10,000 edits, against loading it.
//
// Targets: keystroke with recording <= 2 x without; recovery <= 1.5 x the load.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bench/cpu_verdicts.h"
#include "bench/data_file_generator.h"
#include "core/atomic_file.h"
#include "core/data_file.h"
#include "core/entry_table.h"
#include "core/format_settings.h"
#include "core/list_check.h"
#include "core/recovery_record.h"
#include "core/recovery_recorder.h"
#include "core/whole_file.h"

using lomtrak::bench::Verdict;

namespace {

namespace fs = std::filesystem;
constexpr int kEntries = 100000;
constexpr int kEdits = 10000;
constexpr double kTargetRatio = 2.0;
constexpr double kRecoveryTarget = 1.5;

std::string TempPath(const std::string& what) {
    return (fs::temp_directory_path() /
            ("lomtrak-recovery-bench-" + std::to_string(::getpid()) + "-" + what))
        .string();
}

// A generated data file of `entries` entries, made once per size.
const std::string& DataFilePath(int entries = kEntries) {
    static std::map<int, std::string> paths;
    std::string& path = paths[entries];
    if (path.empty()) {
        path = TempPath("list-" + std::to_string(entries) + ".ini");
        std::ofstream(path, std::ios::binary) << lomtrak::bench::GenerateDataFile(entries);
    }
    return path;
}

// The record a session of 10,000 edits leaves: the base, then batches of ten changes.
const std::string& RecordPath() {
    static const std::string path = [] {
        lomtrak::EntryTable table;
        lomtrak::LoadList(table, DataFilePath());
        lomtrak::RecoveryRecorder recorder(table);
        lomtrak::RecordBase base{DataFilePath(), {}, false, 1};
        table.SetCell(lomtrak::kName, 1, "Prvni zmena");
        std::string bytes = recorder.TakeWork(base).bytes;
        for (int edit = 0; edit < kEdits; ++edit) {
            const int row = 1 + (edit * 7919) % kEntries;
            table.SetCell(lomtrak::kName + edit % 4, row, "zmena " + std::to_string(edit));
            if (edit % 10 == 9) bytes += recorder.TakeWork(base).bytes;
        }
        bytes += recorder.TakeWork(base).bytes;
        const std::string file = TempPath("record.obnova");
        lomtrak::WriteFileAtomically(file, bytes, "Unable to write to " + file);
        return file;
    }();
    return path;
}

struct RemoveFiles {
    ~RemoveFiles() {
        std::error_code ignored;
        fs::remove(DataFilePath(), ignored);
        fs::remove(DataFilePath(1000), ignored);
        fs::remove(RecordPath(), ignored);
    }
};

std::unique_ptr<lomtrak::EntryTable> LoadedTable(int entries) {
    auto table = std::make_unique<lomtrak::EntryTable>();
    lomtrak::LoadList(*table, DataFilePath(entries));
    return table;
}

// A character typed into the name and into the path of a row in the middle, then taken away.
// Args: list check (0/1), recording (0/1), entries. With recording the base is written first,
// as the first batch does, and the pending changes are handed out every 256 keystrokes as the
// window's batches take them.
void BM_Keystroke(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(2));
    const auto table = LoadedTable(entries);
    std::optional<lomtrak::ListCheck> check;
    if (state.range(0) != 0) check.emplace(*table, lomtrak::FormatSettings::CzechDefaults());
    std::optional<lomtrak::RecoveryRecorder> recorder;
    const lomtrak::RecordBase base{DataFilePath(), {}, false, 1};
    if (state.range(1) != 0) {
        recorder.emplace(*table);
        table->SetCell(lomtrak::kCam, 1, "9");
        benchmark::DoNotOptimize(recorder->TakeWork(base).bytes.size());
    }
    const int row = entries / 2;
    const std::string name(table->Cell(lomtrak::kName, row));
    const std::string path(table->Cell(lomtrak::kPath, row));
    std::size_t written = 0;
    int untilBatch = 64;
    for (auto _ : state) {
        table->SetCell(lomtrak::kName, row, name + "x");
        table->SetCell(lomtrak::kName, row, name);
        table->SetCell(lomtrak::kPath, row, path + "x");
        table->SetCell(lomtrak::kPath, row, path);
        if (recorder && --untilBatch == 0) {
            written += recorder->TakeWork(base).bytes.size();
            untilBatch = 64;
        }
    }
    if (recorder && written == 0 && state.iterations() > 64) {
        state.SkipWithError("nothing was recorded");
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_Keystroke)
    ->Args({1, 0, kEntries})
    ->Args({1, 1, kEntries})
    ->Args({0, 0, kEntries})
    ->Args({0, 1, kEntries})
    ->Args({0, 1, 1000});

void BM_Load(benchmark::State& state) {
    DataFilePath();  // made before the clock runs
    for (auto _ : state) {
        lomtrak::EntryTable table;
        lomtrak::LoadList(table, DataFilePath());
        benchmark::DoNotOptimize(table.RowCount());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Reading the record, replaying its edits onto the base and filling the table with the result.
void BM_Recover(benchmark::State& state) {
    RecordPath();  // made before the clock runs
    std::size_t changes = 0;
    for (auto _ : state) {
        lomtrak::FileContent content = lomtrak::ReadWholeFile(RecordPath());
        lomtrak::RecordReading reading = lomtrak::ReadRecord(std::move(content.bytes));
        changes = reading.changes;
        lomtrak::EntryTable table;
        lomtrak::FillTable(table, std::move(reading.work.rows));
        benchmark::DoNotOptimize(table.RowCount());
    }
    if (changes < kEdits) state.SkipWithError("the record lacks edits");
    state.counters["changes"] = static_cast<double>(changes);
}
BENCHMARK(BM_Recover)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the process, so that no benchmark pays for fresh pages another
    // one's run happened to hand back (on this virtual machine a page fault costs more than
    // the work measured, and which run paid for them depended on the order).
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    RemoveFiles removeAtExit;
    benchmark::Initialize(&argc, argv);
    lomtrak::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Verdict("keystroke in 100,000 entries with recording, against without",
            "BM_Keystroke/1/1/100000", "BM_Keystroke/1/0/100000", kTargetRatio);
    Verdict("keystroke on the bare table with recording, against without",
            "BM_Keystroke/0/1/100000", "BM_Keystroke/0/0/100000", 0);
    Verdict("recording in 100,000 entries, against in 1,000", "BM_Keystroke/0/1/100000",
            "BM_Keystroke/0/1/1000", 0);
    Verdict("recovering 100,000 entries and 10,000 edits, against loading them", "BM_Recover",
            "BM_Load", kRecoveryTarget);
    return 0;
}
