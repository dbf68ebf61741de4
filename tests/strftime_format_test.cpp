/*
 * Checks TranslateStrftimeFormat, which turns a strftime format into a pattern for FormatDateTime,
 * from three sides. The first test formats the same moments through both routes and compares the
 * texts, the second pins exact patterns, and the third lists formats that must give no value. The
 * separators given to the translation have to be the ones the settings hold when the pattern is
 * used, so the first test sets both from the same pair.
 */
#include "core/strftime_format.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "core/date_time_format.h"
#include "core/format_settings.h"

namespace lomtrak {
namespace {

// A translated format gives exactly what strftime gives for the same moment.
TEST(TranslateStrftimeFormatTest, FormatsLikeStrftime) {
    // Without a call to setlocale, strftime writes English names and AM/PM, so the Czech defaults
    // must be replaced before the two texts can match.
    FormatSettings english = FormatSettings::CzechDefaults();
    english.shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    english.longDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                            "Thursday", "Friday", "Saturday"};
    english.shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    english.longMonthNames = {"January",   "February", "March",    "April",
                              "May",       "June",     "July",     "August",
                              "September", "October",  "November", "December"};
    english.timeAmString = "AM";
    english.timePmString = "PM";

    // Some of the literal text could pass for pattern syntax: the apostrophe, the double quotes,
    // the h in "%Hh%M" and the d in "de".
    const std::vector<std::string> formats = {
        "%d.%m.%Y",   "%-d.%-m.%Y",
        "%H:%M:%S",   "%I:%M:%S %p",
        "%m/%d/%Y",   "%D",
        "%F",         "%R",
        "%T",         "%r",
        "%d %b %Y",   "%A, %B %d",
        "%a %I %p",   "%d de %B de %Y",
        "it's %Hh%M", "\"%Y\" 100%% %y",
        "%-H.%M",     "%Oy/%Ey",
        "%H%t%M%n",   "%Y. %m. %d.",
    };
    // The hours cover the edges of the 12-hour clock: 13 is 01 PM, 0 is 12 AM and 12 is 12 PM.
    const Moment moments[] = {
        {2024, 3, 5, 13, 7, 9, 0, 0},
        {2024, 11, 24, 0, 5, 3, 0, 0},
        {1999, 12, 31, 12, 0, 59, 0, 0},
    };
    for (const auto& separators : {std::pair{".", ":"}, std::pair{"/", "."}}) {
        for (const auto& format : formats) {
            const auto translated =
                TranslateStrftimeFormat(format, separators.first, separators.second);
            SCOPED_TRACE("strftime \"" + format + "\" as \"" + translated.value_or("(none)") +
                         "\", separators " + separators.first + " " + separators.second);
            // Stops the test here, because the pattern is dereferenced below.
            ASSERT_TRUE(translated.has_value());
            english.dateSeparator = separators.first;
            english.timeSeparator = separators.second;
            for (const Moment& m : moments) {
                std::tm tm{};
                // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and
                // 2.
                tm.tm_year = m.year - 1900;
                tm.tm_mon = m.month - 1;
                tm.tm_mday = m.day;
                tm.tm_hour = m.hour;
                tm.tm_min = m.minute;
                tm.tm_sec = m.second;
                timegm(&tm);  // fills the day of the week
                char buffer[128];
                const std::size_t length =
                    std::strftime(buffer, sizeof buffer, format.c_str(), &tm);
                EXPECT_EQ(FormatDateTime(*translated, m, english), std::string(buffer, length));
            }
        }
    }
}

TEST(TranslateStrftimeFormatTest, PlainTranslations) {
    // Months become mm and minutes nn, so the two stay distinct. A slash stands bare only when it
    // is the date separator; otherwise it is quoted, as in mm'/'dd'/'yyyy.
    EXPECT_EQ(TranslateStrftimeFormat("%d.%m.%Y", ".", ":"), "dd.mm.yyyy");
    EXPECT_EQ(TranslateStrftimeFormat("%-d.%-m.%Y", ".", ":"), "d.m.yyyy");
    EXPECT_EQ(TranslateStrftimeFormat("%H:%M:%S", ".", ":"), "hh:nn:ss");
    EXPECT_EQ(TranslateStrftimeFormat("%I:%M:%S %p", ".", ":"), "hh:nn:ss ampm");
    EXPECT_EQ(TranslateStrftimeFormat("%m/%d/%Y", "/", ":"), "mm/dd/yyyy");
    EXPECT_EQ(TranslateStrftimeFormat("%m/%d/%Y", ".", ":"), "mm'/'dd'/'yyyy");
    EXPECT_EQ(TranslateStrftimeFormat("%d de %B", ".", ":"), "dd 'de 'mmmm");
    // The rules cannot pad with spaces, so space-padded fields lose their padding.
    EXPECT_EQ(TranslateStrftimeFormat("%e %b %Y", ".", ":"), "d mmm yyyy");
    EXPECT_EQ(TranslateStrftimeFormat("%k:%M", ".", ":"), "h:nn");
    EXPECT_EQ(TranslateStrftimeFormat("%l %p", ".", ":"), "h ampm");
}

TEST(TranslateStrftimeFormatTest, RefusesWhatTheRulesCannotSay) {
    // "%d.%" breaks off after a lone percent sign. In "%H %m" both fields translate on their own,
    // so a refusal can depend on the combination.
    for (const char* format : {"%Z", "%H %z", "%j", "%U", "%c", "%x", "%d.%", "%H %m", "%I %B"}) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(TranslateStrftimeFormat(format, ".", ":").has_value());
    }
    // %r may not expand into itself.
    EXPECT_FALSE(TranslateStrftimeFormat("%r", ".", ":", "%r").has_value());
}

}  // namespace
}  // namespace lomtrak
