#include "core/camera_status.h"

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
    return std::to_string((milliseconds + 999) / 1000) + " s";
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

std::string HttpStatusReason(int code, std::string_view phrase) {
    std::string text = "HTTP " + std::to_string(code);
    if (code == 401 || code == 407) return text + " – vyžaduje přihlášení";
    if (!phrase.empty()) text += " " + std::string(phrase);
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
    if (capBytes >= kMiB) return "obrázek je větší než " + std::to_string(capBytes / kMiB) + " MB";
    return "obrázek je větší než " + std::to_string(capBytes / 1024) + " kB";
}

std::string NotPictureReason(std::string_view contentType) {
    return "odpověď není obrázek (" +
           (contentType.empty() ? std::string("bez typu") : std::string(contentType)) + ")";
}

std::string TooManyPixelsReason(std::int64_t width, std::int64_t height) {
    return "obrázek je příliš velký (" + std::to_string(width) + " × " + std::to_string(height) +
           " bodů)";
}

std::string ServerSilentReason(std::string_view hostAndPort) {
    return "server " + std::string(hostAndPort) + " neodpovídá";
}

std::string SecureConnectionReason(std::string_view detail) {
    return "chyba zabezpečeného spojení: " + std::string(detail);
}

std::string NetworkReason(std::string_view detail) { return "chyba sítě: " + std::string(detail); }

std::string ByteSizeText(std::int64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " B";
    if (bytes < 999'500) return std::to_string((bytes + 500) / 1000) + " kB";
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
