#include "core/file_stamp.h"

#include <string_view>

#include "core/atomic_file.h"
#include "core/whole_file.h"

namespace lomtrak {

namespace {
// FNV-1a: stable across runs and platforms, which std::hash does not promise.
std::uint64_t HashOf(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}
}  // namespace

FileStamp StampOf(const std::string& path) {
    const FileContent content = ReadWholeFile(path);
    FileStamp stamp;
    stamp.exists = content.status != FileContent::Status::kMissing;
    stamp.readable = content.status == FileContent::Status::kRead;
    stamp.size = content.bytes.size();
    stamp.hash = HashOf(content.bytes);
    return stamp;
}

}  // namespace lomtrak
