#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "core/date_time_format.h"
#include "core/file_encoding.h"
#include "core/format_settings.h"

namespace lomtrak {

struct FormatSpecifier {
    std::string_view specifier;  // offered in the list and appended as it stands
    std::string_view help;
};

inline constexpr int kFormatSpecifierCount = 33;

// The catalogue of format specifiers, in the order the format panel lists them.
extern const std::array<FormatSpecifier, kFormatSpecifierCount> FormatSpecifiers;

// Help text shown when no specifier is chosen.
inline constexpr std::string_view kNoSpecifierHelp = "Zobrazi napovedu k vybrane zkratce";

// The help text of catalogue row `index`; -1 (no choice) and any index outside the catalogue
// give kNoSpecifierHelp.
std::string_view SpecifierHelp(int index);

// `format` followed by the specifier of row `index`; with no choice (-1, or any index outside
// the catalogue) `format` unchanged.
std::string AppendSpecifier(const std::string& format, int index);

// Supplies the present moment; tests pass a fixed one.
using Clock = std::function<Moment()>;

// The present local date and time with milliseconds and the present Unix time, both read from
// one reading of the system clock. Time zone from the process environment.
Moment SystemClock();

// Every U and u of `format` (also inside quotes) replaced by the decimal Unix time, a 64-bit
// count, so it keeps working after January 2038.
std::string ReplaceUnixTime(std::string_view format, std::int64_t unixTime);

// What `format` produces now: the clock is read once, U/u are replaced by its Unix time, and
// the result is FormatDateTime of its local moment.
std::string EvaluateFormat(std::string_view format, const FormatSettings& settings,
                           const Clock& clock = SystemClock);

// The mark that a path holds where the time goes: "§t" (the "Timestamp" snippet), in the
// text encoding of the list's cells.
std::string_view TimestampMark(TextEncoding cells = TextEncoding::kCp1250);

// `path` as it would be read now: each TimestampMark, taken left to right, replaced by
// EvaluateFormat of `format` (one clock reading for all marks). A path without the mark comes
// back unchanged and the clock is not read. Path and format are text of the list's cells; the
// engine reads the format as CP1250, so a format with a character CP1250 lacks (a UTF-8 list
// may hold one) cannot be evaluated and the path comes back unchanged.
std::string ExpandTimestampMarks(std::string_view path, std::string_view format,
                                 const FormatSettings& settings, const Clock& clock = SystemClock,
                                 TextEncoding cells = TextEncoding::kCp1250);

}  // namespace lomtrak
