#pragma once

#include <QDialog>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>

#include "core/entry_table.h"
#include "core/format_settings.h"
#include "core/format_tool.h"
#include "ui/modules/CameraOutcome.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QModelIndex;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QTimer;

namespace lomtrak::ui {

class CameraEngine;
class CameraHistory;
class CameraHistoryLink;
class CameraLines;
class CameraLinesFilter;
class CameraQueue;
class CameraWatch;
class Dialogs;
class EntryTableModel;
class TextCodec;

// KontrolaKamer: the window of "Zkontrolovat kamery", not modal. Checks every data row's camera
// in the background while the list stays editable: one line per row in the table TabulkaKamer
// or, with Stena checked, as tiles of the wall StenaKamer, both filtered by FiltrKamer; the
// progress bar PrubehKontroly, the summary SouhrnKontroly and the buttons Zastavit and Znovu.
// With Sledovat checked, every line is checked again IntervalSledovani seconds after its last
// check began, keeping its verdict on show meanwhile. Each line also shows the camera history
// (Naposledy OK, Dostupnost, the 24-hour strip); UlozitPrehled writes the report, and the lines'
// context menu marks placeholder pictures (CameraCheckWindowHistory.cpp). While the window exists,
// the grid's path cells show each camera's verdict. Closing the window, or hiding its parent for
// good, stops the check; the window is deleted on close.
class CameraCheckWindow : public QDialog {
    Q_OBJECT

public:
    // What the check reads; everything must outlive the window. `clock` is read when each
    // request starts, so a fixed clock fixes every "§t"; `limits` when each check starts (and
    // the thumbnails' size when the window is made).
    struct Source {
        EntryTable& table;
        EntryTableModel& grid;
        const TextCodec& codec;
        const FormatSettings& settings;
        const Clock& clock;
        const CameraLimits& limits;
    };

    // `engine` (the camera module's) makes the checks; it must outlive the window.
    CameraCheckWindow(const Source& source, CameraEngine& engine, QWidget* parent);
    ~CameraCheckWindow() override;

    // Checks every data row anew, dropping whatever the last check still runs.
    void restart();
    // Cancels every request at once and ends the watch; unfinished lines become
    // "Nekontroluje se: zastaveno".
    void stop();

    // A test's seam: the watch's interval counts units of this many ms instead of seconds.
    void setWatchUnitMs(int unitMs);

    // The camera history the lines record into and read from (none: nothing is kept), the
    // dialogs of the report and the clock of the records (the system's when empty). Set before
    // the first restart; `history` and `dialogs` must outlive the window.
    void useHistory(CameraHistory* history, Dialogs& dialogs, std::function<qint64()> now);
    // The lines read the history anew (it was emptied, the lines were made anew).
    void readHistory();

signals:
    // Table coordinates of the chosen line's path cell.
    void cellChosen(int col, int row);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* createViews();
    QLayout* createWatchBar();
    QPushButton* createHistoryParts();
    // Outcome `outcome` for line `id`, through the history to the lines.
    void tell(quint64 id, const CameraOutcome& outcome);
    // The table row of the shown view's current line; 0 without one.
    int currentRow() const;
    void updateMarks();
    void markCurrent(bool mark);
    void saveReport();
    void checkRow(int row);
    // Requests line `id` of `row` (its current id).
    void checkLine(int row, quint64 id);
    void finished(quint64 id, const CameraOutcome& outcome);
    void watchToggled(bool on);
    void lineDue(quint64 id);
    void sortBy(int column, Qt::SortOrder order);
    void showWall(bool wall);
    void choose(const QModelIndex& index);
    void queueStale(quint64 id);
    void checkStale();
    // Queues the next lines of `toQueue_`, a bounded number per turn of the event loop, so that
    // a long list never holds up the window.
    void queueSome();
    void updateProgress();
    std::optional<struct CameraTarget> targetOfRow(int row, QString* reason) const;

    Source source_;
    CameraEngine& engine_;
    CameraLines* lines_;
    CameraLinesFilter* shown_;
    CameraWatch* watch_;
    std::unique_ptr<CameraQueue> check_;
    QTableView* view_;
    QListView* wall_;
    QStackedWidget* views_;
    QComboBox* filter_;
    QCheckBox* wallSwitch_;
    QCheckBox* watchSwitch_;
    QSpinBox* interval_;
    QProgressBar* progress_;
    QLabel* summary_;
    QPushButton* stopButton_;
    QPushButton* againButton_;
    CameraHistoryLink* history_ = nullptr;
    Dialogs* dialogs_ = nullptr;
    QAction* markAction_ = nullptr;
    QAction* unmarkAction_ = nullptr;
    QTimer* staleTimer_;
    QTimer* queueTimer_;
    QList<quint64> stale_;
    QList<quint64> toQueue_;
    qsizetype queued_ = 0;  // of toQueue_
    // Checks that began and have not ended; checks the watch found due while they ran.
    QSet<quint64> running_;
    QSet<quint64> overdue_;
    bool stopped_ = false;
};

}  // namespace lomtrak::ui
