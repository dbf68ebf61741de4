/*
 * Stands between the lines and the stored history. An outcome goes from take to the lines, which
 * judge it, and then as a record to the history; the line is noted in asked_ and, after a short
 * delay, read back together with others through readAsked and readDone. The rows read are kept by
 * path, where data finds them for the history columns, and they also seed the freshness of lines
 * that have no picture yet. The order in take matters: a picture's mark must be known before the
 * lines judge it.
 */
#include "ui/cameras/CameraHistoryLink.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>

#include "ui/cameras/CameraLines.h"
#include "ui/cameras/CameraStripDelegate.h"
#include "ui/program/TextCodec.h"

namespace lomtrak::ui {

namespace {

// Outcomes arriving together (a pass, the watch's round) are read back together.
constexpr int kReadDelayMs = 150;

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

CameraHistoryState StateOf(CameraLines::State state) {
    switch (state) {
        case CameraLines::State::Answers:
            return CameraHistoryState::kAnswers;
        case CameraLines::State::Unreachable:
            return CameraHistoryState::kUnreachable;
        case CameraLines::State::Frozen:
            return CameraHistoryState::kFrozen;
        case CameraLines::State::Stale:
            return CameraHistoryState::kStale;
        case CameraLines::State::Placeholder:
            return CameraHistoryState::kPlaceholder;
        case CameraLines::State::Waiting:
        case CameraLines::State::Skipped:
            break;
    }
    return CameraHistoryState::kSkipped;
}

// The reason of a status line ("Nedostupná: HTTP 404 Not Found"): what follows its first ": ".
QString ReasonOf(const QString& status) {
    // Cutting at the first separator keeps later ones in the reason; a status without one is given
    // whole.
    const qsizetype colon = status.indexOf(QLatin1String(": "));
    return colon < 0 ? status : status.mid(colon + 2);
}

// "14:05:09" today, "6. 3. 2024 14:05:09" before, as the column Změna writes its times.
QString TimeText(qint64 ms, qint64 nowMs) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms);
    const bool today = time.date() == QDateTime::fromMSecsSinceEpoch(nowMs).date();
    return time.toString(today ? QStringLiteral("hh:mm:ss")
                               : QStringLiteral("d. M. yyyy hh:mm:ss"));
}

}  // namespace

CameraHistoryLink::CameraHistoryLink(CameraLines& lines, const TextCodec& codec, QObject* parent)
    : QObject(parent), lines_(lines), codec_(codec), readTimer_(new QTimer(this)) {
    readTimer_->setSingleShot(true);
    connect(readTimer_, &QTimer::timeout, this, &CameraHistoryLink::readAsked);
    lines_.setHistory(this);
}

// The lines ask this object for their history columns, so the pointer is withdrawn before it
// dangles.
CameraHistoryLink::~CameraHistoryLink() { lines_.setHistory(nullptr); }

void CameraHistoryLink::setHistory(CameraHistory* history, Now now) {
    history_ = history;
    now_ = std::move(now);
}

qint64 CameraHistoryLink::now() const {
    return now_ ? now_() : QDateTime::currentMSecsSinceEpoch();
}

QString CameraHistoryLink::addressOf(int row) const { return codec_.Decode(lines_.line(row).path); }

void CameraHistoryLink::take(quint64 id, const CameraOutcome& outcome) {
    const int row = lines_.rowOf(id);
    // An outcome from before a renewal or recheck carries an old id, and a line already answered
    // is no longer pending; neither may be recorded. setOutcome makes the same test for itself.
    const bool waits = row != 0 && lines_.line(row).id == id && lines_.pending(row);
    if (history_ == nullptr || !waits) {
        lines_.setOutcome(id, outcome);
        return;
    }
    const QString address = addressOf(row);
    QByteArray picture = CameraLines::PictureKey(outcome);
    // A 304 brings no picture, so PictureKey is empty and the path's last known picture is looked
    // up for the mark test.
    if (outcome.notModified) {
        picture = pictures_.value(address);
    } else if (!picture.isEmpty()) {
        pictures_.insert(address, picture);
    } else {
        // After an answer without a picture the menu must have nothing to mark.
        pictures_.remove(address);
    }
    if (!picture.isEmpty() && history_->isPlaceholder(picture)) {
        lines_.setPlaceholderMarked(picture, true);
    }
    lines_.setOutcome(id, outcome);
    // record reads the state and the freshness run that setOutcome has just left on the line, so
    // it can't come earlier.
    record(row, outcome);
}

void CameraHistoryLink::record(int row, const CameraOutcome& outcome) {
    const CameraLines::Line& line = lines_.line(row);
    const QString address = addressOf(row);
    CameraHistoryRecord record;
    record.address = address;
    record.timeMs = now();
    record.state = StateOf(line.state);
    if (record.state != CameraHistoryState::kAnswers) {
        record.reason = ReasonOf(lines_.statusText(row));
    }
    record.httpStatus = outcome.httpStatus;
    record.milliseconds = outcome.milliseconds;
    record.bytes = outcome.bytes;
    // A 304's record goes out without a hash, though pictures_ may still hold the path's last one.
    if (!outcome.notModified) record.pictureHash = pictures_.value(address);
    record.etag = outcome.etag;
    if (outcome.lastModifiedTime.isValid()) {
        record.lastModifiedMs = outcome.lastModifiedTime.toMSecsSinceEpoch();
    }
    record.notModified = outcome.notModified;
    // The lines' own verdict on the picture, pixels compared, is the run the history keeps.
    if (line.freshness.hasPicture) {
        // The run outlives a failed check, so the record of a failure can carry the picture seen
        // before it.
        PictureRun run;
        // The hash goes over as raw bytes, not as text.
        run.hash.assign(reinterpret_cast<const char*>(line.freshness.hash.data()),
                        line.freshness.hash.size());
        run.firstSeen = line.freshness.firstSeenMs;
        run.changed = line.freshness.lastChangeMs;
        run.sameCount = line.freshness.sameAnswers;
        record.run = run;
    }
    history_->record(record);

    asked_.append({line.id, address});
    // A running timer is not restarted, so a steady stream of outcomes can't put the read off:
    // those at 0, 60 and 140 ms are read at 150, and one at 160 starts the next wait.
    if (!readTimer_->isActive()) readTimer_->start(kReadDelayMs);
}

void CameraHistoryLink::readAll() {
    // The full read covers what was waiting, so the gathered batch and its timer go.
    readTimer_->stop();
    asked_.clear();
    if (history_ == nullptr) return;
    QList<Asked> asked;
    asked.reserve(lines_.lineCount());
    for (int row = 1; row <= lines_.lineCount(); ++row) {
        asked.append({lines_.line(row).id, addressOf(row)});
    }
    asked_ = std::move(asked);
    readAsked();
}

void CameraHistoryLink::readAsked() {
    if (history_ == nullptr || asked_.isEmpty()) return;
    // Emptying asked_ first lets outcomes that arrive during the read gather for the next one. The
    // batch travels with the callback because the rows are matched to it by position.
    QList<Asked> asked = std::exchange(asked_, {});
    QStringList addresses;
    addresses.reserve(asked.size());
    for (const Asked& one : asked) addresses.append(one.address);
    history_->read(addresses, this,
                   [this, asked = std::move(asked)](const QList<CameraHistoryRow>& rows) {
                       readDone(asked, rows);
                   });
}

void CameraHistoryLink::readDone(const QList<Asked>& asked, const QList<CameraHistoryRow>& rows) {
    QList<int> changed;
    changed.reserve(asked.size());
    for (qsizetype i = 0; i < asked.size() && i < rows.size(); ++i) {
        // The row is stored even when its line is gone, for it belongs to the path.
        rows_.insert(asked[i].address, rows[i]);
        // A line checked again or edited meanwhile is read again after its next answer.
        if (const int row = lines_.rowOf(asked[i].id); row != 0) {
            const CameraHistoryRow& known = rows[i];
            lines_.seedFreshness(row, known.pictureHash, known.firstSeenMs, known.changedMs,
                                 known.sameCount);
            changed.append(row);
        }
    }
    // One notice per run of neighbouring rows: a whole list read is one notice, not thousands.
    std::sort(changed.begin(), changed.end());
    for (qsizetype i = 0; i < changed.size();) {
        // Rows 1, 2, 3 and 7 give the notices 1 to 3 and 7 to 7; the <= in the test also lets a
        // repeated row join its run.
        qsizetype j = i;
        while (j + 1 < changed.size() && changed[j + 1] <= changed[j] + 1) ++j;
        lines_.historyChanged(changed[i], changed[j]);
        i = j + 1;
    }
    emit rowsRead();
}

CameraHistoryRow CameraHistoryLink::rowOf(int row) const { return rows_.value(addressOf(row)); }

QByteArray CameraHistoryLink::pictureOf(int row) const { return pictures_.value(addressOf(row)); }

bool CameraHistoryLink::isMarked(const QByteArray& pictureHash) const {
    return history_ != nullptr && !pictureHash.isEmpty() && history_->isPlaceholder(pictureHash);
}

void CameraHistoryLink::mark(const QByteArray& pictureHash) {
    if (history_ == nullptr || pictureHash.isEmpty()) return;
    // The history learns of the mark first: the notices that the lines then send make the window
    // ask isMarked, which goes to the history.
    history_->markPlaceholder(pictureHash);
    lines_.setPlaceholderMarked(pictureHash, true);
}

void CameraHistoryLink::unmark(const QByteArray& pictureHash) {
    if (history_ == nullptr || pictureHash.isEmpty()) return;
    history_->unmarkPlaceholder(pictureHash);
    lines_.setPlaceholderMarked(pictureHash, false);
}

QVariant CameraHistoryLink::data(int row, int column, int role) const {
    const auto found = rows_.constFind(addressOf(row));
    const CameraHistoryRow* shown = found == rows_.constEnd() ? nullptr : &*found;
    if (role == CameraLines::kStripRole) {
        // The strip is answered whatever the column, as a wall tile asks for it through its
        // picture cell; a path not read yet gives an empty strip.
        return StripCodes(shown != nullptr ? shown->strip : HourStrip{});
    }
    if (role == CameraLines::kSortRole) {
        // Never and no checks sort before any time and any share.
        if (column == CameraLines::kLastOkColumn) {
            return shown != nullptr && shown->lastOkMs ? *shown->lastOkMs : qint64(-1);
        }
        if (column == CameraLines::kAvailabilityColumn) {
            return shown != nullptr && shown->availability24h ? *shown->availability24h : -1;
        }
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (column) {
        case CameraLines::kLastOkColumn:
            if (shown != nullptr && shown->lastOkMs) return TimeText(*shown->lastOkMs, now());
            return Utf8(kNeverOk);
        case CameraLines::kAvailabilityColumn:
            return Utf8(AvailabilityText(shown != nullptr ? shown->availability24h : std::nullopt));
        default:
            return {};
    }
}

}  // namespace lomtrak::ui
