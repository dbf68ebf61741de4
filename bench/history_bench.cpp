// The history of changes and Nahradit in a list of 100,000 entries whose paths all name one
// host, each against its reference measured in the same run:
// - "Nahradit vše" of that host in every path (one step of the history), against loading the
//   list; the same with the regular expression matcher the dialog uses (QRegularExpression)
//   and, for comparison, with std::wregex;
// - Krok zpět and Krok vpřed of that step, each against the replace;
// - the history's memory after the replace, against the bytes of the cells it changed;
// - a keystroke into a cell with the history recording, against the same without it.
//
// Targets: replace <= 2 x the load; Krok zpět, Krok vpřed <= 1 x the replace; the history's
// memory <= 2 x the changed cells' bytes; a keystroke with the history <= 1.5 x without.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "bench/cpu_verdicts.h"
#include "bench/data_file_generator.h"
#include "core/data_file.h"
#include "core/edit_history.h"
#include "core/entry_table.h"
#include "core/text_replace.h"
#include "ui/replace/RegexMatcher.h"

using lomtrak::bench::Verdict;

namespace {

namespace fs = std::filesystem;
constexpr int kEntries = 100000;
const std::u32string kOldHost = U"kamery.example.cz";
const std::u32string kNewHost = U"cams.provider.example.net";

// The generated list with one host in every path, as a provider's list is before it moves.
const std::string& DataFilePath() {
    static const std::string path = [] {
        const std::string generated = lomtrak::bench::GenerateDataFile(kEntries);
        std::string bytes;
        bytes.reserve(generated.size());
        const std::string mark = "C=http://";
        for (std::size_t at = 0;;) {
            const std::size_t hit = generated.find(mark, at);
            if (hit == std::string::npos) {
                bytes.append(generated, at);
                break;
            }
            bytes.append(generated, at, hit + mark.size() - at);
            bytes += "kamery.example.cz";
            at = generated.find('/', hit + mark.size());
        }
        const std::string file = (fs::temp_directory_path() /
                                  ("lomtrak-history-bench-" + std::to_string(::getpid()) + ".ini"))
                                     .string();
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }();
    return path;
}

struct RemoveFiles {
    ~RemoveFiles() {
        std::error_code ignored;
        fs::remove(DataFilePath(), ignored);
    }
};

// std::regex as the other choice for the regular expressions: on wide characters, whose
// letter case it folds only through the C++ locale.
class StdRegexMatcher : public lomtrak::TextMatcher {
public:
    explicit StdRegexMatcher(const std::wstring& pattern)
        : expression_(pattern, std::regex::ECMAScript | std::regex::icase) {}
    std::optional<lomtrak::TextMatch> Find(std::u32string_view text,
                                           std::size_t from) const override {
        const std::wstring wide(text.begin(), text.end());
        std::wsmatch match;
        if (!std::regex_search(wide.begin() + static_cast<std::ptrdiff_t>(from), wide.end(), match,
                               expression_)) {
            return std::nullopt;
        }
        const auto begin = from + static_cast<std::size_t>(match.position(0));
        return lomtrak::TextMatch{begin, begin + static_cast<std::size_t>(match.length(0)), {}};
    }
    std::optional<lomtrak::TextMatch> MatchWhole(std::u32string_view text) const override {
        const std::wstring wide(text.begin(), text.end());
        if (!std::regex_match(wide, expression_)) return std::nullopt;
        return lomtrak::TextMatch{0, text.size(), {}};
    }

private:
    std::wregex expression_;
};

struct Session {
    lomtrak::EntryTable table;
    std::optional<lomtrak::EditHistory> history;
    Session() {
        lomtrak::LoadList(table, DataFilePath());
        history.emplace(table);
    }
};

// Matchers: 0 plain (the dialog's default: letter case folded), 1 QRegularExpression,
// 2 std::wregex.
std::unique_ptr<lomtrak::TextMatcher> MatcherOf(int kind) {
    switch (kind) {
        case 1:
            return std::make_unique<lomtrak::ui::RegexMatcher>(
                QStringLiteral("kamery\\.example\\.cz"), false);
        case 2:
            return std::make_unique<StdRegexMatcher>(L"kamery\\.example\\.cz");
        default:
            return std::make_unique<lomtrak::PlainMatcher>(kOldHost, false);
    }
}

// Nahradit vše as the window runs it: plan, write, name the step.
int ReplaceAll(Session& session, const lomtrak::TextMatcher& matcher, bool groups) {
    lomtrak::ReplaceRule rule;
    rule.matcher = &matcher;
    rule.replacement = kNewHost;
    rule.groups = groups;
    rule.column = lomtrak::kPath;
    session.history->BeginCommand();
    const lomtrak::ReplacePlan plan = lomtrak::ReplaceAll(session.table, rule);
    session.history->NameStep({lomtrak::EditHistory::StepName::kReplace, 0, 0, plan.occurrences});
    session.history->EndCommand();
    return plan.ChangedCells();
}

void BM_Load(benchmark::State& state) {
    DataFilePath();  // made before the clock runs
    for (auto _ : state) {
        lomtrak::EntryTable table;
        lomtrak::LoadList(table, DataFilePath());
        benchmark::DoNotOptimize(table.RowCount());
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state) {
    Session session;
    const auto matcher = MatcherOf(static_cast<int>(state.range(0)));
    int changed = 0;
    for (auto _ : state) {
        changed = ReplaceAll(session, *matcher, state.range(0) != 0);
        state.PauseTiming();
        session.history->Undo();
        state.ResumeTiming();
    }
    if (changed != kEntries) state.SkipWithError("not every path was replaced");
}
BENCHMARK(BM_ReplaceAll)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Krok zpět (0) or Krok vpřed (1) of the replace.
void BM_Step(benchmark::State& state) {
    Session session;
    const auto matcher = MatcherOf(0);
    ReplaceAll(session, *matcher, false);
    const bool forward = state.range(0) != 0;
    for (auto _ : state) {
        if (forward) {
            state.PauseTiming();
            session.history->Undo();
            state.ResumeTiming();
            session.history->Redo();
        } else {
            session.history->Undo();
            state.PauseTiming();
            session.history->Redo();
            state.ResumeTiming();
        }
    }
    if (session.table.Cell(lomtrak::kPath, 1).find("cams.provider") == std::string_view::npos) {
        state.SkipWithError("the replace is not in place");
    }
}
BENCHMARK(BM_Step)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A character typed into a name in the middle and taken away; with the history (1) the
// typing is one step, as the user's typing into one cell is.
void BM_Keystroke(benchmark::State& state) {
    Session session;
    if (state.range(0) == 0) session.history.reset();
    const int row = kEntries / 2;
    const std::string name(session.table.Cell(lomtrak::kName, row));
    const std::string typed = name + "x";
    for (auto _ : state) {
        session.table.SetCell(lomtrak::kName, row, typed);
        session.table.SetCell(lomtrak::kName, row, name);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1);

double g_memoryRatio = -1;

// The history's bytes after one replace of every path, against the bytes of those paths.
void MeasureMemory() {
    Session session;
    std::size_t cellBytes = 0;
    for (int row = 1; row < session.table.RowCount(); ++row) {
        cellBytes += session.table.Cell(lomtrak::kPath, row).size();
    }
    const std::size_t before = session.history->MemoryBytes();
    const auto matcher = MatcherOf(0);
    ReplaceAll(session, *matcher, false);
    const std::size_t after = session.history->MemoryBytes();
    g_memoryRatio = static_cast<double>(after - before) / static_cast<double>(cellBytes);
    std::printf("history after the replace: %zu bytes for %zu bytes of changed cells\n",
                after - before, cellBytes);
}

}  // namespace

int main(int argc, char** argv) {
    // Freed memory stays with the process, so that no benchmark pays for pages another one's
    // run happened to hand back.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    RemoveFiles removeAtExit;
    benchmark::Initialize(&argc, argv);
    lomtrak::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    MeasureMemory();
    Verdict("Nahradit vse of the host in 100,000 paths, against loading the list",
            "BM_ReplaceAll/0", "BM_Load", 2.0);
    Verdict("the same with QRegularExpression, against loading the list", "BM_ReplaceAll/1",
            "BM_Load", 0);
    Verdict("the same with std::wregex, against loading the list", "BM_ReplaceAll/2", "BM_Load", 0);
    Verdict("Krok zpet of the replace, against the replace", "BM_Step/0", "BM_ReplaceAll/0", 1.0);
    Verdict("Krok vpred of the replace, against the replace", "BM_Step/1", "BM_ReplaceAll/0", 1.0);
    Verdict("keystroke with the history recording, against without", "BM_Keystroke/1",
            "BM_Keystroke/0", 1.5);
    if (g_memoryRatio >= 0) {
        std::printf(
            "history's memory against the bytes of the cells it changed, ratio %.2f "
            "(target <= 2.0): %s\n",
            g_memoryRatio, g_memoryRatio <= 2.0 ? "met" : "MISSED");
    }
    return 0;
}
