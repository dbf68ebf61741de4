#pragma once

#include <string>
#include <string_view>

namespace lomtrak {

// What the first bytes of a camera's answer or a local file are. Only JPEG, PNG, GIF, BMP and
// WebP are camera pictures: their readers take nothing from outside the data. Other formats are
// named so that a refusal can say what came instead, and are never handed to an image reader
// (an SVG may load a local file through <image href>, a gzip may inflate to gigabytes).
struct PictureSignature {
    bool cameraPicture = false;
    // "JPEG", "PNG", "GIF", "BMP", "WEBP" as Qt's image readers name them (upper case), or
    // what else it is ("SVG", "TIFF", "HTML" …); empty when nothing is recognised.
    std::string format;
};

// Reads at most the first 1 KiB of `head`.
PictureSignature SignatureOf(std::string_view head);

}  // namespace lomtrak
