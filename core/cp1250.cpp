/*
 * Converts between CP1250 and Unicode by table lookup. The upper-half table is the single source:
 * the byte-to-unit table and its inverse are computed from it at compile time, so both directions
 * stay in step. The paths differ in the unassigned bytes: the UTF-16 pair carries them through,
 * the single-character functions refuse them, and Cp1250ToUtf8 replaces them. Utf8ToCp1250 decodes
 * each character itself and leaves the choice of byte to CodePointToCp1250.
 */
#include "core/cp1250.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// The range test must come first, since a byte below 0x80 would give a negative index.
constexpr bool IsUnassigned(unsigned char byte) {
    return byte >= 0x80 && kCp1250UpperHalf[byte - 0x80] == 0;
}

// Each byte's UTF-16 unit; an unassigned byte stands for the C1 control of its number.
constexpr std::array<char16_t, 256> kUnitOfByte = [] {
    std::array<char16_t, 256> units{};
    for (int byte = 0; byte < 256; ++byte) {
        // 0 here covers both ASCII and unassigned bytes, and both then take their own number: 0x41
        // gives U+0041 and 0x81 gives U+0081, while 0x80 gives U+20AC.
        const char16_t upper = byte < 0x80 ? 0 : kCp1250UpperHalf[byte - 0x80];
        units[byte] = upper != 0 ? upper : static_cast<char16_t>(byte);
    }
    return units;
}();

// The byte of each unit, in two ranges that hold every unit of the code page: U+0080..U+02FF
// and U+2000..U+21FF. 0 marks a unit without a byte (the byte 0 is U+0000, below both ranges).
constexpr char16_t kLowStart = 0x80, kLowEnd = 0x300, kHighStart = 0x2000, kHighEnd = 0x2200;
constexpr bool InByteTable(char16_t unit) {
    return (unit >= kLowStart && unit < kLowEnd) || (unit >= kHighStart && unit < kHighEnd);
}
// Stops the build if a table entry falls outside both ranges, where the index computed for the
// inverse table would be wrong.
static_assert(std::all_of(kUnitOfByte.begin() + 0x80, kUnitOfByte.end(), InByteTable));
using ByteTable = std::array<unsigned char, 0x300 - 0x80 + 0x2200 - 0x2000>;
constexpr ByteTable kByteOfUnit = [] {
    ByteTable bytes{};
    for (int byte = 0x80; byte < 256; ++byte) {
        const char16_t unit = kUnitOfByte[byte];
        // The high range follows directly after the 0x280 places of the low one. U+0160 lands at
        // 0xE0, and U+20AC at 0x280 + 0xAC = 0x32C.
        const int at = unit < kLowEnd ? unit - kLowStart : kLowEnd - kLowStart + unit - kHighStart;
        bytes[at] = static_cast<unsigned char>(byte);
    }
    return bytes;
}();

// The byte of `unit`, or -1 when it has none.
int ByteOf(char16_t unit) {
    // ASCII is its own byte and returns before any lookup, U+0000 included, which leaves 0 free to
    // mean "no byte" below. A unit in neither range keeps that 0 and ends as -1; so does U+0080,
    // because byte 0x80 belongs to U+20AC.
    if (unit < kLowStart) return unit;
    unsigned char byte = 0;
    if (unit < kLowEnd) {
        byte = kByteOfUnit[unit - kLowStart];
    } else if (unit >= kHighStart && unit < kHighEnd) {
        byte = kByteOfUnit[kLowEnd - kLowStart + unit - kHighStart];
    }
    return byte != 0 ? byte : -1;
}

}  // namespace

std::optional<char> CodePointToCp1250(char32_t codePoint) {
    // Must precede the narrowing cast, which would cut U+10041 down to U+0041 and return "A".
    if (codePoint > 0xFFFF) return std::nullopt;
    const int byte = ByteOf(static_cast<char16_t>(codePoint));
    // ByteOf also maps the C1 controls of the unassigned bytes, as Utf16ToCp1250 needs. Refusing
    // them here keeps this function the exact inverse of Cp1250ToCodePoint.
    if (byte < 0 || IsUnassigned(static_cast<unsigned char>(byte))) return std::nullopt;
    return static_cast<char>(byte);
}

std::optional<char32_t> Cp1250ToCodePoint(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    if (IsUnassigned(b)) return std::nullopt;
    return kUnitOfByte[b];
}

void Cp1250ToUtf16(std::string_view bytes, char16_t* out) {
    // The cast matters where char is signed: 0x80 and above would otherwise index before the
    // table.
    for (const char c : bytes) *out++ = kUnitOfByte[static_cast<unsigned char>(c)];
}

std::optional<std::string> Utf16ToCp1250(std::u16string_view text) {
    std::string bytes(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Surrogate halves lie outside both ranges, so a pair is refused at its first unit without
        // being decoded.
        const int byte = ByteOf(text[i]);
        if (byte < 0) return std::nullopt;
        bytes[i] = static_cast<char>(byte);
    }
    return bytes;
}

std::optional<std::string> Utf8ToCp1250(std::string_view utf8) {
    std::string out;
    // Each character takes at least one UTF-8 byte and gives exactly one here, so the output
    // cannot outgrow this.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 0;
        char32_t codePoint = 0;
        if (lead < 0x80) {
            length = 1;
            codePoint = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // A character cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > utf8.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: 0xC5 0xA0 starts as 5 and becomes 0x140 | 0x20
            // = U+0160, which is byte 0x8A.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // Indexed by sequence length. 0xC1 0x81 decodes to 0x41, below the 0x80 that two bytes
        // require, so it does not pass as "A".
        if (codePoint < kSmallest[length]) return std::nullopt;  // overlong form
        auto byte = CodePointToCp1250(codePoint);
        if (!byte) return std::nullopt;
        out += *byte;
        i += length;
    }
    return out;
}

std::string Cp1250ToUtf8(std::string_view cp1250) {
    std::string out;
    out.reserve(cp1250.size());
    for (const char c : cp1250) {
        const auto byte = static_cast<unsigned char>(c);
        char32_t codePoint = byte < 0x80 ? byte : kCp1250UpperHalf[byte - 0x80];
        // Zero from the table means unassigned, but a real zero byte is a valid U+0000 and has to
        // stay.
        if (codePoint == 0 && byte != 0) codePoint = 0xFFFD;
        if (codePoint < 0x80) {
            out += static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            out += static_cast<char>(0xC0 | (codePoint >> 6));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            // Three bytes are enough, as the table's 16-bit values and U+FFFD all lie below
            // U+10000. Byte 0x80, U+20AC, becomes 0xE2 0x82 0xAC.
            out += static_cast<char>(0xE0 | (codePoint >> 12));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
    }
    return out;
}

}  // namespace lomtrak
