#pragma once

// A picture's pixels as the PNG reader hands them over, stored at build time beside the PNG
// file (tools/render_icons), so that a start reads its pictures without a PNG decoder and
// without Qt's image reader, which scans the image format plug-ins the first time it is used.
// The form is this machine's: a header of five 32-bit numbers (the mark, width, height, QImage
// format, device pixel ratio in hundredths), then the image's bytes, row after row.

#include <QByteArray>
#include <QImage>
#include <array>
#include <cstdint>
#include <cstring>

namespace lomtrak::ui {

inline constexpr std::uint32_t kPicturePixelsMark = 0x4c4b5058;  // "LKPX"

// The pixels file of `image`.
inline QByteArray PicturePixels(const QImage& image) {
    const std::array<std::uint32_t, 5> header = {
        kPicturePixelsMark, std::uint32_t(image.width()), std::uint32_t(image.height()),
        std::uint32_t(image.format()), std::uint32_t(image.devicePixelRatio() * 100 + 0.5)};
    QByteArray bytes(reinterpret_cast<const char*>(header.data()), sizeof header);
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.bytesPerLine());
    return bytes;
}

// The picture of a pixels file, or a null image when `bytes` is not one.
inline QImage PictureFromPixels(const QByteArray& bytes) {
    std::array<std::uint32_t, 5> header{};
    if (bytes.size() < qsizetype(sizeof header)) return {};
    std::memcpy(header.data(), bytes.constData(), sizeof header);
    const auto [mark, width, height, format, ratio] = header;
    if (mark != kPicturePixelsMark || width == 0 || height == 0 || width > 4096 || height > 4096 ||
        format == QImage::Format_Invalid || format >= QImage::NImageFormats)
        return {};
    QImage image{int(width), int(height), QImage::Format(format)};
    if (image.isNull()) return {};
    const qsizetype row = image.bytesPerLine();
    if (bytes.size() != qsizetype(sizeof header) + row * image.height()) return {};
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + sizeof header + row * y, row);
    image.setDevicePixelRatio(ratio / 100.0);
    return image;
}

}  // namespace lomtrak::ui
