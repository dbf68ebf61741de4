#include "core/camera_status.h"

#include <algorithm>

namespace lomtrak {

namespace {

// The three Czech forms after a number: 1; 2 to 4; 0 and 5 on.
std::string_view Plural(std::int64_t n, std::string_view one, std::string_view few,
                        std::string_view many) {
    if (n == 1) return one;
    if (n >= 2 && n <= 4) return few;
    return many;
}

std::string Seconds(std::int64_t milliseconds) {
    // Rounds up so that a limit is not told shorter than it was: 10000 ms gives 10 s, 10001 ms
    // gives 11 s.
    return std::to_string((milliseconds + 999) / 1000) + " s";
}

bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// The length of the UTF-8 character at the start of `text` and its code point; 0 when no valid
// character starts there (a stray continuation, an overlong form, a surrogate, past U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, char32_t* codePoint) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    char32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(i))) return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    *codePoint = value;
    return length;
}

// Control characters, and the invisible marks that would reorder the rest of a status line
// (bidirectional embeddings, overrides and isolates) or break it (line and paragraph
// separators).
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void TrimTrailingSpaces(std::string& text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

}  // namespace

std::string CameraAnswerStatus(const CameraAnswer& answer) {
    return "Odpovídá: " + answer.format + " " + std::to_string(answer.width) + " × " +
           std::to_string(answer.height) + ", " + ByteSizeText(answer.bytes) + ", " +
           std::to_string(answer.milliseconds) + " ms";
}

std::string CameraUnreachableStatus(std::string_view reason) {
    return "Nedostupná: " + std::string(reason);
}

std::string CameraSkippedStatus(std::string_view reason) {
    return "Nekontroluje se: " + std::string(reason);
}

std::string ServerText(std::string_view text) {
    std::string shown;
    std::size_t count = 0;
    std::size_t cutAt = 0;  // the bytes of the first kServerTextLimit - 1 characters
    while (!text.empty()) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(text, &c);
        const std::string_view character = text.substr(0, std::max<std::size_t>(length, 1));
        text.remove_prefix(character.size());
        if (length == 0 || IsControl(c) || (c == ' ' && count == 0)) continue;
        if (count == kServerTextLimit) {
            // Spaces after the last character that fits may be the end's.
            if (c == ' ') continue;
            shown.resize(cutAt);
            TrimTrailingSpaces(shown);
            return shown + "…";
        }
        shown += character;
        if (++count == kServerTextLimit - 1) cutAt = shown.size();
    }
    TrimTrailingSpaces(shown);
    return shown;
}

std::string HttpStatusReason(int code, std::string_view phrase) {
    std::string text = "HTTP " + std::to_string(code);
    if (code == 401 || code == 407) return text + " – vyžaduje přihlášení";
    if (const std::string shown = ServerText(phrase); !shown.empty()) text += " " + shown;
    return text;
}

std::string SilenceReason(std::int64_t milliseconds) {
    return "neodpověděla do " + Seconds(milliseconds);
}

std::string SlowAnswerReason(std::int64_t milliseconds) {
    return "odpověď nedoběhla do " + Seconds(milliseconds);
}

std::string TooLargeReason(std::int64_t capBytes) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    // The cap is counted in binary units and the remainder is dropped: 1.5 MiB reads as 1 MB.
    // ByteSizeText counts in thousands instead, so the two must not be swapped.
    if (capBytes >= kMiB) return "obrázek je větší než " + std::to_string(capBytes / kMiB) + " MB";
    return "obrázek je větší než " + std::to_string(capBytes / 1024) + " kB";
}

std::string NotPictureReason(std::string_view contentType) {
    const std::string shown = ServerText(contentType);
    return "odpověď není obrázek (" + (shown.empty() ? std::string("bez typu") : shown) + ")";
}

std::string TooManyPixelsReason(std::int64_t width, std::int64_t height) {
    return "obrázek je příliš velký (" + std::to_string(width) + " × " + std::to_string(height) +
           " bodů)";
}

// A redirect's server is the server's own text.
std::string ServerSilentReason(std::string_view hostAndPort) {
    return "server " + ServerText(hostAndPort) + " neodpovídá";
}

std::string SecureConnectionReason(std::string_view detail) {
    return "chyba zabezpečeného spojení: " + ServerText(detail);
}

std::string NetworkReason(std::string_view detail) { return "chyba sítě: " + ServerText(detail); }

std::string ByteSizeText(std::int64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " B";
    // From 999500 on, rounding would print "1000 kB"; the next branch gives "1,0 MB" instead,
    // while 999499 is still "999 kB".
    if (bytes < 999'500) return std::to_string((bytes + 500) / 1000) + " kB";
    // Rounding to whole tenths before splitting lets a carry reach the megabytes: 1960000 becomes
    // 20 tenths, "2,0 MB". The comma is the Czech decimal sign.
    const std::int64_t tenths = (bytes + 50'000) / 100'000;
    return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + " MB";
}

std::string CameraSummary(const CameraCounts& counts) {
    const int total = counts.Total();
    std::string text(Plural(counts.answering, "Odpovídá ", "Odpovídají ", "Odpovídá "));
    text += std::to_string(counts.answering) + " z " + std::to_string(total) +
            (total == 1 ? " kamery" : " kamer");
    const auto part = [&text](int n, std::string_view one, std::string_view few,
                              std::string_view many) {
        if (n > 0) text += ", " + std::to_string(n) + " " + std::string(Plural(n, one, few, many));
    };
    part(counts.unreachable, "nedostupná", "nedostupné", "nedostupných");
    part(counts.frozen, "zamrzlá", "zamrzlé", "zamrzlých");
    part(counts.stale, "stará", "staré", "starých");
    part(counts.placeholder, "zástupný obrázek", "zástupné obrázky", "zástupných obrázků");
    part(counts.skipped, "se nekontroluje", "se nekontrolují", "se nekontroluje");
    part(counts.waiting, "čeká", "čekají", "čeká");
    return text + ".";
}

}  // namespace lomtrak
