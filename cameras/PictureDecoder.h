#pragma once

#include <QByteArray>
#include <QFuture>
#include <QSize>
#include <QString>

namespace lomtrak::ui {

// A picture read into a thumbnail: what the camera check reports of it.
struct DecodedPicture {
    enum class Problem { None, Unreadable, FileMissing, FileUnreadable, TooLarge };
    Problem problem = Problem::None;
    QByteArray format;     // "JPEG", "PNG" … as the image reader names it
    QSize size;            // of the picture itself
    qint64 bytes = 0;      // of the picture's data
    QByteArray thumbnail;  // at most `maxSize`, stored as a small JPEG
};

// Decode on a worker thread (QtConcurrent), never on the user interface thread. The reader
// decodes straight to the thumbnail's size where the format allows it (JPEG), and refuses a
// picture that would need more than `allocationLimitMb` megabytes.
QFuture<DecodedPicture> DecodePicture(QByteArray data, QSize maxSize, int allocationLimitMb);
// A local file: missing, unreadable and larger than `maxBytes` are told apart.
QFuture<DecodedPicture> DecodePictureFile(QString path, qint64 maxBytes, QSize maxSize,
                                          int allocationLimitMb);

}  // namespace lomtrak::ui
