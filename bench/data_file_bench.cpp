// Load and save of generated data files of 1,000 to 100,000 entries, the name search over
// 100,000 rows, and libinih parsing the same files as the yardstick for the load.
//
// Targets: a load of 100,000 entries within 1.5 x its floor (reading the same file and counting
// its lines, timed in turns with the load), a load's peak heap use within 2.5 x the file size
// (both printed with their verdicts at the end), a load within 1.5 x inih's parse of the same
// file, and a save within 2 x the load.
// A save that converts every cell into another file's encoding costs the same per row at every
// size and stays within 5 x the save of the unchanged list (BM_SaveCp1250ListIntoUtf8File
// against BM_SaveUnchangedList; 3.4 x at 100,000 entries when it was written).

#include <benchmark/benchmark.h>
#include <ini.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/data_file_generator.h"
#include "core/atomic_file.h"
#include "core/data_file.h"
#include "core/entry_table.h"
#include "core/file_encoding.h"
#include "core/name_search.h"

// Heap use seen through operator new: every block carries its size in a header so that
// delete can subtract it. Counts requested bytes (not the allocator's own overhead).
namespace {
std::size_t gLiveBytes = 0;
std::size_t gPeakBytes = 0;
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* CountedAlloc(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block) throw std::bad_alloc();
    *static_cast<std::size_t*>(block) = size;
    gLiveBytes += size;
    if (gLiveBytes > gPeakBytes) gPeakBytes = gLiveBytes;
    return static_cast<char*>(block) + kHeader;
}

void CountedFree(void* p) {
    if (!p) return;
    void* block = static_cast<char*>(p) - kHeader;
    gLiveBytes -= *static_cast<std::size_t*>(block);
    std::free(block);
}
}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size); }
void* operator new[](std::size_t size) { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }

namespace {

namespace fs = std::filesystem;

// Generated files live in one temporary folder for the run and are removed at its end.
class BenchFolder {
public:
    BenchFolder()
        : dir_(fs::temp_directory_path() / ("lomtrak-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path Path(const std::string& name) const { return dir_ / name; }

private:
    fs::path dir_;
};

BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

struct DataFile {
    std::string path;
    std::size_t size = 0;
};

const DataFile& FileWithEntries(int entries) {
    static std::map<int, DataFile> files;
    auto [it, added] = files.try_emplace(entries);
    if (added) {
        const std::string bytes = lomtrak::bench::GenerateDataFile(entries);
        it->second.path = Folder().Path("entries-" + std::to_string(entries) + ".ini").string();
        it->second.size = bytes.size();
        std::ofstream(it->second.path, std::ios::binary) << bytes;
    }
    return it->second;
}

lomtrak::EntryTable LoadedTable(int entries) {
    lomtrak::EntryTable table;
    lomtrak::LoadEntries(table, FileWithEntries(entries).path);
    return table;
}

void BM_Load(benchmark::State& state) {
    const DataFile& file = FileWithEntries(static_cast<int>(state.range(0)));
    auto table = std::make_unique<lomtrak::EntryTable>();
    for (auto _ : state) {
        state.PauseTiming();
        table = std::make_unique<lomtrak::EntryTable>();
        state.ResumeTiming();
        lomtrak::LoadEntries(*table, file.path);
        benchmark::DoNotOptimize(table->RowCount());
    }
    if (table->RowCount() != state.range(0) + 1) state.SkipWithError("wrong entry count");

    table = std::make_unique<lomtrak::EntryTable>();
    const std::size_t before = gLiveBytes;
    gPeakBytes = gLiveBytes;
    lomtrak::LoadEntries(*table, file.path);
    const auto peak = static_cast<double>(gPeakBytes - before);
    state.counters["file_MB"] = static_cast<double>(file.size) / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_x_file"] = peak / static_cast<double>(file.size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor of a load: the same file read as the load reads it, and its lines counted, which
// any parse must at least do. Timed in turns with the load, so that both see the same state of
// the machine; the medians are compared at the end, in elapsed time and in the thread's CPU
// time (which other programs on a busy machine do not inflate).
constexpr int kFloorEntries = 100000;
constexpr double kFloorTarget = 1.5;
constexpr double kPeakTarget = 2.5;
double gFloorMedian = 0;
double gLoadMedian = 0;
double gFloorCpuMedian = 0;
double gLoadCpuMedian = 0;
double gPeakPerFile = 0;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_LoadAgainstReadFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const DataFile& file = FileWithEntries(kFloorEntries);
    std::vector<double> floor;
    std::vector<double> load;
    std::vector<double> floorCpu;
    std::vector<double> loadCpu;
    for (auto _ : state) {
        auto start = Clock::now();
        double startCpu = ThreadCpuSeconds();
        {
            const lomtrak::FileContent content = lomtrak::ReadWholeFile(file.path);
            benchmark::DoNotOptimize(std::count(content.bytes.begin(), content.bytes.end(), '\n'));
            floorCpu.push_back(ThreadCpuSeconds() - startCpu);
            floor.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        auto table = std::make_unique<lomtrak::EntryTable>();
        start = Clock::now();
        startCpu = ThreadCpuSeconds();
        lomtrak::LoadEntries(*table, file.path);
        loadCpu.push_back(ThreadCpuSeconds() - startCpu);
        load.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (table->RowCount() != kFloorEntries + 1) state.SkipWithError("wrong entry count");
        state.SetIterationTime(floor.back() + load.back());
    }
    gFloorMedian = Median(floor);
    gLoadMedian = Median(load);
    gFloorCpuMedian = Median(floorCpu);
    gLoadCpuMedian = Median(loadCpu);

    auto table = std::make_unique<lomtrak::EntryTable>();
    const std::size_t before = gLiveBytes;
    gPeakBytes = gLiveBytes;
    lomtrak::LoadEntries(*table, file.path);
    gPeakPerFile = static_cast<double>(gPeakBytes - before) / static_cast<double>(file.size);

    state.counters["floor_ms"] = gFloorMedian * 1e3;
    state.counters["load_ms"] = gLoadMedian * 1e3;
    state.counters["load_x_floor"] = gLoadMedian / gFloorMedian;
    state.counters["peak_x_file"] = gPeakPerFile;
}
BENCHMARK(BM_LoadAgainstReadFloor)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

// inih reports every key of every section; the reference handlers do the least a loader
// must: one ignores the values, the other keeps those of section Main as strings.
int IgnoreValue(void* count, const char*, const char*, const char*) {
    ++*static_cast<std::size_t*>(count);
    return 1;
}

int KeepMainValue(void* values, const char* section, const char*, const char* value) {
    if (std::strcmp(section, "Main") == 0) {
        static_cast<std::vector<std::string>*>(values)->emplace_back(value);
    }
    return 1;
}

void BM_InihParse(benchmark::State& state) {
    const DataFile& file = FileWithEntries(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t count = 0;
        if (ini_parse(file.path.c_str(), IgnoreValue, &count) != 0) {
            state.SkipWithError("inih failed");
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_InihParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_InihParseKeepingValues(benchmark::State& state) {
    const DataFile& file = FileWithEntries(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string> values;
        values.reserve(static_cast<std::size_t>(state.range(0)) * 4);
        if (ini_parse(file.path.c_str(), KeepMainValue, &values) != 0) {
            state.SkipWithError("inih failed");
        }
        benchmark::DoNotOptimize(values.data());
        state.PauseTiming();
        values = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}
BENCHMARK(BM_InihParseKeepingValues)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Save into a file that does not exist yet: every key is new.
void BM_SaveNewFile(benchmark::State& state) {
    const auto table = LoadedTable(static_cast<int>(state.range(0)));
    const fs::path target = Folder().Path("save-new.ini");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        lomtrak::SaveEntries(table, target.string());
    }
}
BENCHMARK(BM_SaveNewFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Save over the file the list was loaded from after every name and path was edited: each
// key is replaced in place, as after a large edit.
void BM_SaveEditedList(benchmark::State& state) {
    const DataFile& file = FileWithEntries(static_cast<int>(state.range(0)));
    auto table = LoadedTable(static_cast<int>(state.range(0)));
    for (int row = 1; row < table.RowCount(); ++row) {
        table.SetCell(lomtrak::kName, row,
                      std::string(table.Cell(lomtrak::kName, row)) + " (nov\xE1)");
        table.SetCell(lomtrak::kPath, row, std::string(table.Cell(lomtrak::kPath, row)) + "?v=2");
    }
    const fs::path target = Folder().Path("save-edited.ini");
    for (auto _ : state) {
        state.PauseTiming();
        fs::copy_file(file.path, target, fs::copy_options::overwrite_existing);
        // The save flushes its own file to disk; the copy's unwritten pages are not its cost.
        ::sync();
        state.ResumeTiming();
        lomtrak::SaveEntries(table, target.string());
    }
}
BENCHMARK(BM_SaveEditedList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Save of the list as loaded: the file already holds it, so it is only read and compared.
void BM_SaveUnchangedList(benchmark::State& state) {
    const DataFile& file = FileWithEntries(static_cast<int>(state.range(0)));
    const auto table = LoadedTable(static_cast<int>(state.range(0)));
    for (auto _ : state) lomtrak::SaveEntries(table, file.path);
}
BENCHMARK(BM_SaveUnchangedList)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same entries in a UTF-8 file with its mark, made from the generated CP1250 file.
const DataFile& Utf8FileWithEntries(int entries) {
    static std::map<int, DataFile> files;
    auto [it, added] = files.try_emplace(entries);
    if (added) {
        const std::string bytes =
            "\xEF\xBB\xBF" + *lomtrak::ConvertText(lomtrak::bench::GenerateDataFile(entries),
                                                   lomtrak::TextEncoding::kCp1250,
                                                   lomtrak::TextEncoding::kUtf8);
        it->second.path = Folder().Path("utf8-" + std::to_string(entries) + ".ini").string();
        it->second.size = bytes.size();
        std::ofstream(it->second.path, std::ios::binary) << bytes;
    }
    return it->second;
}

// Save of a UTF-8 list as loaded: as BM_SaveUnchangedList, and every cell is checked to be
// UTF-8 text before the file is looked at.
void BM_SaveUnchangedUtf8List(benchmark::State& state) {
    const DataFile& file = Utf8FileWithEntries(static_cast<int>(state.range(0)));
    lomtrak::EntryTable table;
    const lomtrak::FileEncoding encoding = lomtrak::LoadEntries(table, file.path).encoding;
    if (!encoding.TextIsUtf8()) state.SkipWithError("not read as UTF-8");
    for (auto _ : state) lomtrak::SaveEntries(table, file.path);
}
BENCHMARK(BM_SaveUnchangedUtf8List)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// Save of a CP1250 list into a UTF-8 file that holds the same entries: every cell is converted
// to UTF-8, and the file, already holding them, is only read and compared.
void BM_SaveCp1250ListIntoUtf8File(benchmark::State& state) {
    const DataFile& file = Utf8FileWithEntries(static_cast<int>(state.range(0)));
    const auto table = LoadedTable(static_cast<int>(state.range(0)));
    for (auto _ : state) lomtrak::SaveEntries(table, file.path);
}
BENCHMARK(BM_SaveCp1250ListIntoUtf8File)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The worst case of a search: the only match is the last of 100,000 rows.
void BM_FindNext(benchmark::State& state) {
    auto table = LoadedTable(100000);
    const int last = table.RowCount() - 1;
    table.SetCell(lomtrak::kName, last, "Kamera Hledan\xE1 lokalita");
    lomtrak::NameSearch search;
    for (auto _ : state) {
        search.Restart();
        if (search.FindNext(table, "HLEDAN\xE1", false) != last) state.SkipWithError("not found");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * last);
}
BENCHMARK(BM_FindNext)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFloorMedian > 0 && gLoadMedian > 0) {
        const double ratio = gLoadMedian / gFloorMedian;
        std::printf(
            "load %d entries: %.1f ms, read floor %.1f ms, ratio %.2f (target <= %.1f): %s\n",
            kFloorEntries, gLoadMedian * 1e3, gFloorMedian * 1e3, ratio, kFloorTarget,
            ratio <= kFloorTarget ? "met" : "MISSED");
        const double cpuRatio = gLoadCpuMedian / gFloorCpuMedian;
        std::printf(
            "load %d entries, CPU time: %.1f ms, read floor %.1f ms, ratio %.2f (target <= "
            "%.1f): %s\n",
            kFloorEntries, gLoadCpuMedian * 1e3, gFloorCpuMedian * 1e3, cpuRatio, kFloorTarget,
            cpuRatio <= kFloorTarget ? "met" : "MISSED");
        std::printf("load %d entries: peak heap %.2f x the file (target <= %.1f): %s\n",
                    kFloorEntries, gPeakPerFile, kPeakTarget,
                    gPeakPerFile <= kPeakTarget ? "met" : "MISSED");
    }
    return 0;
}
