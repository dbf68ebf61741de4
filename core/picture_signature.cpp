/*
 * Names the format of a block of bytes by its leading signature and says whether it is one of the
 * few formats accepted as a camera picture. SignatureOf tries fixed byte prefixes first, then
 * signatures that need a closer look, and markup and other text last. The first match returns at
 * once, so the order of the checks matters. Nothing is decoded, and input that is short or empty
 * falls through to an unnamed refusal.
 */
#include "core/picture_signature.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace lomtrak {

using namespace std::literals;

namespace {

constexpr std::size_t kTextLook = 1024;

// `size` bytes from `at`, or fewer (none) where `data` ends first.
std::string_view Slice(std::string_view data, std::size_t at, std::size_t size) {
    // substr throws when the start lies past the end, so that case is answered here; a start
    // exactly at the end gives an empty view.
    return at > data.size() ? std::string_view() : data.substr(at, size);
}

bool StartsWith(std::string_view data, std::string_view prefix) {
    return data.substr(0, prefix.size()) == prefix;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // tolower is undefined for negative values other than EOF, so bytes from 0x80 up must arrive
    // as unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Markup begins with '<' after an optional byte order mark and white space.
std::string_view MarkupStart(std::string_view head) {
    if (StartsWith(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
    const std::size_t first = head.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || head[first] != '<') return {};
    return head.substr(first);
}

struct Magic {
    std::string_view bytes;
    const char* format;
    bool cameraPicture;
};

}  // namespace

PictureSignature SignatureOf(std::string_view head) {
    // The four bytes between "RIFF" and "WEBP" differ from file to file, so this signature cannot
    // be a plain prefix in the table.
    if (StartsWith(head, "RIFF") && Slice(head, 8, 4) == "WEBP") return {true, "WEBP"};
    // The sv suffix keeps the NUL bytes inside a signature. Without it the ICO entry would shrink
    // to an empty prefix, which matches everything. No entry is a prefix of another, so their
    // order is free.
    static constexpr std::array<Magic, 16> kMagics{{
        {"\xFF\xD8\xFF"sv, "JPEG", true},
        {"\x89PNG\r\n\x1A\n"sv, "PNG", true},
        {"GIF87a"sv, "GIF", true},
        {"GIF89a"sv, "GIF", true},
        {"BM"sv, "BMP", true},
        {"II*\0"sv, "TIFF", false},
        {"MM\0*"sv, "TIFF", false},
        {"\0\0\1\0"sv, "ICO", false},
        {"%PDF"sv, "PDF", false},
        {"\x1F\x8B"sv, "GZIP", false},
        {"PK\3\4"sv, "ZIP", false},
        {"8BPS"sv, "PSD", false},
        {"\0\0\0\x0CjP  "sv, "JPEG 2000", false},
        {"\xFF\x4F\xFF\x51"sv, "JPEG 2000", false},
        {"\x8AMNG"sv, "MNG", false},
        {"qoif"sv, "QOI", false},
    }};
    for (const Magic& magic : kMagics) {
        if (StartsWith(head, magic.bytes)) return {magic.cameraPicture, magic.format};
    }
    // ISO media files (HEIF, AVIF) say their brand after "ftyp".
    if (Slice(head, 4, 4) == "ftyp") {
        const std::string brand = Lower(Slice(head, 8, 4));
        if (brand == "avif" || brand == "avis") return {false, "AVIF"};
        if (brand.starts_with("hei") || brand.starts_with("mif")) return {false, "HEIF"};
        // Another brand, such as "isom", ends the search here and is refused without a name.
        return {false, ""};
    }
    if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6') {
        return {false, "PPM"};
    }
    const std::string_view markup = MarkupStart(head.substr(0, kTextLook));
    if (!markup.empty()) {
        const std::string text = Lower(markup);
        // An XML declaration or a comment may stand before the tag, so it is looked for anywhere
        // in the text.
        if (text.find("<svg") != std::string::npos) return {false, "SVG"};
        if (text.starts_with("<!doctype html") || text.starts_with("<html") ||
            text.find("<html") != std::string::npos) {
            return {false, "HTML"};
        }
        return {false, "XML"};
    }
    if (StartsWith(head, "/* XPM */")) return {false, "XPM"};
    if (StartsWith(head, "#define ")) return {false, "XBM"};
    return {false, ""};
}

}  // namespace lomtrak
