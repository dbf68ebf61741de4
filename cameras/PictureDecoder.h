#pragma once

#include <QByteArray>
#include <QObject>
#include <QSize>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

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
    QByteArray format;     // "JPEG", "PNG" … as the image reader names it
    QSize size;            // of the picture itself
    qint64 bytes = 0;      // of the picture's data
    QByteArray thumbnail;  // at most the thumbnail size asked for, stored as a small JPEG
    // Of a picture read (Problem::None):
    QByteArray hash;         // SHA-256 of the picture's data
    QByteArray fingerprint;  // of its pixels (core/picture_fingerprint.h, serialised)
};

// The limits every decode keeps.
struct DecodeLimits {
    QSize thumbnail{160, 120};
    qint64 maxBytes = 20 * 1024 * 1024;  // of a local file (and of any picture's data)
    qint64 maxPixels = 50'000'000;
    int allocationLimitMb = 64;  // the decoder process's image allocation limit
    // Decoder processes at most, each decoding one picture at a time; as many as a check's
    // requests at once, so that no picture waits for another's decode.
    int workers = 8;
    // Each decoder process's address space: a picture built to exhaust memory fails there.
    qint64 addressSpaceMb = 1024;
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

// Where one camera check decodes its pictures: in decoder processes of the program's own
// (lomtrak_decoder beside the modules, core/install_layout.h), started when first needed and kept
// for the next pictures. Deleting a PictureDecoding whose decode runs kills its process at once
// (another starts when needed); destroying the PictureDecoders kills them all. Nothing waits for
// a decode, and the program's own image reader settings are never touched.
class PictureDecoders : public QObject {
    Q_OBJECT

public:
    explicit PictureDecoders(const DecodeLimits& limits, QObject* parent = nullptr);
    ~PictureDecoders() override;

    // The picture `data`; the returned object belongs to `parent`. Data that is not one of the
    // camera picture formats (JPEG, PNG, GIF, BMP, WebP) is refused as NotPicture without
    // being decoded.
    PictureDecoding* decode(QByteArray data, QObject* parent);
    // A local file: missing, unreadable, not a regular file and larger than the cap are told
    // apart. The decoder process reads it, so a file that blocks never blocks the caller.
    PictureDecoding* decodeFile(const QString& path, QObject* parent);

private:
    struct Worker;
    struct Waiting {
        PictureDecoding* decoding;
        QByteArray request;  // its whole frame
    };

    PictureDecoding* enqueue(QByteArray frame, QObject* parent);
    void dispatch();
    Worker* startWorker();
    void readAnswer(quint64 workerId);
    void workerEnded(quint64 workerId);
    void forget(PictureDecoding* decoding);
    std::unique_ptr<Worker> takeWorker(Worker* worker);
    Worker* workerById(quint64 id) const;

    DecodeLimits limits_;
    QString program_;
    std::deque<Waiting> waiting_;
    std::vector<std::unique_ptr<Worker>> workers_;
    quint64 nextWorkerId_ = 1;
    bool closing_ = false;
};

}  // namespace lomtrak::ui
