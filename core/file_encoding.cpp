/*
 * Tells a file's encoding from its byte order mark and converts text between CP1250, UTF-8 and
 * UTF-16LE. Two strict walkers, one for UTF-8 and one for UTF-16LE, decode the input and hand each
 * code point to a callback; validation runs them with an empty callback, conversion with one that
 * appends output. Callbacks have already run for the good part when a walker meets bad input, so
 * the converters discard their output on failure. UTF-16LE files are worked on as UTF-8 text,
 * which TextOf produces.
 */
#include "core/file_encoding.h"

#include <cstdint>
#include <cstring>

#include "core/cp1250.h"

namespace lomtrak {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
// The length is given because these marks hold zero bytes: taken as plain C strings, this one
// would shrink to the UTF-16LE mark and the next to nothing, which every file starts with.
constexpr std::string_view kUtf32LeBom = std::string_view("\xFF\xFE\0\0", 4);
constexpr std::string_view kUtf32BeBom = std::string_view("\0\0\xFE\xFF", 4);

std::uint8_t Byte(std::string_view s, std::size_t i) { return static_cast<std::uint8_t>(s[i]); }

bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Walks UTF-16LE code points; returns false at an odd byte count or an unpaired surrogate.
template <class OnCodePoint>
bool ForEachUtf16Le(std::string_view utf16, OnCodePoint&& onCodePoint) {
    if (utf16.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < utf16.size(); i += 2) {
        const std::uint32_t unit = Byte(utf16, i) | (std::uint32_t{Byte(utf16, i + 1)} << 8);
        // A low surrogate is consumed together with its high one below, so one met here has no
        // partner.
        if (IsLowSurrogate(unit)) return false;
        if (!IsHighSurrogate(unit)) {
            onCodePoint(unit);
            continue;
        }
        if (i + 3 >= utf16.size()) return false;
        const std::uint32_t low = Byte(utf16, i + 2) | (std::uint32_t{Byte(utf16, i + 3)} << 8);
        if (!IsLowSurrogate(low)) return false;
        // Each surrogate carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. The extra step of 2 then skips the low unit.
        onCodePoint(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
    }
    return true;
}

constexpr std::size_t kAllDecoded = std::string_view::npos;

// How many bytes from `at` on are ASCII; looked at a word at a time, since most of a data
// file's text is.
std::size_t AsciiRun(std::string_view text, std::size_t at) {
    std::size_t i = at;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        // The mask picks the top bit of all eight bytes, so byte order does not matter. The loop
        // below finds the exact byte in this word and also handles a tail shorter than eight.
        if ((word & 0x8080808080808080u) != 0) break;
    }
    while (i < text.size() && Byte(text, i) < 0x80) ++i;
    return i - at;
}

// Walks UTF-8 code points; stops at anything a strict decoder refuses and returns where that
// begins, or kAllDecoded.
template <class OnCodePoint>
std::size_t ForEachUtf8(std::string_view utf8, OnCodePoint&& onCodePoint) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::uint8_t lead = Byte(utf8, i);
        if (lead < 0x80) {
            // The lead byte is ASCII, so the run is at least one byte long and the walk always
            // advances.
            const std::size_t end = i + AsciiRun(utf8, i);
            for (; i < end; ++i) onCodePoint(Byte(utf8, i));
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        // C0 and C1 could only begin overlong forms, F5 and up only codes beyond 0x10FFFF, and 80
        // to BF are continuation bytes; all of them fall through to the refusal.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, minimum = 0x10000;
        } else {
            return i;
        }
        // Since i is below the size, the subtraction cannot wrap. A sequence cut off by the end of
        // the text is refused at its lead byte.
        if (utf8.size() - i < length) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const std::uint8_t next = Byte(utf8, i + k);
            if ((next & 0xC0) != 0x80) return i;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses what the lead byte alone lets through: E0 80 80 decodes to 0, below the minimum
        // 0x800; ED A0 80 is the surrogate D800; F4 90 80 80 is 0x110000.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return i;
        }
        onCodePoint(code);
        i += length;
    }
    return kAllDecoded;
}

// Expects a code point up to 0x10FFFF that is no surrogate, and does not check. U+0159 becomes C5
// 99: 0xC0 | 5, then 0x80 | 0x19.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The length of a code point's strict UTF-8 form.
std::size_t Utf8Length(std::uint32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Callers may pass null when they do not need the place. The span is written on failure only, so
// after a success it keeps its old value.
std::optional<std::string> Refuse(TextSpan* refused, std::size_t offset, std::size_t size) {
    if (refused != nullptr) *refused = {offset, size};
    return std::nullopt;
}

std::optional<std::string> FromCp1250(std::string_view text, TextSpan* refused) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t ascii = AsciiRun(text, i);
        out.append(text.substr(i, ascii));
        i += ascii;
        // The run may have reached the end, where there is no byte left to look up.
        if (i == text.size()) break;
        const std::optional<char32_t> code = Cp1250ToCodePoint(text[i]);
        if (!code) return Refuse(refused, i, 1);
        AppendUtf8(out, *code);
    }
    return out;
}

std::optional<std::string> ToCp1250(std::string_view text, TextSpan* refused) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    std::optional<TextSpan> lacking;
    const std::size_t broken = ForEachUtf8(text, [&](std::uint32_t code) {
        // Equals the bytes this character takes in the input, because the walker refuses overlong
        // forms; that keeps `at` a true input offset.
        const std::size_t length = Utf8Length(code);
        // The walk cannot be stopped from here, so the first missing character is kept and later
        // ones are passed over.
        if (!lacking) {
            if (const std::optional<char> byte = CodePointToCp1250(code)) {
                out.push_back(*byte);
            } else {
                lacking = TextSpan{at, length};
            }
        }
        at += length;
    });
    // A character CP1250 lacks comes before any broken bytes after it.
    if (lacking) return Refuse(refused, lacking->offset, lacking->size);
    // Only the byte where the broken sequence begins is reported, not the sequence's extent.
    if (broken != kAllDecoded) return Refuse(refused, broken, 1);
    return out;
}

}  // namespace

FileEncoding DetectEncoding(std::string_view bytes) {
    // Has to precede the UTF-16LE test, as FF FE 00 00 also starts with FF FE.
    if (bytes.starts_with(kUtf32LeBom)) return {FileEncoding::kUnwritable, 4, "UTF-32LE"};
    if (bytes.starts_with(kUtf32BeBom)) return {FileEncoding::kUnwritable, 4, "UTF-32BE"};
    if (bytes.starts_with(kUtf16BeBom)) return {FileEncoding::kUnwritable, 2, "UTF-16BE"};
    if (bytes.starts_with(kUtf16LeBom)) {
        // Text that does not convert exactly could not be written back as it was.
        const bool exact = ForEachUtf16Le(bytes.substr(2), [](std::uint32_t) {});
        return {exact ? FileEncoding::kUtf16Le : FileEncoding::kUnwritable, 2, "UTF-16LE"};
    }
    if (bytes.starts_with(kUtf8Bom)) {
        if (IsValidUtf8(bytes.substr(kUtf8Bom.size()))) return {FileEncoding::kUtf8, 3, "UTF-8"};
        // The mark does not decide alone: when the bytes after it are not strict UTF-8, the text
        // counts as CP1250, still with a mark of 3 bytes.
        return {FileEncoding::kCp1250, 3, "CP1250"};
    }
    // Without a mark the bytes are not examined, so even valid UTF-8 gets the default encoding.
    return {};
}

std::string_view NewFileStart(const FileEncoding& list) {
    switch (list.kind) {
        case FileEncoding::kUtf8:
            return kUtf8Bom;
        case FileEncoding::kUtf16Le:
            return kUtf16LeBom;
        default:
            return {};
    }
}

// For UTF-16LE the result is a view into `storage`, which must outlive it and stay unchanged;
// otherwise it is `bytes` itself, any mark included. UTF-16LE that does not convert gives an empty
// text.
std::string_view TextOf(std::string_view bytes, const FileEncoding& encoding,
                        std::string& storage) {
    if (encoding.kind != FileEncoding::kUtf16Le) return bytes;
    storage = Utf16LeToUtf8(bytes.substr(encoding.bomSize)).value_or(std::string());
    return storage;
}

bool IsValidUtf8(std::string_view bytes) {
    return ForEachUtf8(bytes, [](std::uint32_t) {}) == kAllDecoded;
}

std::optional<std::string> Utf16LeToUtf8(std::string_view utf16) {
    std::string out;
    out.reserve(utf16.size() / 2 + utf16.size() / 8);
    const bool exact = ForEachUtf16Le(utf16, [&out](std::uint32_t code) { AppendUtf8(out, code); });
    if (!exact) return std::nullopt;
    return out;
}

std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8) {
    std::string out;
    // Enough for any input: one to three UTF-8 bytes become one unit of 2 bytes, and four become
    // two units.
    out.reserve(utf8.size() * 2);
    const auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    const bool exact = ForEachUtf8(utf8, [&](std::uint32_t code) {
                           if (code < 0x10000) {
                               unit(code);
                           } else {
                               // Reverses the pairing in ForEachUtf16Le: 0x1F600 leaves 0xF600,
                               // whose upper bits 0x3D give D83D and lower bits 0x200 give DE00.
                               unit(0xD800 + ((code - 0x10000) >> 10));
                               unit(0xDC00 + ((code - 0x10000) & 0x3FF));
                           }
                       }) == kAllDecoded;
    if (!exact) return std::nullopt;
    return out;
}

std::optional<std::string> ConvertText(std::string_view text, TextEncoding from, TextEncoding to,
                                       TextSpan* refused) {
    if (from == TextEncoding::kCp1250) {
        // Copied without a check, so bytes that CP1250 leaves undefined pass here, while
        // FromCp1250 would refuse them.
        if (to == TextEncoding::kCp1250) return std::string(text);
        return FromCp1250(text, refused);
    }
    if (to == TextEncoding::kCp1250) return ToCp1250(text, refused);
    // UTF-8 to UTF-8 is still validated, so a caller can rely on the result being strict UTF-8.
    const std::size_t broken = ForEachUtf8(text, [](std::uint32_t) {});
    if (broken != kAllDecoded) return Refuse(refused, broken, 1);
    return std::string(text);
}

}  // namespace lomtrak
