#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/camera_freshness.h"
#include "core/camera_status.h"
#include "core/entry_table.h"
#include "core/format_tool.h"
#include "ui/cameras/CameraTarget.h"
#include "ui/grid/PathMarks.h"
#include "ui/modules/CameraOutcome.h"

namespace lomtrak::ui {

class CameraHistoryLink;
class TextCodec;

// The lines of the camera check, one per data row in row order, shown by the table
// TabulkaKamer ("Řádek", "Nazev", "Stav", "Náhled", "Změna", "Adresa", then the history's
// "Naposledy OK", "Dostupnost" and "24 hodin") and the wall StenaKamer,
// and laid over the grid's path cells. The lines follow the entry table as one of its listeners:
// inserts, deletes and moves carry each line with its entry, and a change of a row's path or format
// makes its line wait again (its result is stale).
//
// Each check of a line has an id of its own; a result is taken only for the id the line still
// waits for, so a result that arrives after its row was edited, dropped or checked anew is
// ignored. A line checked again by the watch (recheck) keeps its verdict and thumbnail until
// the new result arrives.
//
// Every answer is also fed to the line's freshness (core/camera_freshness.h): a camera that
// answers with a frozen, stale or placeholder picture is a problem like one that does not
// answer. A placeholder is a picture the current answers of kPlaceholderAddresses web addresses
// share; the lines keep, per picture, the lines showing it, so that an answer costs at most the
// lines sharing its picture.
class CameraLines : public QAbstractTableModel, public EntryTable::Listener, public PathMarks {
    Q_OBJECT

public:
    enum Column {
        kRowColumn,
        kNameColumn,
        kStatusColumn,
        kPictureColumn,
        kChangeColumn,
        kAddressColumn,
        kLastOkColumn,
        kAvailabilityColumn,
        kStripColumn,
        kColumnCount
    };
    // Answers: a fresh picture; Frozen, Stale and Placeholder: a picture, judged not to be one.
    enum class State { Waiting, Answers, Unreachable, Skipped, Frozen, Stale, Placeholder };
    // Every cell gives its line's State (as int) under this role, the views' colours and the
    // filter read it; the change column gives the change's Unix time in ms under kSortRole.
    static constexpr int kStateRole = Qt::UserRole + 1;
    static constexpr int kSortRole = Qt::UserRole + 2;
    // Every cell gives its line's 24-hour strip under this role (CameraStripDelegate.h); the
    // history's columns sort by their time and share under kSortRole.
    static constexpr int kStripRole = Qt::UserRole + 3;
    // A problem is what "Jen problémy" shows and the wall frames as one.
    static bool IsProblem(State state) {
        return state == State::Unreachable || state == State::Frozen || state == State::Stale ||
               state == State::Placeholder;
    }
    // The line shows the picture of its last answer, whatever the verdict on it.
    static bool HasPicture(State state) {
        return state == State::Answers || state == State::Frozen || state == State::Stale ||
               state == State::Placeholder;
    }

    struct Line {
        quint64 id = 0;
        // The line's own for as long as its row keeps the path and format it was made for;
        // ids change with every check.
        quint64 key = 0;
        State state = State::Waiting;
        QString status;  // of the last answer; statusText() tells the verdict on its picture
        QString address;
        QByteArray thumbnail;
        // The cells the line's check was made for.
        std::string path;
        std::string format;
        // The last picture's validators, sent back with the next request of the line.
        QByteArray etag;
        QByteArray lastModified;
        // The address the last check requested, and whether it is a web address (a local
        // file never counts among a placeholder's addresses).
        std::string requested;
        bool web = false;
        // When the running check began, in ms since the epoch by the lines' clock; 0 until then.
        qint64 beganMs = 0;
        FreshnessState freshness;
        // Of the last picture's pixels (core/picture_fingerprint.h): only the last one is kept.
        QByteArray fingerprint;
        // The picture whose sharers the line is one of (a web answer with a picture).
        bool sharing = false;
        PictureHash shared{};
        std::size_t slot = 0;  // the line's place among them
        // A check of the watch runs; the verdict shown is the previous one.
        bool rechecking = false;
        // Zastavit ended its check before it was done.
        bool halted = false;
    };

    // `table` and `codec` must outlive the lines.
    CameraLines(EntryTable& table, const TextCodec& codec, QObject* parent = nullptr);
    ~CameraLines() override;

    // Every data row's line anew, waiting, with a new id.
    void renewAll();
    // Row `row`'s line waits for a new check; returns its new id.
    quint64 renew(int row);
    // Row `row`'s line is checked again under a new id, which it returns; until the result
    // arrives it keeps showing the last one.
    quint64 recheck(int row);
    // The line is waiting for its result or is being checked again.
    bool pending(int row) const {
        return line(row).state == State::Waiting || line(row).rechecking;
    }
    // `target` as row `row`'s next request: with its last picture's validators.
    void addValidators(int row, CameraTarget& target) const;
    // The table row whose line waits for `id`, 0 when none does.
    int rowOf(quint64 id) const { return ids_.value(id, 0); }
    const Line& line(int row) const { return lines_[static_cast<std::size_t>(row)]; }
    int lineCount() const { return static_cast<int>(lines_.size()) - 1; }

    // The result for `id`; ignored when no line waits for it.
    void setOutcome(quint64 id, const CameraOutcome& outcome);
    void setAddress(quint64 id, const QString& address);
    // Check `id` asks for `target`: its shown address, and the address the placeholder rule
    // counts.
    void setTarget(quint64 id, const CameraTarget& target);
    // Check `id` began now: the time its answer is fed to the line's freshness with.
    void began(quint64 id);
    // The watch's interval that the answers from now on are judged by.
    void setWatchInterval(qint64 intervalMs) { intervalMs_ = intervalMs; }
    // Every waiting line becomes "Nekontroluje se: zastaveno".
    void stopWaiting();

    const CameraCounts& counts() const { return counts_; }

    // The history's columns come from `history` (none: they stay empty); it must outlive the
    // lines or be unset first. historyChanged repaints them for rows firstRow..lastRow.
    void setHistory(const CameraHistoryLink* history) { history_ = history; }
    void historyChanged(int firstRow, int lastRow);
    // What the window shows as row `row`'s status: the verdict on a frozen, stale or
    // placeholder picture, else the last answer's status.
    QString statusText(int row) const;
    // What an answer's picture is known by: its SHA-256 (CameraOutcome::pictureHash), or for an
    // outcome without one, its thumbnail's (the same picture always makes the same thumbnail).
    // Empty without a picture, and for a 304, which brings none.
    static QByteArray PictureKey(const CameraOutcome& outcome);
    // The user marks a picture (its PictureKey) as a placeholder or
    // takes the mark back: the lines showing it are judged again.
    void setPlaceholderMarked(const QByteArray& pictureHash, bool marked);
    bool isPlaceholderMarked(const QByteArray& pictureHash) const;
    // The camera history's word on row `row`'s picture, taken while the line has seen none
    // itself, so that "Zamrzlá … od" and "Změna" go on across windows and program runs.
    void seedFreshness(int row, const QByteArray& pictureHash, qint64 firstSeenMs, qint64 changedMs,
                       int sameAnswers);
    // The moment a picture is seen as changed, and what "today" is for the change column;
    // `clock` must outlive the lines. The system clock unless set.
    void setClock(const Clock& clock) { clock_ = &clock; }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // PathMarks
    QVariant pathTint(int row) const override;
    QString pathStatus(int row) const override;

signals:
    void countsChanged();
    // A row's line started waiting because of an edit or a new row: its new id.
    void lineStale(quint64 id);
    // A row's line went away with its row, or waits anew after an edit: the id it waited for.
    void lineDropped(quint64 id);
    // Every line was made anew by a load of the list.
    void renewed();
    // The marks of rows firstRow..lastRow changed, for the grid.
    void marksChanged(int firstRow, int lastRow);

private:
    Line& at(int row) { return lines_[static_cast<std::size_t>(row)]; }
    Line freshLine(int row);
    void count(State state, int delta);
    void setState(Line& line, State state);
    void linesChanged(int firstRow, int lastRow);
    QPixmap thumbnailOf(int row) const;
    QString changeText(const Line& line) const;
    qint64 nowMs() const;

    // The number of distinct web addresses sharing a picture before a change, per picture.
    using SharingBefore = std::unordered_map<PictureHash, int, PictureHashHasher>;
    // Line `row` shows picture `hash` now, or none.
    void showPicture(int row, const PictureHash& hash);
    void hidePicture(int row);
    void noteSharing(const PictureHash& hash, SharingBefore& before) const;
    void leaveSharing(Line& line, SharingBefore& before);
    // The lines of each picture whose count crossed the threshold or changed above it are
    // judged again.
    void resolveSharing(const SharingBefore& before);
    // Sets the verdict on row `row`'s picture; whether its state changed.
    bool judge(int row);

    // EntryTable::Listener
    void RowCountChanged(int oldCount, int newCount) override;
    void RowsChanged(int firstRow, int lastRow) override;
    void RowsShifted(int firstRow, int lastRow, int by) override;
    void RowsSwapped(int a, int b) override;
    void TableReset() override;

    EntryTable& table_;
    const TextCodec& codec_;
    std::vector<Line> lines_;   // index = table row; row 0 stays empty
    QHash<quint64, int> ids_;   // the id each line waits for or was checked under, to its row
    QHash<quint64, int> keys_;  // each line's key to its row
    PlaceholderIndex placeholders_;
    // The keys of the web lines showing each picture, in no order.
    std::unordered_map<PictureHash, std::vector<quint64>, PictureHashHasher> sharers_;
    qint64 intervalMs_ = 60'000;
    const Clock* clock_;
    quint64 nextId_ = 1;
    CameraCounts counts_;
    const CameraHistoryLink* history_ = nullptr;
    // Thumbnails are kept as small JPEGs; the few on screen are decoded and kept here.
    mutable QCache<quint64, QPixmap> pixmaps_{64};
};

}  // namespace lomtrak::ui
