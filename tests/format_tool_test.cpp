/*
 * Checks the date and time formatter from single letter runs up to whole paths with timestamp
 * marks. FormatDateTime turns a Moment into text under given settings; EvaluateFormat first puts
 * the Unix time in place of U and takes its moment from a Clock; ExpandTimestampMarks puts such a
 * result at each mark in a path. The catalogue tests tie the rows offered to the user to what the
 * formatter makes of them. Nearly all tests share a few fixed moments, so expected texts don't
 * depend on the time of the run.
 */
#include "core/format_tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace lomtrak {
namespace {

// Tuesday 5 March 2024, 13:07:09.045 in Prague (12:07:09 UTC).
Moment Afternoon() { return {2024, 3, 5, 13, 7, 9, 45, 1709640429}; }
// The single-digit hour and 7 milliseconds make padding visible: "h" gives 9 and "hh" 09, "z"
// gives 7 and "zzz" 007.
Moment Morning() { return {2024, 3, 5, 9, 4, 3, 7, 1709625843}; }
// The Unix times of this day build on this one: Afternoon is 13 * 3600 + 7 * 60 + 9 = 47229
// seconds later, hence 1709640429.
Moment Midnight() { return {2024, 3, 5, 0, 0, 0, 0, 1709593200}; }
// Shares the Unix time of Midnight, since that counts whole seconds and the milliseconds are held
// apart.
Moment MidnightWithMilliseconds() { return {2024, 3, 5, 0, 0, 0, 500, 1709593200}; }
Moment SecondAfterMidnight() { return {2024, 3, 5, 0, 0, 1, 0, 1709593201}; }
Moment Noon() { return {2024, 3, 5, 12, 0, 0, 0, 1709636400}; }
// A year of three digits, to show the padding of "yyyy". The Unix time is a mere filler, so this
// moment doesn't suit formats with U.
Moment EarlyYear() { return {987, 6, 15, 8, 0, 0, 0, 0}; }

struct FormatCase {
    const char* name;
    std::string format;
    Moment moment;
    std::string expected;
};

// Uses EXPECT, so one failing row doesn't hide the rest, and the trace names the row and its
// format.
void CheckCases(const std::vector<FormatCase>& cases, const FormatSettings& settings) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": format \"" + c.format + "\"");
        EXPECT_EQ(FormatDateTime(c.format, c.moment, settings), c.expected);
    }
}

// A run is the same letter in the same case: "Dd" is two runs of one and gives 5 twice, "55". Runs
// longer than the longest known form act like that form, so eight d's still give the long date.
// Years know two widths: one or two letters give two digits, three or more give four, so 987
// becomes "87" or "0987". Weekdays are computed from the date, as the literal moments have a Unix
// time of 0.
TEST(FormatDateTimeTest, DayMonthYearRuns) {
    CheckCases(
        {
            {"d", "d", Afternoon(), "5"},
            {"dd", "dd", Afternoon(), "05"},
            {"upper case D", "DD", Afternoon(), "05"},
            {"Dd is two runs", "Dd", Afternoon(), "55"},
            {"dD is two runs", "dD", Afternoon(), "55"},
            {"short day name", "ddd", Afternoon(), "\xFAt"},
            {"long day name", "dddd", Afternoon(), "\xFAter\xFD"},
            {"short date", "ddddd", Afternoon(), "5.3.2024"},
            {"long date", "dddddd", Afternoon(),
             "5. b\xF8"
             "ezen 2024"},
            {"d run of 8 is long date", "dddddddd", Afternoon(),
             "5. b\xF8"
             "ezen 2024"},
            {"aaa", "aaa", Afternoon(), "\xFAt"},
            {"aaaa", "AAAA", Afternoon(), "\xFAter\xFD"},
            {"m", "m", Afternoon(), "3"},
            {"mm", "mm", Afternoon(), "03"},
            {"Mm is two runs", "Mm", Afternoon(), "33"},
            {"mmm", "mmm", Afternoon(),
             "b\xF8"
             "e"},
            {"mmmm", "mmmm", Afternoon(),
             "b\xF8"
             "ezen"},
            {"m run of 6", "mmmmmm", Afternoon(),
             "b\xF8"
             "ezen"},
            {"y run of 1 is yy", "y", Afternoon(), "24"},
            {"yy", "yy", Afternoon(), "24"},
            {"y run of 3 is yyyy", "yyy", Afternoon(), "2024"},
            {"yyyy", "YYYY", Afternoon(), "2024"},
            {"y run of 5", "yyyyy", Afternoon(), "2024"},
            {"early year padded", "yyyy", EarlyYear(), "0987"},
            {"early year two digits", "yy", EarlyYear(), "87"},
            {"Sunday name", "dddd", {2024, 3, 3, 0, 0, 0, 0, 0}, "ned\xECle"},
            {"Saturday name", "ddd", {2024, 3, 9, 0, 0, 0, 0, 0}, "so"},
            {"day of week across a leap day", "ddd", {2000, 2, 29, 0, 0, 0, 0, 0}, "\xFAt"},
            {"December name", "mmmm", {2024, 12, 1, 0, 0, 0, 0, 0}, "prosinec"},
        },
        FormatSettings::CzechDefaults());
}

// For h, n and s any run beyond two letters acts like two. For z the run sets the least number of
// digits, up to three: 45 is "45" with "z" and "045" with "zzz". One t selects the short regional
// time, two or more the long one.
TEST(FormatDateTimeTest, TimeRuns) {
    CheckCases(
        {
            {"h", "h", Morning(), "9"},
            {"hh", "hh", Morning(), "09"},
            {"h run of 4", "hhhh", Morning(), "09"},
            {"h in the afternoon", "h", Afternoon(), "13"},
            {"n", "n", Afternoon(), "7"},
            {"nn", "NN", Afternoon(), "07"},
            {"n run of 3", "nnn", Afternoon(), "07"},
            {"s", "s", Afternoon(), "9"},
            {"ss", "ss", Afternoon(), "09"},
            {"s run of 3", "sss", Afternoon(), "09"},
            {"z", "z", Afternoon(), "45"},
            {"zz", "zz", Morning(), "07"},
            {"zzz", "zzz", Afternoon(), "045"},
            {"z run of 5", "zzzzz", Morning(), "007"},
            {"z alone", "z", Morning(), "7"},
            {"t", "t", Afternoon(), "13:07"},
            {"tt", "tt", Afternoon(), "13:07:09"},
            {"t run of 3", "TTT", Afternoon(), "13:07:09"},
        },
        FormatSettings::CzechDefaults());
}

// An m run means minutes when the last specifier before it was an hour. In "h m m" the first m is
// the minute 7, and as the second now follows a minute, it is the month 3. A copied ASCII letter
// in between also breaks the link ("hxm" gives 13x3), while quoted text, punctuation and
// upper-half CP1250 letters leave it intact. Longer runs give at most two digits, so "h mmmm" ends
// in 07, not in a name.
TEST(FormatDateTimeTest, MinuteAfterHour) {
    CheckCases(
        {
            {"hh:mm shows minutes", "hh:mm", Afternoon(), "13:07"},
            {"h.m shows minutes", "h.m", Afternoon(), "13.7"},
            {"hh d mm shows the month", "hh d mm", Afternoon(), "13 5 03"},
            {"a copied letter in between", "hxm", Afternoon(), "13x3"},
            {"quoted letters do not count", "h'x'm", Afternoon(), "13x7"},
            {"long m run after h is the minute", "h mmmm", Afternoon(), "13 07"},
            {"second m run follows a minute", "h m m", Afternoon(), "13 7 3"},
            {"after seconds it is the month", "hh:mm:ss mm", Afternoon(), "13:07:09 03"},
            {"upper case H and M", "H:M", Afternoon(), "13:7"},
            {"CP1250 letters are not specifiers", "h\xE8m", Afternoon(),
             "13\xE8"
             "7"},
        },
        FormatSettings::CzechDefaults());
}

// An h has to know about a marker that comes later, so it looks ahead in the format. The search
// ends at the next h, even a quoted one: "h h am/pm" gives "13 1 pm". A quoted a is passed over,
// but the first unquoted a decides: in "h ab am/pm" it begins no marker, so the hour stays 13.
// Once a marker has been written, later hours follow it, as in "am/pm h". A regional time starts
// with a clock of its own, so "am/pm t" still shows 13:07.
TEST(FormatDateTimeTest, TwelveHourClock) {
    CheckCases(
        {
            {"h without am/pm", "h", Afternoon(), "13"},
            {"h am/pm at 13:00", "h am/pm", Afternoon(), "1 pm"},
            {"h AM/PM at 13:00", "h AM/PM", Afternoon(), "1 PM"},
            {"mixed case as written", "h Am/pM", Afternoon(), "1 pM"},
            {"before noon", "h am/pm", Morning(), "9 am"},
            {"noon is after noon", "h am/pm", Noon(), "12 pm"},
            {"midnight is 12", "hh am/pm", Midnight(), "12 am"},
            {"a/p", "h a/p", Afternoon(), "1 p"},
            {"A/P", "h:nn A/P", Morning(), "9:04 A"},
            {"ampm uses the regional strings", "hh:nn AMPM", Afternoon(), "01:07 odp."},
            {"ampm before noon", "h ampm", Morning(), "9 dop."},
            {"already formatted earlier", "am/pm h", Afternoon(), "pm 1"},
            {"stays for later h runs", "h a/p h", Afternoon(), "1 p 1"},
            {"a further h comes first", "h h am/pm", Afternoon(), "13 1 pm"},
            {"a quoted h comes first", "h 'h' am/pm", Afternoon(), "13 h pm"},
            {"a quoted a is skipped", "h 'a' am/pm", Afternoon(), "1 a pm"},
            {"first a begins nothing", "h ab am/pm", Afternoon(), "13 ab pm"},
            {"first a begins aaa", "h aaa am/pm", Afternoon(), "13 \xFAt pm"},
            {"a lone a is copied", "a", Afternoon(), "a"},
            {"am alone is copied", "am", Afternoon(), "a3"},
            {"regional formats have their own clock", "am/pm t", Afternoon(), "pm 13:07"},
        },
        FormatSettings::CzechDefaults());
}

// Either quote character encloses literal text and may contain the other. Doubling is no escape:
// "'a''b'" is two quoted pieces and gives "ab". A missing closing quote makes the rest of the
// format literal. Outside quotes "/" is a placeholder, which is why "d/m/yyyy" gives "5.3.2024".
TEST(FormatDateTimeTest, QuotesSeparatorsAndOtherCharacters) {
    CheckCases(
        {
            {"single quotes", "'dd mm'", Afternoon(), "dd mm"},
            {"double quotes", "\"hh\"h", Afternoon(), "hh13"},
            {"other quote inside", "\"it's\" d", Afternoon(), "it's 5"},
            {"adjacent quotes", "'a''b'", Afternoon(), "ab"},
            {"missing closing quote", "d 'yyyy", Afternoon(), "5 yyyy"},
            {"lone quote at the end", "d\"", Afternoon(), "5"},
            {"date separator", "d/m/yyyy", Afternoon(), "5.3.2024"},
            {"the usual full format", "dd.mm.yyyy hh:nn:ss", Afternoon(), "05.03.2024 13:07:09"},
            {"letters that begin nothing", "b x q", Afternoon(), "b x q"},
            {"digits and punctuation", "12 ,;-_()[]!?", Afternoon(), "12 ,;-_()[]!?"},
            {"upper half bytes pass through", "\x80\x8A\x9A\xA0\xE8\xFF", Afternoon(),
             "\x80\x8A\x9A\xA0\xE8\xFF"},
            {"upper half bytes between specifiers",
             "d\xB0"
             "m",
             Afternoon(),
             "5\xB0"
             "3"},
            {"upper half bytes quoted", "'\xE1'", Afternoon(), "\xE1"},
        },
        FormatSettings::CzechDefaults());
}

// "c" is the short date, then a space and the long time unless hour, minute and second are all
// zero. Half a second past midnight therefore still shows the date alone, while 0:00:01 brings the
// time back. An empty format acts as "c".
TEST(FormatDateTimeTest, DateAndTimeOfC) {
    CheckCases(
        {
            {"c", "c", Afternoon(), "5.3.2024 13:07:09"},
            {"C run of 3", "CCC", Afternoon(), "5.3.2024 13:07:09"},
            {"empty format", "", Afternoon(), "5.3.2024 13:07:09"},
            {"empty format at midnight", "", Midnight(), "5.3.2024"},
            {"milliseconds do not count", "c", MidnightWithMilliseconds(), "5.3.2024"},
            {"a second after midnight", "", SecondAfterMidnight(), "5.3.2024 0:00:01"},
            {"c among text", "[c]", Midnight(), "[5.3.2024]"},
        },
        FormatSettings::CzechDefaults());
}

// "e" is the year without padding and "ee" pads it to two digits, so the year 5 gives "5" and
// "05", and 2024 is never shortened as it would be by "yy".
TEST(FormatDateTimeTest, ErasAreTheCommonEra) {
    CheckCases(
        {
            {"e", "e", Afternoon(), "2024"},
            {"ee", "ee", Afternoon(), "2024"},
            {"e early", "e", {5, 1, 1, 0, 0, 0, 0, 0}, "5"},
            {"ee early", "EE", {5, 1, 1, 0, 0, 0, 0, 0}, "05"},
            {"g", "g", Afternoon(), "n. l."},
            {"gg", "gg", Afternoon(),
             "na\x9A"
             "eho letopo\xE8tu"},
            {"g run of 3", "ggg", Afternoon(),
             "na\x9A"
             "eho letopo\xE8tu"},
        },
        FormatSettings::CzechDefaults());
}

TEST(FormatDateTimeTest, RegionalFormatsFollowTheRules) {
    FormatSettings settings = FormatSettings::CzechDefaults();
    // Unusual separators, with the slash in the role of the time separator, show which ones are
    // replaced. The "/" in the short date pattern turns into "-", the ":" in the long time into
    // "/", and the slash inside "am/pm" belongs to the marker and is not printed.
    settings.dateSeparator = "-";
    settings.timeSeparator = "/";
    settings.shortDateFormat = "yyyy/mm/dd";
    settings.longTimeFormat = "hh:mm:ss am/pm";
    settings.shortTimeFormat = "h:nn";
    CheckCases(
        {
            {"separators come from the settings", "d/m h:n", Afternoon(), "5-3 13/7"},
            {"short date with its separator", "ddddd", Afternoon(), "2024-03-05"},
            {"m after h in a long time", "tt", Afternoon(), "01/07/09 pm"},
            {"c uses both", "c", Afternoon(), "2024-03-05 01/07/09 pm"},
        },
        settings);
}

// A regional pattern reached from inside another regional pattern adds nothing, which ends the
// recursion. The space that "c" puts between date and time is still written. For "ddddd" the
// pattern gives "5.3.2024 ", and its inner "c" adds just that space, so two spaces follow the
// date. For "t" both inner times vanish and leave their two spaces before 13.
TEST(FormatDateTimeTest, RegionalFormatsNamingThemselvesStop) {
    FormatSettings settings = FormatSettings::CzechDefaults();
    settings.shortDateFormat = "d.m.yyyy c";
    settings.longDateFormat = "dddddd ddddd";
    settings.shortTimeFormat = "t tt h";
    settings.longTimeFormat = "c tt";
    CheckCases(
        {
            {"short date naming c", "ddddd", Afternoon(), "5.3.2024  "},
            {"long date naming itself", "dddddd", Afternoon(), " "},
            {"short time naming t", "t", Afternoon(), "  13"},
            {"c through both", "c", Afternoon(), "5.3.2024     "},
        },
        settings);
}

TEST(FormatDateTimeTest, ResultIsCutTo256Characters) {
    const std::string x300(300, 'x');
    EXPECT_EQ(FormatDateTime(x300, Afternoon(), FormatSettings::CzechDefaults()),
              std::string(256, 'x'));

    // The cut may fall inside what a specifier produces.
    EXPECT_EQ(FormatDateTime(std::string(255, 'x') + "yyyy", Afternoon(),
                             FormatSettings::CzechDefaults()),
              std::string(255, 'x') + "2");

    // Regional formats count toward the cut too; empty quotes keep the year runs apart.
    std::string years;
    // Seventy years would make 280 characters; the limit of 256 leaves exactly 64 of them.
    for (int i = 0; i < 70; ++i) years += "yyyy''";
    std::string expected;
    for (int i = 0; i < 64; ++i) expected += "2024";
    EXPECT_EQ(FormatDateTime(years, Afternoon(), FormatSettings::CzechDefaults()), expected);
    // The first "c" takes 17 characters, and with 240 spaces that makes 257. The cut falls on the
    // last space, so nothing of the second "c" is left.
    const std::string dates = "c" + std::string(240, ' ') + "c";
    EXPECT_EQ(FormatDateTime(dates, Afternoon(), FormatSettings::CzechDefaults()),
              ("5.3.2024 13:07:09" + std::string(240, ' ') + "5.3.2024 13:07:09").substr(0, 256));
}

// --- Evaluation -------------------------------------------------------------------------

Clock FixedClock(Moment moment) {
    // Captures the moment by value, so the clock stays usable after the argument is gone and gives
    // the same answer on each call.
    return [moment] { return moment; };
}

// U is replaced in the format text before any specifier is read, with no regard for quotes:
// "'Ulice'" gives "1709640429lice". The digits then count as ordinary characters, so "yyUyy" is
// 24, the number, and 24 again. Both cases of the letter work.
TEST(EvaluateFormatTest, UnixTimeAndPresentMoment) {
    const FormatSettings czech = FormatSettings::CzechDefaults();
    struct Case {
        const char* name;
        std::string format;
        Moment moment;
        std::string expected;
    };
    // Lies beyond 2147483647, the largest signed 32-bit value, so the count needs a wider type all
    // the way to the text.
    const Moment after2038{2040, 1, 1, 1, 0, 0, 0, 2208988800};
    const Moment before1970{1969, 12, 31, 23, 59, 59, 0, -1};
    const std::vector<Case> cases = {
        {"U", "U", Afternoon(), "1709640429"},
        {"u", "u", Afternoon(), "1709640429"},
        {"U after January 2038", "U", after2038, "2208988800"},
        {"U before 1970", "u", before1970, "-1"},
        {"U inside quotes", "'Ulice'", Afternoon(), "1709640429lice"},
        {"digits become ordinary characters", "yyUyy", Afternoon(), "24170964042924"},
        {"U next to a specifier", "Ud", Afternoon(), "17096404295"},
        {"the usual full format", "dd.mm.yyyy hh:nn:ss", Afternoon(), "05.03.2024 13:07:09"},
        {"empty format", "", Afternoon(), "5.3.2024 13:07:09"},
        {"empty format at midnight", "", Midnight(), "5.3.2024"},
        {"Dd on the 5th", "Dd", Afternoon(), "55"},
        {"h am/pm at 13:00", "h am/pm", Afternoon(), "1 pm"},
        {"milliseconds of the moment", "ss.zzz", Afternoon(), "09.045"},
        {"the appended quote specifier", AppendSpecifier("", 32), Afternoon(), "xx.xx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": format \"" + c.format + "\"");
        EXPECT_EQ(EvaluateFormat(c.format, czech, FixedClock(c.moment)), c.expected);
    }
}

TEST(EvaluateFormatTest, CutAppliesAfterReplacement) {
    // Thirty U's become 300 digits although the format itself is far below the limit. The loop
    // stops at 260 characters and the resize leaves 25 whole numbers and the first six digits of
    // another.
    std::string expected;
    while (expected.size() < 256) expected += "1709640429";
    expected.resize(256);
    EXPECT_EQ(EvaluateFormat(std::string(30, 'U'), FormatSettings::CzechDefaults(),
                             FixedClock(Afternoon())),
              expected);
}

TEST(EvaluateFormatTest, ReadsTheClockOnce) {
    int reads = 0;
    // Counts through a reference, so the total is seen here even if the clock object is copied on
    // its way.
    Clock counting = [&reads] {
        ++reads;
        return Afternoon();
    };
    EXPECT_EQ(EvaluateFormat("U c U", FormatSettings::CzechDefaults(), counting),
              "1709640429 5.3.2024 13:07:09 1709640429");
    // A second reading could fall into the next second, and the number and the date in one text
    // would then disagree.
    EXPECT_EQ(reads, 1);
}

TEST(EvaluateFormatTest, SystemClockMomentMatchesItsUnixTime) {
    const Moment now = SystemClock();
    // Converts the second the moment itself reports instead of asking the system again, so the
    // comparison can't fail because a minute or a day has just ended.
    const std::time_t seconds = static_cast<std::time_t>(now.unixTime);
    std::tm local{};
    // If the conversion failed, the fields compared below would hold no local time, so the test
    // stops here.
    ASSERT_NE(localtime_r(&seconds, &local), nullptr);
    // The C structure counts years from 1900 and months from 0, while Moment holds both as people
    // write them.
    EXPECT_EQ(now.year, local.tm_year + 1900);
    EXPECT_EQ(now.month, local.tm_mon + 1);
    EXPECT_EQ(now.day, local.tm_mday);
    EXPECT_EQ(now.hour, local.tm_hour);
    EXPECT_EQ(now.minute, local.tm_min);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LE(now.millisecond, 999);
}

TEST(ExpandTimestampMarksTest, EachMarkTakesWhatTheFormatGivesNow) {
    const FormatSettings czech = FormatSettings::CzechDefaults();
    struct Case {
        const char* name;
        std::string path;
        std::string format;
        std::string expected;
    };
    // The mark is the byte A7 followed by a lower-case t. In A7 A7 t t the first A7 has no t
    // behind it and is copied, the next two bytes are the mark, and the last t remains: A7, "13",
    // "t". Inserted text is not searched again, so a format that itself yields the mark can't
    // cause endless expansion.
    const std::vector<Case> cases = {
        {"no mark", "http://kamery.example.com/a.jpg", "hh", "http://kamery.example.com/a.jpg"},
        {"no mark, empty path", "", "hh", ""},
        {"one mark", "C:\\Kamery\\p_\xA7t.jpg", "yyyymmdd", "C:\\Kamery\\p_20240305.jpg"},
        {"mark at both ends", "\xA7t/x/\xA7t", "hhnn", "1307/x/1307"},
        {"Unix time", "ftp://h/\xA7t", "U", "ftp://h/1709640429"},
        {"empty format gives c", "/k/\xA7t", "", "/k/5.3.2024 13:07:09"},
        {"section sign alone stays", "/\xA7x\xA7", "hh", "/\xA7x\xA7"},
        {"capital T is no mark", "/\xA7T", "hh", "/\xA7T"},
        {"marks read left to right", "\xA7\xA7tt", "hh",
         "\xA7"
         "13t"},
        {"the result may hold the mark", "\xA7t", "'\xA7t'", "\xA7t"},
        {"CP1250 letters around", "/\x9Ailh\xE1k_\xA7t", "dd", "/\x9Ailh\xE1k_05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": path \"" + c.path + "\"");
        EXPECT_EQ(ExpandTimestampMarks(c.path, c.format, czech, FixedClock(Afternoon())),
                  c.expected);
    }
}

// A UTF-8 list: its mark is "§t" in UTF-8, its format is read as the engine reads CP1250, and
// what it gives comes back as UTF-8.
TEST(ExpandTimestampMarksTest, Utf8ListsKeepTheirText) {
    const FormatSettings czech = FormatSettings::CzechDefaults();
    struct Case {
        const char* name;
        std::string path;
        std::string format;
        std::string expected;
    };
    // In UTF-8 the section sign is C2 A7, so the bytes of the CP1250 mark also occur inside the
    // UTF-8 one; searching for the wrong form would leave a stray C2 behind. A format with a
    // character that CP1250 lacks, such as U+0416, can't be evaluated, and the mark then stays in
    // the path as it was.
    const std::vector<Case> cases = {
        {"UTF-8 mark", "/\xC5\xBD\xC4\x8F\xC3\xA1r_\xC2\xA7t.jpg", "dd",
         "/\xC5\xBD\xC4\x8F\xC3\xA1r_05.jpg"},
        {"CP1250 mark is text here", "/\xA7t", "dd", "/\xA7t"},
        {"Czech month name", "/\xC2\xA7t", "mmmm", "/b\xC5\x99\x65zen"},
        {"quoted Czech text", "\xC2\xA7t", "'\xC5\xA1'", "\xC5\xA1"},
        {"format CP1250 lacks", "/\xC2\xA7t", "'\xD0\x96'", "/\xC2\xA7t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExpandTimestampMarks(c.path, c.format, czech, FixedClock(Afternoon()),
                                       TextEncoding::kUtf8),
                  c.expected);
    }
    EXPECT_EQ(TimestampMark(TextEncoding::kUtf8), "\xC2\xA7t");
    EXPECT_EQ(TimestampMark(TextEncoding::kCp1250), "\xA7t");
}

TEST(ExpandTimestampMarksTest, ReadsTheClockOnceAndOnlyForAMark) {
    int reads = 0;
    Clock counting = [&reads] {
        ++reads;
        return Afternoon();
    };
    const FormatSettings czech = FormatSettings::CzechDefaults();
    EXPECT_EQ(ExpandTimestampMarks("/a.jpg", "ss", czech, counting), "/a.jpg");
    // A path without a mark must come back without the clock being touched.
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(ExpandTimestampMarks("\xA7t-\xA7t-\xA7t", "zzz", czech, counting), "045-045-045");
    // Three marks share one reading, so they can't show different milliseconds within one path.
    EXPECT_EQ(reads, 1);
}

// --- Catalogue --------------------------------------------------------------------------

// What the user meets in the format panel: every row of the list offers a specifier of its own,
// appends exactly that, and has a help text of its own. What each one formats is checked below.
TEST(FormatSpecifiersTest, EachRowAppendsWhatItOffers) {
    std::set<std::string_view> offered;
    for (int i = 0; i < kFormatSpecifierCount; ++i) {
        const FormatSpecifier& row = FormatSpecifiers[static_cast<std::size_t>(i)];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + std::string(row.specifier));
        EXPECT_FALSE(row.specifier.empty());
        // The insertion reports false for a specifier that is already in the set, which reveals
        // two rows offering the same one.
        EXPECT_TRUE(offered.insert(row.specifier).second) << "offered twice";
        EXPECT_EQ(AppendSpecifier("dd.", i), "dd." + std::string(row.specifier));
        EXPECT_EQ(SpecifierHelp(i), row.help);
        EXPECT_FALSE(row.help.empty());
        // A row with the neutral text would look to the user as if nothing had been chosen.
        EXPECT_NE(row.help, kNoSpecifierHelp);
    }
}

// Rows run from 0 to 32, so 33 is the first index past the end. Any index outside the range,
// negative ones included, gives the neutral text instead of reading beyond the table.
TEST(FormatSpecifiersTest, HelpWithoutAChoice) {
    EXPECT_EQ(SpecifierHelp(-1), "Zobrazi napovedu k vybrane zkratce");
    EXPECT_EQ(SpecifierHelp(-2), "Zobrazi napovedu k vybrane zkratce");
    EXPECT_EQ(SpecifierHelp(33), "Zobrazi napovedu k vybrane zkratce");
    EXPECT_NE(SpecifierHelp(3).back(), '.');
}

TEST(FormatSpecifiersTest, Append) {
    struct Case {
        std::string format;
        int index;
        std::string expected;
    };
    // An index outside the catalogue leaves the format as it was. Appending is plain joining,
    // without a separator: "d" with row 1 becomes "dd", which the formatter then reads as a single
    // run, 05 and not 55.
    const std::vector<Case> cases = {
        {"dd.mm.", -1, "dd.mm."},
        {"", -1, ""},
        {"dd.mm.", 33, "dd.mm."},
        {"dd.mm.", -7, "dd.mm."},
        {"", 0, "c"},
        {"dd.mm.", 16, "dd.mm.yyyy"},
        {"hh ", 27, "hh am/pm"},
        {"x", 32, "x'xx'/\"xx\""},
        {"d", 1, "dd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.format + "\" + row " + std::to_string(c.index));
        EXPECT_EQ(AppendSpecifier(c.format, c.index), c.expected);
    }
}

// The appended specifier shows what its help describes; guards the order of the catalogue.
TEST(FormatSpecifiersTest, EachSpecifierFormatsAsItsRowSays) {
    // The position in this list is the row number, so moving a row in the catalogue means moving
    // its result here as well. The separator rows show the regional characters, "." for "/" and
    // ":" for itself, and the last row shows both kinds of quotes around one separator.
    const std::vector<std::string> expected = {"5.3.2024 13:07:09",
                                               "5",
                                               "05",
                                               "\xFAt",
                                               "\xFAter\xFD",
                                               "5.3.2024",
                                               "5. b\xF8"
                                               "ezen 2024",
                                               "2024",
                                               "2024",
                                               "n. l.",
                                               "na\x9A"
                                               "eho letopo\xE8tu",
                                               "3",
                                               "03",
                                               "b\xF8"
                                               "e",
                                               "b\xF8"
                                               "ezen",
                                               "24",
                                               "2024",
                                               "13",
                                               "13",
                                               "7",
                                               "07",
                                               "9",
                                               "09",
                                               "45",
                                               "045",
                                               "13:07",
                                               "13:07:09",
                                               "pm",
                                               "p",
                                               "odp.",
                                               ".",
                                               ":",
                                               "xx.xx"};
    // Has to stop the test on a mismatch, because the loop uses the row number as an index into
    // the expected texts.
    ASSERT_EQ(expected.size(), FormatSpecifiers.size());
    for (int i = 0; i < kFormatSpecifierCount; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(
            FormatDateTime(AppendSpecifier("", i), Afternoon(), FormatSettings::CzechDefaults()),
            expected[static_cast<std::size_t>(i)]);
    }
}

}  // namespace
}  // namespace lomtrak
