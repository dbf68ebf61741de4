#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lomtrak {

// UTF-8 to CP1250. Returns nothing for malformed UTF-8 and for any character CP1250 cannot hold.
std::optional<std::string> Utf8ToCp1250(std::string_view utf8);

// One character each way. Both give nothing where the other side has no counterpart: the five
// bytes CP1250 leaves unassigned (0x81, 0x83, 0x88, 0x90, 0x98) stand for no character, and
// most characters have no byte. What both give is exact: a trip there and back is the identity.
std::optional<char32_t> Cp1250ToCodePoint(char byte);
std::optional<char> CodePointToCp1250(char32_t codePoint);

// CP1250 to UTF-8. The five unassigned bytes (0x81, 0x83, 0x88, 0x90, 0x98) become U+FFFD, so
// the result is always valid UTF-8; callers that must keep every byte use the bytes instead.
std::string Cp1250ToUtf8(std::string_view cp1250);

}  // namespace lomtrak
