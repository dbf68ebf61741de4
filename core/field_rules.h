#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/format_settings.h"

namespace lomtrak {

// What is wrong with one cell of the list. A cell has at most one problem.
enum class ProblemKind : std::uint8_t {
    kNone,
    kNameEndsList,        // no name where a later row holds text: the next load stops here
    kNameRepeated,        // another row has the same name (compared as Find without match case)
    kPathNotAbsolute,     // neither a web address nor an absolute path
    kPathWithoutHost,     // http, https or ftp address without a server
    kPathInvalidAddress,  // http, https or ftp address that is no URL (WebAddressFaultOf)
    kPathBadCharacter,    // a character that a path cannot hold
    kFormatStrayLetter,   // an unquoted letter that no specifier uses: copied as it stands
    kFormatEmpty,         // the format gives an empty text
};

// The rules for one field alone; kNone when the text is fine. An empty path or format is no
// problem: every field may be empty.
struct FieldVerdict {
    ProblemKind kind = ProblemKind::kNone;
    std::string detail;
};
// A web address (http, https, ftp with a server, read as the camera check reads it; file) or
// an absolute path: a drive
// (C:\...), a share (\\server\share\...) or a root (/...). Control characters are refused
// everywhere; a path also refuses < > " | ? * and a colon other than the drive's. "§t" is an
// ordinary part of a path.
FieldVerdict CheckPath(std::string_view path);
// Reads the format with the engine's own rules, U standing for the Unix time as it does when a
// format is evaluated.
FieldVerdict CheckFormat(std::string_view format, const FormatSettings& settings);

}  // namespace lomtrak
