#include "core/field_rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>

#include "core/ascii.h"
#include "core/date_time_format.h"
#include "core/format_tool.h"
#include "core/web_address.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lomtrak {

namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative there and count as
// control characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20; }

// Where the first control character of `text` stands, or its size: sixteen bytes a step, as
// the list check looks at every address.
std::size_t FirstControl(std::string_view text) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(0x1F);
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        // An unsigned byte is at most 0x1F when the smaller of it and 0x1F is itself.
        const int controls = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, limit), bytes));
        if (controls != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(controls)));
    }
#endif
    while (i < text.size() && !IsControl(text[i])) ++i;
    return i;
}

// < > " | ? * and ':', one test of a bit set per character of a path.
bool IsRefusedInPath(char c) {
    constexpr auto kRefused = [] {
        std::array<bool, 256> refused{};
        for (char r : std::string_view("<>\"|?*:")) refused[static_cast<unsigned char>(r)] = true;
        return refused;
    }();
    return kRefused[static_cast<unsigned char>(c)];
}

bool EqualsLower(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](char a, char b) { return FoldAscii(a) == b; });
}

FieldVerdict CheckWebAddress(std::string_view address, std::string_view scheme) {
    for (std::string_view network : {"http", "https", "ftp"}) {
        if (EqualsLower(scheme, network)) {
            switch (WebAddressFaultOf(address)) {
                case WebAddressFault::kNone:
                    return {};
                case WebAddressFault::kNoServer:
                    return {ProblemKind::kPathWithoutHost, {}};
                case WebAddressFault::kInvalid:
                    return {ProblemKind::kPathInvalidAddress, {}};
            }
        }
    }
    if (EqualsLower(scheme, "file") && address.size() > scheme.size() + 1) return {};
    return {ProblemKind::kPathNotAbsolute, {}};
}

// Where the part of an absolute path that names folders and files begins, or npos when the
// path is not absolute.
std::size_t NamesStartOf(std::string_view path) {
    const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && isSeparator(path[2])) {
        // Skips the drive letter and its colon, so that the caller's scan for refused characters
        // does not stop at that colon.
        return 2;
    }
    if (path.substr(0, 2) == "\\\\") {
        // \\server\share: both named.
        const std::size_t shareAt = path.find_first_of("\\/", 2);
        if (shareAt == std::string_view::npos || shareAt == 2) return std::string_view::npos;
        const std::size_t shareEnd = path.find_first_of("\\/", shareAt + 1);
        if (shareEnd == shareAt + 1 || shareAt + 1 == path.size()) return std::string_view::npos;
        return 2;
    }
    if (!path.empty() && path.front() == '/') return 0;
    return std::string_view::npos;
}

FieldVerdict BadCharacter(char c) { return {ProblemKind::kPathBadCharacter, std::string(1, c)}; }

// Any fixed moment will do: which letters a format copies and whether it gives nothing at all
// do not depend on the time of day or the date. Not midnight, where c drops its time part.
constexpr Moment kCheckMoment{2005, 1, 9, 12, 34, 56, 789, 1105270496};

}  // namespace

FieldVerdict CheckPath(std::string_view path) {
    if (path.empty()) return {};
    if (const std::string_view scheme = SchemeOf(path); !scheme.empty()) {
        FieldVerdict verdict = CheckWebAddress(path, scheme);
        if (verdict.kind == ProblemKind::kNone) {
            if (const std::size_t control = FirstControl(path); control < path.size()) {
                return BadCharacter(path[control]);
            }
        }
        return verdict;
    }
    const std::size_t names = NamesStartOf(path);
    if (names == std::string_view::npos) return {ProblemKind::kPathNotAbsolute, {}};
    for (char c : path.substr(names)) {
        if (IsControl(c) || IsRefusedInPath(c)) {
            return BadCharacter(c);
        }
    }
    return {};
}

FieldVerdict CheckFormat(std::string_view format, const FormatSettings& settings) {
    if (format.empty()) return {};
    // Must come first, since both checks below have to see the text with the time in place of U.
    const std::string evaluated = ReplaceUnixTime(format, kCheckMoment.unixTime);
    std::string letters;
    for (char c : CopiedLetters(evaluated)) {
        // Each letter is reported once, in order of first appearance: x, q, x gives "xq".
        if (letters.find(c) == std::string::npos) letters.push_back(c);
    }
    if (!letters.empty()) return {ProblemKind::kFormatStrayLetter, std::move(letters)};
    if (FormatDateTime(evaluated, kCheckMoment, settings).empty()) {
        return {ProblemKind::kFormatEmpty, {}};
    }
    return {};
}

}  // namespace lomtrak
