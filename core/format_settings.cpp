/*
 * Builds the date and time settings as CP1250 text by starting from a fixed Czech set and
 * overwriting what a locale can supply. FromLocale finds the name of the current LC_TIME locale
 * and hands it to FromLocaleName, which copies the nl_langinfo texts into a LocaleTimeTexts and
 * passes them to FromLocaleTexts. There the helpers convert each text and leave their target alone
 * when they cannot, so a fallback needs no code of its own. The separators have to be settled
 * before the formats, which are translated against them.
 */
#include "core/format_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <string_view>

#include "core/cp1250.h"
#include "core/strftime_format.h"

namespace lomtrak {
namespace {

// Only these exact spellings count. Text under another one, such as "cp1250", takes the ASCII-only
// path of ToCp1250.
bool IsCp1250Codeset(std::string_view codeset) {
    return codeset == "CP1250" || codeset == "WINDOWS-1250" || codeset == "windows-1250";
}

bool IsUtf8Codeset(std::string_view codeset) {
    return codeset == "UTF-8" || codeset == "utf-8" || codeset == "utf8" || codeset == "UTF8";
}

// Locale text to CP1250. In a codeset other than UTF-8 and CP1250 only ASCII is trusted; any
// other byte makes the text unusable rather than guessed at.
std::optional<std::string> ToCp1250(std::string_view text, std::string_view codeset) {
    if (IsUtf8Codeset(codeset)) return Utf8ToCp1250(text);
    if (IsCp1250Codeset(codeset)) return std::string(text);
    for (char c : text) {
        // The cast matters where char is signed: byte 0xE8 would otherwise compare as a negative
        // number and pass for ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    }
    return std::string(text);
}

// Keeps the default in `target` unless the locale text converts and is not empty.
void TakeText(std::string& target, std::string_view text, std::string_view codeset) {
    // A locale with a 24-hour clock may have an empty AM_STR, and "dop." then stays.
    if (text.empty()) return;
    if (auto converted = ToCp1250(text, codeset)) target = std::move(*converted);
}

// A name table is one item: mixing languages inside it would be worse than keeping it Czech.
template <std::size_t N>
void TakeNames(std::array<std::string, N>& target, const std::array<std::string, N>& texts,
               std::string_view codeset) {
    // The names are gathered here first, so that a failure at the last one still leaves `target`
    // whole.
    std::array<std::string, N> converted;
    for (std::size_t i = 0; i < N; ++i) {
        // This also covers a table that was never filled, such as `altmon` on a platform without
        // ALTMON_1: the first empty name ends the call.
        if (texts[i].empty()) return;
        auto name = ToCp1250(texts[i], codeset);
        if (!name) return;
        converted[i] = std::move(*name);
    }
    target = std::move(converted);
}
}  // namespace

FormatSettings FormatSettings::CzechDefaults() {
    FormatSettings s;
    s.shortDayNames = {"ne", "po", "\xFAt", "st", "\xE8t", "p\xE1", "so"};
    // A \x escape takes in every hex digit that follows it, so a name is split where the next
    // letter is a to f: "\xF8" "eda" is the byte F8 and then "eda". "\xFAt" needs no split, as t
    // is no hex digit.
    s.longDayNames = {"ned\xECle",
                      "pond\xECl\xED",
                      "\xFAter\xFD",
                      "st\xF8"
                      "eda",
                      "\xE8tvrtek",
                      "p\xE1tek",
                      "sobota"};
    s.shortMonthNames = {"led",
                         "\xFAno",
                         "b\xF8"
                         "e",
                         "dub",
                         "kv\xEC",
                         "\xE8vn",
                         "\xE8vc",
                         "srp",
                         "z\xE1\xF8",
                         "\xF8\xEDj",
                         "lis",
                         "pro"};
    s.longMonthNames = {"leden",
                        "\xFAnor",
                        "b\xF8"
                        "ezen",
                        "duben",
                        "kv\xECten",
                        "\xE8"
                        "erven",
                        "\xE8"
                        "ervenec",
                        "srpen",
                        "z\xE1\xF8\xED",
                        "\xF8\xEDjen",
                        "listopad",
                        "prosinec"};
    s.dateSeparator = ".";
    s.timeSeparator = ":";
    s.timeAmString = "dop.";
    s.timePmString = "odp.";
    // The dots are written out, while the colon of the time formats stands for timeSeparator. When
    // a locale changes only the separators, "h:nn" follows the new one and "d.m.yyyy" keeps its
    // dots.
    s.shortDateFormat = "d.m.yyyy";
    s.longDateFormat = "d. mmmm yyyy";
    s.shortTimeFormat = "h:nn";
    s.longTimeFormat = "h:nn:ss";
    s.shortEraName = "n. l.";
    s.longEraName =
        "na\x9A"
        "eho letopo\xE8tu";
    return s;
}

FormatSettings FromLocaleTexts(const LocaleTimeTexts& texts) {
    FormatSettings s = FormatSettings::CzechDefaults();
    TakeNames(s.shortDayNames, texts.abday, texts.codeset);
    TakeNames(s.longDayNames, texts.day, texts.codeset);
    TakeNames(s.shortMonthNames, texts.abmon, texts.codeset);
    // The nominative names where the locale has them: Windows shows "leden", where MON_1 of a
    // Czech glibc locale is the genitive "ledna" used inside a date.
    TakeNames(s.longMonthNames, texts.mon, texts.codeset);
    // This has to come after `mon`: a complete set overwrites those names, and an incomplete one
    // leaves what the line before stored.
    TakeNames(s.longMonthNames, texts.altmon, texts.codeset);
    TakeText(s.timeAmString, texts.amStr, texts.codeset);
    TakeText(s.timePmString, texts.pmStr, texts.codeset);

    auto dFmt = ToCp1250(texts.dFmt, texts.codeset);
    auto tFmt = ToCp1250(texts.tFmt, texts.codeset);
    auto ampm = ToCp1250(texts.tFmtAmpm, texts.codeset);
    // From here on `ampm` holds a value, which the lines below rely on when they dereference it.
    if (!ampm || ampm->empty()) ampm = "%I:%M:%S %p";
    // Only a format that is exactly "%r" is expanded here, so that the separator and the removal
    // of seconds work on its real fields. A "%r" inside a longer format is left for the
    // translation, which is given *ampm.
    if (tFmt && *tFmt == "%r") tFmt = *ampm;

    if (dFmt) {
        if (std::string separator = StrftimeSeparator(*dFmt); !separator.empty()) {
            s.dateSeparator = separator;
        }
    }
    if (tFmt) {
        if (std::string separator = StrftimeSeparator(*tFmt); !separator.empty()) {
            s.timeSeparator = separator;
        }
    }
    // `s` is captured by reference, so the separators passed on are the ones stored just above. A
    // missing, empty or untranslatable format leaves the target as it was.
    auto translate = [&](const std::optional<std::string>& format, std::string& target) {
        if (!format || format->empty()) return;
        if (auto translated =
                TranslateStrftimeFormat(*format, s.dateSeparator, s.timeSeparator, *ampm)) {
            target = std::move(*translated);
        }
    };
    translate(dFmt, s.shortDateFormat);
    translate(tFmt, s.longTimeFormat);
    // The check guards the dereference. The long and short formats are translated separately, so
    // one can keep its Czech default while the other takes the locale's.
    if (tFmt) translate(StrftimeWithoutSeconds(*tFmt), s.shortTimeFormat);
    return s;
}

FormatSettings FormatSettings::FromLocale() {
    // With a null pointer setlocale only reports the name and changes nothing. A program starts in
    // the "C" locale, so before its first setlocale call the result is the Czech defaults.
    const char* name = std::setlocale(LC_TIME, nullptr);
    return FromLocaleName(name != nullptr ? name : "C");
}

FormatSettings FormatSettings::FromLocaleName(const std::string& localeName) {
    const std::string_view name = localeName;
    // An empty name would make newlocale take the locale from the environment, so it is caught
    // here. "C." covers names such as "C.UTF-8", whose English texts would otherwise replace the
    // Czech ones.
    if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.")) {
        return CzechDefaults();
    }
    // LC_CTYPE of the same name tells the codeset the LC_TIME texts are written in.
    locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, localeName.c_str(), locale_t{});
    if (locale == locale_t{}) return CzechDefaults();

    // Each value is copied into a string at once, because the memory nl_langinfo_l points to
    // belongs to the locale and may not outlive it.
    auto text = [&](nl_item item) {
        const char* value = nl_langinfo_l(item, locale);
        return std::string(value != nullptr ? value : "");
    };
    LocaleTimeTexts texts;
    texts.codeset = text(CODESET);
    // The items are listed one by one because their constants need not be consecutive numbers.
    // Their order, Sunday and January first, is that of the FormatSettings tables.
    static constexpr nl_item kAbDay[] = {ABDAY_1, ABDAY_2, ABDAY_3, ABDAY_4,
                                         ABDAY_5, ABDAY_6, ABDAY_7};
    static constexpr nl_item kDay[] = {DAY_1, DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7};
    static constexpr nl_item kAbMon[] = {ABMON_1, ABMON_2, ABMON_3, ABMON_4,  ABMON_5,  ABMON_6,
                                         ABMON_7, ABMON_8, ABMON_9, ABMON_10, ABMON_11, ABMON_12};
    static constexpr nl_item kMon[] = {MON_1, MON_2, MON_3, MON_4,  MON_5,  MON_6,
                                       MON_7, MON_8, MON_9, MON_10, MON_11, MON_12};
#ifdef ALTMON_1
    static constexpr nl_item kAltMon[] = {ALTMON_1, ALTMON_2,  ALTMON_3,  ALTMON_4,
                                          ALTMON_5, ALTMON_6,  ALTMON_7,  ALTMON_8,
                                          ALTMON_9, ALTMON_10, ALTMON_11, ALTMON_12};
#endif
    for (std::size_t i = 0; i < 7; ++i) {
        texts.abday[i] = text(kAbDay[i]);
        texts.day[i] = text(kDay[i]);
    }
    for (std::size_t i = 0; i < 12; ++i) {
        texts.abmon[i] = text(kAbMon[i]);
        texts.mon[i] = text(kMon[i]);
#ifdef ALTMON_1
        texts.altmon[i] = text(kAltMon[i]);
#endif
    }
    texts.amStr = text(AM_STR);
    texts.pmStr = text(PM_STR);
    texts.dFmt = text(D_FMT);
    texts.tFmt = text(T_FMT);
    texts.tFmtAmpm = text(T_FMT_AMPM);
    // The locale can be released before the texts are used, since `texts` holds only copies.
    freelocale(locale);
    return FromLocaleTexts(texts);
}

}  // namespace lomtrak
