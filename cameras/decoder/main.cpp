// lomtrak_decoder: decodes camera pictures for the camera module, one request at a time, in a
// process of its own. The module starts it with an address-space limit and kills it when a
// check's time runs out or the user stops, which no decoding thread would allow; a picture built
// to exhaust memory or time costs this process only. See cameras/DecoderProtocol.h.
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "cameras/DecoderProtocol.h"
#include "core/picture_fingerprint.h"
#include "core/picture_signature.h"

namespace lomtrak::ui::decoder {
namespace {

using Problem = DecodedPicture::Problem;

// A JPEG is decoded reduced (by 2, 4 or 8, which its decoder does almost for free) until its
// longer side fits this: enough for the fingerprint's blocks and the thumbnail.
constexpr int kWorkingSide = 320;
constexpr qsizetype kSignatureLook = 1024;

bool ReadExactly(int fd, char* to, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, to, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        to += n;
        size -= n;
    }
    return true;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* from = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, from, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        from += n;
        left -= n;
    }
    return true;
}

QByteArray Sha256(const QByteArray& data) {
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()),
                   reinterpret_cast<unsigned char*>(digest.data()), &size, EVP_sha256(),
                   nullptr) != 1) {
        return {};
    }
    digest.truncate(size);
    return digest;
}

// The JPEG reader fills a picture cut short with grey and calls it read; a whole JPEG ends with
// its end-of-image marker after the last scan (an EXIF thumbnail's marker comes before it, and
// tables before the first scan may hold the same two bytes).
// Searched from the end, where the marker is, and then only what follows it for a later scan.
bool CutShort(const QByteArray& data, const QByteArray& format) {
    if (format != "JPEG") return false;
    const qsizetype end = data.lastIndexOf("\xFF\xD9");
    return end < 0 || data.indexOf("\xFF\xDA") < 0 || data.indexOf("\xFF\xDA", end) >= 0;
}

QByteArray Fingerprint(const QImage& decoded, QSize size) {
    const QImage image = decoded.format() == QImage::Format_Grayscale8 ||
                                 decoded.format() == QImage::Format_RGB32 ||
                                 decoded.format() == QImage::Format_ARGB32
                             ? decoded
                             : decoded.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    PictureFingerprint print;
    if (image.format() == QImage::Format_Grayscale8) {
        print = FingerprintOf(image.constBits(), width, height, image.bytesPerLine(), size.width(),
                              size.height());
    } else {
        std::vector<std::uint8_t> luma(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            std::uint8_t* out = luma.data() + static_cast<std::size_t>(y) * width;
            for (int x = 0; x < width; ++x) {
                const QRgb p = line[x];
                out[x] = static_cast<std::uint8_t>(
                    (77 * qRed(p) + 150 * qGreen(p) + 29 * qBlue(p) + 128) >> 8);
            }
        }
        print = FingerprintOf(luma.data(), width, height, width, size.width(), size.height());
    }
    return QByteArray::fromStdString(SerializeFingerprint(print));
}

QByteArray Thumbnail(const QImage& image, QSize size, QSize box) {
    QSize target = size;
    if (size.width() > box.width() || size.height() > box.height()) {
        target = size.scaled(box, Qt::KeepAspectRatio).expandedTo({1, 1});
    }
    const QImage thumbnail = image.size() == target ? image
                                                    : image.scaled(target, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation);
    // A thumbnail kept as it is would take 77 kB per entry; as JPEG it takes a few. Huffman
    // tables made for the picture take a tenth less than the standard ones, for the same pixels.
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, "jpeg");
    writer.setQuality(85);
    writer.setOptimizedWrite(true);
    writer.write(thumbnail);
    return bytes;
}

DecodedPicture Decode(const QByteArray& data, const DecodeLimits& limits) {
    DecodedPicture picture;
    picture.bytes = data.size();
    const PictureSignature signature =
        SignatureOf(std::string_view(data.constData(), std::min(data.size(), kSignatureLook)));
    picture.format = QByteArray::fromStdString(signature.format);
    if (!signature.cameraPicture) {
        picture.problem = Problem::NotPicture;
        return picture;
    }
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    // Only the reader of the format the bytes show is asked: no other plug-in is loaded or
    // shown the data.
    QImageReader reader(&device, picture.format.toLower());
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid()) {
        picture.problem = Problem::Unreadable;
        return picture;
    }
    picture.size = size;
    if (qint64(size.width()) * size.height() > limits.maxPixels) {
        picture.problem = Problem::TooManyPixels;
        return picture;
    }
    if (signature.format == "JPEG") {
        int reduction = 1;
        while (reduction < 8 && std::max(size.width(), size.height()) / reduction > kWorkingSide) {
            reduction *= 2;
        }
        if (reduction > 1) {
            reader.setScaledSize(QSize(std::max(1, size.width() / reduction),
                                       std::max(1, size.height() / reduction)));
        }
    }
    const QImage image = reader.read();
    if (image.isNull() || CutShort(data, picture.format)) {
        picture.problem = Problem::Unreadable;
        return picture;
    }
    picture.hash = Sha256(data);
    picture.fingerprint = Fingerprint(image, size);
    picture.thumbnail = Thumbnail(image, size, limits.thumbnail);
    return picture;
}

DecodedPicture Refused(Problem problem) {
    DecodedPicture picture;
    picture.problem = problem;
    return picture;
}

Problem OpenFailure(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP ? Problem::FileMissing
                                                                 : Problem::FileUnreadable;
}

// Only a regular file is read: a device may never end (/dev/zero), a FIFO may never be written
// to, a socket cannot be opened. Opening does not wait for a FIFO's writer.
DecodedPicture DecodeFile(const QByteArray& path, const DecodeLimits& limits) {
    struct stat status {};
    if (::stat(path.constData(), &status) != 0) return Refused(OpenFailure(errno));
    if (!S_ISREG(status.st_mode)) return Refused(Problem::NotRegularFile);
    if (status.st_size > limits.maxBytes) return Refused(Problem::TooLarge);
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Refused(OpenFailure(errno));
    QByteArray data;
    Problem problem = Problem::None;
    if (::fstat(fd, &status) != 0) {
        problem = Problem::FileUnreadable;
    } else if (!S_ISREG(status.st_mode)) {
        problem = Problem::NotRegularFile;
    } else {
        // The file may have grown since it was measured.
        data.resize(std::min<qint64>(status.st_size, limits.maxBytes) + 1);
        qint64 filled = 0;
        for (;;) {
            if (filled == data.size()) {
                if (filled > limits.maxBytes) {
                    problem = Problem::TooLarge;
                    break;
                }
                data.resize(std::min<qint64>(filled * 2, limits.maxBytes + 1));
            }
            const ssize_t n = ::read(fd, data.data() + filled, size_t(data.size() - filled));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) problem = Problem::FileUnreadable;
            if (n <= 0) break;
            filled += n;
        }
        data.truncate(filled);
    }
    ::close(fd);
    if (problem != Problem::None) return Refused(problem);
    return Decode(data, limits);
}

int Serve(const DecodeLimits& limits) {
    // A path is short; a picture is never more than the byte cap.
    const qint64 maxRequest = 1 + std::max<qint64>(limits.maxBytes, 64 * 1024);
    char header[kFrameHeader];
    QByteArray body;
    while (ReadExactly(STDIN_FILENO, header, kFrameHeader)) {
        const quint32 length = FrameLength(header);
        if (length < 1 || length > maxRequest) return 3;
        body.resize(length);
        if (!ReadExactly(STDIN_FILENO, body.data(), length)) return 3;
        const QByteArray payload = body.sliced(1);
        const DecodedPicture picture = Request(body[0]) == Request::File
                                           ? DecodeFile(payload, limits)
                                           : Decode(payload, limits);
        if (!WriteAll(STDOUT_FILENO, Frame(AnswerBody(picture)))) return 4;
    }
    return 0;
}

}  // namespace
}  // namespace lomtrak::ui::decoder

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const auto limits = lomtrak::ui::decoder::ParseArguments(arguments);
    if (!limits) return 2;
    // This process's own limit: the program's is never touched.
    QImageReader::setAllocationLimit(limits->allocationLimitMb);
    return lomtrak::ui::decoder::Serve(*limits);
}
