#pragma once

// Camera pictures the tests and benchmarks generate: a scene that can pan, carry sensor noise
// and a clock burnt in, and JPEG bombs written byte by byte (never stored).
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <algorithm>
#include <cmath>
#include <random>

namespace lomtrak::ui::test {

struct SceneFrame {
    int pan = 0;         // pixels the whole scene moved to the left
    unsigned noise = 0;  // seed of noise of +-4 levels on every pixel; 0: none
    int clock = -1;      // seconds of the day shown as hh:mm:ss in the top left; -1: none
};

// Seven-segment digits of `seconds` as hh:mm:ss, white on black, drawn with rectangles only.
inline void DrawClock(QImage& image, int seconds) {
    static constexpr int kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                          0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const QString text = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    const auto fill = [&image](int x, int y, int w, int h, QRgb colour) {
        for (int row = y; row < y + h; ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            std::fill(line + x, line + x + w, colour);
        }
    };
    fill(8, 8, 8 + 16 * text.size(), 36, qRgb(0, 0, 0));
    int x = 14;
    for (const QChar c : text) {
        if (c == QLatin1Char(':')) {
            fill(x + 4, 18, 3, 3, qRgb(255, 255, 255));
            fill(x + 4, 30, 3, 3, qRgb(255, 255, 255));
        } else {
            const int s = kSegments[c.digitValue()];
            const int segments[7][4] = {{2, 0, 8, 2},  {10, 2, 2, 10}, {10, 14, 2, 10},
                                        {2, 24, 8, 2}, {0, 14, 2, 10}, {0, 2, 2, 10},
                                        {2, 12, 8, 2}};
            for (int i = 0; i < 7; ++i) {
                if (s & (1 << i)) {
                    fill(x + segments[i][0], 13 + segments[i][1], segments[i][2], segments[i][3],
                         qRgb(255, 255, 255));
                }
            }
        }
        x += 16;
    }
}

// A street: a sky, houses with windows and a textured road; the same for the same frame.
inline QImage Scene(QSize size, const SceneFrame& frame = {}) {
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 noise(frame.noise);
    std::uniform_int_distribution<int> level(-4, 4);
    const int horizon = size.height() * 2 / 5;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int sx = x + frame.pan;
            int r, g, b;
            if (y < horizon) {
                r = 110 + y * 60 / horizon;
                g = 150 + y * 50 / horizon;
                b = 235;
                const int house = (sx / 90) % 4;
                if (y > horizon - 40 - 25 * house) {
                    const bool window = (sx % 18 < 8) && (y % 16 < 8);
                    r = window ? 240 : 90 + 30 * house;
                    g = window ? 220 : 70 + 20 * house;
                    b = window ? 120 : 60 + 10 * house;
                }
            } else {
                const int t =
                    int(24 * std::sin(sx / 11.0) * std::cos(y / 7.0)) + (sx * 7 + y * 3) % 23;
                r = g = b = 90 + t;
            }
            const int n = frame.noise ? level(noise) : 0;
            line[x] = qRgb(std::clamp(r + n, 0, 255), std::clamp(g + n, 0, 255),
                           std::clamp(b + n, 0, 255));
        }
    }
    if (frame.clock >= 0) DrawClock(image, frame.clock);
    return image;
}

inline QByteArray Encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Bits of a JPEG scan, with the 0x00 stuffed after every 0xFF and the last byte padded with 1s.
class ScanBits {
public:
    void put(unsigned value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            byte_ = (byte_ << 1) | ((value >> i) & 1);
            if (++filled_ == 8) flushByte();
        }
    }
    QByteArray finish() {
        while (filled_ != 0) put(1, 1);
        return std::move(bytes_);
    }

private:
    void flushByte() {
        bytes_ += char(byte_);
        if (byte_ == 0xFF) bytes_ += char(0);
        byte_ = 0;
        filled_ = 0;
    }
    QByteArray bytes_;
    unsigned byte_ = 0;
    int filled_ = 0;
};

inline void JpegSegment(QByteArray& out, quint8 marker, const QByteArray& body) {
    const int length = int(body.size()) + 2;
    out += char(0xFF);
    out += char(marker);
    out += char(length >> 8);
    out += char(length & 0xFF);
    out += body;
}

inline QByteArray Big16(int value) {
    return QByteArray{1, char(value >> 8)} + QByteArray{1, char(value & 0xFF)};
}

// A grey progressive JPEG of `width` x `height`: a DC scan of flat blocks and then `acScans`
// scans of a few bytes each that say "every block is empty" again and again. Each such scan
// still walks every block, so a decoder spends time in proportion to their number.
inline QByteArray ProgressiveJpeg(int width, int height, int acScans, bool dcData = true) {
    QByteArray out("\xFF\xD8", 2);
    JpegSegment(out, 0xDB, QByteArray(1, 0) + QByteArray(64, 1));
    JpegSegment(
        out, 0xC2,
        QByteArray(1, 8) + Big16(height) + Big16(width) + QByteArray("\x01\x01\x11\x00", 4));
    // One symbol each, coded as a single 0 bit: DC category 0, and an end-of-band run of
    // 2^14 blocks and more.
    QByteArray tables;
    tables += char(0x00) + QByteArray(1, 1) + QByteArray(15, 0) + char(0x00);
    tables += char(0x10) + QByteArray(1, 1) + QByteArray(15, 0) + char(0xE0);
    JpegSegment(out, 0xC4, tables);
    const qint64 blocks = qint64((width + 7) / 8) * ((height + 7) / 8);
    JpegSegment(out, 0xDA, QByteArray("\x01\x01\x00\x00\x00\x00", 6));
    if (dcData) {
        ScanBits dc;
        for (qint64 i = 0; i < blocks; ++i) dc.put(0, 1);
        out += dc.finish();
    } else {
        out += QByteArray(16, 0);
    }
    ScanBits ac;
    for (qint64 covered = 0; covered < blocks; covered += 32767) {
        ac.put(0, 1);
        ac.put(0x3FFF, 14);
    }
    const QByteArray emptyBands = ac.finish();
    for (int i = 0; i < acScans; ++i) {
        JpegSegment(out, 0xDA, QByteArray("\x01\x01\x00\x01\x3F\x00", 6));
        out += emptyBands;
    }
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

}  // namespace lomtrak::ui::test
