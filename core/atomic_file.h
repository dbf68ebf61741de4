#pragma once

#include <functional>
#include <string>
#include <string_view>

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

// Replaces the file at `path` with `bytes`, all or nothing: the bytes go to a temporary file in
// the same folder, are flushed to the disk, and the temporary file is then renamed over the
// original. An existing file keeps its permissions (and, where allowed, its owner). When
// `path` is a symbolic link, the link stays and the file it points to is replaced.
//
// Refuses to replace anything that is not a regular file and a file that is read-only (no
// write permission for anyone, or none for this process), since renaming would otherwise
// slip past the protection. On any failure it throws FileError(failureMessage), removes the
// temporary file and leaves the original as it was.
void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& failureMessage);

// Whether WriteFileAtomically makes each replacement durable: the new content synced to the disk
// before the rename, and the folder after it. On unless turned off, for the whole process; only
// a fuzz target that replaces throw-away files in memory thousands of times a second does, as
// nothing it writes need survive a power cut. The rest of the write is the same either way.
void SetDurableWrites(bool durable);

// The same for content handed out in pieces: `produce` is called once and passes each piece,
// in order, to the sink it gets. Spares the caller building the whole file in memory first.
using ByteSink = std::function<void(std::string_view)>;
void WriteFileAtomically(const std::string& path,
                         const std::function<void(const ByteSink&)>& produce,
                         const std::string& failureMessage);

}  // namespace lomtrak
