/*
 * Turns a path into a local file name by text work alone, without touching the disk.
 */
#include "core/local_path.h"

#include <algorithm>

#include "core/ascii.h"

namespace lomtrak {

std::string LocalFilePath(std::string_view path, std::string_view workingDir) {
    std::string local(path);
    std::replace(local.begin(), local.end(), '\\', '/');
    const bool drive = local.size() >= 2 && IsAsciiLetter(local[0]) && local[1] == ':';
    if (drive || (!local.empty() && local.front() == '/')) return local;
    std::string joined(workingDir);
    // "/home/a" and "img\x.png" give "/home/a/img/x.png", with no doubled slash after "/home/a/".
    if (joined.empty() || joined.back() != '/') joined += '/';
    return joined + local;
}

}  // namespace lomtrak
