#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

#include "core/camera_history_rules.h"

namespace lomtrak::ui {

// The camera history (Historie kamer) as the program sees it: every answer of a check or of
// the watch kept in a database of the camera module, and what the window reads back. Times are
// milliseconds since 1970-01-01 UTC (QDateTime::toMSecsSinceEpoch); the history keeps them to
// the second.

// One answer of a check.
struct CameraHistoryRecord {
    // The entry's path as the cell holds it ("§t" not expanded), in UTF-8. It is the entry's
    // key: a row moved keeps its history, a path changed starts a new one. Its passwords are
    // never stored (HistoryAddress).
    QString address;
    qint64 timeMs = 0;
    CameraHistoryState state = CameraHistoryState::kSkipped;
    QString reason;  // why it is unreachable or not checked
    int httpStatus = 0;
    qint64 milliseconds = 0;
    qint64 bytes = 0;
    QByteArray pictureHash;  // SHA-256 of the picture's bytes; empty without a picture
    QByteArray etag;
    qint64 lastModifiedMs = 0;  // the answer's Last-Modified; 0 without one
    bool notModified = false;   // a 304: the previous picture stands
    // The watch's own verdict on the picture (it also compares pixels); without one the
    // history follows the bytes (NextRun).
    std::optional<PictureRun> run;
};

// What the window shows of one address.
struct CameraHistoryRow {
    std::optional<qint64> lastOkMs;      // "Naposledy OK"; nothing: "nikdy"
    std::optional<int> availability24h;  // "Dostupnost", percent; nothing: "–"
    std::optional<int> availability7d;
    qint64 checks = 0;  // checks the history holds (up to 90 days)
    HourStrip strip;    // the last 24 hours, the oldest first
    // The entry's picture as the freshness rules left it (times in milliseconds), and the last
    // answer's validators for the next conditional request.
    QByteArray pictureHash;
    qint64 firstSeenMs = 0;
    qint64 changedMs = 0;
    int sameCount = 0;
    QByteArray etag;
    qint64 lastModifiedMs = 0;
};

// Where the history is, how it tells of trouble and what time it is.
struct CameraHistoryOptions {
    QString folder;  // holds kamery.sqlite (the program: AppLocalDataLocation)
    // Now, in milliseconds since 1970 UTC; the system clock when empty. Tests and the
    // benchmark pass a simulated one.
    std::function<qint64()> clock;
    // A message for the user (a damaged file set aside, a folder that cannot be written),
    // told on the thread that opened the history, once for each trouble.
    std::function<void(const QString& message)> problem;
    // Writes are gathered this long into one transaction: a kill loses at most this much.
    int batchMs = 1000;
};

// An open history. Recording only queues: the database is written on a thread of its own.
// Destroying it writes what is queued and closes the database.
class CameraHistory {
public:
    virtual ~CameraHistory() = default;

    // False when the history could not be opened: records are then dropped, reads give
    // empty rows, and marks last for this run only.
    virtual bool keeps() const = 0;
    virtual void record(const CameraHistoryRecord& record) = 0;
    // Reads the rows of `addresses` (paths as the cells hold them), after every record queued
    // before, and hands them in that order to `done` on `context`'s thread; nothing is handed
    // when `context` is gone by then.
    using RowsDone = std::function<void(const QList<CameraHistoryRow>& rows)>;
    virtual void read(const QStringList& addresses, QObject* context, RowsDone done) = 0;

    // Placeholder pictures the user marked ("Označit jako zástupný obrázek"), by hash; kept in
    // the database. isPlaceholder answers at once, from memory.
    virtual void markPlaceholder(const QByteArray& pictureHash) = 0;
    virtual void unmarkPlaceholder(const QByteArray& pictureHash) = 0;
    virtual bool isPlaceholder(const QByteArray& pictureHash) const = 0;

    // Empties the history of every camera ("Vymazat historii kamer"); the marks stay.
    virtual void clear() = 0;
};

}  // namespace lomtrak::ui
