// The rules that tell a live camera from a frozen one, a stale picture or a placeholder.
#include "core/camera_freshness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/camera_status.h"

namespace lomtrak {
namespace {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kInterval = kMinute;
// 3. 1. 2024 13:05:00 UTC, 14:05 in Prague's winter time.
constexpr std::int64_t kStart = 1704287100000;

// Central European time without its summer: the tests' local time unless they say otherwise.
int Winter(std::int64_t) { return 3600; }

PictureHash Picture(int n) {
    PictureHash hash{};
    hash.fill(static_cast<std::uint8_t>(n));
    return hash;
}

// ---- A row's answers -----------------------------------------------------------------------

enum class Kind { kPicture, kClockTick, kNotModified, kFailure };

struct Step {
    std::int64_t atMs;  // after kStart
    Kind kind;
    int picture = 0;  // for kPicture and kClockTick
    std::optional<std::int64_t> lastModifiedMs = std::nullopt;
    std::int64_t intervalMs = kInterval;
};

FreshnessAnswer AnswerOf(const Step& step) {
    FreshnessAnswer answer;
    answer.beganMs = kStart + step.atMs;
    answer.picture = step.kind == Kind::kPicture || step.kind == Kind::kClockTick;
    answer.notModified = step.kind == Kind::kNotModified;
    answer.samePixels = step.kind == Kind::kClockTick;
    answer.hash = Picture(step.picture);
    answer.lastModifiedMs = step.lastModifiedMs;
    answer.intervalMs = step.intervalMs;
    return answer;
}

char Letter(Freshness verdict) {
    switch (verdict) {
        case Freshness::kFresh:
            return '-';
        case Freshness::kFrozen:
            return 'F';
        case Freshness::kStale:
            return 'S';
        case Freshness::kPlaceholder:
            return 'P';
    }
    return '?';
}

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    std::string verdicts;  // after each step: '-' fresh, 'F' frozen, 'S' stale
};

constexpr std::int64_t I = kInterval;
constexpr std::int64_t kDayAgo = -24 * kHour;

TEST(CameraFreshnessTest, SequencesOfAnswersGiveVerdicts) {
    using enum Kind;
    const std::vector<SequenceCase> cases = {
        {"same bytes",
         {{0, kPicture, 1}, {I, kPicture, 1}, {2 * I, kPicture, 1}, {3 * I, kPicture, 1}},
         "--FF"},
        {"304 Not Modified", {{0, kPicture, 1}, {I, kNotModified}, {2 * I, kNotModified}}, "--F"},
        {"clock-only change: new bytes, same pixels",
         {{0, kPicture, 1}, {I, kClockTick, 2}, {2 * I, kClockTick, 3}},
         "--F"},
        {"the bytes after a clock tick are the ones compared next",
         {{0, kPicture, 1}, {I, kClockTick, 2}, {2 * I, kPicture, 2}},
         "--F"},
        {"still scene with noise: every picture differs",
         {{0, kPicture, 1}, {I, kPicture, 2}, {2 * I, kPicture, 3}, {3 * I, kPicture, 4}},
         "----"},
        {"moving scene that returns to an earlier picture",
         {{0, kPicture, 1}, {I, kPicture, 2}, {2 * I, kPicture, 1}, {3 * I, kPicture, 2}},
         "----"},
        {"one changed picture ends a freeze, the new one freezes anew",
         {{0, kPicture, 1},
          {I, kPicture, 1},
          {2 * I, kPicture, 1},
          {3 * I, kPicture, 2},
          {4 * I, kPicture, 2},
          {5 * I, kPicture, 2}},
         "--F--F"},
        {"3 answers within less than 2 intervals, then a fourth",
         {{0, kPicture, 1}, {I / 2, kPicture, 1}, {I, kPicture, 1}, {2 * I, kPicture, 1}},
         "---F"},
        {"2 intervals less a timer's 5 % still freeze",
         {{0, kPicture, 1}, {I, kPicture, 1}, {2 * I - I / 20, kPicture, 1}},
         "--F"},
        {"and a millisecond less does not",
         {{0, kPicture, 1}, {I, kPicture, 1}, {2 * I - I / 20 - 1, kPicture, 1}},
         "---"},
        {"failures neither count nor end the run",
         {{0, kPicture, 1},
          {I, kFailure},
          {2 * I, kPicture, 1},
          {3 * I, kFailure},
          {4 * I, kPicture, 1},
          {5 * I, kFailure}},
         "----FF"},
        {"a 304 before any picture changes nothing",
         {{0, kNotModified}, {I, kPicture, 1}, {2 * I, kPicture, 1}, {3 * I, kPicture, 1}},
         "---F"},
        {"without a watch interval nothing freezes",
         {{0, kPicture, 1, std::nullopt, 0},
          {I, kPicture, 1, std::nullopt, 0},
          {2 * I, kPicture, 1, std::nullopt, 0}},
         "---"},
        {"Last-Modified older than 24 hours is stale",
         {{0, kPicture, 1, kStart + kDayAgo - 1}},
         "S"},
        {"Last-Modified exactly 24 hours old is not yet",
         {{0, kPicture, 1, kStart + kDayAgo}},
         "-"},
        {"the same Last-Modified turns stale as the checks go on",
         {{0, kPicture, 1, kStart + kDayAgo + I}, {2 * I, kNotModified}},
         "-S"},
        {"a 304 without Last-Modified keeps the picture's, a new picture without one clears it",
         {{0, kPicture, 1, kStart + 2 * kDayAgo}, {I, kNotModified}, {2 * I, kPicture, 2}},
         "SS-"},
        {"stale wins over frozen",
         {{0, kPicture, 1, kStart + 2 * kDayAgo}, {I, kNotModified}, {2 * I, kNotModified}},
         "SSS"},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        FreshnessState state;
        std::string verdicts;
        for (const Step& step : c.steps) {
            FeedAnswer(state, AnswerOf(step));
            verdicts += Letter(Judge(state, {}));
        }
        EXPECT_EQ(verdicts, c.verdicts);
    }
}

TEST(CameraFreshnessTest, KeepsWhenThePictureWasFirstSeenAndLastChanged) {
    FreshnessState state;
    const std::vector<Step> steps = {
        {0, Kind::kPicture, 1},      {I, Kind::kClockTick, 2},   {2 * I, Kind::kFailure},
        {3 * I, Kind::kNotModified}, {4 * I, Kind::kPicture, 7},
    };
    struct Expected {
        std::int64_t firstSeen, lastSeen, lastChange;
        int same;
        int hash;
    };
    const std::vector<Expected> expected = {
        {0, 0, 0, 1, 1},
        {0, I, 0, 2, 2},
        {0, I, 0, 2, 2},
        {0, 3 * I, 0, 3, 2},
        {4 * I, 4 * I, 4 * I, 1, 7},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        FeedAnswer(state, AnswerOf(steps[i]));
        EXPECT_EQ(state.firstSeenMs, kStart + expected[i].firstSeen);
        EXPECT_EQ(state.lastSeenMs, kStart + expected[i].lastSeen);
        EXPECT_EQ(state.lastChangeMs, kStart + expected[i].lastChange);
        EXPECT_EQ(state.sameAnswers, expected[i].same);
        EXPECT_EQ(state.hash, Picture(expected[i].hash));
    }
}

// A restart seeds the state from the history: the freeze and its first-seen time go on.
TEST(CameraFreshnessTest, SeededStateContinuesAfterARestart) {
    const std::int64_t yesterday = kStart - 24 * kHour;
    FreshnessState state{.hasPicture = true,
                         .hash = Picture(5),
                         .firstSeenMs = yesterday,
                         .lastSeenMs = yesterday + I,
                         .lastChangeMs = yesterday,
                         .sameAnswers = 2,
                         .lastModifiedMs = std::nullopt,
                         .intervalMs = I};
    FeedAnswer(state, AnswerOf({0, Kind::kPicture, 5}));
    EXPECT_EQ(Judge(state, {}), Freshness::kFrozen);
    EXPECT_EQ(FreshnessStatus(state, {}, kStart, Winter), "Zamrzlá: stejný obrázek od 2. 1. 14:05");

    FeedAnswer(state, AnswerOf({I, Kind::kPicture, 6}));
    EXPECT_EQ(Judge(state, {}), Freshness::kFresh);
    EXPECT_EQ(FreshnessStatus(state, {}, kStart + I, Winter), "");
    EXPECT_EQ(ChangeTimeText(state.lastChangeMs, kStart + I, Winter), "14:06:00");
}

// ---- Which verdict wins ---------------------------------------------------------------------

struct PriorityCase {
    const char* name;
    bool frozen;
    bool stale;
    PlaceholderFacts placeholder;
    Freshness verdict;
    std::string status;
};

TEST(CameraFreshnessTest, PlaceholderWinsThenStaleThenFrozen) {
    const std::vector<PriorityCase> cases = {
        {"nothing", false, false, {}, Freshness::kFresh, ""},
        {"frozen", true, false, {}, Freshness::kFrozen, "Zamrzlá: stejný obrázek od 14:05"},
        {"stale", false, true, {}, Freshness::kStale, "Stará: obrázek z 1. 1. 2024 14:05"},
        {"stale and frozen",
         true,
         true,
         {},
         Freshness::kStale,
         "Stará: obrázek z 1. 1. 2024 14:05"},
        {"shared by 2 is no placeholder",
         true,
         false,
         {2, false},
         Freshness::kFrozen,
         "Zamrzlá: stejný obrázek od 14:05"},
        {"shared by 3, frozen and stale",
         true,
         true,
         {3, false},
         Freshness::kPlaceholder,
         "Zástupný obrázek: stejný u 3 kamer"},
        {"marked", false, false, {0, true}, Freshness::kPlaceholder, "Zástupný obrázek: označený"},
        {"marked and shared: the mark is told",
         true,
         true,
         {4, true},
         Freshness::kPlaceholder,
         "Zástupný obrázek: označený"},
    };
    for (const PriorityCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FreshnessState state{
            .hasPicture = true,
            .hash = Picture(1),
            .firstSeenMs = kStart,
            .lastSeenMs = kStart + (c.frozen ? 2 * I : I),
            .lastChangeMs = kStart,
            .sameAnswers = 3,
            .lastModifiedMs = c.stale ? std::optional(kStart - 48 * kHour) : std::nullopt,
            .intervalMs = I};
        ASSERT_EQ(IsFrozen(state), c.frozen);
        ASSERT_EQ(IsStale(state), c.stale);
        EXPECT_EQ(Judge(state, c.placeholder), c.verdict);
        EXPECT_EQ(FreshnessStatus(state, c.placeholder, kStart + 2 * I, Winter), c.status);
    }
}

// ---- Texts ----------------------------------------------------------------------------------

// Prague with its summer time of 2024 (31. 3. 01:00 UTC to 27. 10. 01:00 UTC).
int Prague(std::int64_t utcMs) {
    return utcMs >= 1711846800000 && utcMs < 1729990800000 ? 7200 : 3600;
}
int NewYork(std::int64_t) { return -5 * 3600; }

struct TextCase {
    const char* name;
    std::string text;
    std::string expected;
};

TEST(CameraFreshnessTest, TextsTellTheDateOnlyWhenNotToday) {
    const std::int64_t jan2 = 1704200700000;       // 2. 1. 2024 13:05:00 UTC
    const std::int64_t lateJan2 = 1704238200000;   // 2. 1. 2024 23:30:00 UTC
    const std::int64_t leapDay = 1709208000000;    // 29. 2. 2024 12:00:00 UTC
    const std::int64_t july = 1721044800000;       // 15. 7. 2024 12:00:00 UTC
    const std::int64_t earlyJan4 = 1704337200000;  // 4. 1. 2024 03:00:00 UTC
    const std::vector<TextCase> cases = {
        {"frozen since today", FrozenStatus(kStart, kStart + kHour, Winter),
         "Zamrzlá: stejný obrázek od 14:05"},
        {"frozen since yesterday", FrozenStatus(jan2, kStart, Winter),
         "Zamrzlá: stejný obrázek od 2. 1. 14:05"},
        {"after local midnight it is today", FrozenStatus(lateJan2, kStart, Winter),
         "Zamrzlá: stejný obrázek od 00:30"},
        {"in New York it is yesterday", FrozenStatus(lateJan2, kStart, NewYork),
         "Zamrzlá: stejný obrázek od 2. 1. 18:30"},
        {"summer time of its own instant", FrozenStatus(july, july + 200 * 24 * kHour, Prague),
         "Zamrzlá: stejný obrázek od 15. 7. 14:00"},
        {"stale with the year", StaleStatus(leapDay, Winter), "Stará: obrázek z 29. 2. 2024 13:00"},
        {"stale a day back in New York", StaleStatus(earlyJan4, NewYork),
         "Stará: obrázek z 3. 1. 2024 22:00"},
        {"stale before 1970", StaleStatus(-1, Winter), "Stará: obrázek z 1. 1. 1970 00:59"},
        {"change today", ChangeTimeText(1704287109000, kStart + kHour, Winter), "14:05:09"},
        {"change on another day", ChangeTimeText(jan2 + 9000, kStart, Winter), "2. 1. 14:05:09"},
        {"change in summer", ChangeTimeText(july, july, Prague), "14:00:00"},
        {"shared placeholder", SharedPlaceholderStatus(12), "Zástupný obrázek: stejný u 12 kamer"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.text, c.expected);
    }
}

// The system's offset follows TZ; a POSIX rule needs no time zone files.
TEST(CameraFreshnessTest, SystemOffsetFollowsTheTimeZone) {
    const char* old = std::getenv("TZ");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    EXPECT_EQ(SystemLocalOffset(kStart), 3600);
    EXPECT_EQ(SystemLocalOffset(1721044800000), 7200);
    if (saved) {
        setenv("TZ", saved->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

// ---- Placeholders ---------------------------------------------------------------------------

struct RowPicture {
    PlaceholderIndex::Row row;
    std::string address;
    bool web;
    int picture;
};

struct PlaceholderCase {
    const char* name;
    std::vector<RowPicture> rows;
    std::vector<int> shared;  // SharedAddresses of each row, in order
};

TEST(PlaceholderIndexTest, CountsDistinctWebAddressesSharingAPicture) {
    const std::vector<PlaceholderCase> cases = {
        {"3 rows, 3 addresses",
         {{1, "http://a/x.jpg", true, 9},
          {2, "http://b/x.jpg", true, 9},
          {3, "https://c/", true, 9}},
         {3, 3, 3}},
        {"2 rows are not enough",
         {{1, "http://a/x.jpg", true, 9}, {2, "http://b/x.jpg", true, 9}},
         {2, 2}},
        {"the same address twice counts once",
         {{1, "http://a/x.jpg", true, 9},
          {2, "http://a/x.jpg", true, 9},
          {3, "http://b/", true, 9}},
         {2, 2, 2}},
        {"local files never count",
         {{1, "http://a/", true, 9},
          {2, "http://b/", true, 9},
          {3, "/kamery/offline.jpg", false, 9},
          {4, "/kamery/jina.jpg", false, 9}},
         {2, 2, 0, 0}},
        {"other pictures apart",
         {{1, "http://a/", true, 9}, {2, "http://b/", true, 8}, {3, "http://c/", true, 9}},
         {2, 1, 2}},
        {"a row's later answer replaces its earlier one",
         {{1, "http://a/", true, 9},
          {2, "http://b/", true, 9},
          {3, "http://c/", true, 9},
          {3, "http://c/", true, 8}},
         {2, 2, 1, 1}},
        {"an answer repeated does not count twice",
         {{1, "http://a/", true, 9}, {1, "http://a/", true, 9}, {2, "http://b/", true, 9}},
         {2, 2, 2}},
        {"a row whose address changed leaves the old one",
         {{1, "http://a/", true, 9}, {2, "http://b/", true, 9}, {2, "http://a/", true, 9}},
         {1, 1, 1}},
    };
    for (const PlaceholderCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceholderIndex index;
        for (const RowPicture& r : c.rows)
            index.SetPicture(r.row, r.address, r.web, Picture(r.picture));
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(index.SharedAddresses(c.rows[i].row), c.shared[i]);
            EXPECT_EQ(index.Facts(c.rows[i].row).Holds(), c.shared[i] >= 3);
        }
    }
}

TEST(PlaceholderIndexTest, FailedRowLeavesAndMarksHoldForEveryRow) {
    PlaceholderIndex index;
    index.SetPicture(1, "http://a/", true, Picture(9));
    index.SetPicture(2, "http://b/", true, Picture(9));
    index.SetPicture(3, "http://c/", true, Picture(9));
    index.SetPicture(4, "/kamery/offline.jpg", false, Picture(9));
    ASSERT_EQ(index.SharedAddresses(1), 3);

    index.Clear(3);
    EXPECT_EQ(index.SharedAddresses(1), 2);
    EXPECT_EQ(index.Facts(3).sharedAddresses, 0);
    EXPECT_FALSE(index.Facts(1).Holds());

    index.Mark(Picture(9));
    for (PlaceholderIndex::Row row : {1, 2, 4}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(index.Facts(row).marked);
    }
    EXPECT_FALSE(index.Facts(3).marked);  // no current picture
    index.Unmark(Picture(9));
    EXPECT_FALSE(index.Facts(4).Holds());
}

// Random answers against a count from scratch: the index never drifts from the rows it holds.
TEST(PlaceholderIndexTest, AgreesWithACountFromScratch) {
    std::mt19937 random(20240103);
    struct Held {
        std::string address;
        bool web;
        int picture;
    };
    std::map<PlaceholderIndex::Row, Held> rows;
    PlaceholderIndex index;
    for (int i = 0; i < 3000; ++i) {
        const PlaceholderIndex::Row row = random() % 40;
        if (random() % 5 == 0) {
            index.Clear(row);
            rows.erase(row);
        } else {
            const Held held{"http://cam" + std::to_string(random() % 6) + "/", random() % 4 != 0,
                            static_cast<int>(random() % 4)};
            index.SetPicture(row, held.address, held.web, Picture(held.picture));
            rows[row] = held;
        }
        for (PlaceholderIndex::Row r = 0; r < 40; ++r) {
            const auto it = rows.find(r);
            std::set<std::string> addresses;
            if (it != rows.end() && it->second.web) {
                for (const auto& [other, o] : rows)
                    if (o.web && o.picture == it->second.picture) addresses.insert(o.address);
            }
            ASSERT_EQ(index.SharedAddresses(r), static_cast<int>(addresses.size()))
                << "row " << r << " after step " << i;
        }
    }
}

// ---- Summary --------------------------------------------------------------------------------

struct SummaryCase {
    CameraCounts counts;
    std::string expected;
};

TEST(CameraFreshnessTest, SummaryCountsProblemsWithCzechPlurals) {
    const std::vector<SummaryCase> cases = {
        {{.answering = 10, .unreachable = 2, .frozen = 1, .placeholder = 1},
         "Odpovídá 10 z 14 kamer, 2 nedostupné, 1 zamrzlá, 1 zástupný obrázek."},
        {{.frozen = 2, .stale = 3, .placeholder = 4},
         "Odpovídá 0 z 9 kamer, 2 zamrzlé, 3 staré, 4 zástupné obrázky."},
        {{.answering = 1, .frozen = 5, .stale = 1, .placeholder = 5},
         "Odpovídá 1 z 12 kamer, 5 zamrzlých, 1 stará, 5 zástupných obrázků."},
        {{.stale = 7}, "Odpovídá 0 z 7 kamer, 7 starých."},
        {{.answering = 3,
          .unreachable = 1,
          .skipped = 1,
          .waiting = 1,
          .frozen = 1,
          .stale = 1,
          .placeholder = 1},
         "Odpovídají 3 z 9 kamer, 1 nedostupná, 1 zamrzlá, 1 stará, 1 zástupný obrázek, 1 se "
         "nekontroluje, 1 čeká."},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CameraSummary(c.counts), c.expected);
    }
}

}  // namespace
}  // namespace lomtrak
