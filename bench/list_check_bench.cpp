// The list check over 100,000 entries, against the load of the same list in the same run, and
// one keystroke or row command with the check following, against the same change without it.
//
// Targets: a full check (and the scan of the file for unread keys) well under a second and
// within 1 x the load; a keystroke with the check within a few microseconds, so typing in the
// edit bar stays as fast as it is; an insert or delete in the middle within 2 x the same
// command without the check (the table itself moves every row below).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/cpu_verdicts.h"
#include "bench/data_file_generator.h"
#include "core/atomic_file.h"
#include "core/data_file.h"
#include "core/entry_table.h"
#include "core/format_settings.h"
#include "core/list_check.h"
#include "core/unread_keys.h"
#include "core/whole_file.h"

using lomtrak::bench::Verdict;

namespace {

namespace fs = std::filesystem;
constexpr int kEntries = 100000;

const std::string& DataFilePath() {
    static const std::string path = [] {
        const fs::path file = fs::temp_directory_path() /
                              ("lomtrak-check-bench-" + std::to_string(::getpid()) + ".ini");
        std::ofstream(file, std::ios::binary) << lomtrak::bench::GenerateDataFile(kEntries);
        return file.string();
    }();
    return path;
}

struct RemoveFile {
    ~RemoveFile() {
        std::error_code ignored;
        fs::remove(DataFilePath(), ignored);
    }
};

std::unique_ptr<lomtrak::EntryTable> LoadedTable() {
    auto table = std::make_unique<lomtrak::EntryTable>();
    lomtrak::LoadEntries(*table, DataFilePath());
    return table;
}

void BM_LoadReference(benchmark::State& state) {
    for (auto _ : state) {
        lomtrak::EntryTable table;
        lomtrak::LoadEntries(table, DataFilePath());
        benchmark::DoNotOptimize(table.RowCount());
    }
}
BENCHMARK(BM_LoadReference)->Unit(benchmark::kMillisecond);

void BM_FullCheck(benchmark::State& state) {
    const auto table = LoadedTable();
    std::size_t problems = 0;
    for (auto _ : state) {
        const lomtrak::ListCheck check(*table, lomtrak::FormatSettings::CzechDefaults());
        problems = check.Problems().size();
        benchmark::DoNotOptimize(problems);
    }
    state.counters["problems"] = static_cast<double>(problems);
}
BENCHMARK(BM_FullCheck)->Unit(benchmark::kMillisecond);

void BM_UnreadKeys(benchmark::State& state) {
    const std::string bytes = lomtrak::ReadWholeFile(DataFilePath()).bytes;
    for (auto _ : state) benchmark::DoNotOptimize(lomtrak::UnreadEntryKeys(bytes).size());
}
BENCHMARK(BM_UnreadKeys)->Unit(benchmark::kMillisecond);

// Typing into the name and the path of a row in the middle of the list: a character added,
// then taken away again. Arg 0 without the check, 1 with it.
void BM_Keystroke(benchmark::State& state) {
    const auto table = LoadedTable();
    std::optional<lomtrak::ListCheck> check;
    if (state.range(0) != 0) check.emplace(*table, lomtrak::FormatSettings::CzechDefaults());
    const int row = kEntries / 2;
    const std::string name(table->Cell(lomtrak::kName, row));
    const std::string path(table->Cell(lomtrak::kPath, row));
    for (auto _ : state) {
        table->SetCell(lomtrak::kName, row, name + "x");
        table->SetCell(lomtrak::kName, row, name);
        table->SetCell(lomtrak::kPath, row, path + "x");
        table->SetCell(lomtrak::kPath, row, path);
    }
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// An insert and a delete at the middle row. Arg 0 without the check, 1 with it.
void BM_InsertDeleteMiddle(benchmark::State& state) {
    const auto table = LoadedTable();
    std::optional<lomtrak::ListCheck> check;
    if (state.range(0) != 0) check.emplace(*table, lomtrak::FormatSettings::CzechDefaults());
    table->MoveCurrentCell(lomtrak::kName, kEntries / 2);
    table->SetGridClicked(true);
    for (auto _ : state) {
        table->InsertRow();
        table->DeleteRow();
    }
}
BENCHMARK(BM_InsertDeleteMiddle)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    RemoveFile removeAtExit;
    benchmark::Initialize(&argc, argv);
    lomtrak::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Verdict("list check of 100,000 entries, against loading them", "BM_FullCheck",
            "BM_LoadReference", 1.0);
    Verdict("scan for unread keys in 100,000 entries, against loading them", "BM_UnreadKeys",
            "BM_LoadReference", 1.0);
    Verdict("keystroke with the list check, against without", "BM_Keystroke/1", "BM_Keystroke/0",
            0);
    Verdict("insert and delete in the middle with the list check, against without",
            "BM_InsertDeleteMiddle/1", "BM_InsertDeleteMiddle/0", 2.0);
    return 0;
}
