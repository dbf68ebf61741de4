#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QSize>
#include <QString>

namespace lomtrak::ui {

// A picture read into a thumbnail: what the camera check reports of it.
struct DecodedPicture {
    enum class Problem {
        None,
        Unreadable,     // a picture's format, but it cannot be read (cut short, damaged)
        NotPicture,     // not one of the camera picture formats; `format` names what it is
        TooManyPixels,  // `size` is over the pixel limit: refused before decoding
        FileMissing,
        FileUnreadable,
        NotRegularFile,  // a device, FIFO, socket or folder: never read
        TooLarge,        // a local file over the byte cap
    };
    Problem problem = Problem::None;
    QByteArray format;       // "JPEG", "PNG" … as the image reader names it
    QSize size;              // of the picture itself
    qint64 bytes = 0;        // of the picture's data
    QByteArray thumbnail;    // at most the thumbnail size asked for, stored as a small JPEG
    QByteArray hash;         // SHA-256 of the picture's data
    QByteArray fingerprint;  // of its pixels (core/picture_fingerprint.h)
};

// The limits every decode keeps.
struct DecodeLimits {
    QSize thumbnail{160, 120};
    qint64 maxBytes = 20 * 1024 * 1024;  // of a local file
    qint64 maxPixels = 50'000'000;
    int allocationLimitMb = 64;
};

// One decode under way. `finished` comes once, on the thread that asked; destroying the object
// first ends the decode at once and nothing is told.
class PictureDecoding : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void finished(const lomtrak::ui::DecodedPicture& picture);
};

// Where one camera check decodes its pictures, never on the user interface thread.
// Destroying it ends every decode still running.
class PictureDecoders : public QObject {
    Q_OBJECT

public:
    explicit PictureDecoders(const DecodeLimits& limits, QObject* parent = nullptr);
    ~PictureDecoders() override;

    // The picture `data`; the returned object belongs to `parent`.
    PictureDecoding* decode(QByteArray data, QObject* parent);
    // A local file: missing, unreadable, not a regular file and larger than the cap are told
    // apart.
    PictureDecoding* decodeFile(const QString& path, QObject* parent);

private:
    DecodeLimits limits_;
};

}  // namespace lomtrak::ui
