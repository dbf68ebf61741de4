#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lomtrak {

// Translates a strftime format (CP1250 bytes) into the format rules of date_time_format.h, so
// that formatting it gives what strftime gives in the locale. Literal text that the rules would
// read as a specifier is quoted; "/" and ":" stay bare only when they equal the given separators.
// %r expands to ampmFormat. Returns nothing for a conversion with no equivalent (%Z, %j, ...)
// or when a month would land right after an hour, where the rules would read it as the minute.
std::optional<std::string> TranslateStrftimeFormat(std::string_view strftime_format,
                                                   std::string_view dateSeparator,
                                                   std::string_view timeSeparator,
                                                   std::string_view ampmFormat = "%I:%M:%S %p");

// The first punctuation byte right after the first conversion, e.g. "." of "%d.%m.%Y"; empty
// when a blank, a letter, a digit or another conversion follows it.
std::string StrftimeSeparator(std::string_view format);

// The format without its seconds and the literal text just before them: "%H:%M:%S" -> "%H:%M".
std::string StrftimeWithoutSeconds(std::string_view format);

}  // namespace lomtrak
