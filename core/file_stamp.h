#pragma once

#include <cstdint>
#include <string>

#include "core/whole_file.h"

namespace lomtrak {

// What a file held at one moment, small enough to keep: whether it existed and could be read,
// and its size and a hash of its bytes. Two stamps are equal when the file held the same bytes
// both times, however it got them (a rewrite with the same content, a replace by rename).
struct FileStamp {
    bool exists = false;
    bool readable = false;
    std::uint64_t size = 0;
    std::uint64_t hash = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Reads the file at `path` and stamps it. Never throws for a file system failure: a missing
// file has exists false, one that is there but cannot be read has readable false.
FileStamp StampOf(const std::string& path);
// The stamp of a file as ReadWholeFile read it.
FileStamp StampOf(const FileContent& content);

}  // namespace lomtrak
