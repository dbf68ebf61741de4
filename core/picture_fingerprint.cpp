#include "core/picture_fingerprint.h"

#include <algorithm>
#include <cstring>

namespace lomtrak {

namespace {

constexpr int kMinBlock = 4;
constexpr int kBlocksAlongLongerSide = 80;
// Of the picture's area, the largest rectangle that may differ.
constexpr int kChangedPercent = 5;
constexpr std::string_view kMagic = "LPF2";
constexpr int kMaxSide = 1 << 20;
constexpr std::uint64_t kSeed = 0x243F6A8885A308D3ULL;

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// Each step is a bijection of `h` for a given `v` and of `v` for a given `h`: a chain of them
// that differs in one value always ends differently.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v;
    h *= 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
}

std::uint64_t Finish(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}

std::uint32_t Finish32(std::uint64_t h) { return static_cast<std::uint32_t>(Finish(h) >> 32); }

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

// How a fingerprint was taken: what two must share to be compared at all.
struct Layout {
    int width = 0;
    int height = 0;
    int lumaWidth = 0;
    int lumaHeight = 0;
    int block = 0;
    int columns = 0;
    int rows = 0;

    bool operator==(const Layout&) const = default;
};

Layout LayoutOf(const PictureFingerprint& print) {
    return {print.width, print.height,  print.lumaWidth, print.lumaHeight,
            print.block, print.columns, print.rows};
}

bool Consistent(const PictureFingerprint& print) {
    return print.rowHashes.size() == static_cast<std::size_t>(std::max(0, print.rows)) &&
           print.columnHashes.size() == static_cast<std::size_t>(std::max(0, print.columns));
}

// The layout of serialised bytes whose size matches it, else nullopt. The row hashes follow
// the header, then the column hashes.
std::optional<Layout> ReadLayout(std::string_view bytes) {
    if (bytes.size() < kHeaderSize || bytes.substr(0, kMagic.size()) != kMagic) return {};
    Layout layout;
    std::size_t at = kMagic.size();
    for (int* v : {&layout.width, &layout.height, &layout.lumaWidth, &layout.lumaHeight}) {
        const std::uint32_t read = GetU(bytes, at, 4);
        if (read < 1 || read > kMaxSide) return {};
        *v = static_cast<int>(read);
        at += 4;
    }
    for (int* v : {&layout.block, &layout.columns, &layout.rows}) {
        *v = static_cast<int>(GetU(bytes, at, 2));
        at += 2;
    }
    if (layout.block < 1 || layout.columns != CeilDiv(layout.lumaWidth, layout.block) ||
        layout.rows != CeilDiv(layout.lumaHeight, layout.block)) {
        return {};
    }
    const std::size_t count = static_cast<std::size_t>(layout.columns) + layout.rows;
    if (bytes.size() != kHeaderSize + 4 * count) return {};
    return layout;
}

// The rule on the rows and columns whose hashes differ (`rowDiffers(i)`, `columnDiffers(i)`).
template <typename RowDiffers, typename ColumnDiffers>
bool SameWithin(const Layout& layout, RowDiffers rowDiffers, ColumnDiffers columnDiffers) {
    int top = 0;
    while (top < layout.rows && !rowDiffers(top)) ++top;
    int left = 0;
    while (left < layout.columns && !columnDiffers(left)) ++left;
    const bool rowsSame = top == layout.rows;
    const bool columnsSame = left == layout.columns;
    // A changed block changes both its row and its column; one without the other is a hash
    // that collided, and then nothing is known to be the same.
    if (rowsSame || columnsSame) return rowsSame && columnsSame;
    int bottom = layout.rows - 1;
    while (!rowDiffers(bottom)) --bottom;
    int right = layout.columns - 1;
    while (!columnDiffers(right)) --right;
    const std::int64_t changedWidth =
        std::min(layout.lumaWidth, (right + 1) * layout.block) - left * layout.block;
    const std::int64_t changedHeight =
        std::min(layout.lumaHeight, (bottom + 1) * layout.block) - top * layout.block;
    const std::int64_t area = std::int64_t(layout.lumaWidth) * layout.lumaHeight;
    return changedWidth * changedHeight * 100 <= area * kChangedPercent;
}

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
    print.rowHashes.reserve(static_cast<std::size_t>(print.rows));
    // One band of blocks at a time, each luma row read once from left to right; each block's
    // hash goes into its row's and its column's.
    std::vector<std::uint64_t> blocks(print.columns);
    std::vector<std::uint64_t> columns(print.columns, kSeed);
    for (int row = 0; row < print.rows; ++row) {
        std::fill(blocks.begin(), blocks.end(), kSeed);
        const int yEnd = std::min(lumaHeight, (row + 1) * print.block);
        for (int y = row * print.block; y < yEnd; ++y) {
            const std::uint8_t* line = luma + y * stride;
            for (int column = 0; column < print.columns; ++column) {
                const int x0 = column * print.block;
                const int x1 = std::min(lumaWidth, x0 + print.block);
                std::uint64_t h = blocks[column];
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
                blocks[column] = h;
            }
        }
        std::uint64_t rowHash = kSeed;
        for (int column = 0; column < print.columns; ++column) {
            const std::uint64_t block = Finish(blocks[column]);
            rowHash = Mix(rowHash, block);
            columns[column] = Mix(columns[column], block);
        }
        print.rowHashes.push_back(Finish32(rowHash));
    }
    print.columnHashes.reserve(columns.size());
    for (const std::uint64_t h : columns) print.columnHashes.push_back(Finish32(h));
    return print;
}

bool SamePicture(const PictureFingerprint& a, const PictureFingerprint& b) {
    if (!(LayoutOf(a) == LayoutOf(b)) || !Consistent(a) || !Consistent(b)) return false;
    return SameWithin(
        LayoutOf(a), [&](int row) { return a.rowHashes[row] != b.rowHashes[row]; },
        [&](int column) { return a.columnHashes[column] != b.columnHashes[column]; });
}

bool SamePicture(std::string_view a, std::string_view b) {
    const std::optional<Layout> layout = ReadLayout(a);
    if (!layout || ReadLayout(b) != layout) return false;
    // Hashes are compared as their bytes, where they lie.
    const auto differs = [&](std::size_t index) {
        const std::size_t at = kHeaderSize + 4 * index;
        return std::memcmp(a.data() + at, b.data() + at, 4) != 0;
    };
    const std::size_t rows = static_cast<std::size_t>(layout->rows);
    return SameWithin(
        *layout, [&](int row) { return differs(static_cast<std::size_t>(row)); },
        [&](int column) { return differs(rows + static_cast<std::size_t>(column)); });
}

std::string SerializeFingerprint(const PictureFingerprint& fingerprint) {
    std::string out(kMagic);
    out.reserve(kHeaderSize + 4 * (fingerprint.rowHashes.size() + fingerprint.columnHashes.size()));
    for (const int v :
         {fingerprint.width, fingerprint.height, fingerprint.lumaWidth, fingerprint.lumaHeight}) {
        PutU32(out, static_cast<std::uint32_t>(v));
    }
    for (const int v : {fingerprint.block, fingerprint.columns, fingerprint.rows}) {
        PutU16(out, static_cast<std::uint16_t>(v));
    }
    for (const std::uint32_t v : fingerprint.rowHashes) PutU32(out, v);
    for (const std::uint32_t v : fingerprint.columnHashes) PutU32(out, v);
    return out;
}

std::optional<PictureFingerprint> ParseFingerprint(std::string_view bytes) {
    const std::optional<Layout> layout = ReadLayout(bytes);
    if (!layout) return {};
    PictureFingerprint print;
    print.width = layout->width;
    print.height = layout->height;
    print.lumaWidth = layout->lumaWidth;
    print.lumaHeight = layout->lumaHeight;
    print.block = layout->block;
    print.columns = layout->columns;
    print.rows = layout->rows;
    std::size_t at = kHeaderSize;
    print.rowHashes.resize(static_cast<std::size_t>(print.rows));
    for (std::uint32_t& v : print.rowHashes) {
        v = GetU(bytes, at, 4);
        at += 4;
    }
    print.columnHashes.resize(static_cast<std::size_t>(print.columns));
    for (std::uint32_t& v : print.columnHashes) {
        v = GetU(bytes, at, 4);
        at += 4;
    }
    return print;
}

}  // namespace lomtrak
