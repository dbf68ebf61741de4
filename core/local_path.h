#pragma once

#include <string>
#include <string_view>

namespace lomtrak {

// An entry's path that is no web address, as the local file it names: the one rule by which the
// preview opens it and the camera check reads it. Windows separators become '/'; a path with a
// drive ("C:\...", "C:x") stays as written, and any other path not starting with '/' is taken
// from `workingDir` (absolute, as the program's working directory). Works alike on CP1250 and
// UTF-8 text: only ASCII characters are looked at.
std::string LocalFilePath(std::string_view path, std::string_view workingDir);

}  // namespace lomtrak
