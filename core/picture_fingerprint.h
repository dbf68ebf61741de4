#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lomtrak {

// What a picture's pixels are, compact enough for every camera of a long list to keep its last
// one: the luma cut into square blocks (at most 80 along the longer side), each hashed over its
// exact values, and kept as one 32-bit hash per row of blocks and one per column of blocks
// (at most 160 of them, 666 bytes serialised).
//
// Exact values are what tell the cases of a watched camera apart. A frozen frame that the camera
// encodes again with a new clock burnt in gives the same JPEG blocks, and so the same decoded luma,
// everywhere but around the clock. Sensor noise of a still scene changes the quantised
// coefficients of nearly every block, and movement changes whole areas; a tolerance that let
// either pass would hide the noise the rule must see.
//
// The rows and columns are all the rule needs: the smallest rectangle holding every differing
// block spans exactly the rows and the columns that hold one, and a row's or a column's hash
// differs when any of its blocks does. A false "same" would need the hash of a row or column at
// the rectangle's edge to collide (about 1 in 4 billion), where a hash per block of 16 bits
// would miss a lone changed block 1 in 65,536 times.
struct PictureFingerprint {
    int width = 0;  // of the picture
    int height = 0;
    int lumaWidth = 0;  // of the luma the blocks were cut from (a JPEG may be decoded reduced)
    int lumaHeight = 0;
    int block = 0;  // side of a block in luma pixels
    int columns = 0;
    int rows = 0;
    // Of each row of blocks, top to bottom, and of each column, left to right; the last column
    // and row may be partial.
    std::vector<std::uint32_t> rowHashes;
    std::vector<std::uint32_t> columnHashes;
};

// The fingerprint of `luma` (one byte a pixel, rows `stride` bytes apart) of a picture of
// `width` x `height`. Each side of the luma is at least 1.
PictureFingerprint FingerprintOf(const std::uint8_t* luma, int lumaWidth, int lumaHeight,
                                 std::ptrdiff_t stride, int width, int height);

// Whether `a` and `b` are the same picture: the same size, taken alike, and the blocks that
// differ fit in one rectangle of at most 5 % of the picture (a clock or a caption burnt in).
bool SamePicture(const PictureFingerprint& a, const PictureFingerprint& b);
// The same for serialised fingerprints, read in place; bytes that are no fingerprint (among
// them the earlier form of a hash per block, "LPF1") are never the same as anything.
bool SamePicture(std::string_view a, std::string_view b);

// A fingerprint as bytes (26 bytes and 4 a row or column) and back; nullopt for bytes that are
// not one.
std::string SerializeFingerprint(const PictureFingerprint& fingerprint);
std::optional<PictureFingerprint> ParseFingerprint(std::string_view bytes);

}  // namespace lomtrak
