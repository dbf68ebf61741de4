#include "core/format_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <clocale>
#include <cstdint>
#include <string_view>

#include "core/ascii.h"

namespace lomtrak {
namespace {

// Unicode code points of CP1250 bytes 0x80..0xFF; 0 marks the five unassigned bytes.
constexpr std::uint16_t kCp1250UpperHalf[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8
};

std::optional<char> CodePointToCp1250(char32_t code_point) {
    if (code_point < 0x80) return static_cast<char>(code_point);
    for (int i = 0; i < 128; ++i) {
        if (kCp1250UpperHalf[i] != 0 && kCp1250UpperHalf[i] == code_point) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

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
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    }
    return std::string(text);
}

// Keeps the default in `target` unless the locale text converts and is not empty.
void TakeText(std::string& target, std::string_view text, std::string_view codeset) {
    if (text.empty()) return;
    if (auto converted = ToCp1250(text, codeset)) target = std::move(*converted);
}

// A name table is one item: mixing languages inside it would be worse than keeping it Czech.
template <std::size_t N>
void TakeNames(std::array<std::string, N>& target, const std::array<std::string, N>& texts,
               std::string_view codeset) {
    std::array<std::string, N> converted;
    for (std::size_t i = 0; i < N; ++i) {
        if (texts[i].empty()) return;
        auto name = ToCp1250(texts[i], codeset);
        if (!name) return;
        converted[i] = std::move(*name);
    }
    target = std::move(converted);
}

// Length of one strftime conversion starting at the '%' at `pos` (flags, width, E/O modifier
// and the conversion letter), or 0 when the format ends inside it.
struct Conversion {
    std::size_t length = 0;
    char flag = 0;  // '-', '_', '0' or 0
    char letter = 0;
};

Conversion ParseConversion(std::string_view format, std::size_t pos) {
    Conversion conversion;
    std::size_t i = pos + 1;
    while (i < format.size() && (format[i] == '-' || format[i] == '_' || format[i] == '0' ||
                                 format[i] == '^' || format[i] == '#')) {
        if (format[i] != '^' && format[i] != '#') conversion.flag = format[i];
        ++i;
    }
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
    if (i < format.size() && (format[i] == 'E' || format[i] == 'O')) ++i;
    if (i >= format.size()) return conversion;
    conversion.letter = format[i];
    conversion.length = i + 1 - pos;
    return conversion;
}

// The first punctuation byte right after the first conversion, e.g. "." of "%d.%m.%Y".
std::string SeparatorOf(std::string_view format) {
    std::size_t percent = format.find('%');
    if (percent == std::string_view::npos) return {};
    Conversion conversion = ParseConversion(format, percent);
    std::size_t next = percent + conversion.length;
    if (conversion.length == 0 || next >= format.size()) return {};
    char c = format[next];
    if (c == '%' || c == ' ' || IsAsciiLetter(c) || (c >= '0' && c <= '9')) return {};
    return std::string(1, c);
}

// Removes the seconds and the literal text just before them: "%H:%M:%S" -> "%H:%M".
std::string WithoutSeconds(std::string_view format) {
    std::string result;
    std::size_t literal_start =
        0;  // start of the literal run in `result` before the next conversion
    for (std::size_t pos = 0; pos < format.size();) {
        if (format[pos] != '%') {
            result += format[pos++];
            continue;
        }
        Conversion conversion = ParseConversion(format, pos);
        if (conversion.length == 0) {
            result.append(format.substr(pos));
            break;
        }
        if (conversion.letter == 'S') {
            result.erase(literal_start);
        } else {
            result.append(format.substr(pos, conversion.length));
        }
        pos += conversion.length;
        literal_start = result.size();
    }
    return result;
}

// Literal text written so that the format rules copy it as it stands: letters (which would be
// specifiers), quotes, and "/" or ":" that differ from the separators go inside quotes.
std::string QuoteLiteral(std::string_view text, std::string_view date_separator,
                         std::string_view time_separator) {
    std::string out;
    std::string quoted;
    auto flush = [&] {
        if (quoted.empty()) return;
        out += '\'';
        out += quoted;
        out += '\'';
        quoted.clear();
    };
    for (char c : text) {
        if ((c == '/' && date_separator == "/") || (c == ':' && time_separator == ":")) {
            flush();
            out += c;
        } else if (c == '\'') {
            flush();
            out += "\"'\"";
        } else if (IsAsciiLetter(c) || c == '/' || c == ':' || c == '"' || !quoted.empty()) {
            quoted += c;
        } else {
            out += c;
        }
    }
    flush();
    return out;
}

std::optional<std::string> Translate(std::string_view format, std::string_view date_separator,
                                     std::string_view time_separator, std::string_view ampm_format,
                                     bool allow_ampm_expansion) {
    std::string out;
    std::string literal;
    char last_letter = ' ';  // of the last specifier written, to keep months away from hours
    auto put = [&](std::string_view specifier) {
        // An m run right after an h (nearest letter outside quotes) would read as the minute.
        if (specifier.front() == 'm' && last_letter == 'h') return false;
        out += QuoteLiteral(literal, date_separator, time_separator);
        literal.clear();
        out += specifier;
        last_letter = specifier.back();
        return true;
    };
    for (std::size_t pos = 0; pos < format.size();) {
        if (format[pos] != '%') {
            literal += format[pos++];
            continue;
        }
        Conversion c = ParseConversion(format, pos);
        if (c.length == 0) return std::nullopt;
        pos += c.length;
        const bool unpadded = c.flag == '-' || c.flag == '_';
        bool ok = true;
        switch (c.letter) {
            case 'd':
                ok = put(unpadded ? "d" : "dd");
                break;
            case 'e':
                ok = put(c.flag == '0' ? "dd" : "d");
                break;
            case 'm':
                ok = put(unpadded ? "m" : "mm");
                break;
            case 'b':
            case 'h':
                ok = put("mmm");
                break;
            case 'B':
                ok = put("mmmm");
                break;
            case 'a':
                ok = put("ddd");
                break;
            case 'A':
                ok = put("dddd");
                break;
            case 'y':
                ok = put("yy");
                break;
            case 'Y':
                ok = put("yyyy");
                break;
            case 'H':
            case 'I':
                ok = put(unpadded ? "h" : "hh");
                break;
            case 'k':
            case 'l':
                ok = put(c.flag == '0' ? "hh" : "h");
                break;
            case 'M':
                ok = put(unpadded ? "n" : "nn");
                break;
            case 'S':
                ok = put(unpadded ? "s" : "ss");
                break;
            case 'p':
            case 'P':
                ok = put("ampm");
                break;
            case 'n':
                literal += '\n';
                break;
            case 't':
                literal += '\t';
                break;
            case '%':
                literal += '%';
                break;
            case 'R':
            case 'T':
            case 'D':
            case 'F':
            case 'r': {
                if (c.letter == 'r' && !allow_ampm_expansion) return std::nullopt;
                std::string_view expansion = c.letter == 'R'   ? "%H:%M"
                                             : c.letter == 'T' ? "%H:%M:%S"
                                             : c.letter == 'D' ? "%m/%d/%y"
                                             : c.letter == 'F' ? "%Y-%m-%d"
                                                               : ampm_format;
                auto inner =
                    Translate(expansion, date_separator, time_separator, ampm_format, false);
                if (!inner || inner->empty()) return std::nullopt;
                ok = put(*inner);
                break;
            }
            default:
                return std::nullopt;
        }
        if (!ok) return std::nullopt;
    }
    out += QuoteLiteral(literal, date_separator, time_separator);
    return out;
}

}  // namespace

std::optional<std::string> Utf8ToCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 0;
        char32_t code_point = 0;
        if (lead < 0x80) {
            length = 1;
            code_point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code_point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code_point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code_point = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + length > utf8.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code_point = (code_point << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code_point < kSmallest[length]) return std::nullopt;  // overlong form
        auto byte = CodePointToCp1250(code_point);
        if (!byte) return std::nullopt;
        out += *byte;
        i += length;
    }
    return out;
}

std::optional<std::string> TranslateStrftimeFormat(std::string_view strftime_format,
                                                   std::string_view date_separator,
                                                   std::string_view time_separator,
                                                   std::string_view ampm_format) {
    return Translate(strftime_format, date_separator, time_separator, ampm_format, true);
}

FormatSettings FormatSettings::CzechDefaults() {
    FormatSettings s;
    s.short_day_names = {"ne", "po", "\xFAt", "st", "\xE8t", "p\xE1", "so"};
    s.long_day_names = {"ned\xECle",
                        "pond\xECl\xED",
                        "\xFAter\xFD",
                        "st\xF8"
                        "eda",
                        "\xE8tvrtek",
                        "p\xE1tek",
                        "sobota"};
    s.short_month_names = {"led",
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
    s.long_month_names = {"leden",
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
    s.date_separator = ".";
    s.time_separator = ":";
    s.time_am_string = "dop.";
    s.time_pm_string = "odp.";
    s.short_date_format = "d.m.yyyy";
    s.long_date_format = "d. mmmm yyyy";
    s.short_time_format = "h:nn";
    s.long_time_format = "h:nn:ss";
    s.short_era_name = "n. l.";
    s.long_era_name =
        "na\x9A"
        "eho letopo\xE8tu";
    return s;
}

FormatSettings FromLocaleTexts(const LocaleTimeTexts& texts) {
    FormatSettings s = FormatSettings::CzechDefaults();
    TakeNames(s.short_day_names, texts.abday, texts.codeset);
    TakeNames(s.long_day_names, texts.day, texts.codeset);
    TakeNames(s.short_month_names, texts.abmon, texts.codeset);
    // The nominative names where the locale has them: Windows shows "leden", where MON_1 of a
    // Czech glibc locale is the genitive "ledna" used inside a date.
    TakeNames(s.long_month_names, texts.mon, texts.codeset);
    TakeNames(s.long_month_names, texts.altmon, texts.codeset);
    TakeText(s.time_am_string, texts.am_str, texts.codeset);
    TakeText(s.time_pm_string, texts.pm_str, texts.codeset);

    auto d_fmt = ToCp1250(texts.d_fmt, texts.codeset);
    auto t_fmt = ToCp1250(texts.t_fmt, texts.codeset);
    auto ampm = ToCp1250(texts.t_fmt_ampm, texts.codeset);
    if (!ampm || ampm->empty()) ampm = "%I:%M:%S %p";
    if (t_fmt && *t_fmt == "%r") t_fmt = *ampm;

    if (d_fmt) {
        if (std::string separator = SeparatorOf(*d_fmt); !separator.empty()) {
            s.date_separator = separator;
        }
    }
    if (t_fmt) {
        if (std::string separator = SeparatorOf(*t_fmt); !separator.empty()) {
            s.time_separator = separator;
        }
    }
    auto translate = [&](const std::optional<std::string>& format, std::string& target) {
        if (!format || format->empty()) return;
        if (auto translated =
                TranslateStrftimeFormat(*format, s.date_separator, s.time_separator, *ampm)) {
            target = std::move(*translated);
        }
    };
    translate(d_fmt, s.short_date_format);
    translate(t_fmt, s.long_time_format);
    if (t_fmt) translate(WithoutSeconds(*t_fmt), s.short_time_format);
    return s;
}

FormatSettings FormatSettings::FromLocale() {
    const char* name = std::setlocale(LC_TIME, nullptr);
    return FromLocaleName(name != nullptr ? name : "C");
}

FormatSettings FormatSettings::FromLocaleName(const std::string& locale_name) {
    const std::string_view name = locale_name;
    if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C.")) {
        return CzechDefaults();
    }
    // LC_CTYPE of the same name tells the codeset the LC_TIME texts are written in.
    locale_t locale = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, locale_name.c_str(), locale_t{});
    if (locale == locale_t{}) return CzechDefaults();

    auto text = [&](nl_item item) {
        const char* value = nl_langinfo_l(item, locale);
        return std::string(value != nullptr ? value : "");
    };
    LocaleTimeTexts texts;
    texts.codeset = text(CODESET);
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
    texts.am_str = text(AM_STR);
    texts.pm_str = text(PM_STR);
    texts.d_fmt = text(D_FMT);
    texts.t_fmt = text(T_FMT);
    texts.t_fmt_ampm = text(T_FMT_AMPM);
    freelocale(locale);
    return FromLocaleTexts(texts);
}

}  // namespace lomtrak
