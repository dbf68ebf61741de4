#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/format_settings.h"

namespace lomtrak {

// A local date and time with milliseconds, together with the Unix time of the same instant.
// The day of the week is derived from the date, so a moment cannot contradict itself.
struct Moment {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    std::int64_t unixTime = 0;  // seconds since 1970-01-01 00:00:00 UTC
};

// Longest result of FormatDateTime; longer results are cut to this many bytes (CP1250 is
// single-byte, so a cut never splits a character).
inline constexpr std::size_t kMaxFormattedLength = 256;

// Formats a moment by the date/time format rules (those of Delphi's FormatDateTime), reading the
// format left to right. A pure function of its arguments. The empty format means "c". Regional
// formats that a format refers to (c, t, tt, ddddd, dddddd) are formatted by the same rules one
// level deep: inside them those specifiers give nothing, so a regional format that names itself
// cannot recurse forever.
//
// Era specifiers: eras of alternative calendars (Japanese, Korean, Taiwanese) cannot be written
// in CP1250, so every locale is treated as Gregorian with the single Common Era: e gives the year
// without a leading zero, ee (and longer runs) the year with at least two digits, g the short and
// gg (and longer runs) the long era name of the settings.
std::string FormatDateTime(std::string_view format, const Moment& moment,
                           const FormatSettings& settings);

// The letters of `format` that the rules above copy as they stand because they begin no
// specifier, in format order: a letter outside quotes such as b or x, and an a that begins none
// of am/pm, a/p, ampm, aaa and aaaa. Only `format` itself counts, not the regional formats it
// names, and the whole format is read even where a result would be cut.
std::string CopiedLetters(std::string_view format);

}  // namespace lomtrak
