#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace lomtrak {

// The regional settings that date/time formats draw on: names, separators, the am/pm strings and
// the short and long date and time formats (themselves written in the format rules of
// date_time_format.h). Every text is CP1250 bytes.
struct FormatSettings {
    std::array<std::string, 7> shortDayNames;  // Sunday first
    std::array<std::string, 7> longDayNames;
    std::array<std::string, 12> shortMonthNames;  // January first
    std::array<std::string, 12> longMonthNames;
    std::string dateSeparator;
    std::string timeSeparator;
    std::string timeAmString;
    std::string timePmString;
    std::string shortDateFormat;
    std::string longDateFormat;
    std::string shortTimeFormat;
    std::string longTimeFormat;
    // The Gregorian calendar has one era, the Common Era; g and gg show these names.
    std::string shortEraName;
    std::string longEraName;

    // What a Czech Windows user sees: "d.m.yyyy", "d. mmmm yyyy", "h:nn", "h:nn:ss", "dop."/"odp."
    // and Czech day and month names.
    static FormatSettings CzechDefaults();

    // Settings of the process's current time locale (LC_TIME). The C/POSIX locale, a locale that
    // cannot be loaded, and each item the locale lacks or that CP1250 cannot hold give the Czech
    // default for that item, so no text is ever degraded to '?' (see FromLocaleTexts).
    static FormatSettings FromLocale();
    // The same for a named locale, leaving the process's locale alone.
    static FormatSettings FromLocaleName(const std::string& localeName);

    bool operator==(const FormatSettings&) const = default;
};

// The time texts of a locale as nl_langinfo gives them, in the locale's codeset.
struct LocaleTimeTexts {
    std::string codeset;                // e.g. "UTF-8", "CP1250", "ANSI_X3.4-1968"
    std::array<std::string, 7> abday;   // ABDAY_1.. (Sunday first)
    std::array<std::string, 7> day;     // DAY_1..
    std::array<std::string, 12> abmon;  // ABMON_1..
    std::array<std::string, 12> mon;    // MON_1..
    // ALTMON_1.., the names standing alone (nominative); taken over `mon` when complete.
    std::array<std::string, 12> altmon;
    std::string amStr;
    std::string pmStr;
    std::string dFmt;      // strftime notation
    std::string tFmt;      // strftime notation, may be "%r"
    std::string tFmtAmpm;  // what %r stands for
};

// Builds settings from locale texts. The fallback is per item (a name table counts as one item):
// a text that is empty, cannot be decoded or holds a character CP1250 lacks, and a format using a
// conversion with no equivalent in the format rules, keep the Czech default. The long date format
// and the era names have no source in nl_langinfo and are always the Czech defaults. The short
// time format is the long one without its seconds.
FormatSettings FromLocaleTexts(const LocaleTimeTexts& texts);

}  // namespace lomtrak
