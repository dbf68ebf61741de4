/*
 * Checks the cameras of the list's data rows in the background and shows the verdicts in a table
 * and a tile wall over one filtered model. restart() makes a new check and gathers line ids;
 * queueSome() feeds them in batches to checkLine(), which turns a row into a target and hands it
 * to check_. Answers return through the started and finished events and reach the lines by tell().
 * Work travels by line id, not row number, because rows move and lines change while requests run;
 * a row is looked up again just before use. The watch and edited paths re-enter at checkLine()
 * too.
 */
#include "ui/cameras/CameraCheckWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/camera_address.h"
#include "core/camera_status.h"
#include "ui/cameras/CameraDelegates.h"
#include "ui/cameras/CameraHistoryLink.h"
#include "ui/cameras/CameraLines.h"
#include "ui/cameras/CameraLinesFilter.h"
#include "ui/cameras/CameraWatch.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/modules/CameraEngine.h"
#include "ui/program/TextCodec.h"

namespace lomtrak::ui {

namespace {
// An edited path is checked again once typing pauses, not at every keystroke.
constexpr int kStaleDelayMs = 600;
// Bounds the work of one queueSome() call. A list of 1200 lines takes three turns: 500, 500 and
// 200.
constexpr int kLinesPerTurn = 500;
// The table's thumbnails stay this low, so that a screen shows many lines.
constexpr int kTableThumbnailHeight = 48;
}  // namespace

// The filter takes the lines by reference as it is built, so lines_ must stay declared before
// shown_ in the class: members are initialised in declaration order, whatever the order of this
// list.
CameraCheckWindow::CameraCheckWindow(const Source& source, CameraEngine& engine, QWidget* parent)
    : QDialog(parent),
      source_(source),
      engine_(engine),
      lines_(new CameraLines(source.table, source.codec, this)),
      shown_(new CameraLinesFilter(*lines_, this)),
      watch_(new CameraWatch(this)),
      view_(new QTableView(this)),
      wall_(new QListView(this)),
      views_(new QStackedWidget(this)),
      filter_(new QComboBox(this)),
      wallSwitch_(new QCheckBox(QStringLiteral("Stěna"), this)),
      watchSwitch_(new QCheckBox(QStringLiteral("Sledovat"), this)),
      interval_(new QSpinBox(this)),
      progress_(new QProgressBar(this)),
      summary_(new QLabel(this)),
      stopButton_(new QPushButton(QStringLiteral("Zastavit"), this)),
      againButton_(new QPushButton(QStringLiteral("Zkontrolovat znovu"), this)),
      staleTimer_(new QTimer(this)),
      queueTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("KontrolaKamer"));
    setWindowTitle(QStringLiteral("Kontrola kamer"));
    setModal(false);
    // Closing destroys the window, so a pointer to it held elsewhere has to be cleared or guarded
    // by its holder.
    setAttribute(Qt::WA_DeleteOnClose);
    lines_->setClock(source_.clock);

    progress_->setObjectName(QStringLiteral("PrubehKontroly"));
    summary_->setObjectName(QStringLiteral("SouhrnKontroly"));
    summary_->setTextFormat(Qt::PlainText);
    stopButton_->setObjectName(QStringLiteral("Zastavit"));
    againButton_->setObjectName(QStringLiteral("Znovu"));
    // Push buttons in a dialog are auto-default unless told otherwise. Enter pressed in the table
    // or the wall chooses a line, and must not press one of these buttons as well.
    againButton_->setAutoDefault(false);
    stopButton_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(stopButton_);
    buttons->addWidget(againButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(createWatchBar());
    layout->addWidget(createViews(), 1);
    layout->addWidget(summary_);
    layout->addLayout(buttons);
    // Index 1 puts the history's button between the progress bar and Zastavit, although it is
    // created after them.
    buttons->insertWidget(1, createHistoryParts());
    resize(860, 520);

    connect(stopButton_, &QPushButton::clicked, this, &CameraCheckWindow::stop);
    connect(againButton_, &QPushButton::clicked, this, &CameraCheckWindow::restart);
    connect(lines_, &CameraLines::countsChanged, this, &CameraCheckWindow::updateProgress);

    // Starting a running timer begins its delay anew, so a burst of edits leads to one
    // checkStale() after the last of them.
    staleTimer_->setSingleShot(true);
    connect(staleTimer_, &QTimer::timeout, this, &CameraCheckWindow::checkStale);
    queueTimer_->setSingleShot(true);
    connect(queueTimer_, &QTimer::timeout, this, &CameraCheckWindow::queueSome);
    connect(lines_, &CameraLines::lineStale, this, &CameraCheckWindow::queueStale);
    // A dropped id can get no further use, so its marks go and its request is cancelled. Copies
    // left in stale_ or toQueue_ may stay: their loops look the id up and pass over it.
    connect(lines_, &CameraLines::lineDropped, this, [this](quint64 id) {
        running_.remove(id);
        overdue_.remove(id);
        if (check_) check_->cancel(id);
    });
    connect(lines_, &CameraLines::renewed, this, &CameraCheckWindow::restart);
    connect(lines_, &CameraLines::marksChanged, &source_.grid, &EntryTableModel::pathMarksChanged);
    connect(watch_, &CameraWatch::due, this, &CameraCheckWindow::lineDue);
    source_.grid.setPathMarks(lines_);
    // Lets eventFilter() notice the main window being hidden; the filter is removed by Qt when
    // this object is destroyed.
    if (parent != nullptr) parent->window()->installEventFilter(this);
}

// The filter, the switch to the wall, and the watch with its interval.
QLayout* CameraCheckWindow::createWatchBar() {
    filter_->setObjectName(QStringLiteral("FiltrKamer"));
    filter_->addItems({QStringLiteral("Všechny kamery"), QStringLiteral("Jen problémy"),
                       QStringLiteral("Jen odpovídající")});
    wallSwitch_->setObjectName(QStringLiteral("Stena"));
    watchSwitch_->setObjectName(QStringLiteral("Sledovat"));
    interval_->setObjectName(QStringLiteral("IntervalSledovani"));
    interval_->setRange(5, 3600);
    interval_->setValue(60);
    interval_->setSuffix(QStringLiteral(" s"));
    // The value was set before valueChanged is connected below, so the starting interval has to be
    // passed on by hand. The lines take it in milliseconds from the watch, which knows the length
    // of a unit.
    watch_->setInterval(interval_->value());
    lines_->setWatchInterval(watch_->intervalMs());
    auto* every = new QLabel(QStringLiteral("každých"), this);
    every->setBuddy(interval_);

    // The combo box index is cast straight to the filter's enum, so the order of the items above
    // must match the order of CameraLinesFilter::Show.
    connect(filter_, &QComboBox::currentIndexChanged, this,
            [this](int index) { shown_->setShow(static_cast<CameraLinesFilter::Show>(index)); });
    connect(wallSwitch_, &QCheckBox::toggled, this, &CameraCheckWindow::showWall);
    connect(watchSwitch_, &QCheckBox::toggled, this, &CameraCheckWindow::watchToggled);
    connect(interval_, &QSpinBox::valueChanged, this, [this](int units) {
        watch_->setInterval(units);
        lines_->setWatchInterval(watch_->intervalMs());
    });

    auto* bar = new QHBoxLayout;
    bar->addWidget(filter_);
    bar->addWidget(wallSwitch_);
    bar->addStretch(1);
    bar->addWidget(watchSwitch_);
    bar->addWidget(every);
    bar->addWidget(interval_);
    return bar;
}

// The table and the wall over the same filtered lines.
QWidget* CameraCheckWindow::createViews() {
    const QSize thumbnail = source_.limits.thumbnail;
    view_->setObjectName(QStringLiteral("TabulkaKamer"));
    view_->setModel(shown_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    // Every line as tall as a small thumbnail, without measuring thousands of rows.
    const QSize small = thumbnail.boundedTo(
        thumbnail.scaled(thumbnail.width(), kTableThumbnailHeight, Qt::KeepAspectRatio));
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A thumbnail size of 160 x 90 shrinks to 85 x 48 and gives rows of 52 pixels; one of 60 x 40
    // is already low enough, stays as it is and gives 44.
    view_->verticalHeader()->setDefaultSectionSize(small.height() + 4);
    view_->setIconSize(small);
    // A view does not take ownership of its delegate, so the delegate gets the view as its parent
    // to be deleted with it.
    view_->setItemDelegateForColumn(CameraLines::kPictureColumn,
                                    new ThumbnailDelegate(small, view_));
    QHeaderView* headings = view_->horizontalHeader();
    headings->setStretchLastSection(true);
    headings->setSectionsClickable(true);
    headings->setSortIndicatorShown(true);
    // Section -1 means no sorted column: the lines start in list order. Set before the connection
    // below, so that it does not call sortBy().
    headings->setSortIndicator(-1, Qt::AscendingOrder);
    connect(headings, &QHeaderView::sortIndicatorChanged, this, &CameraCheckWindow::sortBy);
    // Needs one entry for each column, in column order: the loop below indexes it up to
    // kColumnCount. A new column needs a width here.
    const int widths[] = {50, 120, 300, small.width() + 10, 110, 260, 110, 80, 130};
    for (int c = 0; c < CameraLines::kColumnCount; ++c) view_->setColumnWidth(c, widths[c]);

    wall_->setObjectName(QStringLiteral("StenaKamer"));
    wall_->setModel(shown_);
    wall_->setModelColumn(CameraLines::kPictureColumn);
    wall_->setItemDelegate(new CameraTileDelegate(thumbnail, wall_));
    wall_->setViewMode(QListView::IconMode);
    wall_->setMovement(QListView::Static);
    wall_->setResizeMode(QListView::Adjust);
    wall_->setWrapping(true);
    wall_->setSpacing(4);
    // One size for every tile: the wall lays out a long list without asking each line.
    wall_->setUniformItemSizes(true);
    wall_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wall_->setSelectionMode(QAbstractItemView::SingleSelection);

    // Enter and a double click both come as `activated`: one signal, one choice.
    connect(view_, &QAbstractItemView::activated, this, &CameraCheckWindow::choose);
    connect(wall_, &QAbstractItemView::activated, this, &CameraCheckWindow::choose);

    // The first widget added to a stack becomes its current one, so the table shows first, in step
    // with the unchecked Stěna.
    views_->addWidget(view_);
    views_->addWidget(wall_);
    return views_;
}

// The check goes first because its events capture this window and write to the lines. The lines go
// last, once the grid, which outlives the window, has let go of its pointer to them.
CameraCheckWindow::~CameraCheckWindow() {
    check_.reset();
    watch_->setWatching(false);
    // The lines stop following the table now, not later with the window's children, and tell
    // neither the grid nor this half-destroyed window of it.
    disconnect(lines_, nullptr, this, nullptr);
    disconnect(lines_, nullptr, &source_.grid, nullptr);
    source_.grid.setPathMarks(nullptr);
    // The history's link refers to the lines to its end.
    delete history_;
    delete lines_;
}

// Called when a line is queued, and by the check through the function given to CreateCheck. The
// address is expanded afresh from the cells, the settings and the clock at each call, so the two
// results may differ. Without a target, the caller shows `reason` as the cause of skipping.
std::optional<CameraTarget> CameraCheckWindow::targetOfRow(int row, QString* reason) const {
    const EntryTable& table = source_.table;
    const std::string address =
        ExpandCameraAddress(table.Cell(kPath, row), table.Cell(kFormat, row),
                            source_.codec.encoding(), source_.settings, source_.clock);
    std::optional<CameraTarget> target =
        TargetFor(QString::fromStdString(address), QDir::currentPath(), reason);
    if (target) lines_->addValidators(row, *target);
    return target;
}

// The old check is dropped before the bookkeeping is cleared, so that nothing of it is counted in
// the new run. The ids are gathered after renewAll(), since those from before it may no longer
// name a line.
void CameraCheckWindow::restart() {
    check_.reset();
    stale_.clear();
    staleTimer_->stop();
    toQueue_.clear();
    queued_ = 0;
    stopped_ = false;
    running_.clear();
    overdue_.clear();
    watch_->clear();
    CameraCheckEvents events;
    // The target is stored again here, as it may have been expanded anew since checkLine() stored
    // it. The watch counts from this moment, not from when the line was queued.
    events.started = [this](quint64 id, const CameraTarget& target) {
        lines_->setTarget(id, target);
        lines_->began(id);
        running_.insert(id);
        watch_->began(id);
    };
    events.finished = [this](quint64 id, const CameraOutcome& outcome) { finished(id, outcome); };
    check_ = engine_.CreateCheck(
        source_.limits,
        [this](quint64 id, QString* reason) {
            // Data rows count from 1, so 0 means that the line is gone and there is nothing to
            // request.
            const int row = lines_->rowOf(id);
            if (row == 0) return std::optional<CameraTarget>();
            return targetOfRow(row, reason);
        },
        std::move(events));
    lines_->renewAll();
    readHistory();
    toQueue_.reserve(lines_->lineCount());
    for (int row = 1; row <= lines_->lineCount(); ++row) toQueue_.append(lines_->line(row).id);
    queueSome();
    updateProgress();
}

void CameraCheckWindow::queueSome() {
    const qsizetype end = std::min(toQueue_.size(), queued_ + kLinesPerTurn);
    for (; queued_ < end; ++queued_) {
        const quint64 id = toQueue_[queued_];
        // A line edited or dropped meanwhile has a new id, or none.
        if (const int row = lines_->rowOf(id); row != 0 && lines_->line(row).id == id) {
            checkRow(row);
        }
    }
    if (queued_ < toQueue_.size()) {
        // A zero delay lets the event loop handle waiting input and painting before the next
        // batch.
        queueTimer_->start(0);
    } else {
        toQueue_.clear();
        queued_ = 0;
    }
}

void CameraCheckWindow::checkRow(int row) { checkLine(row, lines_->line(row).id); }

void CameraCheckWindow::checkLine(int row, quint64 id) {
    QString reason;
    const std::optional<CameraTarget> target = targetOfRow(row, &reason);
    // A row without a usable address gets its verdict at once and is not handed to the check, so
    // no started event will come for it.
    if (!target) {
        tell(id,
             CameraOutcome::Of(CameraOutcome::State::Skipped,
                               QString::fromStdString(CameraSkippedStatus(reason.toStdString()))));
        return;
    }
    lines_->setTarget(id, *target);
    check_->add(id, *target);
}

void CameraCheckWindow::finished(quint64 id, const CameraOutcome& outcome) {
    // False when the check ended the line without a started event; the watch then has no starting
    // time for it yet.
    const bool began = running_.remove(id);
    tell(id, outcome);
    const int row = lines_->rowOf(id);
    if (row == 0) return;
    // A server the check gave up on is tried again by the watch like one that was asked.
    if (!began && outcome.state != CameraOutcome::State::Skipped) watch_->began(id);
    // With an interval of 60 s and a check lasting 75 s, lineDue() marks the line at 60 and it is
    // checked again here at 75. The mark is removed first, so it is used up even when the watch is
    // off.
    if (overdue_.remove(id) && watch_->watching()) checkLine(row, lines_->recheck(row));
}

void CameraCheckWindow::lineDue(quint64 id) {
    const int row = lines_->rowOf(id);
    if (row == 0) return;  // edited or checked anew meanwhile
    if (lines_->pending(row)) {
        // Still running an interval after it began: checked again as soon as it ends.
        overdue_.insert(id);
        return;
    }
    checkLine(row, lines_->recheck(row));
}

void CameraCheckWindow::watchToggled(bool on) {
    watch_->setWatching(on);
    if (!on) return;
    // Three cases: with no check, a full one starts; a check in progress simply goes on; after a
    // stop, the unfinished lines alone are queued again.
    if (!check_) {
        restart();
        return;
    }
    if (!stopped_) return;
    // After Zastavit: the lines it ended, and those edited since, are asked again at once.
    stopped_ = false;
    toQueue_.clear();
    queued_ = 0;
    for (int row = 1; row <= lines_->lineCount(); ++row) {
        const CameraLines::Line& line = lines_->line(row);
        // A waiting line has no outcome yet and keeps its id. A halted one was closed with an
        // outcome, so recheck() must reopen it and supply the id to queue.
        if (line.state == CameraLines::State::Waiting) {
            toQueue_.append(line.id);
        } else if (line.halted) {
            toQueue_.append(lines_->recheck(row));
        }
    }
    queueSome();
}

void CameraCheckWindow::setWatchUnitMs(int unitMs) {
    watch_->setUnitMs(unitMs);
    lines_->setWatchInterval(watch_->intervalMs());
}

void CameraCheckWindow::sortBy(int column, Qt::SortOrder order) {
    // Řádek is the list's own order, and the cheapest one to keep while lines change.
    if (column == CameraLines::kRowColumn) {
        // Moving the indicator emits sortIndicatorChanged, so this method runs again with column
        // -1, and that inner call does the sorting.
        view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    shown_->sort(column, order);
}

void CameraCheckWindow::showWall(bool wall) {
    QAbstractItemView* from = wall ? static_cast<QAbstractItemView*>(view_) : wall_;
    QAbstractItemView* to = wall ? static_cast<QAbstractItemView*>(wall_) : view_;
    const QModelIndex current = from->currentIndex();
    // Both views share one model, so an index from one is valid in the other and the current line
    // survives the switch.
    if (current.isValid()) {
        to->setCurrentIndex(
            current.siblingAtColumn(wall ? int(CameraLines::kPictureColumn) : current.column()));
    }
    views_->setCurrentWidget(to);
    if (from->hasFocus()) to->setFocus();
}

void CameraCheckWindow::choose(const QModelIndex& index) {
    // The index is a position among the filtered and sorted lines, so rowOf() has to translate it
    // to the table's row. The path column is reported whichever column was activated.
    if (index.isValid()) emit cellChosen(kPath, shown_->rowOf(index));
}

void CameraCheckWindow::stop() {
    // Stopped but kept: watchToggled() may later add lines to this same check.
    if (check_) check_->stop();
    running_.clear();
    overdue_.clear();
    // Unchecking the box runs watchToggled(false), which ends the watch and keeps the switch in
    // step with it.
    watchSwitch_->setChecked(false);
    stale_.clear();
    staleTimer_->stop();
    toQueue_.clear();
    queued_ = 0;
    queueTimer_->stop();
    stopped_ = true;
    lines_->stopWaiting();
}

void CameraCheckWindow::queueStale(quint64 id) {
    // After Zastavit an edited line waits for Znovu: the user asked for no more requests.
    if (stopped_ || !check_) return;
    // Several edits of one path may leave several ids here; checkStale() passes over those that no
    // longer belong to a line.
    stale_.append(id);
    staleTimer_->start(kStaleDelayMs);
}

void CameraCheckWindow::checkStale() {
    // The list is emptied before the loop, so an id added meanwhile waits for the next timeout.
    const QList<quint64> ids = std::exchange(stale_, {});
    for (const quint64 id : ids) {
        if (const int row = lines_->rowOf(id); row != 0 && lines_->line(row).id == id) {
            checkRow(row);
        }
    }
}

void CameraCheckWindow::updateProgress() {
    const CameraCounts& counts = lines_->counts();
    // A maximum of 0 would turn the bar into a busy indicator, so an empty list gets 1. With 10
    // lines of which 3 wait, the bar stands at 7 of 10.
    progress_->setMaximum(std::max(counts.Total(), 1));
    progress_->setValue(counts.Total() - counts.waiting);
    summary_->setText(QString::fromStdString(CameraSummary(counts)));
}

void CameraCheckWindow::closeEvent(QCloseEvent* event) {
    // Deletion on close is deferred to the event loop, so the requests are ended here rather than
    // left to the destructor.
    check_.reset();
    watch_->setWatching(false);
    QDialog::closeEvent(event);
}

// The main window closing ends the check with it.
bool CameraCheckWindow::eventFilter(QObject* watched, QEvent* event) {
    // A spontaneous hide comes from the window system, as when the user minimises the window; the
    // check goes on through that.
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched == parentWidget()) {
        check_.reset();
        watch_->setWatching(false);
        close();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lomtrak::ui
