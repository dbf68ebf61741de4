#include "core/picture_fingerprint.h"

#include <algorithm>
#include <cstring>

namespace lomtrak {

namespace {

constexpr int kMinBlock = 4;
constexpr int kBlocksAlongLongerSide = 80;
// Of the picture's area, the largest rectangle that may differ.
constexpr int kChangedPercent = 5;
constexpr std::string_view kMagic = "LPF1";
constexpr int kMaxSide = 1 << 20;

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v;
    h *= 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
}

std::uint16_t Finish(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return static_cast<std::uint16_t>(h >> 48);
}

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

std::uint32_t GetU(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        v |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return v;
}

constexpr std::size_t kHeaderSize = 4 + 4 * 4 + 3 * 2;

}  // namespace

PictureFingerprint FingerprintOf(const std::uint8_t* luma, int lumaWidth, int lumaHeight,
                                 std::ptrdiff_t stride, int width, int height) {
    PictureFingerprint print;
    print.width = width;
    print.height = height;
    print.lumaWidth = lumaWidth;
    print.lumaHeight = lumaHeight;
    print.block =
        std::max(kMinBlock, CeilDiv(std::max(lumaWidth, lumaHeight), kBlocksAlongLongerSide));
    print.columns = CeilDiv(lumaWidth, print.block);
    print.rows = CeilDiv(lumaHeight, print.block);
    print.blocks.reserve(static_cast<std::size_t>(print.columns) * print.rows);
    // One band of blocks at a time, each luma row read once from left to right.
    std::vector<std::uint64_t> hashes(print.columns);
    for (int row = 0; row < print.rows; ++row) {
        std::fill(hashes.begin(), hashes.end(), 0x243F6A8885A308D3ULL);
        const int yEnd = std::min(lumaHeight, (row + 1) * print.block);
        for (int y = row * print.block; y < yEnd; ++y) {
            const std::uint8_t* line = luma + y * stride;
            for (int column = 0; column < print.columns; ++column) {
                const int x0 = column * print.block;
                const int x1 = std::min(lumaWidth, x0 + print.block);
                std::uint64_t h = hashes[column];
                int x = x0;
                for (; x + 8 <= x1; x += 8) {
                    std::uint64_t word;
                    std::memcpy(&word, line + x, 8);
                    h = Mix(h, word);
                }
                if (x < x1) {
                    std::uint64_t word = 0;
                    std::memcpy(&word, line + x, static_cast<std::size_t>(x1 - x));
                    h = Mix(h, word ^ (std::uint64_t(x1 - x) << 56));
                }
                hashes[column] = h;
            }
        }
        for (const std::uint64_t h : hashes) print.blocks.push_back(Finish(h));
    }
    return print;
}

bool SamePicture(const PictureFingerprint& a, const PictureFingerprint& b) {
    if (a.width != b.width || a.height != b.height || a.lumaWidth != b.lumaWidth ||
        a.lumaHeight != b.lumaHeight || a.block != b.block || a.columns != b.columns ||
        a.rows != b.rows || a.blocks.size() != b.blocks.size() ||
        a.blocks.size() != static_cast<std::size_t>(a.columns) * a.rows) {
        return false;
    }
    int left = a.columns, top = a.rows, right = -1, bottom = -1;
    for (int row = 0; row < a.rows; ++row) {
        for (int column = 0; column < a.columns; ++column) {
            const std::size_t i = static_cast<std::size_t>(row) * a.columns + column;
            if (a.blocks[i] == b.blocks[i]) continue;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (right < 0) return true;
    const std::int64_t changedWidth = std::min(a.lumaWidth, (right + 1) * a.block) - left * a.block;
    const std::int64_t changedHeight =
        std::min(a.lumaHeight, (bottom + 1) * a.block) - top * a.block;
    const std::int64_t area = std::int64_t(a.lumaWidth) * a.lumaHeight;
    return changedWidth * changedHeight * 100 <= area * kChangedPercent;
}

bool SamePicture(std::string_view a, std::string_view b) {
    const std::optional<PictureFingerprint> first = ParseFingerprint(a);
    const std::optional<PictureFingerprint> second = ParseFingerprint(b);
    return first && second && SamePicture(*first, *second);
}

std::string SerializeFingerprint(const PictureFingerprint& fingerprint) {
    std::string out(kMagic);
    out.reserve(kHeaderSize + 2 * fingerprint.blocks.size());
    for (const int v :
         {fingerprint.width, fingerprint.height, fingerprint.lumaWidth, fingerprint.lumaHeight}) {
        PutU32(out, static_cast<std::uint32_t>(v));
    }
    for (const int v : {fingerprint.block, fingerprint.columns, fingerprint.rows}) {
        PutU16(out, static_cast<std::uint16_t>(v));
    }
    for (const std::uint16_t v : fingerprint.blocks) PutU16(out, v);
    return out;
}

std::optional<PictureFingerprint> ParseFingerprint(std::string_view bytes) {
    if (bytes.size() < kHeaderSize || bytes.substr(0, kMagic.size()) != kMagic) return {};
    PictureFingerprint print;
    std::size_t at = kMagic.size();
    for (int* v : {&print.width, &print.height, &print.lumaWidth, &print.lumaHeight}) {
        const std::uint32_t read = GetU(bytes, at, 4);
        if (read < 1 || read > kMaxSide) return {};
        *v = static_cast<int>(read);
        at += 4;
    }
    for (int* v : {&print.block, &print.columns, &print.rows}) {
        *v = static_cast<int>(GetU(bytes, at, 2));
        at += 2;
    }
    if (print.block < 1 || print.columns != CeilDiv(print.lumaWidth, print.block) ||
        print.rows != CeilDiv(print.lumaHeight, print.block)) {
        return {};
    }
    const std::size_t count = static_cast<std::size_t>(print.columns) * print.rows;
    if (bytes.size() != kHeaderSize + 2 * count) return {};
    print.blocks.resize(count);
    for (std::size_t i = 0; i < count; ++i, at += 2) {
        print.blocks[i] = static_cast<std::uint16_t>(GetU(bytes, at, 2));
    }
    return print;
}

}  // namespace lomtrak
