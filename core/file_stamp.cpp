#include "core/file_stamp.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "core/atomic_file.h"
#include "core/whole_file.h"

namespace lomtrak {

namespace {
// Stable across runs and platforms, which std::hash does not promise. Every load of a list
// stamps its file, so the bytes go eight at a time in four independent lanes; the tail and
// the length go in byte by byte, FNV-1a fashion.
std::uint64_t HashOf(std::string_view bytes) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t lanes[4] = {14695981039346656037ull, 1, 2, 3};
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 32; p += 32, left -= 32) {
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, p + 8 * lane, sizeof word);
            lanes[lane] = std::rotl((lanes[lane] ^ word) * kMul, 31);
        }
    }
    std::uint64_t hash = bytes.size();
    for (const std::uint64_t lane : lanes) hash = (hash ^ lane) * kMul;
    for (; left > 0; ++p, --left) {
        hash ^= static_cast<unsigned char>(*p);
        hash *= 1099511628211ull;
    }
    return hash ^ (hash >> 29);
}
}  // namespace

FileStamp StampOf(const std::string& path) { return StampOf(ReadWholeFile(path)); }

FileStamp StampOf(const FileContent& content) {
    FileStamp stamp;
    stamp.exists = content.status != FileContent::Status::kMissing;
    stamp.readable = content.status == FileContent::Status::kRead;
    stamp.size = content.bytes.size();
    stamp.hash = HashOf(content.bytes);
    return stamp;
}

}  // namespace lomtrak
