/*
 * Turns a list entry's path into the UTF-8 address the camera check requests, decides whether it
 * can be checked, and masks its password for display. Expansion comes first, because
 * ClassifyCameraPath judges the expanded text. The functions share no state.
 */
#include "core/camera_address.h"

#include <algorithm>

#include "core/ascii.h"
#include "core/camera_status.h"
#include "core/cp1250.h"
#include "core/web_address.h"

namespace lomtrak {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = FoldAscii(c);
    return lower;
}

}  // namespace

std::string ExpandCameraAddress(std::string_view path, std::string_view format, TextEncoding cells,
                                const FormatSettings& settings, const Clock& clock) {
    // Marks are expanded while path and format share the encoding of the cells; converting the
    // path first would mix two encodings in one text.
    std::string address = ExpandTimestampMarks(path, format, settings, clock, cells);
    return cells == TextEncoding::kUtf8 ? address : Cp1250ToUtf8(address);
}

CameraPath ClassifyCameraPath(std::string_view path) {
    using Kind = CameraPath::Kind;
    // Tested before the scheme, since an empty path has none either and would pass for a local
    // file.
    if (path.empty()) return {Kind::kUnsupported, "bez cesty"};
    const std::string scheme = Lower(SchemeOf(path));
    if (scheme.empty()) return {Kind::kLocalFile, {}};
    if (scheme == "http" || scheme == "https") {
        switch (WebAddressFaultOf(path)) {
            case WebAddressFault::kNone:
                return {Kind::kWeb, {}};
            case WebAddressFault::kNoServer:
                return {Kind::kUnsupported, "adresa bez serveru"};
            case WebAddressFault::kInvalid:
                return {Kind::kUnsupported, std::string(kReasonInvalidAddress)};
        }
    }
    if (scheme == "file") return {Kind::kLocalFile, {}};
    return {Kind::kUnsupported, "adresa " + scheme + ": se nekontroluje"};
}

std::string HidePassword(std::string_view address) {
    const std::optional<WebAuthority> authority = AuthorityOf(address);
    if (!authority || !authority->userInfo) return std::string(address);
    const std::string_view user = *authority->userInfo;
    const std::size_t colon = user.find(':');
    if (colon == std::string_view::npos) return std::string(address);
    // userInfo is a view into address, so the pointer difference is its offset. For a user part
    // "cam:x" at 7, the first 11 characters are kept, then the text from 12 on.
    const auto userAt = static_cast<std::size_t>(user.data() - address.data());
    std::string shown(address.substr(0, userAt + colon + 1));
    shown += "***";
    shown.append(address.substr(userAt + user.size()));
    return shown;
}

}  // namespace lomtrak
