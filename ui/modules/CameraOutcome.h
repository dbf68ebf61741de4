#pragma once

#include <QByteArray>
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
};

// How one entry's check ended.
struct CameraOutcome {
    enum class State { Answers, Unreachable, Skipped };
    State state = State::Skipped;
    QString status;        // the whole status line ("Odpovídá: JPEG …", "Nedostupná: …")
    QByteArray thumbnail;  // Answers: the thumbnail as a small JPEG, decoded when shown
};

}  // namespace lomtrak::ui

Q_DECLARE_METATYPE(lomtrak::ui::CameraOutcome)
