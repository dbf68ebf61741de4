/*
 * Converts between UTF-16LE and UTF-8 by way of a list of code points, with plain arithmetic, and
 * tells a file's encoding from its first bytes. Each decoder gives every code point or nothing, so
 * the two conversions never return part of a text. Utf8Of serves twice: it writes the UTF-8
 * output, and DecodeUtf8 compares its input with it to refuse other spellings. Nothing is kept
 * between calls.
 */
#include "tests/reference_encoding.h"

#include <cstdint>
#include <vector>

namespace lomtrak::test {

namespace {

using CodePoints = std::vector<std::uint32_t>;

// Goes through unsigned char because a signed char such as \xE1 would widen to 0xFFFFFFE1.
std::uint32_t At(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

std::optional<CodePoints> DecodeUtf16Le(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::vector<std::uint32_t> units;
    for (std::size_t i = 0; i < bytes.size(); i += 2) units.push_back(At(bytes, i) | At(bytes, i + 1) << 8);
    CodePoints out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const std::uint32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit < 0xDC00;
        const bool low = unit >= 0xDC00 && unit < 0xE000;
        // The second half of a proper pair is skipped below, so one met here stands alone.
        if (low) return std::nullopt;
        if (!high) {
            out.push_back(unit);
            continue;
        }
        if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] >= 0xE000) {
            return std::nullopt;
        }
        // The pair D83D DE00 gives 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
        out.push_back(0x10000 + (unit - 0xD800) * 0x400 + (units[i + 1] - 0xDC00));
        ++i;
    }
    return out;
}

// The UTF-8 form of each code point, for comparing against instead of decoding bit by bit.
std::string Utf8Of(std::uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 + code / 0x40);
        out += static_cast<char>(0x80 + code % 0x40);
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 + code / 0x1000);
        out += static_cast<char>(0x80 + code / 0x40 % 0x40);
        out += static_cast<char>(0x80 + code % 0x40);
    } else {
        out += static_cast<char>(0xF0 + code / 0x40000);
        out += static_cast<char>(0x80 + code / 0x1000 % 0x40);
        out += static_cast<char>(0x80 + code / 0x40 % 0x40);
        out += static_cast<char>(0x80 + code % 0x40);
    }
    return out;
}

// Strict: each sequence must be the one and only encoding of a code point that UTF-8 allows.
std::optional<CodePoints> DecodeUtf8(std::string_view bytes) {
    CodePoints out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint32_t lead = At(bytes, i);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > bytes.size()) return std::nullopt;
        std::uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        // Continuation bytes are not checked here, only masked. The comparison with Utf8Of catches
        // a wrong one: C4 41 gives 0x101, whose proper form is C4 81. Overlong forms fail the same
        // way, as C0 80 gives 0, which takes one byte.
        for (std::size_t k = 1; k < length; ++k) code = code * 0x40 + (At(bytes, i + k) & 0x3F);
        const bool surrogate = code >= 0xD800 && code < 0xE000;
        if (code > 0x10FFFF || surrogate || Utf8Of(code) != bytes.substr(i, length)) {
            return std::nullopt;
        }
        out.push_back(code);
        i += length;
    }
    return out;
}

}  // namespace

FileEncoding::Kind ReferenceEncodingOf(std::string_view bytes) {
    // Must come before the UTF-16 test, since the first of these marks also begins with FF FE. The
    // lengths are given because the literals hold zero bytes.
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
        bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4)) || bytes.starts_with("\xFE\xFF")) {
        return FileEncoding::kUnwritable;
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return DecodeUtf16Le(bytes.substr(2)) ? FileEncoding::kUtf16Le : FileEncoding::kUnwritable;
    }
    // Bad UTF-8 after the mark falls through to kCp1250, whereas bad UTF-16 above is unwritable.
    if (bytes.starts_with("\xEF\xBB\xBF") && DecodeUtf8(bytes.substr(3))) return FileEncoding::kUtf8;
    return FileEncoding::kCp1250;
}

std::optional<std::string> ReferenceUtf16LeToUtf8(std::string_view utf16) {
    const std::optional<CodePoints> codes = DecodeUtf16Le(utf16);
    if (!codes) return std::nullopt;
    std::string out;
    for (const std::uint32_t code : *codes) out += Utf8Of(code);
    return out;
}

std::optional<std::string> ReferenceUtf8ToUtf16Le(std::string_view utf8) {
    const std::optional<CodePoints> codes = DecodeUtf8(utf8);
    if (!codes) return std::nullopt;
    std::string out;
    const auto unit = [&out](std::uint32_t u) {
        out += static_cast<char>(u % 0x100);
        out += static_cast<char>(u / 0x100);
    };
    for (const std::uint32_t code : *codes) {
        if (code < 0x10000) {
            unit(code);
        } else {
            // For 0x1F600 the rest is 0xF600: 0x3D goes into the high half, D83D, and 0x200 into
            // the low half, DE00.
            unit(0xD800 + (code - 0x10000) / 0x400);
            unit(0xDC00 + (code - 0x10000) % 0x400);
        }
    }
    return out;
}

}  // namespace lomtrak::test
