#include "core/format_settings.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <locale.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/date_time_format.h"

namespace lomtrak {
namespace {

TEST(Utf8ToCp1250Test, ConvertsWhatCp1250Holds) {
    EXPECT_EQ(Utf8ToCp1250("plain ASCII 09:;'"), "plain ASCII 09:;'");
    EXPECT_EQ(Utf8ToCp1250("\xC3\xBAter\xC3\xBD"), "\xFAter\xFD");  // úterý
    EXPECT_EQ(Utf8ToCp1250("\xC5\x99\xC3\xADjen"), "\xF8\xEDjen");  // říjen
    EXPECT_EQ(Utf8ToCp1250("\xE2\x82\xAC"), "\x80");                // euro sign
    EXPECT_EQ(Utf8ToCp1250(""), "");
}

TEST(Utf8ToCp1250Test, RefusesRatherThanSubstitutes) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"Cyrillic letter", "\xD0\x96"},  {"CJK character", "\xE6\x97\xA5"},
        {"emoji", "\xF0\x9F\x98\x80"},    {"code point of an unassigned CP1250 byte", "\xC2\x81"},
        {"truncated sequence", "ab\xC3"}, {"stray continuation byte", "\x80"},
        {"overlong slash", "\xC0\xAF"},   {"Latin-1 byte, not UTF-8", "\xE8"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Utf8ToCp1250(text).has_value());
    }
}

// Every assigned CP1250 byte, taken to UTF-8 by the system's iconv, comes back as that byte.
TEST(Utf8ToCp1250Test, AgreesWithIconvForTheWholeUpperHalf) {
    iconv_t to_utf8 = iconv_open("UTF-8", "CP1250");
    if (to_utf8 == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv lacks CP1250";
    int assigned = 0;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        char out[8] = {};
        char* in_ptr = in;
        char* out_ptr = out;
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
        if (iconv(to_utf8, &in_ptr, &in_left, &out_ptr, &out_left) ==
            static_cast<std::size_t>(-1)) {
            continue;  // unassigned in CP1250
        }
        ++assigned;
        SCOPED_TRACE("byte " + std::to_string(byte));
        EXPECT_EQ(Utf8ToCp1250(std::string(out, out_ptr)), std::string(1, in[0]));
    }
    iconv_close(to_utf8);
    EXPECT_EQ(assigned, 123);
}

// A translated format gives exactly what strftime gives for the same moment.
TEST(TranslateStrftimeFormatTest, FormatsLikeStrftime) {
    FormatSettings english = FormatSettings::CzechDefaults();
    english.short_day_names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    english.long_day_names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                              "Thursday", "Friday", "Saturday"};
    english.short_month_names = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    english.long_month_names = {"January",   "February", "March",    "April",
                                "May",       "June",     "July",     "August",
                                "September", "October",  "November", "December"};
    english.time_am_string = "AM";
    english.time_pm_string = "PM";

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
            ASSERT_TRUE(translated.has_value());
            english.date_separator = separators.first;
            english.time_separator = separators.second;
            for (const Moment& m : moments) {
                std::tm tm{};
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
    for (const char* format : {"%Z", "%H %z", "%j", "%U", "%c", "%x", "%d.%", "%H %m", "%I %B"}) {
        SCOPED_TRACE(format);
        EXPECT_FALSE(TranslateStrftimeFormat(format, ".", ":").has_value());
    }
    // %r may not expand into itself.
    EXPECT_FALSE(TranslateStrftimeFormat("%r", ".", ":", "%r").has_value());
}

LocaleTimeTexts CzechUtf8Texts() {
    LocaleTimeTexts t;
    t.codeset = "UTF-8";
    t.abday = {"Ne", "Po", "\xC3\x9At", "St", "\xC4\x8Ct", "P\xC3\xA1", "So"};
    t.day = {"Ned\xC4\x9Ble",
             "Pond\xC4\x9Bl\xC3\xAD",
             "\xC3\x9Ater\xC3\xBD",
             "St\xC5\x99"
             "eda",
             "\xC4\x8Ctvrtek",
             "P\xC3\xA1tek",
             "Sobota"};
    t.abmon = {"led",
               "\xC3\xBAno",
               "b\xC5\x99"
               "e",
               "dub",
               "kv\xC4\x9B",
               "\xC4\x8Dvn",
               "\xC4\x8Dvc",
               "srp",
               "z\xC3\xA1\xC5\x99",
               "\xC5\x99\xC3\xADj",
               "lis",
               "pro"};
    t.mon = {"ledna",
             "\xC3\xBAnora",
             "b\xC5\x99"
             "ezna",
             "dubna",
             "kv\xC4\x9Btna",
             "\xC4\x8D"
             "ervna",
             "\xC4\x8D"
             "ervence",
             "srpna",
             "z\xC3\xA1\xC5\x99\xC3\xAD",
             "\xC5\x99\xC3\xADjna",
             "listopadu",
             "prosince"};
    t.am_str = "dop.";
    t.pm_str = "odp.";
    t.d_fmt = "%-d.%-m.%Y";
    t.t_fmt = "%H:%M:%S";
    t.t_fmt_ampm = "%I:%M:%S";
    return t;
}

TEST(FromLocaleTextsTest, CzechUtf8Locale) {
    const FormatSettings s = FromLocaleTexts(CzechUtf8Texts());
    const FormatSettings czech = FormatSettings::CzechDefaults();
    EXPECT_EQ(s.short_day_names[2], "\xDAt");
    EXPECT_EQ(s.long_day_names[4], "\xC8tvrtek");
    EXPECT_EQ(s.long_month_names[9], "\xF8\xEDjna");
    EXPECT_EQ(s.short_month_names, czech.short_month_names);
    EXPECT_EQ(s.date_separator, ".");
    EXPECT_EQ(s.time_separator, ":");
    EXPECT_EQ(s.short_date_format, "d.m.yyyy");
    EXPECT_EQ(s.long_time_format, "hh:nn:ss");
    EXPECT_EQ(s.short_time_format, "hh:nn");
    EXPECT_EQ(s.long_date_format, czech.long_date_format);
    EXPECT_EQ(FormatDateTime("c", {2024, 10, 5, 9, 4, 3, 0, 0}, s), "5.10.2024 09:04:03");
}

// The nominative month names (ALTMON) stand alone on Czech Windows; the genitive MON names are
// the fallback, then the Czech defaults.
TEST(FromLocaleTextsTest, MonthNamesPreferTheNominative) {
    const FormatSettings czech = FormatSettings::CzechDefaults();
    std::array<std::string, 12> nominative = {"leden",
                                              "\xC3\xBAnor",
                                              "b\xC5\x99"
                                              "ezen",
                                              "duben",
                                              "kv\xC4\x9Bten",
                                              "\xC4\x8D"
                                              "erven",
                                              "\xC4\x8D"
                                              "ervenec",
                                              "srpen",
                                              "z\xC3\xA1\xC5\x99\xC3\xAD",
                                              "\xC5\x99\xC3\xADjen",
                                              "listopad",
                                              "prosinec"};
    std::array<std::string, 12> withCyrillic = nominative;
    withCyrillic[4] = "\xD0\xBC\xD0\xB0\xD0\xB9";
    std::array<std::string, 12> incomplete = nominative;
    incomplete[11].clear();
    struct Case {
        const char* name;
        std::array<std::string, 12> altmon;
        std::array<std::string, 12> mon;
        std::string january;
        std::string july;
    };
    const std::string julyNominative =
        "\xE8"
        "ervenec";
    const std::string julyGenitive =
        "\xE8"
        "ervence";
    const Case cases[] = {
        {"nominative taken", nominative, CzechUtf8Texts().mon, "leden", julyNominative},
        {"none: genitive", {}, CzechUtf8Texts().mon, "ledna", julyGenitive},
        {"incomplete: genitive", incomplete, CzechUtf8Texts().mon, "ledna", julyGenitive},
        {"not in CP1250: genitive", withCyrillic, CzechUtf8Texts().mon, "ledna", julyGenitive},
        {"neither: Czech defaults", {}, {}, czech.long_month_names[0], czech.long_month_names[6]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocaleTimeTexts t = CzechUtf8Texts();
        t.altmon = c.altmon;
        t.mon = c.mon;
        const FormatSettings s = FromLocaleTexts(t);
        EXPECT_EQ(s.long_month_names[0], c.january);
        EXPECT_EQ(s.long_month_names[6], c.july);
    }
}

TEST(FromLocaleTextsTest, TwelveHourLocale) {
    LocaleTimeTexts t = CzechUtf8Texts();
    t.abday = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    t.am_str = "AM";
    t.pm_str = "PM";
    t.d_fmt = "%m/%d/%Y";
    t.t_fmt = "%r";
    t.t_fmt_ampm = "%I:%M:%S %p";
    const FormatSettings s = FromLocaleTexts(t);
    EXPECT_EQ(s.date_separator, "/");
    EXPECT_EQ(s.short_date_format, "mm/dd/yyyy");
    EXPECT_EQ(s.long_time_format, "hh:nn:ss ampm");
    EXPECT_EQ(s.short_time_format, "hh:nn ampm");
    EXPECT_EQ(FormatDateTime("ddd c", {2024, 3, 5, 13, 7, 9, 0, 0}, s),
              "Tue 03/05/2024 01:07:09 PM");
    EXPECT_EQ(FormatDateTime("t", {2024, 3, 5, 0, 7, 9, 0, 0}, s), "12:07 AM");
}

// What the locale cannot give in CP1250 keeps the Czech default, item by item.
TEST(FromLocaleTextsTest, FallsBackPerItem) {
    const FormatSettings czech = FormatSettings::CzechDefaults();

    LocaleTimeTexts russian = CzechUtf8Texts();
    russian.day[3] = "\xD1\x81\xD1\x80\xD0\xB5\xD0\xB4\xD0\xB0";  // Cyrillic
    russian.am_str = "";
    russian.pm_str = "";
    russian.d_fmt = "%d.%m.%Y";
    FormatSettings s = FromLocaleTexts(russian);
    EXPECT_EQ(s.long_day_names, czech.long_day_names);  // whole table, not one name
    EXPECT_EQ(s.short_day_names[0], "Ne");              // other tables still taken
    EXPECT_EQ(s.time_am_string, "dop.");
    EXPECT_EQ(s.time_pm_string, "odp.");
    EXPECT_EQ(s.short_date_format, "dd.mm.yyyy");

    LocaleTimeTexts latin2 = CzechUtf8Texts();
    latin2.codeset = "ISO-8859-2";
    latin2.abday = {"Ne", "Po", "\xDAt", "St", "\xC8t", "P\xE1", "So"};
    latin2.d_fmt = "%d.%m.%Y";
    s = FromLocaleTexts(latin2);
    EXPECT_EQ(s.short_day_names, czech.short_day_names);
    EXPECT_EQ(s.short_date_format, "dd.mm.yyyy");

    LocaleTimeTexts odd = CzechUtf8Texts();
    odd.d_fmt = "%x";
    odd.t_fmt = "%H:%M:%S %Z";
    s = FromLocaleTexts(odd);
    EXPECT_EQ(s.short_date_format, czech.short_date_format);
    EXPECT_EQ(s.long_time_format, czech.long_time_format);
    EXPECT_EQ(s.short_time_format, czech.short_time_format);

    EXPECT_EQ(FromLocaleTexts(LocaleTimeTexts{}), czech);
}

TEST(FormatSettingsTest, CLocaleGivesCzechDefaults) {
    const FormatSettings czech = FormatSettings::CzechDefaults();
    for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8", "", "xx_NOWHERE.UTF-8"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FormatSettings::FromLocaleName(name), czech);
    }
    // The test process never calls setlocale, so its time locale is C.
    EXPECT_EQ(FormatSettings::FromLocale(), czech);
}

TEST(FormatSettingsTest, CzechDefaultsFormatAsOnCzechWindows) {
    const FormatSettings czech = FormatSettings::CzechDefaults();
    const Moment m{2024, 7, 1, 8, 5, 0, 0, 0};
    EXPECT_EQ(FormatDateTime("ddddd|dddddd|t|tt|ampm", m, czech),
              "1.7.2024|1. \xE8"
              "ervenec 2024|8:05|8:05:00|dop.");
    EXPECT_EQ(FormatDateTime("ddd dddd", {2024, 7, 4, 0, 0, 0, 0, 0}, czech), "\xE8t \xE8tvrtek");
}

TEST(FormatSettingsTest, InstalledCzechLocale) {
    locale_t probe = newlocale(LC_TIME_MASK, "cs_CZ.UTF-8", locale_t{});
    if (probe == locale_t{}) GTEST_SKIP() << "cs_CZ.UTF-8 is not installed";
    freelocale(probe);
    const FormatSettings s = FormatSettings::FromLocaleName("cs_CZ.UTF-8");
    EXPECT_EQ(s.date_separator, ".");
    EXPECT_EQ(s.time_separator, ":");
    EXPECT_EQ(s.short_date_format, "d.m.yyyy");
    EXPECT_EQ(s.short_month_names[0], "led");
    // As Czech Windows names them standing alone, not "ledna".
    EXPECT_EQ(s.long_month_names[0], "leden");
    EXPECT_EQ(s.long_month_names[6],
              "\xE8"
              "ervenec");
    EXPECT_EQ(FormatDateTime("mmmm", {2024, 12, 1, 0, 0, 0, 0, 0}, s), "prosinec");
}

}  // namespace
}  // namespace lomtrak
