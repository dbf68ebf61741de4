/*
 * Holds one line per table row with the result of its camera check, and serves the lines as a Qt
 * model. lines_ is indexed by table row, with row 0 an unused place for the headings, so model
 * rows are one lower. A line's id changes with a new check and turns away late answers; its key
 * stays through rechecks and moves, and ties it to the pictures it shares. setOutcome updates
 * freshness, then sharing, and then lets judge set the state. The table's notices keep lines_,
 * ids_ and keys_ in step.
 */
#include "ui/cameras/CameraLines.h"

#include <QBrush>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>
#include <optional>

#include "core/picture_fingerprint.h"
#include "ui/cameras/CameraHistoryLink.h"
#include "ui/grid/CellTint.h"
#include "ui/program/TextCodec.h"

namespace lomtrak::ui {

namespace {

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A violet, apart from the list check's red.
QBrush UnreachableTint() { return CellTint(QColor(140, 70, 230), 0.22, 0.38); }

CameraLines::State StateOf(CameraOutcome::State state) {
    switch (state) {
        case CameraOutcome::State::Answers:
            return CameraLines::State::Answers;
        case CameraOutcome::State::Unreachable:
            return CameraLines::State::Unreachable;
        case CameraOutcome::State::Skipped:
            break;
    }
    return CameraLines::State::Skipped;
}

const Clock& SystemClockOnce() {
    // clock_ keeps a pointer, so the default clock needs an address that lasts for the whole run.
    static const Clock clock = SystemClock;
    return clock;
}

qint64 MsOf(const Moment& moment) { return qint64(moment.unixTime) * 1000 + moment.millisecond; }

// The local offsets the texts use: the system's per instant when the clock keeps the system's
// time zone, so that a time before a change of summer time keeps its own; else (a test's fixed
// clock) the clock's own offset.
LocalOffset OffsetOf(const Moment& now) {
    // The clock's local date and time are counted as if they were UTC, so their difference from
    // unixTime is the offset: 14:00:00 local at 12:00:00 UTC gives 7200 seconds.
    const qint64 local =
        (QDate(now.year, now.month, now.day).toJulianDay() - QDate(1970, 1, 1).toJulianDay()) *
            86400 +
        now.hour * 3600 + now.minute * 60 + now.second;
    const int offset = static_cast<int>(local - qint64(now.unixTime));
    if (offset == SystemLocalOffset(MsOf(now))) return SystemLocalOffset;
    return [offset](std::int64_t) { return offset; };
}

// A picture key (CameraLines::PictureKey) as the freshness rules hold it.
std::optional<PictureHash> HashOfKey(const QByteArray& key) {
    PictureHash hash;
    if (key.size() != qsizetype(hash.size())) return std::nullopt;
    std::copy(key.begin(), key.end(), hash.begin());
    return hash;
}

std::optional<std::int64_t> LastModifiedMs(const CameraOutcome& outcome) {
    QDateTime time = outcome.lastModifiedTime;
    if (!time.isValid() && !outcome.lastModified.isEmpty()) {
        time = QDateTime::fromString(QString::fromLatin1(outcome.lastModified).trimmed(),
                                     Qt::RFC2822Date);
    }
    if (!time.isValid()) return std::nullopt;
    return time.toMSecsSinceEpoch();
}

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

CameraLines::State VerdictOf(Freshness freshness) {
    switch (freshness) {
        case Freshness::kFrozen:
            return CameraLines::State::Frozen;
        case Freshness::kStale:
            return CameraLines::State::Stale;
        case Freshness::kPlaceholder:
            return CameraLines::State::Placeholder;
        case Freshness::kFresh:
            break;
    }
    return CameraLines::State::Answers;
}

}  // namespace

CameraLines::CameraLines(EntryTable& table, const TextCodec& codec, QObject* parent)
    : QAbstractTableModel(parent), table_(table), codec_(codec), clock_(&SystemClockOnce()) {
    // A line for every data row the table already has, so that its notices find them.
    lines_.resize(1);
    for (int row = 1; row < table_.RowCount(); ++row) {
        lines_.push_back(freshLine(row));
        count(State::Waiting, +1);
    }
    table_.AddListener(this);
}

CameraLines::~CameraLines() { table_.RemoveListener(this); }

// Registers a new line under its id and key but leaves lines_ and counts_ to the caller. Path and
// format are copied so that RowsChanged can tell an edit of them from other changes. The key
// starts equal to the id and, unlike it, survives recheck.
CameraLines::Line CameraLines::freshLine(int row) {
    Line line;
    line.id = nextId_++;
    line.status = Text(kCameraWaiting);
    line.path = std::string(table_.Cell(kPath, row));
    line.format = std::string(table_.Cell(kFormat, row));
    line.key = line.id;
    ids_.insert(line.id, row);
    keys_.insert(line.key, row);
    return line;
}

void CameraLines::count(State state, int delta) {
    switch (state) {
        case State::Waiting:
            counts_.waiting += delta;
            break;
        case State::Answers:
            counts_.answering += delta;
            break;
        case State::Unreachable:
            counts_.unreachable += delta;
            break;
        case State::Skipped:
            counts_.skipped += delta;
            break;
        case State::Frozen:
            counts_.frozen += delta;
            break;
        case State::Stale:
            counts_.stale += delta;
            break;
        case State::Placeholder:
            counts_.placeholder += delta;
            break;
    }
}

// Takes the line out of its old state's count before adding it to the new one, so the counts add
// up to the number of lines. The line must have been counted before it comes here.
void CameraLines::setState(Line& line, State state) {
    count(line.state, -1);
    line.state = state;
    count(state, +1);
}

void CameraLines::renewAll() {
    beginResetModel();
    // The keys are needed to clear the pictures, so this runs before lines_ is emptied. Sharing
    // needs no judging afterwards, since no old line is left.
    for (const Line& line : lines_) placeholders_.Clear(line.key);
    sharers_.clear();
    lines_.clear();
    lines_.reserve(static_cast<std::size_t>(table_.RowCount()));
    lines_.emplace_back();
    ids_.clear();
    keys_.clear();
    pixmaps_.clear();
    counts_ = {};
    for (int row = 1; row < table_.RowCount(); ++row) {
        lines_.push_back(freshLine(row));
        count(State::Waiting, +1);
    }
    endResetModel();
    emit marksChanged(1, lineCount());
    emit countsChanged();
}

// Starts the line over with a new id, a new key and no picture. The other sharers of its old
// picture are judged at the end, when the line no longer counts among them.
quint64 CameraLines::renew(int row) {
    SharingBefore before;
    leaveSharing(at(row), before);
    Line& line = at(row);
    placeholders_.Clear(line.key);
    ids_.remove(line.id);
    keys_.remove(line.key);
    pixmaps_.remove(line.id);
    const State old = line.state;
    line = freshLine(row);
    // freshLine replaced the whole line, so the old state is put back for setState to uncount:
    // from Answers, answering goes down by 1 and waiting up by 1.
    line.state = old;
    setState(line, State::Waiting);
    linesChanged(row, row);
    resolveSharing(before);
    emit countsChanged();
    return line.id;
}

// Gives the line a new id for another check while its state, picture and key stay. The outcome of
// the former check then finds no line and is dropped.
quint64 CameraLines::recheck(int row) {
    Line& line = at(row);
    ids_.remove(line.id);
    // The decoded picture moves to the new id instead of being decoded again; one no longer in the
    // cache gives null.
    QPixmap* shown = pixmaps_.take(line.id);
    line.id = nextId_++;
    ids_.insert(line.id, row);
    if (shown != nullptr) pixmaps_.insert(line.id, shown);
    line.rechecking = true;
    line.halted = false;
    line.beganMs = 0;
    return line.id;
}

void CameraLines::addValidators(int row, CameraTarget& target) const {
    const Line& shown = line(row);
    target.ifNoneMatch = shown.etag;
    target.ifModifiedSince = shown.lastModified;
}

// Applies an outcome to the line that waits for it and drops others. What the freshness rules need
// is collected first, then the line's state, thumbnail and validators are set, then sharing is
// updated, and judge comes last.
void CameraLines::setOutcome(quint64 id, const CameraOutcome& outcome) {
    const int row = rowOf(id);
    if (row == 0 || !pending(row)) return;
    Line& line = at(row);
    line.rechecking = false;
    FreshnessAnswer answer;
    // A check whose start wasn't noted counts as begun now; the time is cleared below so that the
    // next check can't use it.
    answer.beganMs = line.beganMs != 0 ? line.beganMs : nowMs();
    answer.lastModifiedMs = LastModifiedMs(outcome);
    answer.intervalMs = intervalMs_;
    line.beganMs = 0;
    // A 304: the last picture stands with its thumbnail and status, and is seen once more.
    if (outcome.notModified && HasPicture(line.state)) {
        // A 304 may leave the validators out; those held then stay in force.
        if (!outcome.etag.isEmpty()) line.etag = outcome.etag;
        if (!outcome.lastModified.isEmpty()) line.lastModified = outcome.lastModified;
        answer.notModified = true;
        FeedAnswer(line.freshness, answer);
        if (judge(row)) {
            linesChanged(row, row);
            emit countsChanged();
        }
        return;
    }
    setState(line, StateOf(outcome.state));
    line.status = outcome.status;
    if (line.thumbnail != outcome.thumbnail) {
        pixmaps_.remove(line.id);
        line.thumbnail = outcome.thumbnail;
    }
    // Validators belong to the picture held: without one the next request asks in full.
    line.etag = outcome.thumbnail.isEmpty() ? QByteArray() : outcome.etag;
    line.lastModified = outcome.thumbnail.isEmpty() ? QByteArray() : outcome.lastModified;
    const std::optional<PictureHash> hash = HashOfKey(PictureKey(outcome));
    if (hash) {
        answer.picture = true;
        answer.hash = *hash;
        // Pixels are compared with the line's old fingerprint, which is therefore replaced after
        // FeedAnswer. Without a fingerprint on both sides samePixels is false.
        answer.samePixels = line.freshness.hasPicture && !line.fingerprint.isEmpty() &&
                            !outcome.fingerprint.isEmpty() &&
                            SamePicture(View(line.fingerprint), View(outcome.fingerprint));
        FeedAnswer(line.freshness, answer);
        line.fingerprint = outcome.fingerprint;
        // The module's bytes may sit in a larger buffer; a line keeps only its own.
        if (line.fingerprint.capacity() > line.fingerprint.size()) line.fingerprint.squeeze();
        showPicture(row, *hash);
    } else {
        // A failure says nothing of the picture: the freshness keeps its run for the next one.
        hidePicture(row);
    }
    // Judged once the sharing is settled, since judge asks placeholders_ for the picture's facts.
    judge(row);
    linesChanged(row, row);
    emit countsChanged();
}

// Notes how many addresses showed the picture before a change, 0 when no line shared it. The first
// note stands, so a batch of leaving lines is compared with the count from before the batch. It
// must run before placeholders_ is altered, as the number is read through a sharer's key.
void CameraLines::noteSharing(const PictureHash& hash, SharingBefore& before) const {
    if (before.count(hash) != 0) return;
    const auto sharers = sharers_.find(hash);
    before[hash] = sharers == sharers_.end() || sharers->second.empty()
                       ? 0
                       : placeholders_.SharedAddresses(sharers->second.front());
}

// Takes the line out of its picture's sharers, noting the count first. The line must still be in
// keys_ and its picture in placeholders_, so callers clear those afterwards.
void CameraLines::leaveSharing(Line& line, SharingBefore& before) {
    if (!line.sharing) return;
    noteSharing(line.shared, before);
    std::vector<quint64>& keys = sharers_[line.shared];
    // The last sharer takes the leaving one's place.
    const quint64 last = keys.back();
    // With keys 11, 12, 13, when 11 leaves slot 0, 13 moves there and takes over the slot number,
    // leaving 13, 12. A line that is itself last just overwrites its own entry. The sharers need
    // not be searched.
    keys[line.slot] = last;
    at(keys_.value(last)).slot = line.slot;
    keys.pop_back();
    if (keys.empty()) sharers_.erase(line.shared);
    line.sharing = false;
}

// Enters the picture a line now shows. Web addresses join the picture's sharers; a line that now
// shows a local file leaves them, but its picture is still handed to placeholders_ under its key.
void CameraLines::showPicture(int row, const PictureHash& hash) {
    SharingBefore before;
    Line& line = at(row);
    if (!(line.sharing && line.shared == hash && line.web)) {
        leaveSharing(line, before);
        if (line.web) {
            noteSharing(hash, before);
            std::vector<quint64>& keys = sharers_[hash];
            line.sharing = true;
            line.shared = hash;
            line.slot = keys.size();
            keys.push_back(line.key);
        }
    } else {
        // The same picture from an address that may have changed.
        noteSharing(hash, before);
    }
    placeholders_.SetPicture(line.key, line.requested, line.web, hash);
    resolveSharing(before);
}

void CameraLines::hidePicture(int row) {
    SharingBefore before;
    leaveSharing(at(row), before);
    placeholders_.Clear(at(row).key);
    resolveSharing(before);
}

// Compares the address counts noted before a change with those now, and judges the sharers of
// pictures that crossed kPlaceholderAddresses in either direction. Were that limit 3, going from 1
// to 2 would do nothing, from 2 to 3 or back would judge the sharers, and from 3 to 4 would just
// refresh their status.
void CameraLines::resolveSharing(const SharingBefore& before) {
    for (const auto& [hash, was] : before) {
        const auto sharers = sharers_.find(hash);
        if (sharers == sharers_.end()) continue;
        const int now = placeholders_.SharedAddresses(sharers->second.front());
        if (now == was || std::max(now, was) < kPlaceholderAddresses) continue;
        if (std::min(now, was) >= kPlaceholderAddresses) {
            // Placeholders before and after: only the number their status tells changed, so
            // neither their state, their tint nor the order; their status cells are told.
            for (const quint64 key : sharers->second) {
                const int row = keys_.value(key);
                emit dataChanged(index(row - 1, kStatusColumn), index(row - 1, kPictureColumn),
                                 {Qt::DisplayRole, Qt::ToolTipRole});
            }
            continue;
        }
        bool counted = false;
        for (const quint64 key : sharers->second) {
            const int row = keys_.value(key);
            // The |= has judge run for every sharer, where || would stop at the first change.
            counted |= judge(row);
            linesChanged(row, row);
        }
        if (counted) emit countsChanged();
    }
}

// Sets the line's state from its freshness run and its picture's facts, and tells whether it
// changed; sending the notices is the caller's task. A line whose state has no picture is left
// alone.
bool CameraLines::judge(int row) {
    Line& line = at(row);
    if (!HasPicture(line.state)) return false;
    const State verdict = VerdictOf(Judge(line.freshness, placeholders_.Facts(line.key)));
    if (verdict == line.state) return false;
    setState(line, verdict);
    return true;
}

void CameraLines::setAddress(quint64 id, const QString& address) {
    const int row = rowOf(id);
    if (row == 0 || at(row).address == address) return;
    at(row).address = address;
    const QModelIndex cell = index(row - 1, kAddressColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void CameraLines::setTarget(quint64 id, const CameraTarget& target) {
    const int row = rowOf(id);
    if (row == 0) return;
    Line& line = at(row);
    // A target with a file is a local one. showPicture uses both fields when the answer comes, so
    // the target must be set before the outcome.
    line.web = target.file.isEmpty();
    line.requested = line.web ? target.url.toString(QUrl::FullyEncoded).toStdString()
                              : target.file.toStdString();
    setAddress(id, target.shown);
}

void CameraLines::began(quint64 id) {
    if (const int row = rowOf(id); row != 0) at(row).beganMs = nowMs();
}

qint64 CameraLines::nowMs() const { return MsOf((*clock_)()); }

// Ends the waiting: lines in Waiting become skipped and halted, while a line under recheck just
// stops being pending and keeps its verdict.
void CameraLines::stopWaiting() {
    const QString stopped = Text(CameraSkippedStatus(kReasonStopped));
    // The range starts out empty, so without a waiting line no row notice goes out. Waiting lines
    // at rows 4 and 9 give one notice for 4 to 9, the rows between included.
    int first = lineCount() + 1;
    int last = 0;
    for (int row = 1; row <= lineCount(); ++row) {
        Line& line = at(row);
        line.rechecking = false;
        if (line.state != State::Waiting) continue;
        setState(line, State::Skipped);
        line.status = stopped;
        line.halted = true;
        first = std::min(first, row);
        last = row;
    }
    if (last >= first) linesChanged(first, last);
    emit countsChanged();
}

void CameraLines::historyChanged(int firstRow, int lastRow) {
    if (firstRow > lastRow) return;
    emit dataChanged(index(firstRow - 1, kLastOkColumn), index(lastRow - 1, kStripColumn));
}

void CameraLines::linesChanged(int firstRow, int lastRow) {
    emit dataChanged(index(firstRow - 1, 0), index(lastRow - 1, columnCount() - 1));
    emit marksChanged(firstRow, lastRow);
}

// ---- The table's notices -------------------------------------------------------------------

void CameraLines::RowCountChanged(int oldCount, int newCount) {
    // Row 0 holds the headings and never has a line, even while a table is still being made.
    oldCount = std::max(oldCount, 1);
    newCount = std::max(newCount, 1);
    if (newCount == oldCount) return;
    if (newCount > oldCount) {
        // Going from 5 table rows to 8 adds rows 5 to 7, which are model rows 4 to 6.
        beginInsertRows({}, oldCount - 1, newCount - 2);
        for (int row = oldCount; row < newCount; ++row) {
            lines_.push_back(freshLine(row));
            count(State::Waiting, +1);
        }
        endInsertRows();
        emit countsChanged();
        for (int row = oldCount; row < newCount; ++row) {
            emit lineStale(at(row).id);
        }
        return;
    }
    // The lines that stay and shared a picture with those going are judged once, after.
    SharingBefore before;
    // The leaving lines give up their pictures while lines_ and keys_ are whole, since a line in
    // another row may have to take over a slot.
    for (int row = newCount; row < oldCount; ++row) {
        leaveSharing(at(row), before);
        placeholders_.Clear(at(row).key);
    }
    beginRemoveRows({}, newCount - 1, oldCount - 2);
    for (int row = newCount; row < oldCount; ++row) {
        const Line& line = at(row);
        count(line.state, -1);
        ids_.remove(line.id);
        keys_.remove(line.key);
        pixmaps_.remove(line.id);
        emit lineDropped(line.id);
    }
    lines_.resize(static_cast<std::size_t>(newCount));
    endRemoveRows();
    // The model is consistent again here, so judging can send notices for the rows that stay.
    resolveSharing(before);
    emit countsChanged();
}

// Lines whose copied path or format no longer matches the table are started over with a new id. An
// edited name needs no new check, as it is read from the table when shown.
void CameraLines::RowsChanged(int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, lineCount());
    for (int row = firstRow; row <= lastRow; ++row) {
        const Line& line = at(row);
        const bool stale =
            line.path != table_.Cell(kPath, row) || line.format != table_.Cell(kFormat, row);
        if (!stale) continue;
        // Saved beforehand, because line refers to the entry that renew overwrites.
        const quint64 old = line.id;
        const quint64 id = renew(row);
        emit lineDropped(old);
        emit lineStale(id);
    }
    if (lastRow >= firstRow) {
        emit dataChanged(index(firstRow - 1, kNameColumn), index(lastRow - 1, kNameColumn),
                         {Qt::DisplayRole});
    }
}

// Moves lines with their results and ids, so a check under way still finds its line. The sign of
// by alone counts: the lines step one row, and the one at the end they move towards goes to the
// other end.
void CameraLines::RowsShifted(int firstRow, int lastRow, int by) {
    const auto begin = lines_.begin();
    if (by > 0) {
        lastRow = std::min(lastRow, lineCount());
        // For rows 2 to 5, the line at 5 goes to 2, and those at 2 to 4 move to 3 to 5.
        std::rotate(begin + firstRow, begin + lastRow, begin + lastRow + 1);
    } else {
        lastRow = std::min(lastRow + 1, lineCount());
        std::rotate(begin + firstRow, begin + firstRow + 1, begin + lastRow + 1);
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        ids_[at(row).id] = row;
        keys_[at(row).key] = row;
    }
    linesChanged(firstRow, lastRow);
}

// Sharers are listed by key and slots travel with their lines, so ids_ and keys_ are what has to
// follow the swap.
void CameraLines::RowsSwapped(int a, int b) {
    std::swap(at(a), at(b));
    ids_[at(a).id] = a;
    ids_[at(b).id] = b;
    keys_[at(a).key] = a;
    keys_[at(b).key] = b;
    linesChanged(a, a);
    linesChanged(b, b);
}

void CameraLines::TableReset() {
    renewAll();
    emit renewed();
}

// ---- The window's table --------------------------------------------------------------------

int CameraLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : lineCount();
}

int CameraLines::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QPixmap CameraLines::thumbnailOf(int row) const {
    const Line& line = lines_[static_cast<std::size_t>(row)];
    if (line.thumbnail.isEmpty()) return {};
    if (const QPixmap* kept = pixmaps_.object(line.id)) return *kept;
    auto* pixmap = new QPixmap;
    pixmap->loadFromData(line.thumbnail, "JPEG");
    // Copied before the insert, because the cache then owns the pixmap and may delete it. Bytes
    // that don't decode leave a null pixmap.
    const QPixmap shown = *pixmap;
    pixmaps_.insert(line.id, pixmap);
    return shown;
}

QString CameraLines::changeText(const Line& line) const {
    if (!line.freshness.hasPicture) return {};
    const Moment now = (*clock_)();
    return Text(ChangeTimeText(line.freshness.lastChangeMs, MsOf(now), OffsetOf(now)));
}

// Gives the picture's key, empty for a failure or a 304. A hash of the right size is used as it
// is; one of another size is hashed with SHA-256, and so are the thumbnail's bytes when there is
// no hash.
QByteArray CameraLines::PictureKey(const CameraOutcome& outcome) {
    if (outcome.state != CameraOutcome::State::Answers || outcome.notModified) return {};
    if (outcome.pictureHash.size() == qsizetype(PictureHash().size())) return outcome.pictureHash;
    const QByteArray& known =
        outcome.pictureHash.isEmpty() ? outcome.thumbnail : outcome.pictureHash;
    if (known.isEmpty()) return {};
    return QCryptographicHash::hash(known, QCryptographicHash::Sha256);
}

void CameraLines::setPlaceholderMarked(const QByteArray& pictureHash, bool marked) {
    const std::optional<PictureHash> hash = HashOfKey(pictureHash);
    // CameraHistoryLink::take calls this for each recorded outcome with a marked picture; when the
    // mark is already known, the walk through the lines is spared.
    if (!hash || placeholders_.IsMarked(*hash) == marked) return;
    if (marked) {
        placeholders_.Mark(*hash);
    } else {
        placeholders_.Unmark(*hash);
    }
    // A mark is the user's rare command, and local files showing the picture count too: every
    // line is looked at once.
    bool judged = false;
    for (int row = 1; row <= lineCount(); ++row) {
        const Line& shown = line(row);
        // The picture is compared through the freshness run, not looked up in sharers_, which has
        // no local files.
        if (!shown.freshness.hasPicture || shown.freshness.hash != *hash) continue;
        if (judge(row)) {
            linesChanged(row, row);
            judged = true;
        }
    }
    if (judged) emit countsChanged();
}

bool CameraLines::isPlaceholderMarked(const QByteArray& pictureHash) const {
    const std::optional<PictureHash> hash = HashOfKey(pictureHash);
    return hash && placeholders_.IsMarked(*hash);
}

void CameraLines::seedFreshness(int row, const QByteArray& pictureHash, qint64 firstSeenMs,
                                qint64 changedMs, int sameAnswers) {
    const std::optional<PictureHash> hash = HashOfKey(pictureHash);
    Line& line = at(row);
    // What the line has seen itself outranks the history, and a row without a usable hash, time or
    // count is ignored.
    if (!hash || line.freshness.hasPicture || firstSeenMs <= 0 || sameAnswers <= 0) return;
    line.freshness.hasPicture = true;
    line.freshness.hash = *hash;
    line.freshness.firstSeenMs = firstSeenMs;
    line.freshness.lastSeenMs = firstSeenMs;
    line.freshness.lastChangeMs = changedMs > 0 ? changedMs : firstSeenMs;
    line.freshness.sameAnswers = sameAnswers;
    line.freshness.intervalMs = intervalMs_;
    const QModelIndex cell = index(row - 1, kChangeColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole, kSortRole});
}

QString CameraLines::statusText(int row) const {
    const Line& shown = line(row);
    // These verdicts are worded anew at each call, because their text is made from the present
    // time and the picture's current facts; other states return the status stored on the line.
    if (shown.state != State::Frozen && shown.state != State::Stale &&
        shown.state != State::Placeholder) {
        return shown.status;
    }
    const Moment now = (*clock_)();
    return Text(
        FreshnessStatus(shown.freshness, placeholders_.Facts(shown.key), MsOf(now), OffsetOf(now)));
}

QVariant CameraLines::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const int row = index.row() + 1;
    const Line& line = lines_[static_cast<std::size_t>(row)];
    if (role == kStateRole) return static_cast<int>(line.state);
    if (role == Qt::DecorationRole && index.column() == kPictureColumn) return thumbnailOf(row);
    // The columns from kLastOkColumn on belong to the history, and are empty without one. The
    // strip role goes there from the other columns too.
    if (role == kStripRole || index.column() >= kLastOkColumn) {
        return history_ != nullptr ? history_->data(row, index.column(), role) : QVariant();
    }
    if (role == kSortRole && index.column() == kChangeColumn) {
        return line.freshness.hasPicture ? QVariant(qint64(line.freshness.lastChangeMs))
                                         : QVariant(qint64(-1));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case kRowColumn:
            return row;
        case kNameColumn:
            return codec_.Decode(table_.Cell(kName, row));
        case kStatusColumn:
            return statusText(row);
        case kPictureColumn:
            // A tile of the wall tells its status as the table's line does.
            return role == Qt::ToolTipRole ? QVariant(statusText(row)) : QVariant();
        case kChangeColumn:
            return changeText(line);
        case kAddressColumn:
            return line.address;
        default:
            return {};
    }
}

QVariant CameraLines::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::InitialSortOrderRole) return Qt::AscendingOrder;
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    // The order must follow the column constants, as the section is the index.
    static const QString kHeadings[] = {
        QStringLiteral("Řádek"),        QStringLiteral("Nazev"),      QStringLiteral("Stav"),
        QStringLiteral("Náhled"),       QStringLiteral("Změna"),      QStringLiteral("Adresa"),
        QStringLiteral("Naposledy OK"), QStringLiteral("Dostupnost"), QStringLiteral("24 hodin")};
    return section >= 0 && section < kColumnCount ? kHeadings[section] : QVariant();
}

QVariant CameraLines::pathTint(int row) const {
    // Row 0, the headings, and rows past the last line have no tint.
    if (row < 1 || row > lineCount()) return {};
    return IsProblem(line(row).state) ? QVariant(UnreachableTint()) : QVariant();
}

QString CameraLines::pathStatus(int row) const {
    if (row < 1 || row > lineCount()) return {};
    const State state = line(row).state;
    const bool told = state != State::Waiting && state != State::Skipped;
    return told ? statusText(row) : QString();
}

}  // namespace lomtrak::ui
