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

// The user interface's text is UTF-16, and a cell shown there and edited must keep every byte.
// So these two read each of the five unassigned bytes as the C1 control of the same number
// (0x81 as U+0081), as Windows and ICU read them; otherwise they are the exact conversions
// above. A trip there and back gives every byte back.
//
// Writes bytes.size() units to `out`: one for each byte.
void Cp1250ToUtf16(std::string_view bytes, char16_t* out);
// Nothing when a unit has no byte: a character CP1250 lacks, or half of a surrogate pair (the
// characters beyond U+FFFF, none of which CP1250 holds).
std::optional<std::string> Utf16ToCp1250(std::u16string_view text);

}  // namespace lomtrak
