#include "ui/cameras/CameraLines.h"

#include <QBrush>
#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <algorithm>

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
    static const Clock clock = SystemClock;
    return clock;
}

// What an answered picture is known by: its hash, or while the module gives none, its
// thumbnail's (the same picture always makes the same thumbnail). Empty for no picture.
QByteArray PictureKey(const CameraOutcome& outcome) {
    if (outcome.state != CameraOutcome::State::Answers) return {};
    if (!outcome.pictureHash.isEmpty()) return outcome.pictureHash;
    if (outcome.thumbnail.isEmpty()) return {};
    return QCryptographicHash::hash(outcome.thumbnail, QCryptographicHash::Sha256);
}

// Whether `outcome` shows another picture than the one known by `lastKey`: a 304 never does,
// an answer without a picture neither, and a first picture does. The one place that decides
// it, so that a finer comparison can replace it.
bool PictureChanged(const QByteArray& lastKey, const CameraOutcome& outcome) {
    if (outcome.notModified) return false;
    const QByteArray key = PictureKey(outcome);
    return !key.isEmpty() && key != lastKey;
}

QDateTime LocalTime(const Moment& moment) {
    return {QDate(moment.year, moment.month, moment.day),
            QTime(moment.hour, moment.minute, moment.second)};
}

}  // namespace

CameraLines::CameraLines(EntryTable& table, const TextCodec& codec, QObject* parent)
    : QAbstractTableModel(parent), table_(table), codec_(codec), clock_(&SystemClockOnce()) {
    lines_.resize(1);
    table_.AddListener(this);
}

CameraLines::~CameraLines() { table_.RemoveListener(this); }

CameraLines::Line CameraLines::freshLine(int row) {
    Line line;
    line.id = nextId_++;
    line.status = Text(kCameraWaiting);
    line.path = std::string(table_.Cell(kPath, row));
    line.format = std::string(table_.Cell(kFormat, row));
    ids_.insert(line.id, row);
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
    }
}

void CameraLines::setState(Line& line, State state) {
    count(line.state, -1);
    line.state = state;
    count(state, +1);
}

void CameraLines::renewAll() {
    beginResetModel();
    lines_.clear();
    lines_.reserve(static_cast<std::size_t>(table_.RowCount()));
    lines_.emplace_back();
    ids_.clear();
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

quint64 CameraLines::renew(int row) {
    Line& line = at(row);
    ids_.remove(line.id);
    pixmaps_.remove(line.id);
    const State old = line.state;
    line = freshLine(row);
    line.state = old;
    setState(line, State::Waiting);
    linesChanged(row, row);
    emit countsChanged();
    return line.id;
}

quint64 CameraLines::recheck(int row) {
    Line& line = at(row);
    ids_.remove(line.id);
    QPixmap* shown = pixmaps_.take(line.id);
    line.id = nextId_++;
    ids_.insert(line.id, row);
    if (shown != nullptr) pixmaps_.insert(line.id, shown);
    line.rechecking = true;
    line.halted = false;
    return line.id;
}

void CameraLines::addValidators(int row, CameraTarget& target) const {
    const Line& shown = line(row);
    target.ifNoneMatch = shown.etag;
    target.ifModifiedSince = shown.lastModified;
}

void CameraLines::setOutcome(quint64 id, const CameraOutcome& outcome) {
    const int row = rowOf(id);
    if (row == 0 || !pending(row)) return;
    Line& line = at(row);
    line.rechecking = false;
    // A 304: the last picture stands with its thumbnail and status.
    if (outcome.notModified && line.state == State::Answers) {
        if (!outcome.etag.isEmpty()) line.etag = outcome.etag;
        if (!outcome.lastModified.isEmpty()) line.lastModified = outcome.lastModified;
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
    if (PictureChanged(line.pictureKey, outcome)) {
        line.pictureKey = PictureKey(outcome);
        line.changed = (*clock_)();
        line.hasChanged = true;
    }
    linesChanged(row, row);
    emit countsChanged();
}

void CameraLines::setAddress(quint64 id, const QString& address) {
    const int row = rowOf(id);
    if (row == 0 || at(row).address == address) return;
    at(row).address = address;
    const QModelIndex cell = index(row - 1, kAddressColumn);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

void CameraLines::stopWaiting() {
    const QString stopped = Text(CameraSkippedStatus(kReasonStopped));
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
    if (newCount > oldCount) {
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
    beginRemoveRows({}, newCount - 1, oldCount - 2);
    for (int row = newCount; row < oldCount; ++row) {
        const Line& line = at(row);
        count(line.state, -1);
        ids_.remove(line.id);
        pixmaps_.remove(line.id);
        emit lineDropped(line.id);
    }
    lines_.resize(static_cast<std::size_t>(newCount));
    endRemoveRows();
    emit countsChanged();
}

void CameraLines::RowsChanged(int firstRow, int lastRow) {
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, lineCount());
    for (int row = firstRow; row <= lastRow; ++row) {
        const Line& line = at(row);
        const bool stale =
            line.path != table_.Cell(kPath, row) || line.format != table_.Cell(kFormat, row);
        if (!stale) continue;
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

void CameraLines::RowsShifted(int firstRow, int lastRow, int by) {
    const auto begin = lines_.begin();
    if (by > 0) {
        lastRow = std::min(lastRow, lineCount());
        std::rotate(begin + firstRow, begin + lastRow, begin + lastRow + 1);
    } else {
        lastRow = std::min(lastRow + 1, lineCount());
        std::rotate(begin + firstRow, begin + firstRow + 1, begin + lastRow + 1);
    }
    for (int row = firstRow; row <= lastRow; ++row) ids_[at(row).id] = row;
    linesChanged(firstRow, lastRow);
}

void CameraLines::RowsSwapped(int a, int b) {
    std::swap(at(a), at(b));
    ids_[at(a).id] = a;
    ids_[at(b).id] = b;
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
    const QPixmap shown = *pixmap;
    pixmaps_.insert(line.id, pixmap);
    return shown;
}

QString CameraLines::changeText(const Line& line) const {
    if (!line.hasChanged) return {};
    const QDateTime changed = LocalTime(line.changed);
    const Moment now = (*clock_)();
    const bool today = changed.date() == QDate(now.year, now.month, now.day);
    return changed.toString(today ? QStringLiteral("hh:mm:ss") : QStringLiteral("d. M. hh:mm:ss"));
}

QVariant CameraLines::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const int row = index.row() + 1;
    const Line& line = lines_[static_cast<std::size_t>(row)];
    if (role == kStateRole) return static_cast<int>(line.state);
    if (role == Qt::DecorationRole && index.column() == kPictureColumn) return thumbnailOf(row);
    if (role == kStripRole || index.column() >= kLastOkColumn) {
        return history_ != nullptr ? history_->data(row, index.column(), role) : QVariant();
    }
    if (role == kSortRole && index.column() == kChangeColumn) {
        return line.hasChanged
                   ? QVariant(qint64(line.changed.unixTime) * 1000 + line.changed.millisecond)
                   : QVariant(qint64(-1));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case kRowColumn:
            return row;
        case kNameColumn:
            return codec_.Decode(table_.Cell(kName, row));
        case kStatusColumn:
            return line.status;
        case kPictureColumn:
            // A tile of the wall tells its status as the table's line does.
            return role == Qt::ToolTipRole ? QVariant(line.status) : QVariant();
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
    static const QString kHeadings[] = {
        QStringLiteral("Řádek"),        QStringLiteral("Nazev"),      QStringLiteral("Stav"),
        QStringLiteral("Náhled"),       QStringLiteral("Změna"),      QStringLiteral("Adresa"),
        QStringLiteral("Naposledy OK"), QStringLiteral("Dostupnost"), QStringLiteral("24 hodin")};
    return section >= 0 && section < kColumnCount ? kHeadings[section] : QVariant();
}

QVariant CameraLines::pathTint(int row) const {
    if (row < 1 || row > lineCount()) return {};
    return line(row).state == State::Unreachable ? QVariant(UnreachableTint()) : QVariant();
}

QString CameraLines::pathStatus(int row) const {
    if (row < 1 || row > lineCount()) return {};
    const Line& shown = line(row);
    const bool told = shown.state == State::Answers || shown.state == State::Unreachable;
    return told ? shown.status : QString();
}

}  // namespace lomtrak::ui
