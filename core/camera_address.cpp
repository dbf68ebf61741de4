#include "core/camera_address.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/cp1250.h"
#include "core/url_scheme.h"

namespace lomtrak {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = FoldAscii(c);
    return lower;
}

// The scheme before the first colon, as URLs write it; empty when there is none. One letter
// before the colon is a drive, not a scheme.
// The "user:password@host:port" part of "scheme://authority/...", with its offset.
std::string_view AuthorityOf(std::string_view address, std::size_t& offset) {
    const std::size_t start = address.find("://");
    if (start == std::string_view::npos) return {};
    offset = start + 3;
    std::string_view rest = address.substr(offset);
    return rest.substr(0, rest.find_first_of("/?#"));
}

bool HasHost(std::string_view address) {
    std::size_t offset = 0;
    std::string_view authority = AuthorityOf(address, offset);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    return !authority.empty() && authority.front() != ':';
}

}  // namespace

std::string ExpandCameraAddress(std::string_view path, std::string_view format, TextEncoding cells,
                                const FormatSettings& settings, const Clock& clock) {
    std::string address = ExpandTimestampMarks(path, format, settings, clock, cells);
    return cells == TextEncoding::kUtf8 ? address : Cp1250ToUtf8(address);
}

CameraPath ClassifyCameraPath(std::string_view path) {
    using Kind = CameraPath::Kind;
    if (path.empty()) return {Kind::kUnsupported, "bez cesty"};
    const std::string scheme = Lower(SchemeOf(path));
    if (scheme.empty()) return {Kind::kLocalFile, {}};
    if (scheme == "http" || scheme == "https") {
        if (!HasHost(path)) return {Kind::kUnsupported, "adresa bez serveru"};
        return {Kind::kWeb, {}};
    }
    if (scheme == "file") return {Kind::kLocalFile, {}};
    return {Kind::kUnsupported, "adresa " + scheme + ": se nekontroluje"};
}

std::string HidePassword(std::string_view address) {
    std::size_t offset = 0;
    const std::string_view authority = AuthorityOf(address, offset);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(address);
    const std::size_t colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos) return std::string(address);
    std::string shown(address.substr(0, offset + colon + 1));
    shown += "***";
    shown.append(address.substr(offset + at));
    return shown;
}

}  // namespace lomtrak
