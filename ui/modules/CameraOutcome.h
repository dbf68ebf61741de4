#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace lomtrak::ui {

// The limits a camera check keeps, so that no entry can hang it or eat the machine. Tests pass
// shorter ones; the program uses the defaults.
struct CameraLimits {
    int silenceMs = 10'000;              // nothing arrived for this long: the camera failed
    int totalMs = 30'000;                // the whole answer took longer: failed
    qint64 maxBytes = 20 * 1024 * 1024;  // a body past this is cut off: failed
    int maxRunning = 8;                  // requests at once
    int maxPerHost = 2;                  // requests at once to one server
    QSize thumbnail{160, 120};           // largest thumbnail
    // A picture needing more memory than this (MB) is refused before it is decoded.
    int allocationLimitMb = 64;
    // A picture of more pixels than this is refused before it is decoded.
    qint64 maxPixels = 50'000'000;
    // After this many consecutive rows of one server failed to connect, the server's remaining
    // rows of the pass are told at once that it does not answer.
    int connectFailuresToGiveUp = 3;
};

// How one entry's check ended.
struct CameraOutcome {
    enum class State { Answers, Unreachable, Skipped };

    static CameraOutcome Of(State state, QString status, QByteArray thumbnail = {}) {
        CameraOutcome outcome;
        outcome.state = state;
        outcome.status = std::move(status);
        outcome.thumbnail = std::move(thumbnail);
        return outcome;
    }

    State state = State::Skipped;
    QString status;        // the whole status line ("Odpovídá: JPEG …", "Nedostupná: …")
    QByteArray thumbnail;  // Answers: the thumbnail as a small JPEG, decoded when shown

    // What the answer carried, for the watch and the camera history.
    int httpStatus = 0;       // of the last answer; 0 for local files and requests never answered
    qint64 milliseconds = 0;  // until the answer arrived (or the check failed)
    qint64 bytes = 0;         // of the picture
    QByteArray pictureHash;   // Answers: SHA-256 of the picture's bytes
    QByteArray fingerprint;   // Answers: of its pixels (core/picture_fingerprint.h)
    QByteArray etag;          // the answer's validators, sent back with the next request
    QByteArray lastModified;  // the Last-Modified header as sent
    QDateTime lastModifiedTime;  // and as read; invalid without one
    // A 304 answer to a conditional request: nothing was read, the last picture stands.
    bool notModified = false;
    // The server was never reached: refused, unknown, or silent before its first byte.
    bool connectFailed = false;
};

}  // namespace lomtrak::ui

Q_DECLARE_METATYPE(lomtrak::ui::CameraOutcome)
