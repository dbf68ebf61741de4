/*
 * Serves the catalogue of format specifiers and turns a format into text for a given moment.
 * ExpandTimestampMarks is the outermost step: it converts the format to CP1250, has EvaluateFormat
 * produce the stamp, converts that back to the encoding of the cells and puts it in place of the
 * marks. EvaluateFormat reads the clock, fills in the Unix time and leaves the rest to
 * FormatDateTime. No state is kept between calls, and the time comes in through the Clock
 * argument, for which SystemClock is the default.
 */
#include "core/format_tool.h"

#include <chrono>
#include <ctime>

namespace lomtrak {

// Texts kept word for word as the help shows them, uneven wording included.
const std::array<FormatSpecifier, kFormatSpecifierCount> FormatSpecifiers = {{
    {"c",
     "Displays the date using the format given by the ShortDateFormat global variable, followed "
     "by the time using the format given by the LongTimeFormat global variable. The time is not "
     "displayed if the date-time value indicates midnight precisely."},
    {"d", "day as a number without a leading zero (1-31)."},
    {"dd", "day as a number with a leading zero (01-31)."},
    {"ddd",
     "Displays the day as an abbreviation (Sun-Sat) using the strings given by the ShortDayNames "
     "global variable"},
    {"dddd",
     "Displays the day as a full name (Sunday-Saturday) using the strings given by the "
     "LongDayNames global variable."},
    {"ddddd", "Displays the date using the format given by the ShortDateFormat global variable."},
    {"dddddd", "Displays the date using the format given by the LongDateFormat global variable."},
    {"e",
     "Displays the year in the current period/era as a number without a leading zero (Japanese, "
     "Korean and Taiwanese locales only)."},
    {"ee",
     "Displays the year in the current period/era as a number with a leading zero (Japanese, "
     "Korean and Taiwanese locales only)."},
    {"g", "Displays the period/era as an abbreviation (Japanese and Taiwanese locales only)."},
    {"gg", "Displays the period/era as a full name. (Japanese and Taiwanese locales only)."},
    {"m",
     "Displays the month as a number without a leading zero (1-12). If the m specifier "
     "immediately follows an h or hh specifier, the minute rather than the month is displayed."},
    {"mm",
     "Displays the month as a number with a leading zero (01-12). If the mm specifier "
     "immediately follows an h or hh specifier, the minute rather than the month is displayed."},
    {"mmm",
     "Displays the month as an abbreviation (Jan-Dec) using the strings given by the "
     "ShortMonthNames global variable."},
    {"mmmm",
     "Displays the month as a full name (January-December) using the strings given by the "
     "LongMonthNames global variable."},
    {"yy", "year as a two-digit number (00-99)."},
    {"yyyy", "year as a four-digit number (0000-9999)."},
    {"h", "hour without a leading zero (0-23)."},
    {"hh", "hour with a leading zero (00-23)."},
    {"n", "minute without a leading zero (0-59)."},
    {"nn", "minute with a leading zero (00-59)."},
    {"s", "second without a leading zero (0-59)."},
    {"ss", "second with a leading zero (00-59)."},
    {"z", "millisecond without a leading zero (0-999)."},
    {"zzz", "millisecond with a leading zero (000-999)."},
    {"t", "time using the format given by the ShortTimeFormat global variable."},
    {"tt", "time using the format given by the LongTimeFormat global variable."},
    {"am/pm",
     "Uses the 12-hour clock for the preceding h or hh specifier, and displays 'am' for any hour "
     "before noon, and 'pm' for any hour after noon. The am/pm specifier can use lower, upper, or "
     "mixed case, and the result is displayed accordingly."},
    {"a/p",
     "Uses the 12-hour clock for the preceding h or hh specifier, and displays 'a' for any hour "
     "before noon, and 'p' for any hour after noon. The a/p specifier can use lower, upper, or "
     "mixed case, and the result is displayed accordingly."},
    {"ampm",
     "Uses the 12-hour clock for the preceding h or hh specifier, and displays the contents of "
     "the TimeAMString global variable for any hour before noon, and the contents of the "
     "TimePMString global variable for any hour after noon."},
    {"/", "Displays the date separator character given by the DateSeparator global variable."},
    {":", "Displays the time separator character given by the TimeSeparator global variable."},
    {"'xx'/\"xx\"",
     "Characters enclosed in single or double quotes are displayed as-is, and do not affect "
     "formatting."},
}};

namespace {
// Both bounds are tested while the index is still an int, because -1 cast to std::size_t would
// become a huge number.
bool IsCatalogueIndex(int index) { return index >= 0 && index < kFormatSpecifierCount; }
}  // namespace

std::string_view SpecifierHelp(int index) {
    return IsCatalogueIndex(index) ? FormatSpecifiers[static_cast<std::size_t>(index)].help
                                   : kNoSpecifierHelp;
}

std::string AppendSpecifier(const std::string& format, int index) {
    if (!IsCatalogueIndex(index)) return format;
    std::string result = format;
    // Nothing is put between the two, so the addition can merge with what stands before it: "d."
    // and row 2 give "d.dd", but "d" and row 1 give "dd", which is another specifier.
    result += FormatSpecifiers[static_cast<std::size_t>(index)].specifier;
    return result;
}

Moment SystemClock() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    // Rounding is downwards, not towards zero, so that times before 1970 work too: half a second
    // before the epoch is -500 ms, which gives second -1 and millisecond 500. A plain cast would
    // give second 0 and millisecond -500.
    const auto sinceEpoch = floor<milliseconds>(now.time_since_epoch());
    const auto seconds = floor<std::chrono::seconds>(sinceEpoch);
    const std::time_t time = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    // Fills the caller's own struct, where localtime would use a buffer shared by the whole
    // process.
    localtime_r(&time, &local);

    Moment moment;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 stand for January 2024.
    moment.year = local.tm_year + 1900;
    moment.month = local.tm_mon + 1;
    moment.day = local.tm_mday;
    moment.hour = local.tm_hour;
    moment.minute = local.tm_min;
    // A leap second (tm_sec 60) is shown as 59, keeping the 0-59 range the help promises.
    moment.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    // Since `seconds` was rounded down, the difference lies between 0 and 999.
    moment.millisecond = static_cast<int>((sinceEpoch - seconds).count());
    moment.unixTime = seconds.count();
    return moment;
}

std::string ReplaceUnixTime(std::string_view format, std::int64_t unixTime) {
    const std::string digits = std::to_string(unixTime);
    std::string result;
    result.reserve(format.size());
    // With the time 1700000000, "u_yyyy" becomes "1700000000_yyyy". A negative time brings its
    // minus sign along.
    for (char c : format) {
        if (c == 'U' || c == 'u') {
            result += digits;
        } else {
            result += c;
        }
    }
    return result;
}

std::string EvaluateFormat(std::string_view format, const FormatSettings& settings,
                           const Clock& clock) {
    const Moment now = clock();
    // The Unix time has to go in before formatting. Afterwards the u of a month name such as
    // "duben" would be replaced as well.
    return FormatDateTime(ReplaceUnixTime(format, now.unixTime), now, settings);
}

std::string_view TimestampMark(TextEncoding cells) {
    // The section sign is one byte in CP1250 and two in UTF-8. The encoding has to match the path:
    // the CP1250 mark would also be found inside the UTF-8 one and leave a stray C2 byte behind.
    return cells == TextEncoding::kUtf8 ? "\xC2\xA7t" : "\xA7t";
}

std::string ExpandTimestampMarks(std::string_view path, std::string_view format,
                                 const FormatSettings& settings, const Clock& clock,
                                 TextEncoding cells) {
    const std::string_view markText = TimestampMark(cells);
    std::size_t mark = path.find(markText);
    // Leaves before any conversion, so a path without marks comes back even when the format could
    // not be converted.
    if (mark == std::string_view::npos) return std::string(path);
    const std::optional<std::string> engineFormat =
        ConvertText(format, cells, TextEncoding::kCp1250);
    if (!engineFormat) return std::string(path);
    // The stamp is made once, before the loop, so every mark gets the same text. If it holds a
    // byte that has no counterpart in the cells' encoding, the path is returned as it came.
    const std::optional<std::string> stamp =
        ConvertText(EvaluateFormat(*engineFormat, settings, clock), TextEncoding::kCp1250, cells);
    if (!stamp) return std::string(path);
    std::string result;
    result.reserve(path.size() + stamp->size());
    std::size_t from = 0;
    // The search runs over the original path, so a stamp that happens to contain the mark is not
    // expanded again. For the CP1250 path "a§tb§t" and the stamp "1", the marks are at 1 and 4:
    // "a1" is written and `from` becomes 3, then "b1" and `from` becomes 6, giving "a1b1".
    while (mark != std::string_view::npos) {
        result.append(path, from, mark - from);
        result += *stamp;
        from = mark + markText.size();
        mark = path.find(markText, from);
    }
    // Adds what follows the last mark. When the path ends with a mark, `from` equals its size,
    // which append accepts and adds nothing.
    result.append(path, from);
    return result;
}

}  // namespace lomtrak
