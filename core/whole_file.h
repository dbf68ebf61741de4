#pragma once

#include <string>

namespace lomtrak {

// The outcome of reading a whole file.
struct FileContent {
    enum class Status {
        kRead,        // `bytes` holds the file
        kMissing,     // no file of that name, or a folder on the way is missing
        kUnreadable,  // something is there but could not be read (a folder, no permission, ...)
    };
    Status status = Status::kMissing;
    std::string bytes;
};

// Reads the whole file at `path`, following symbolic links. Never throws for a file system
// failure; the status tells what happened.
FileContent ReadWholeFile(const std::string& path);

}  // namespace lomtrak
