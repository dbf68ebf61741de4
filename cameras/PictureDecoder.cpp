#include "cameras/PictureDecoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace lomtrak::ui {

namespace {

// The JPEG reader fills a picture cut short with grey and calls it read; a whole JPEG ends with
// its end-of-image marker after the last scan (an EXIF thumbnail's marker comes before it, and
// tables before the first scan may hold the same two bytes).
bool CutShort(const QByteArray& data, const QByteArray& format) {
    if (format != "JPEG") return false;
    const qsizetype scan = data.lastIndexOf("\xFF\xDA");
    return scan < 0 || data.indexOf("\xFF\xD9", scan) < 0;
}

DecodedPicture Decode(const QByteArray& data, QSize maxSize, int allocationLimitMb) {
    DecodedPicture picture;
    picture.bytes = data.size();
    QBuffer device;
    device.setData(data);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    reader.setAllocationLimit(allocationLimitMb);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) {
        picture.problem = DecodedPicture::Problem::Unreadable;
        return picture;
    }
    if (size.width() > maxSize.width() || size.height() > maxSize.height()) {
        reader.setScaledSize(size.scaled(maxSize, Qt::KeepAspectRatio).expandedTo({1, 1}));
    }
    picture.format = reader.format().toUpper();
    const QImage image = reader.read();
    if (image.isNull() || CutShort(data, picture.format)) {
        picture.problem = DecodedPicture::Problem::Unreadable;
        return picture;
    }
    picture.size = size;
    // A thumbnail kept as it is would take 77 kB per entry; as JPEG it takes a few.
    QBuffer out(&picture.thumbnail);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "JPEG", 85);
    return picture;
}

}  // namespace

namespace {

// Runs `work` on the thread pool and tells its result through a decoding object.
template <typename Work>
PictureDecoding* Run(Work work, QObject* parent) {
    auto* decoding = new PictureDecoding(parent);
    auto* watcher = new QFutureWatcher<DecodedPicture>(decoding);
    QObject::connect(watcher, &QFutureWatcherBase::finished, decoding,
                     [decoding, watcher] { emit decoding->finished(watcher->result()); });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
    return decoding;
}

}  // namespace

PictureDecoders::PictureDecoders(const DecodeLimits& limits, QObject* parent)
    : QObject(parent), limits_(limits) {}

PictureDecoders::~PictureDecoders() = default;

PictureDecoding* PictureDecoders::decode(QByteArray data, QObject* parent) {
    return Run(
        [data = std::move(data), limits = limits_] {
            return Decode(data, limits.thumbnail, limits.allocationLimitMb);
        },
        parent);
}

PictureDecoding* PictureDecoders::decodeFile(const QString& path, QObject* parent) {
    return Run(
        [path, limits = limits_] {
            DecodedPicture picture;
            const QFileInfo info(path);
            if (!info.exists()) {
                picture.problem = DecodedPicture::Problem::FileMissing;
                return picture;
            }
            QFile file(path);
            if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
                picture.problem = DecodedPicture::Problem::FileUnreadable;
                return picture;
            }
            if (file.size() > limits.maxBytes) {
                picture.problem = DecodedPicture::Problem::TooLarge;
                return picture;
            }
            return Decode(file.readAll(), limits.thumbnail, limits.allocationLimitMb);
        },
        parent);
}

}  // namespace lomtrak::ui
