// Any bytes as a date/time format: formatting ends without a fault and the result never
// exceeds the length cut, both for FormatDateTime and for EvaluateFormat (U replacement first).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/date_time_format.h"
#include "core/format_settings.h"
#include "core/format_tool.h"

namespace {

using lomtrak::Moment;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "format_fuzz: check failed: %s\n", what);
    std::abort();
}

// An afternoon moment with every field non-zero (12-hour clock, minute after hour, milliseconds)
// and midnight, where the "c" format drops its time part.
constexpr Moment kAfternoon{2024, 2, 29, 13, 5, 9, 7, 1709208309};
constexpr Moment kMidnight{1999, 12, 31, 0, 0, 0, 0, 946594800};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const lomtrak::FormatSettings settings = lomtrak::FormatSettings::CzechDefaults();
    const std::string_view format(reinterpret_cast<const char*>(data), size);

    for (const Moment& moment : {kAfternoon, kMidnight}) {
        const std::string direct = lomtrak::FormatDateTime(format, moment, settings);
        Check(direct.size() <= lomtrak::kMaxFormattedLength, "FormatDateTime result too long");

        const std::string evaluated =
            lomtrak::EvaluateFormat(format, settings, [&moment] { return moment; });
        Check(evaluated.size() <= lomtrak::kMaxFormattedLength, "EvaluateFormat result too long");
        // Without a U to replace, evaluating is formatting the clock's moment.
        if (format.find_first_of("Uu") == std::string_view::npos) {
            Check(evaluated == direct, "EvaluateFormat differs from FormatDateTime");
        }
    }
    return 0;
}
