#pragma once

#include <algorithm>
#include <string_view>

#include "core/ascii.h"

namespace lomtrak {

// The scheme that starts `text` as URLs write it ("http" of "http://server/..."): a letter,
// then letters, digits, '+', '-' and '.', up to the first colon. One letter before the colon is
// a drive ("C:\..."), not a scheme. Empty when `text` starts with no scheme. Works alike on
// CP1250 and UTF-8 text, as a scheme is ASCII.
inline std::string_view SchemeOf(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(text.front())) return {};
    const std::string_view scheme = text.substr(0, colon);
    const bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    });
    return valid ? scheme : std::string_view();
}

}  // namespace lomtrak
