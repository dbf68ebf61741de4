#pragma once

#include <string>
#include <string_view>

#include "core/file_encoding.h"
#include "core/format_settings.h"
#include "core/format_tool.h"

namespace lomtrak {

// An entry's path as the camera check requests it: every "§t" replaced by what the entry's
// format gives at the moment of `clock`, exactly as the path sample shows it (one expansion:
// ExpandTimestampMarks). `path` and `format` are the cells' bytes in the encoding `cells` of
// the list; the result is UTF-8, the window's text.
std::string ExpandCameraAddress(std::string_view path, std::string_view format, TextEncoding cells,
                                const FormatSettings& settings, const Clock& clock);

// What the check does with an expanded path (UTF-8).
struct CameraPath {
    enum class Kind { kWeb, kLocalFile, kUnsupported };
    Kind kind = Kind::kUnsupported;
    // kUnsupported: why it is not checked, in the window's words ("bez cesty",
    // "adresa ftp: se nekontroluje").
    std::string reason;
};

// http:// and https:// with a server are web addresses (scheme letters in any case), unless
// they are no valid URL (WebAddressFaultOf, core/web_address.h): those are never requested and
// say kReasonInvalidAddress. file: addresses, absolute paths (/..., C:\..., \\server\share)
// and paths without a scheme (taken from the working directory, as the preview opens them) are
// local files; anything else, the empty path included, is not checked.
CameraPath ClassifyCameraPath(std::string_view path);

// A web address with the password of its user part written as "***", for showing: the user
// part as AuthorityOf reads it, whatever characters the password holds. Addresses without a
// password come back unchanged.
std::string HidePassword(std::string_view address);

}  // namespace lomtrak
