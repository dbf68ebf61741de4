#include "core/camera_history_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/camera_address.h"
#include "core/camera_report.h"

namespace lomtrak {
namespace {

using State = CameraHistoryState;
constexpr std::int64_t kHour = kSecondsPerHour;
// 7. 3. 2024 14:00:00 UTC, the start of an hour.
constexpr std::int64_t kBase = 1709820000;
static_assert(kBase % kHour == 0);

HistoryCheck Check(std::int64_t time, State state, std::string hash = {},
                   bool notModified = false) {
    return {time, state, std::move(hash), notModified};
}

TEST(CameraHistoryRollUp, FoldsAnHoursChecks) {
    struct Case {
        const char* name;
        std::vector<HistoryCheck> checks;
        int fresh;
        State worst;
        std::optional<std::int64_t> lastFresh;
        std::string lastHash;
    };
    const Case cases[] = {
        {"one fresh answer",
         {Check(kBase + 10, State::kAnswers, "a")},
         1,
         State::kAnswers,
         kBase + 10,
         "a"},
        {"an unreachable check is the worst",
         {Check(kBase + 10, State::kAnswers, "a"), Check(kBase + 70, State::kUnreachable),
          Check(kBase + 130, State::kAnswers, "b")},
         2,
         State::kUnreachable,
         kBase + 130,
         "b"},
        {"frozen, stale and placeholders are not fresh",
         {Check(kBase, State::kFrozen, "f"), Check(kBase + 60, State::kStale, "s"),
          Check(kBase + 120, State::kPlaceholder, "p")},
         0,
         State::kPlaceholder,
         std::nullopt,
         "p"},
        {"not checked is worse than an answer only",
         {Check(kBase, State::kSkipped), Check(kBase + 60, State::kAnswers, "a")},
         1,
         State::kSkipped,
         kBase + 60,
         "a"},
        {"a check without a picture keeps the hour's last one",
         {Check(kBase, State::kAnswers, "a"), Check(kBase + 60, State::kUnreachable)},
         1,
         State::kUnreachable,
         kBase,
         "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HourSummary hour;
        hour.hour = HourOf(kBase);
        for (const HistoryCheck& check : c.checks) AddToHour(hour, check);
        EXPECT_EQ(hour.checks, static_cast<int>(c.checks.size()));
        EXPECT_EQ(hour.fresh, c.fresh);
        EXPECT_EQ(hour.worst, c.worst);
        EXPECT_EQ(hour.lastFresh, c.lastFresh);
        EXPECT_EQ(hour.lastHash, c.lastHash);
    }
}

TEST(CameraHistoryRules, StatesAndHours) {
    for (int code = 0; code < kCameraHistoryStates; ++code) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(StateOfCode(code));
        EXPECT_EQ(static_cast<int>(*StateOfCode(code)), code);
        EXPECT_EQ(IsFresh(*StateOfCode(code)), code == 0);
    }
    EXPECT_FALSE(StateOfCode(-1));
    EXPECT_FALSE(StateOfCode(kCameraHistoryStates));
    EXPECT_EQ(HourOf(kBase), HourOf(kBase + kHour - 1));
    EXPECT_EQ(HourOf(kBase) + 1, HourOf(kBase + kHour));
    EXPECT_EQ(HourOf(-1), -1);
}

TEST(CameraHistoryRules, Retention) {
    const RetentionCutoffs cut = RetentionAt(kBase + 1800);
    // A check 48 hours old goes; one a second younger stays.
    EXPECT_EQ(cut.checksBefore, kBase + 1800 - 48 * kHour);
    // Hours go when they began more than 90 days ago, counted from the hour of that moment.
    EXPECT_EQ(cut.hoursBefore, HourOf(kBase) - 90 * 24);
}

TEST(CameraHistoryRules, Availability) {
    struct Case {
        std::int64_t checks, fresh;
        std::optional<int> percent;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, std::nullopt, "–"}, {1, 1, 100, "100 %"}, {100, 97, 97, "97 %"},
        {600, 599, 99, "99 %"},    {3, 1, 33, "33 %"},   {7, 0, 0, "0 %"},
        {2, 5, 100, "100 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fresh << " of " << c.checks);
        EXPECT_EQ(AvailabilityPercent(c.checks, c.fresh), c.percent);
        EXPECT_EQ(AvailabilityText(c.percent), c.text);
    }
}

TEST(CameraHistoryRules, StripShowsEachHoursWorstState) {
    const std::int64_t now = kBase + 1800;  // in the hour of kBase: the strip's last slot
    auto hour = [](std::int64_t hoursBack, State worst, int checks = 1) {
        HourSummary summary;
        summary.hour = HourOf(kBase) - hoursBack;
        summary.checks = checks;
        summary.worst = worst;
        return summary;
    };
    const std::vector<HourSummary> hours = {
        hour(0, State::kAnswers),      hour(1, State::kFrozen),
        hour(23, State::kUnreachable), hour(24, State::kUnreachable),  // older than the strip
        hour(5, State::kStale, 0),                                     // no checks: no mark
        hour(-1, State::kUnreachable),                                 // after now
    };
    const HourStrip strip = StripOf(now, hours);
    EXPECT_EQ(strip[23], State::kAnswers);
    EXPECT_EQ(strip[22], State::kFrozen);
    EXPECT_EQ(strip[0], State::kUnreachable);
    int marked = 0;
    for (const auto& mark : strip) marked += mark.has_value();
    EXPECT_EQ(marked, 3);

    HourStrip merged;
    MarkStrip(merged, now, HourOf(kBase), State::kStale);
    MarkStrip(merged, now, HourOf(kBase), State::kAnswers);
    EXPECT_EQ(merged[23], State::kStale);
}

TEST(CameraHistoryRules, PictureRun) {
    struct Step {
        HistoryCheck check;
        std::string hash;
        std::int64_t firstSeen;
        int sameCount;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the same bytes continue the run",
         {{Check(100, State::kAnswers, "a"), "a", 100, 1},
          {Check(160, State::kAnswers, "a"), "a", 100, 2},
          {Check(220, State::kFrozen, "a"), "a", 100, 3}}},
        {"other bytes start a new run",
         {{Check(100, State::kAnswers, "a"), "a", 100, 1},
          {Check(160, State::kAnswers, "b"), "b", 160, 1}}},
        {"a 304 continues it",
         {{Check(100, State::kAnswers, "a"), "a", 100, 1},
          {Check(160, State::kAnswers, {}, true), "a", 100, 2}}},
        {"a failure leaves it",
         {{Check(100, State::kAnswers, "a"), "a", 100, 1},
          {Check(160, State::kUnreachable), "a", 100, 1},
          {Check(220, State::kAnswers, "a"), "a", 100, 2}}},
        {"a 304 before any picture starts nothing",
         {{Check(100, State::kAnswers, {}, true), "", 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureRun run;
        for (const Step& step : c.steps) {
            run = NextRun(run, step.check);
            EXPECT_EQ(run.hash, step.hash);
            EXPECT_EQ(run.firstSeen, step.firstSeen);
            EXPECT_EQ(run.sameCount, step.sameCount);
        }
    }
}

TEST(CameraHistoryRules, AddressesKeepNoPassword) {
    struct Case {
        const char* address;
        const char* kept;
    };
    const Case cases[] = {
        {"http://user:secret@cam.example/a.jpg", "http://user:***@cam.example/a.jpg"},
        {"https://user@cam.example/a.jpg", "https://user@cam.example/a.jpg"},
        {"http://cam.example/snap.cgi?user=admin&pwd=secret&res=1",
         "http://cam.example/snap.cgi?user=admin&pwd=***&res=1"},
        {"http://a:b@cam.example/x?Password=secret#pwd=frag",
         "http://a:***@cam.example/x?Password=***#pwd=frag"},
        {"http://cam.example/x?heslo=", "http://cam.example/x?heslo="},
        {"C:\\kamery\\pwd=1.jpg", "C:\\kamery\\pwd=1.jpg"},
        {"kamera.jpg", "kamera.jpg"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(HistoryAddress(c.address), c.kept);
        // The user part is hidden as the window shows it.
        if (std::string_view(c.address).find('?') == std::string_view::npos) {
            EXPECT_EQ(HistoryAddress(c.address), HidePassword(c.address));
        }
    }
    const std::string address = "http://u:p%40ss@cam.example/?pass=x1y2";
    EXPECT_EQ(ScrubPasswords("Error http://u:p@ss@cam.example/?pass=x1y2 and p%40ss", address),
              "Error http://u:***@cam.example/?pass=*** and ***");
    EXPECT_EQ(ScrubPasswords("nothing to hide", "http://cam.example/"), "nothing to hide");
}

Moment Utc(std::int64_t time) {
    Moment moment;
    const std::int64_t days = time / 86400;
    const std::int64_t second = time % 86400;
    // Only days of March 2024 occur here.
    moment.year = 2024;
    moment.month = 3;
    moment.day = static_cast<int>(days - 19789 + 7);
    moment.hour = static_cast<int>(second / 3600);
    moment.minute = static_cast<int>(second / 60 % 60);
    moment.second = static_cast<int>(second % 60);
    moment.unixTime = time;
    return moment;
}

TEST(CameraReport, CsvForCzechSpreadsheets) {
    std::vector<CameraReportRow> rows(3);
    rows[0] = {1,
               "Sněžka",
               "http://admin:tajne@cam.example/a.jpg",
               "Odpovídá: JPEG 640 × 480",
               kBase + 9,
               97,
               99,
               1440};
    rows[1] = {2,
               "Pec; \"horní\"",
               "kamera.jpg",
               "Nedostupná: soubor neexistuje",
               std::nullopt,
               0,
               std::nullopt,
               3};
    rows[2] = {3,
               "=1+1",
               " mezera",
               "Nedostupná: chyba sítě: http://admin:tajne@cam.example/",
               std::nullopt,
               std::nullopt,
               std::nullopt,
               0};
    rows[2].address = "http://admin:tajne@cam.example/";
    rows[2].name = "=HYPERLINK(\"x\")";
    const std::string csv = CameraReportCsv(rows, Utc);
    EXPECT_EQ(csv,
              "\xEF\xBB\xBF"
              "řádek;název;adresa;stav;naposledy OK;dostupnost 24 h;dostupnost 7 dní;"
              "počet kontrol\r\n"
              "1;Sněžka;http://admin:***@cam.example/a.jpg;Odpovídá: JPEG 640 × 480;"
              "7. 3. 2024 14:00:09;97 %;99 %;1440\r\n"
              "2;\"Pec; \"\"horní\"\"\";kamera.jpg;Nedostupná: soubor neexistuje;nikdy;0 %;–;3\r\n"
              "3;\"'=HYPERLINK(\"\"x\"\")\";http://admin:***@cam.example/;"
              "Nedostupná: chyba sítě: http://admin:***@cam.example/;nikdy;–;–;0\r\n");
    EXPECT_EQ(csv.find("tajne"), std::string::npos);
}

TEST(CameraReport, QuotesOnlyWhatNeedsIt) {
    struct Case {
        const char* text;
        const char* field;
    };
    const Case cases[] = {
        {"plain", "plain"},       {"", ""},
        {"a;b", "\"a;b\""},       {"řádek\nnový", "\"řádek\nnový\""},
        {"a\rb", "\"a\rb\""},     {" lead", "\" lead\""},
        {"trail ", "\"trail \""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"-5 km", "\"'-5 km\""},  {"+420", "\"'+420\""},
        {"@cam", "\"'@cam\""},    {"a-b", "a-b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsvField(c.text), c.field);
    }
}

}  // namespace
}  // namespace lomtrak
