#include "ui/cameras/CameraCheckWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/camera_address.h"
#include "core/camera_status.h"
#include "ui/cameras/CameraLines.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/modules/CameraEngine.h"
#include "ui/program/TextCodec.h"

namespace lomtrak::ui {

namespace {
// An edited path is checked again once typing pauses, not at every keystroke.
constexpr int kStaleDelayMs = 600;
constexpr int kLinesPerTurn = 500;
}  // namespace

CameraCheckWindow::CameraCheckWindow(const Source& source, CameraEngine& engine, QWidget* parent)
    : QDialog(parent),
      source_(source),
      engine_(engine),
      lines_(new CameraLines(source.table, source.codec, this)),
      view_(new QTableView(this)),
      progress_(new QProgressBar(this)),
      summary_(new QLabel(this)),
      stopButton_(new QPushButton(QStringLiteral("Zastavit"), this)),
      againButton_(new QPushButton(QStringLiteral("Zkontrolovat znovu"), this)),
      staleTimer_(new QTimer(this)),
      queueTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("KontrolaKamer"));
    setWindowTitle(QStringLiteral("Kontrola kamer"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    view_->setObjectName(QStringLiteral("TabulkaKamer"));
    view_->setModel(lines_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setWordWrap(false);
    view_->verticalHeader()->hide();
    // Every line as tall as a thumbnail, without measuring thousands of rows.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(source_.limits.thumbnail.height() + 4);
    view_->setIconSize(source_.limits.thumbnail);
    view_->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {50, 120, 300, source_.limits.thumbnail.width() + 10, 260, 120, 80, 130};
    for (int c = 0; c < CameraLines::kColumnCount; ++c) view_->setColumnWidth(c, widths[c]);

    progress_->setObjectName(QStringLiteral("PrubehKontroly"));
    summary_->setObjectName(QStringLiteral("SouhrnKontroly"));
    summary_->setTextFormat(Qt::PlainText);
    stopButton_->setObjectName(QStringLiteral("Zastavit"));
    againButton_->setObjectName(QStringLiteral("Znovu"));
    againButton_->setAutoDefault(false);
    stopButton_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(progress_, 1);
    buttons->addWidget(createHistoryParts());
    buttons->addWidget(stopButton_);
    buttons->addWidget(againButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(view_, 1);
    layout->addWidget(summary_);
    layout->addLayout(buttons);
    resize(860, 420);

    // Enter and a double click both come as `activated`: one signal, one choice.
    connect(view_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { emit cellChosen(kPath, index.row() + 1); });
    connect(stopButton_, &QPushButton::clicked, this, &CameraCheckWindow::stop);
    connect(againButton_, &QPushButton::clicked, this, &CameraCheckWindow::restart);
    connect(lines_, &CameraLines::countsChanged, this, &CameraCheckWindow::updateProgress);

    staleTimer_->setSingleShot(true);
    connect(staleTimer_, &QTimer::timeout, this, &CameraCheckWindow::checkStale);
    queueTimer_->setSingleShot(true);
    connect(queueTimer_, &QTimer::timeout, this, &CameraCheckWindow::queueSome);
    connect(lines_, &CameraLines::lineStale, this, &CameraCheckWindow::queueStale);
    connect(lines_, &CameraLines::lineDropped, this, [this](quint64 id) {
        if (check_) check_->cancel(id);
    });
    connect(lines_, &CameraLines::renewed, this, &CameraCheckWindow::restart);
    connect(lines_, &CameraLines::marksChanged, &source_.grid, &EntryTableModel::pathMarksChanged);
    source_.grid.setPathMarks(lines_);
    if (parent != nullptr) parent->window()->installEventFilter(this);
}

CameraCheckWindow::~CameraCheckWindow() {
    check_.reset();
    // The lines stop following the table now, not later with the window's children, and tell
    // neither the grid nor this half-destroyed window of it.
    disconnect(lines_, nullptr, this, nullptr);
    disconnect(lines_, nullptr, &source_.grid, nullptr);
    source_.grid.setPathMarks(nullptr);
    delete lines_;
}

std::optional<CameraTarget> CameraCheckWindow::targetOfRow(int row, QString* reason) const {
    const EntryTable& table = source_.table;
    const std::string address =
        ExpandCameraAddress(table.Cell(kPath, row), table.Cell(kFormat, row),
                            source_.codec.encoding(), source_.settings, source_.clock);
    return TargetFor(QString::fromStdString(address), QDir::currentPath(), reason);
}

void CameraCheckWindow::restart() {
    check_.reset();
    stale_.clear();
    staleTimer_->stop();
    toQueue_.clear();
    queued_ = 0;
    stopped_ = false;
    CameraCheckEvents events;
    events.started = [this](quint64 id, const CameraTarget& target) {
        lines_->setAddress(id, target.shown);
    };
    events.finished = [this](quint64 id, const CameraOutcome& outcome) { tell(id, outcome); };
    check_ = engine_.CreateCheck(
        source_.limits,
        [this](quint64 id, QString* reason) {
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
        queueTimer_->start(0);
    } else {
        toQueue_.clear();
        queued_ = 0;
    }
}

void CameraCheckWindow::checkRow(int row) {
    const quint64 id = lines_->line(row).id;
    QString reason;
    const std::optional<CameraTarget> target = targetOfRow(row, &reason);
    if (!target) {
        tell(id,
             CameraOutcome::Of(CameraOutcome::State::Skipped,
                               QString::fromStdString(CameraSkippedStatus(reason.toStdString()))));
        return;
    }
    lines_->setAddress(id, target->shown);
    check_->add(id, *target);
}

void CameraCheckWindow::stop() {
    if (check_) check_->stop();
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
    stale_.append(id);
    staleTimer_->start(kStaleDelayMs);
}

void CameraCheckWindow::checkStale() {
    const QList<quint64> ids = std::exchange(stale_, {});
    for (const quint64 id : ids) {
        if (const int row = lines_->rowOf(id); row != 0 && lines_->line(row).id == id) {
            checkRow(row);
        }
    }
}

void CameraCheckWindow::updateProgress() {
    const CameraCounts& counts = lines_->counts();
    progress_->setMaximum(std::max(counts.Total(), 1));
    progress_->setValue(counts.Total() - counts.waiting);
    summary_->setText(QString::fromStdString(CameraSummary(counts)));
}

void CameraCheckWindow::closeEvent(QCloseEvent* event) {
    check_.reset();
    QDialog::closeEvent(event);
}

// The main window closing ends the check with it.
bool CameraCheckWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && !event->spontaneous() && watched == parentWidget()) {
        check_.reset();
        close();
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace lomtrak::ui
