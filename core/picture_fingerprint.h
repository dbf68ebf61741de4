#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lomtrak {

// What a picture's pixels are, compact enough for every camera of a long list to keep its last
// one: the luma cut into square blocks (at most 80 along the longer side, so at most 12.8 kB),
// each kept as a 16-bit hash of its exact values.
//
// Exact values are what tell the cases of a watched camera apart. A frozen frame that the camera
// encodes again with a new clock burnt in gives the same JPEG blocks, and so the same decoded luma,
// everywhere but around the clock. Sensor noise of a still scene changes the quantised
// coefficients of nearly every block, and movement changes whole areas; a tolerance that let
// either pass would hide the noise the rule must see.
struct PictureFingerprint {
    int width = 0;  // of the picture
    int height = 0;
    int lumaWidth = 0;  // of the luma the blocks were cut from (a JPEG may be decoded reduced)
    int lumaHeight = 0;
    int block = 0;  // side of a block in luma pixels
    int columns = 0;
    int rows = 0;
    std::vector<std::uint16_t> blocks;  // row by row; the last column and row may be partial
};

// The fingerprint of `luma` (one byte a pixel, rows `stride` bytes apart) of a picture of
// `width` x `height`. Each side of the luma is at least 1.
PictureFingerprint FingerprintOf(const std::uint8_t* luma, int lumaWidth, int lumaHeight,
                                 std::ptrdiff_t stride, int width, int height);

// Whether `a` and `b` are the same picture: the same size, taken alike, and the blocks that
// differ fit in one rectangle of at most 5 % of the picture (a clock or a caption burnt in).
bool SamePicture(const PictureFingerprint& a, const PictureFingerprint& b);
// The same for serialised fingerprints; bytes that are no fingerprint are never the same.
bool SamePicture(std::string_view a, std::string_view b);

// A fingerprint as bytes (about 2 bytes a block) and back; nullopt for bytes that are not one.
std::string SerializeFingerprint(const PictureFingerprint& fingerprint);
std::optional<PictureFingerprint> ParseFingerprint(std::string_view bytes);

}  // namespace lomtrak
