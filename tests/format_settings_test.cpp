/*
 * Checks how the time texts of a system locale become the FormatSettings that FormatDateTime works
 * with. FromLocaleTexts recodes names to CP1250 and rewrites strftime patterns as runs of letters
 * such as "d.m.yyyy"; whatever it can't use keeps its value from CzechDefaults. Most tests start
 * from the same Czech UTF-8 texts and change a few fields, so a difference in the result can be
 * traced to those fields. The last tests go through locale names and the process locale instead,
 * and one of them needs an installed Czech locale.
 */
#include "core/format_settings.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/date_time_format.h"

namespace lomtrak {
namespace {

// Leaves altmon unset, so the long month names are taken from mon, in the genitive. Day tables
// start with Sunday. Literals are split after an escape when the next letter is itself a hex
// digit, such as the "e" after \x99.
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
    t.amStr = "dop.";
    t.pmStr = "odp.";
    t.dFmt = "%-d.%-m.%Y";
    t.tFmt = "%H:%M:%S";
    t.tFmtAmpm = "%I:%M:%S";
    return t;
}

TEST(FromLocaleTextsTest, CzechUtf8Locale) {
    const FormatSettings s = FromLocaleTexts(CzechUtf8Texts());
    const FormatSettings czech = FormatSettings::CzechDefaults();
    // The capital letter shows that the locale's own name was taken, as the Czech defaults are in
    // lower case. U+00DA is C3 9A in UTF-8 and the single byte DA in CP1250.
    EXPECT_EQ(s.shortDayNames[2], "\xDAt");
    EXPECT_EQ(s.longDayNames[4], "\xC8tvrtek");
    EXPECT_EQ(s.longMonthNames[9], "\xF8\xEDjna");
    EXPECT_EQ(s.shortMonthNames, czech.shortMonthNames);
    EXPECT_EQ(s.dateSeparator, ".");
    EXPECT_EQ(s.timeSeparator, ":");
    EXPECT_EQ(s.shortDateFormat, "d.m.yyyy");
    // Minutes are written "nn" because "m" stands for the month except after an hour. The short
    // time is the long one without its seconds.
    EXPECT_EQ(s.longTimeFormat, "hh:nn:ss");
    EXPECT_EQ(s.shortTimeFormat, "hh:nn");
    // The locale texts set above hold no long date pattern, so this one stays at the default.
    EXPECT_EQ(s.longDateFormat, czech.longDateFormat);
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
    // Valid UTF-8, but CP1250 has no Cyrillic letters. One such name at index 4 discards the whole
    // table, which is why January at index 0 is expected in the genitive too.
    withCyrillic[4] = "\xD0\xBC\xD0\xB0\xD0\xB9";
    std::array<std::string, 12> incomplete = nominative;
    // A single empty name is enough to make the table unusable.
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
        {"neither: Czech defaults", {}, {}, czech.longMonthNames[0], czech.longMonthNames[6]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row, so that no row inherits the month tables of the one before.
        LocaleTimeTexts t = CzechUtf8Texts();
        t.altmon = c.altmon;
        t.mon = c.mon;
        const FormatSettings s = FromLocaleTexts(t);
        EXPECT_EQ(s.longMonthNames[0], c.january);
        EXPECT_EQ(s.longMonthNames[6], c.july);
    }
}

TEST(FromLocaleTextsTest, TwelveHourLocale) {
    LocaleTimeTexts t = CzechUtf8Texts();
    t.abday = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    t.amStr = "AM";
    t.pmStr = "PM";
    t.dFmt = "%m/%d/%Y";
    // "%r" stands for the locale's twelve-hour pattern, so the result must come from tFmtAmpm.
    // "%I" becomes "hh" just as "%H" does; it is the "ampm" made from "%p" that switches the clock
    // to twelve hours.
    t.tFmt = "%r";
    t.tFmtAmpm = "%I:%M:%S %p";
    const FormatSettings s = FromLocaleTexts(t);
    EXPECT_EQ(s.dateSeparator, "/");
    EXPECT_EQ(s.shortDateFormat, "mm/dd/yyyy");
    EXPECT_EQ(s.longTimeFormat, "hh:nn:ss ampm");
    // Dropping the seconds must keep the am/pm marker, or 13:07 would read as 01:07 in the morning
    // or 13:07 without a marker.
    EXPECT_EQ(s.shortTimeFormat, "hh:nn ampm");
    // The moments here carry a Unix time of 0, so the weekday has to be worked out from year,
    // month and day.
    EXPECT_EQ(FormatDateTime("ddd c", {2024, 3, 5, 13, 7, 9, 0, 0}, s),
              "Tue 03/05/2024 01:07:09 PM");
    // Hour 0 is shown as 12 on the twelve-hour clock.
    EXPECT_EQ(FormatDateTime("t", {2024, 3, 5, 0, 7, 9, 0, 0}, s), "12:07 AM");
}

// What the locale cannot give in CP1250 keeps the Czech default, item by item.
TEST(FromLocaleTextsTest, FallsBackPerItem) {
    const FormatSettings czech = FormatSettings::CzechDefaults();

    LocaleTimeTexts russian = CzechUtf8Texts();
    russian.day[3] = "\xD1\x81\xD1\x80\xD0\xB5\xD0\xB4\xD0\xB0";  // Cyrillic
    // Empty markers must not be taken as they are, or morning and afternoon would look alike.
    russian.amStr = "";
    russian.pmStr = "";
    russian.dFmt = "%d.%m.%Y";
    FormatSettings s = FromLocaleTexts(russian);
    EXPECT_EQ(s.longDayNames, czech.longDayNames);  // whole table, not one name
    EXPECT_EQ(s.shortDayNames[0], "Ne");            // other tables still taken
    EXPECT_EQ(s.timeAmString, "dop.");
    EXPECT_EQ(s.timePmString, "odp.");
    EXPECT_EQ(s.shortDateFormat, "dd.mm.yyyy");

    // Names in another codeset are not taken, even though these bytes mean the same letters in
    // CP1250: the result is the lower-case defaults. The date pattern is plain ASCII and is still
    // used; its two-digit "dd.mm" differs from the default "d.m", which proves it.
    LocaleTimeTexts latin2 = CzechUtf8Texts();
    latin2.codeset = "ISO-8859-2";
    latin2.abday = {"Ne", "Po", "\xDAt", "St", "\xC8t", "P\xE1", "So"};
    latin2.dFmt = "%d.%m.%Y";
    s = FromLocaleTexts(latin2);
    EXPECT_EQ(s.shortDayNames, czech.shortDayNames);
    EXPECT_EQ(s.shortDateFormat, "dd.mm.yyyy");

    // Neither "%x" nor "%Z" has a counterpart among the letter runs, so the pattern holding it is
    // dropped whole. The short time falls back together with the long one it is derived from.
    LocaleTimeTexts odd = CzechUtf8Texts();
    odd.dFmt = "%x";
    odd.tFmt = "%H:%M:%S %Z";
    s = FromLocaleTexts(odd);
    EXPECT_EQ(s.shortDateFormat, czech.shortDateFormat);
    EXPECT_EQ(s.longTimeFormat, czech.longTimeFormat);
    EXPECT_EQ(s.shortTimeFormat, czech.shortTimeFormat);

    EXPECT_EQ(FromLocaleTexts(LocaleTimeTexts{}), czech);
}

TEST(FormatSettingsTest, CLocaleGivesCzechDefaults) {
    const FormatSettings czech = FormatSettings::CzechDefaults();
    // Neutral locales and a name that can't be opened must lead to the same settings, without an
    // error.
    for (const char* name : {"C", "POSIX", "C.UTF-8", "C.utf8", "", "xx_NOWHERE.UTF-8"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FormatSettings::FromLocaleName(name), czech);
    }
    // The test process never calls setlocale, so its time locale is C.
    EXPECT_EQ(FormatSettings::FromLocale(), czech);
}

TEST(FormatSettingsTest, CzechDefaultsFormatAsOnCzechWindows) {
    const FormatSettings czech = FormatSettings::CzechDefaults();
    // The first of July shows the unpadded day, month and hour of the defaults, and the nominative
    // month name in the long date.
    const Moment m{2024, 7, 1, 8, 5, 0, 0, 0};
    EXPECT_EQ(FormatDateTime("ddddd|dddddd|t|tt|ampm", m, czech),
              "1.7.2024|1. \xE8"
              "ervenec 2024|8:05|8:05:00|dop.");
    EXPECT_EQ(FormatDateTime("ddd dddd", {2024, 7, 4, 0, 0, 0, 0, 0}, czech), "\xE8t \xE8tvrtek");
}

TEST(FormatSettingsTest, InstalledCzechLocale) {
    locale_t probe = newlocale(LC_TIME_MASK, "cs_CZ.UTF-8", locale_t{});
    // Without the locale FromLocaleName would return the Czech defaults, and the checks below
    // could pass without having read any locale data.
    if (probe == locale_t{}) GTEST_SKIP() << "cs_CZ.UTF-8 is not installed";
    // The probe only answers whether the locale exists; FromLocaleName is given the name, not this
    // handle.
    freelocale(probe);
    const FormatSettings s = FormatSettings::FromLocaleName("cs_CZ.UTF-8");
    EXPECT_EQ(s.dateSeparator, ".");
    EXPECT_EQ(s.timeSeparator, ":");
    EXPECT_EQ(s.shortDateFormat, "d.m.yyyy");
    EXPECT_EQ(s.shortMonthNames[0], "led");
    // As Czech Windows names them standing alone, not "ledna".
    EXPECT_EQ(s.longMonthNames[0], "leden");
    EXPECT_EQ(s.longMonthNames[6],
              "\xE8"
              "ervenec");
    EXPECT_EQ(FormatDateTime("mmmm", {2024, 12, 1, 0, 0, 0, 0, 0}, s), "prosinec");
}

}  // namespace
}  // namespace lomtrak
