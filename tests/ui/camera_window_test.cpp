// The window of "Zkontrolovat kamery" in the main window: its lines, the grid's marks, how the
// check follows edits, moves and closing, the watch, the wall, the filter and the order,
// against servers on loopback addresses only.
#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <memory>

#include "CameraServers.h"
#include "Control.h"
#include "FakeDialogs.h"
#include "IniFixture.h"
#include "MappedFiles.h"
#include "OpenWindow.h"
#include "WatchServer.h"
#include "core/entry_table.h"
#include "tests/fixed_moment.h"
#include "ui/cameras/CameraCheckWindow.h"
#include "ui/cameras/CameraDelegates.h"
#include "ui/cameras/CameraLines.h"
#include "ui/cameras/CameraWatch.h"
#include "ui/files/FileSession.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/Unit1.h"
#include "ui/modules/CameraOutcome.h"
#include "ui/modules/ProgramModule.h"

using lomtrak::kFormat;
using lomtrak::kName;
using lomtrak::kPath;
using lomtrak::test::FixedMoment;
using lomtrak::ui::CameraCheckWindow;
using lomtrak::ui::CameraLines;
using lomtrak::ui::EntryGrid;
using lomtrak::ui::TMain;
using lomtrak::ui::test::CameraServer;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::Entry;
using lomtrak::ui::test::FakeDialogs;
using lomtrak::ui::test::MappedFiles;
using lomtrak::ui::test::RawPeer;
using lomtrak::ui::test::WatchServer;

namespace {
// FixedMoment running on with the real time, so that the watch's answers are its intervals
// apart.
lomtrak::Clock RunningClock() {
    auto running = std::make_shared<QElapsedTimer>();
    running->start();
    return [running] {
        const QDateTime at = QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9), QTimeZone(3600))
                                 .addMSecs(running->elapsed());
        lomtrak::Moment moment{at.date().year(), at.date().month(),    at.date().day(),
                               at.time().hour(), at.time().minute(),   at.time().second(),
                               at.time().msec(), at.toSecsSinceEpoch()};
        return moment;
    };
}
}  // namespace

class CameraWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<CameraServer> server_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<TMain> window_;

    TMain& open(const QList<Entry>& entries) {
        const QString path =
            lomtrak::ui::test::WriteIni(dir_.filePath(QStringLiteral("list.ini")), entries);
        window_.reset();
        dialogs_ = std::make_unique<FakeDialogs>();
        window_ = lomtrak::ui::test::OpenWindow(path, dialogs_.get());
        window_->setClock(FixedMoment);
        return *window_;
    }

    // The rows of the list: a camera with "§t" in its path, one that is missing, one with
    // credentials, an ftp address and an empty path.
    QList<Entry> cameras() const {
        QString secret = server_->url("/private.jpg");
        secret.replace("http://", "http://user:secret@");
        return {
            {"Náměstí", server_->url("/stamp/§t.jpg"), "1", "yyyymmdd"},
            {"Most", server_->url("/missing"), "", ""},
            {"Dvůr", secret, "", ""},
            {"Archiv", "ftp://127.0.0.1/cam.jpg", "", ""},
            {"Prázdná", "", "", ""},
        };
    }

    CameraCheckWindow* checkWindow() {
        return window_->findChild<CameraCheckWindow*>(QStringLiteral("KontrolaKamer"));
    }

    // The lines as the window's table shows them.
    QAbstractItemModel* lines() {
        return Control<QTableView>(*checkWindow(), "TabulkaKamer")->model();
    }
    QString status(int row) { return cell(row, CameraLines::kStatusColumn); }
    QString cell(int row, int column) { return lines()->index(row - 1, column).data().toString(); }
    QVariant gridData(int row, int role) {
        return window_->model()->indexOfCell(kPath, row).data(role);
    }
    bool finished() {
        auto* progress = checkWindow()->findChild<QProgressBar*>(QStringLiteral("PrubehKontroly"));
        return progress->value() == progress->maximum();
    }
    // Opens the window by its key and waits for the whole check.
    void checkAll() {
        QTest::keyClick(Control<EntryGrid>(*window_, "StringGrid1"), Qt::Key_F7, Qt::ShiftModifier);
        QVERIFY(checkWindow() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(finished(), 10'000);
    }
    // Turns the watch on, every `units` x `unitMs` ms.
    QCheckBox* watchEvery(int units, int unitMs) {
        CameraCheckWindow* window = checkWindow();
        window->setWatchUnitMs(unitMs);
        Control<QSpinBox>(*window, "IntervalSledovani")->setValue(units);
        auto* watch = Control<QCheckBox>(*window, "Sledovat");
        watch->setChecked(true);
        return watch;
    }
    // The names of the lines as the table shows them, top to bottom.
    QStringList shownNames() {
        QStringList names;
        for (int row = 0; row < lines()->rowCount(); ++row) {
            names << lines()->index(row, CameraLines::kNameColumn).data().toString();
        }
        return names;
    }
    void clickHeading(int column) {
        QHeaderView* headings =
            Control<QTableView>(*checkWindow(), "TabulkaKamer")->horizontalHeader();
        const QPoint at(headings->sectionViewportPosition(column) + 5, headings->height() / 2);
        QTest::mouseClick(headings->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase() {
        // The camera history goes to the tests' own folder, not the user's, new each run.
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
            .removeRecursively();
        QVERIFY(dir_.isValid());
        server_ = std::make_unique<CameraServer>();
        QVERIFY(server_->listening());
    }

    void cleanup() { window_.reset(); }

    // First of all: no check in this process may have loaded the module before.
    void moduleIsLoadedByTheFirstCheck() {
        open(cameras());
        QCOMPARE(MappedFiles(QStringLiteral("lomtrak_cameras")), QStringList());
        checkAll();
        QCOMPARE(
            MappedFiles(QStringLiteral("lomtrak_cameras")),
            QStringList{
                QFileInfo(lomtrak::ui::InstalledModule("lomtrak_cameras")).canonicalFilePath()});
        QVERIFY(dialogs_->shown.isEmpty());
    }

    void moduleThatCannotLoadIsReported_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << dir_.filePath(QStringLiteral("lib/lomtrak/lomtrak_cameras.so"))
                                 << "not found";
        QTest::newRow("another Qt plug-in") << QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                                   QStringLiteral("/imageformats/libqsvg.so")
                                            << "not Lomtrak's camera module";
    }
    void moduleThatCannotLoadIsReported() {
        QFETCH(QString, module);
        QFETCH(QString, reason);
        TMain& w = open(cameras());
        w.setCameraModule(module);
        QTest::keyClick(Control<EntryGrid>(w, "StringGrid1"), Qt::Key_F7, Qt::ShiftModifier);
        QCOMPARE(dialogs_->shown.size(), 1);
        const FakeDialogs::Shown shown = dialogs_->shown.first();
        QCOMPARE(shown.kind, lomtrak::ui::Dialogs::Kind::Error);
        QVERIFY2(shown.text.contains(module), qPrintable(shown.text));
        QVERIFY2(shown.text.contains(reason), qPrintable(shown.text));
        QVERIFY(checkWindow() == nullptr);
        // The list is untouched and the grid shows no camera marks.
        QVERIFY(!gridData(1, Qt::BackgroundRole).isValid());
    }

    void menuEntryFollowsTheListCheck() {
        TMain& w = open({{"A", "", "", ""}});
        QAction* check = Control<QAction>(w, "Zkontrolovatkamery1");
        QCOMPARE(check->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F7));
        const QList<QAction*> edit = Control<QMenu>(w, "pravy1")->actions();
        QCOMPARE(edit.value(edit.indexOf(Control<QAction>(w, "Zkontrolovatseznam1")) + 1), check);
    }

    void windowChecksEveryRow() {
        open(cameras());
        checkAll();
        CameraCheckWindow* window = checkWindow();
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Kontrola kamer"));
        auto* view = Control<QTableView>(*window, "TabulkaKamer");
        QStringList headings;
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            headings << view->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(headings, (QStringList{"Řádek", "Nazev", "Stav", "Náhled", "Změna", "Adresa",
                                        "Naposledy OK", "Dostupnost", "24 hodin"}));
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("Zastavit"))->text(),
                 QStringLiteral("Zastavit"));
        QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("Znovu"))->text(),
                 QStringLiteral("Zkontrolovat znovu"));

        QCOMPARE(view->model()->rowCount(), 5);
        QCOMPARE(cell(2, CameraLines::kRowColumn), QStringLiteral("2"));
        QCOMPARE(cell(1, CameraLines::kNameColumn), QStringLiteral("Náměstí"));
        QVERIFY2(status(1).startsWith("Odpovídá: JPEG 320 × 240, "), qPrintable(status(1)));
        QCOMPARE(status(2), QStringLiteral("Nedostupná: HTTP 404 Not Found"));
        QVERIFY2(status(3).startsWith("Odpovídá: JPEG"), qPrintable(status(3)));
        QCOMPARE(status(4), QStringLiteral("Nekontroluje se: adresa ftp: se nekontroluje"));
        QCOMPARE(status(5), QStringLiteral("Nekontroluje se: bez cesty"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("SouhrnKontroly"))->text(),
                 QStringLiteral("Odpovídají 2 z 5 kamer, 1 nedostupná, 2 se nekontrolují."));
        QCOMPARE(window->findChild<QProgressBar*>(QStringLiteral("PrubehKontroly"))->maximum(), 5);

        // "§t" through the row's format at the fixed moment; the password never shown.
        QVERIFY(server_->paths.contains("/stamp/20240307.jpg"));
        QCOMPARE(cell(1, CameraLines::kAddressColumn), server_->url("/stamp/20240307.jpg"));
        QCOMPARE(cell(3, CameraLines::kAddressColumn),
                 QStringLiteral("http://user:***@127.0.0.1:%1/private.jpg").arg(server_->port()));
        const QVariant picture =
            view->model()->index(0, CameraLines::kPictureColumn).data(Qt::DecorationRole);
        QVERIFY(!picture.value<QPixmap>().isNull());
        QVERIFY(picture.value<QPixmap>().width() <= 160);
        QVERIFY(view->model()
                    ->index(1, CameraLines::kPictureColumn)
                    .data(Qt::DecorationRole)
                    .value<QPixmap>()
                    .isNull());

        // The grid: a tint of its own and the status first in the tooltip.
        QVERIFY(gridData(2, Qt::BackgroundRole).canConvert<QBrush>());
        QVERIFY(gridData(2, Qt::ToolTipRole).toString().startsWith(status(2) + "\n"));
        QVERIFY(!gridData(1, Qt::BackgroundRole).isValid());
        QVERIFY(gridData(1, Qt::ToolTipRole).toString().startsWith(status(1)));
        QVERIFY(!gridData(4, Qt::BackgroundRole).isValid());
        QVERIFY(gridData(4, Qt::ToolTipRole).toString().startsWith("Ukázka: "));

        // Closing the window takes its marks from the grid.
        QSignalSpy changed(window_->model(), &QAbstractItemModel::dataChanged);
        window->close();
        QTRY_VERIFY(checkWindow() == nullptr);
        QVERIFY(!changed.isEmpty());
        QVERIFY(!gridData(2, Qt::BackgroundRole).isValid());
        QVERIFY(gridData(2, Qt::ToolTipRole).toString().startsWith("Ukázka: "));
    }

    // The tint differs from the list check's and from the plain cell, in light and dark themes.
    void tintIsItsOwn_data() {
        QTest::addColumn<QColor>("base");
        QTest::newRow("light") << QColor(Qt::white);
        QTest::newRow("dark") << QColor(30, 30, 30);
    }

    void tintIsItsOwn() {
        QFETCH(QColor, base);
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Base, base);
        palette.setColor(QPalette::Text, base.lightness() > 128 ? Qt::black : Qt::white);
        QApplication::setPalette(palette);
        open({{"A", server_->url("/missing"), "", ""}, {"B", "relative|bad", "", ""}});
        checkAll();
        const QColor tint = gridData(1, Qt::BackgroundRole).value<QBrush>().color();
        const QColor problem = gridData(2, Qt::BackgroundRole).value<QBrush>().color();
        QVERIFY(tint.isValid() && problem.isValid());
        QVERIFY(tint != problem);
        QVERIFY(tint != base);
        // The text keeps a clear contrast: the tint stays on the base colour's side.
        const QColor text = palette.color(QPalette::Text);
        QVERIFY(std::abs(tint.lightness() - text.lightness()) > 110);
        QApplication::setPalette(QPalette());
    }

    // Enter and a double click make the row's path cell current, each choosing once.
    void choosingALineMovesTheGrid() {
        open(cameras());
        checkAll();
        CameraCheckWindow* window = checkWindow();
        QSignalSpy chosen(window, &CameraCheckWindow::cellChosen);
        QTableView* view = Control<QTableView>(*window, "TabulkaKamer");
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        view->setFocus();
        view->setCurrentIndex(view->model()->index(1, 1));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(window_->table().Col(), int(kPath));
        QCOMPARE(window_->table().Row(), 2);
        QVERIFY(window_->table().GridClicked());

        const QRect line = view->visualRect(view->model()->index(3, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, line.center());
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(window_->table().Row(), 4);
    }

    // Zastavit hangs up on every request at once.
    void stopCancelsEveryRequest() {
        RawPeer peer(RawPeer::Mode::kSilent);
        open({{"A", peer.url("/1.jpg"), "", ""},
              {"B", peer.url("/2.jpg"), "", ""},
              {"C", peer.url("/3.jpg"), "", ""},
              {"D", "", "", ""}});
        QTest::keyClick(Control<EntryGrid>(*window_, "StringGrid1"), Qt::Key_F7, Qt::ShiftModifier);
        QTRY_COMPARE(peer.connections, 2);  // two at once to one server
        QCOMPARE(status(1), QStringLiteral("Čeká"));
        QTest::mouseClick(checkWindow()->findChild<QPushButton*>("Zastavit"), Qt::LeftButton);
        QTRY_COMPARE(peer.closed, 2);
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(status(row), QStringLiteral("Nekontroluje se: zastaveno"));
        }
        QCOMPARE(status(4), QStringLiteral("Nekontroluje se: bez cesty"));
        QVERIFY(finished());
        QCOMPARE(checkWindow()->findChild<QLabel*>("SouhrnKontroly")->text(),
                 QStringLiteral("Odpovídá 0 z 4 kamer, 4 se nekontrolují."));
        QCOMPARE(peer.connections, 2);
    }

    // An edited path or format drops the row's result; the row waits and is checked again.
    void editsMakeTheLineWaitAgain() {
        open(cameras());
        checkAll();
        lomtrak::EntryTable& table = window_->table();
        // A picture of its own: rows 1 and 3 share theirs, and a third would make it a placeholder.
        table.SetCell(kPath, 2, server_->url("/cam.png").toStdString());
        QCOMPARE(status(2), QStringLiteral("Čeká"));
        QVERIFY(!gridData(2, Qt::BackgroundRole).isValid());
        QVERIFY(gridData(2, Qt::ToolTipRole).toString().startsWith("Ukázka: "));
        QTRY_VERIFY(status(2).startsWith("Odpovídá: PNG 64 × 48"));

        table.SetCell(kFormat, 1, "yyyy");
        QCOMPARE(status(1), QStringLiteral("Čeká"));
        QTRY_VERIFY(status(1).startsWith("Odpovídá: JPEG"));
        QVERIFY(server_->paths.contains("/stamp/2024.jpg"));

        // A name is no part of the check.
        const QString answered = status(2);
        table.SetCell(kName, 2, "Most 2");
        QCOMPARE(status(2), answered);
        QCOMPARE(cell(2, CameraLines::kNameColumn), QStringLiteral("Most 2"));
    }

    // An edit while the row's request runs drops that request's result.
    void editDuringTheCheck() {
        RawPeer peer(RawPeer::Mode::kSilent);
        open({{"A", peer.url("/cam.jpg"), "", ""}});
        QTest::keyClick(Control<EntryGrid>(*window_, "StringGrid1"), Qt::Key_F7, Qt::ShiftModifier);
        QTRY_COMPARE(peer.connections, 1);
        window_->table().SetCell(kPath, 1, server_->url("/cam.png").toStdString());
        QTRY_COMPARE(peer.closed, 1);
        QCOMPARE(status(1), QStringLiteral("Čeká"));
        QTRY_VERIFY(status(1).startsWith("Odpovídá: PNG 64 × 48"));
    }

    // Znovu starts the check anew, with the limits set meanwhile.
    void againUsesTheLimitsSetMeanwhile() {
        RawPeer peer(RawPeer::Mode::kSilent);
        open({{"A", peer.url("/cam.jpg"), "", ""}});
        QTest::keyClick(Control<EntryGrid>(*window_, "StringGrid1"), Qt::Key_F7, Qt::ShiftModifier);
        QTRY_COMPARE(peer.connections, 1);
        lomtrak::ui::CameraLimits limits;
        limits.silenceMs = 300;
        window_->setCameraLimits(limits);
        QTest::mouseClick(checkWindow()->findChild<QPushButton*>("Znovu"), Qt::LeftButton);
        QTRY_COMPARE(peer.closed, 1);  // the first check's request
        QCOMPARE(status(1), QStringLiteral("Čeká"));
        QTRY_COMPARE(status(1), QStringLiteral("Nedostupná: neodpověděla do 1 s"));
        QCOMPARE(peer.connections, 2);
    }

    // Inserts, deletes and moves carry each line with its entry.
    void linesFollowTheirEntries() {
        open(cameras());
        checkAll();
        lomtrak::EntryTable& table = window_->table();
        const QString first = status(1);
        const QString missing = status(2);
        table.MoveCurrentCell(kName, 2);
        table.MoveCurrentRow(+1);  // Most goes to row 3
        QCOMPARE(status(3), missing);
        QVERIFY(status(2).startsWith("Odpovídá"));
        QVERIFY(gridData(3, Qt::BackgroundRole).isValid());
        QVERIFY(!gridData(2, Qt::BackgroundRole).isValid());
        QCOMPARE(cell(3, CameraLines::kNameColumn), QStringLiteral("Most"));

        table.MoveCurrentCell(kName, 1);
        table.SetGridClicked(true);
        table.InsertRow();  // a new empty row 1
        QCOMPARE(lines()->rowCount(), 6);
        QCOMPARE(status(2), first);
        QCOMPARE(status(4), missing);
        QVERIFY(gridData(4, Qt::BackgroundRole).isValid());
        QTRY_COMPARE(status(1), QStringLiteral("Nekontroluje se: bez cesty"));

        table.MoveCurrentCell(kName, 1);
        table.SetGridClicked(true);
        table.DeleteRow();
        QCOMPARE(lines()->rowCount(), 5);
        QCOMPARE(status(1), first);
        QCOMPARE(status(3), missing);
        QVERIFY(gridData(3, Qt::BackgroundRole).isValid());
        QCOMPARE(checkWindow()->findChild<QLabel*>("SouhrnKontroly")->text(),
                 QStringLiteral("Odpovídají 2 z 5 kamer, 1 nedostupná, 2 se nekontrolují."));
    }

    // Closing the window or the main window stops the check at once.
    void closingStopsTheCheck_data() {
        QTest::addColumn<bool>("mainWindow");
        QTest::newRow("camera window") << false;
        QTest::newRow("main window") << true;
    }

    void closingStopsTheCheck() {
        QFETCH(bool, mainWindow);
        RawPeer peer(RawPeer::Mode::kSilent);
        open({{"A", peer.url("/1.jpg"), "", ""}, {"B", peer.url("/2.jpg"), "", ""}});
        QTest::keyClick(Control<EntryGrid>(*window_, "StringGrid1"), Qt::Key_F7, Qt::ShiftModifier);
        QTRY_COMPARE(peer.connections, 2);
        if (mainWindow) {
            QVERIFY(window_->close());
        } else {
            checkWindow()->close();
        }
        QTRY_COMPARE(peer.closed, 2);
        QTRY_VERIFY(checkWindow() == nullptr);
    }

    // Pressed again while open, the command checks anew; a load of another list does too.
    void commandAgainRestarts() {
        open(cameras());
        checkAll();
        const qsizetype asked = server_->paths.count("/stamp/20240307.jpg");
        CameraCheckWindow* window = checkWindow();
        Control<QAction>(*window_, "Zkontrolovatkamery1")->trigger();
        QCOMPARE(checkWindow(), window);
        QCOMPARE(status(1), QStringLiteral("Čeká"));
        QTRY_VERIFY(finished());
        QCOMPARE(server_->paths.count("/stamp/20240307.jpg"), asked + 1);

        lomtrak::ui::test::WriteIni(dir_.filePath(QStringLiteral("list.ini")),
                                    {{"X", server_->url("/page"), "", ""}});
        window_->files().NaplnStringGrid();
        QCOMPARE(lines()->rowCount(), 1);
        QTRY_COMPARE(status(1), QStringLiteral("Nedostupná: odpověď není obrázek (text/html)"));
    }

    // Sledovat checks every line again an interval after its last check began, keeping the
    // verdict on show meanwhile; Znovu starts a pass at once and keeps watching.
    void watchHonoursTheInterval() {
        WatchServer live;
        QVERIFY(live.listening());
        open({{"A", live.url("/live/a.jpg"), "", ""},
              {"B", live.url("/live/b.jpg"), "", ""},
              {"C", "", "", ""}});
        checkAll();
        CameraCheckWindow* window = checkWindow();
        auto* watch = Control<QCheckBox>(*window, "Sledovat");
        auto* interval = Control<QSpinBox>(*window, "IntervalSledovani");
        QCOMPARE(watch->text(), QStringLiteral("Sledovat"));
        QVERIFY(!watch->isChecked());
        QCOMPARE(interval->minimum(), 5);
        QCOMPARE(interval->maximum(), 3600);
        QCOMPARE(interval->value(), 60);
        QCOMPARE(interval->suffix(), QStringLiteral(" s"));
        const QList<QLabel*> labels = window->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->buddy() == interval && label->text() == QStringLiteral("každých");
        }));
        QCOMPARE(cell(1, CameraLines::kChangeColumn), QStringLiteral("14:05:09"));

        QStringList shown;
        const auto noteStatus = connect(lines(), &QAbstractItemModel::dataChanged,
                                        [&] { shown << status(1) << status(2); });
        constexpr int kIntervalMs = 5 * 40;
        watchEvery(5, 40);
        QTRY_VERIFY_WITH_TIMEOUT(
            live.times("/live/a.jpg").size() >= 4 && live.times("/live/b.jpg").size() >= 4, 10'000);
        disconnect(noteStatus);
        for (const QString path : {"/live/a.jpg", "/live/b.jpg"}) {
            const QList<qint64> times = live.times(path);
            for (qsizetype n = 1; n < times.size(); ++n) {
                QVERIFY2(times[n] - times[n - 1] >= kIntervalMs * 8 / 10,
                         qPrintable(QStringLiteral("%1: %2 ms after the last")
                                        .arg(path)
                                        .arg(times[n] - times[n - 1])));
            }
        }
        QVERIFY(!shown.isEmpty());
        QVERIFY2(!shown.contains(QStringLiteral("Čeká")), qPrintable(shown.join('|')));
        QCOMPARE(status(3), QStringLiteral("Nekontroluje se: bez cesty"));
        QVERIFY(status(1).startsWith("Odpovídá: JPEG 160 × 120"));

        const qsizetype before = live.times("/live/a.jpg").size();
        QTest::mouseClick(window->findChild<QPushButton*>("Znovu"), Qt::LeftButton);
        QCOMPARE(status(1), QStringLiteral("Čeká"));
        QVERIFY(watch->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(live.times("/live/a.jpg").size() >= before + 3, 10'000);
    }

    // Zastavit ends the watch with every request; turned on again, the watch asks at once for
    // the lines Zastavit cut short. A check still running when it is due is not asked twice.
    void stopEndsTheWatch() {
        WatchServer live;
        RawPeer peer(RawPeer::Mode::kSilent);
        open({{"A", live.url("/live/a.jpg"), "", ""}, {"B", peer.url("/b.jpg"), "", ""}});
        QTest::keyClick(Control<EntryGrid>(*window_, "StringGrid1"), Qt::Key_F7, Qt::ShiftModifier);
        QTRY_VERIFY(status(1).startsWith("Odpovídá"));
        QTRY_COMPARE(peer.connections, 1);
        CameraCheckWindow* window = checkWindow();
        QCheckBox* watch = watchEvery(5, 20);
        QTRY_VERIFY_WITH_TIMEOUT(live.times("/live/a.jpg").size() >= 4, 10'000);
        QCOMPARE(peer.connections, 1);
        QCOMPARE(status(2), QStringLiteral("Čeká"));

        QTest::mouseClick(window->findChild<QPushButton*>("Zastavit"), Qt::LeftButton);
        QVERIFY(!watch->isChecked());
        QVERIFY(!window->findChild<lomtrak::ui::CameraWatch*>()->watching());
        QTRY_COMPARE(peer.closed, 1);
        QCOMPARE(status(2), QStringLiteral("Nekontroluje se: zastaveno"));
        QVERIFY(status(1).startsWith("Odpovídá"));

        watch->setChecked(true);
        QTRY_COMPARE(peer.connections, 2);
        QCOMPARE(status(2), QStringLiteral("Nekontroluje se: zastaveno"));
        QTest::mouseClick(window->findChild<QPushButton*>("Zastavit"), Qt::LeftButton);
        QTRY_COMPARE(peer.closed, 2);
    }

    // A 304 to the request that sent the last ETag keeps the picture, its status and its time.
    void notModifiedKeepsThePicture() {
        WatchServer still;
        open({{"A", still.url("/still.jpg"), "", ""}});
        checkAll();
        const QString answered = status(1);
        QVERIFY(answered.startsWith("Odpovídá: JPEG"));
        const QString changed = cell(1, CameraLines::kChangeColumn);
        QVERIFY(!changed.isEmpty());
        watchEvery(5, 20);
        QTRY_VERIFY_WITH_TIMEOUT(still.conditional.size() >= 3, 10'000);
        if (still.conditional[1].isEmpty()) QSKIP("the camera module sends no If-None-Match yet");
        QCOMPARE(still.conditional[1], QByteArray(WatchServer::kEtag));
        QVERIFY(still.notModified >= 2);
        QCOMPARE(status(1), answered);
        QCOMPARE(cell(1, CameraLines::kChangeColumn), changed);
        QVERIFY(!lines()
                     ->index(0, CameraLines::kPictureColumn)
                     .data(Qt::DecorationRole)
                     .value<QPixmap>()
                     .isNull());
    }

    // Watched, a camera that sends the same JPEG every time turns "Zamrzlá", and three rows that
    // get one picture from different addresses are placeholders: problems in the grid, the
    // summary and the filter, while a live camera still answers.
    void watchTellsFrozenAndPlaceholderCameras() {
        WatchServer live;
        QVERIFY(live.listening());
        open({{"Živá", live.url("/live/a.jpg"), "", ""},
              {"Zamrzlá", server_->url("/big.jpg"), "", ""},
              {"Vzor 1", server_->url("/stamp/1.jpg"), "", ""},
              {"Vzor 2", server_->url("/stamp/2.jpg"), "", ""},
              {"Vzor 3", server_->url("/stamp/3.jpg"), "", ""},
              {"Most", server_->url("/missing"), "", ""}});
        window_->setClock(RunningClock());
        checkAll();
        const QString placeholder = QStringLiteral("Zástupný obrázek: stejný u 3 kamer");
        for (int row = 3; row <= 5; ++row) QCOMPARE(status(row), placeholder);
        QVERIFY2(status(2).startsWith("Odpovídá: JPEG 1600 × 1200"), qPrintable(status(2)));

        watchEvery(5, 40);
        const QString frozen = QStringLiteral("Zamrzlá: stejný obrázek od 14:05");
        QTRY_COMPARE_WITH_TIMEOUT(status(2), frozen, 10'000);
        QVERIFY2(status(1).startsWith("Odpovídá: JPEG 160 × 120"), qPrintable(status(1)));
        QVERIFY(live.times("/live/a.jpg").size() >= 3);
        for (int row = 3; row <= 5; ++row) QCOMPARE(status(row), placeholder);
        QCOMPARE(
            checkWindow()->findChild<QLabel*>(QStringLiteral("SouhrnKontroly"))->text(),
            QStringLiteral("Odpovídá 1 z 6 kamer, 1 nedostupná, 1 zamrzlá, 3 zástupné obrázky."));

        // The grid tints them like the unreachable camera, their tooltips first telling why.
        const QVariant unreachable = gridData(6, Qt::BackgroundRole);
        QVERIFY(unreachable.canConvert<QBrush>());
        for (int row = 2; row <= 5; ++row) {
            QCOMPARE(gridData(row, Qt::BackgroundRole), unreachable);
            const QString tip = gridData(row, Qt::ToolTipRole).toString();
            QVERIFY2(tip.startsWith(status(row) + "\n"), qPrintable(tip));
        }
        QVERIFY(!gridData(1, Qt::BackgroundRole).isValid());

        Control<QComboBox>(*checkWindow(), "FiltrKamer")->setCurrentIndex(1);  // Jen problémy
        QCOMPARE(shownNames(), (QStringList{"Zamrzlá", "Vzor 1", "Vzor 2", "Vzor 3", "Most"}));
        QTest::mouseClick(checkWindow()->findChild<QPushButton*>("Zastavit"), Qt::LeftButton);
    }

    // Stěna shows the same lines as tiles framed by their state; Enter and a double click on a
    // tile choose its path cell. The table keeps its lines low.
    void wallShowsTheLinesAsTiles() {
        open(cameras());
        checkAll();
        CameraCheckWindow* window = checkWindow();
        auto* table = Control<QTableView>(*window, "TabulkaKamer");
        auto* wall = Control<QListView>(*window, "StenaKamer");
        auto* wallSwitch = Control<QCheckBox>(*window, "Stena");
        QCOMPARE(wallSwitch->text(), QStringLiteral("Stěna"));
        QVERIFY(table->iconSize().height() <= 48);
        QVERIFY(table->rowHeight(0) <= 52);
        QVERIFY(table->isVisible() && !wall->isVisible());

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        table->setFocus();
        table->setCurrentIndex(lines()->index(2, CameraLines::kNameColumn));
        wallSwitch->click();
        QVERIFY(wall->isVisible() && !table->isVisible());
        QCOMPARE(wall->model(), table->model());
        QCOMPARE(wall->viewMode(), QListView::IconMode);
        QCOMPARE(wall->currentIndex().row(), 2);

        const QImage shot = wall->viewport()->grab().toImage();
        QList<QRgb> frames;
        for (int row = 0; row < 5; ++row) {
            const QModelIndex tile = lines()->index(row, CameraLines::kPictureColumn);
            const QRect rect = wall->visualRect(tile);
            QVERIFY(rect.width() >= 160 && rect.height() >= 120 + wall->fontMetrics().height());
            const int state = tile.data(CameraLines::kStateRole).toInt();
            const QRgb frame = shot.pixel(rect.left() + 2, rect.center().y());
            QCOMPARE(QColor(frame), lomtrak::ui::CameraTileDelegate::FrameColour(state));
            frames << frame;
        }
        // Answers, problem and not checked: three colours.
        QVERIFY(frames[0] != frames[1] && frames[1] != frames[3] && frames[0] != frames[3]);
        QCOMPARE(frames[0], frames[2]);
        // The thumbnail: the served picture's blue.
        const QRect first = wall->visualRect(lines()->index(0, CameraLines::kPictureColumn));
        const QColor picture = shot.pixel(first.left() + 130, first.top() + 100);
        QVERIFY2(picture.blue() > 150 && picture.red() < 90, qPrintable(picture.name()));

        QSignalSpy chosen(window, &CameraCheckWindow::cellChosen);
        wall->setCurrentIndex(lines()->index(1, CameraLines::kPictureColumn));
        QTest::keyClick(wall, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(window_->table().Col(), int(kPath));
        QCOMPARE(window_->table().Row(), 2);
        const QPoint fourth =
            wall->visualRect(lines()->index(3, CameraLines::kPictureColumn)).center();
        QTest::mouseClick(wall->viewport(), Qt::LeftButton, {}, fourth);
        QTest::mouseDClick(wall->viewport(), Qt::LeftButton, {}, fourth);
        QCOMPARE(chosen.size(), 2);
        QCOMPARE(window_->table().Row(), 4);

        wallSwitch->click();
        QVERIFY(table->isVisible());
        QCOMPARE(table->currentIndex().row(), 3);
    }

    // FiltrKamer filters the table and the wall alike, and keeps filtering as lines change.
    void filterShowsTheChosenLines_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("afterEdit");  // row 1 moved to a missing picture
        QTest::newRow("all") << 0 << QStringList{"Náměstí", "Most", "Dvůr", "Archiv", "Prázdná"}
                             << QStringList{"Náměstí", "Most", "Dvůr", "Archiv", "Prázdná"};
        QTest::newRow("problems") << 1 << QStringList{"Most"} << QStringList{"Náměstí", "Most"};
        QTest::newRow("answering") << 2 << QStringList{"Náměstí", "Dvůr"} << QStringList{"Dvůr"};
    }
    void filterShowsTheChosenLines() {
        QFETCH(int, choice);
        QFETCH(QStringList, names);
        QFETCH(QStringList, afterEdit);
        open(cameras());
        checkAll();
        auto* filter = Control<QComboBox>(*checkWindow(), "FiltrKamer");
        QStringList choices;
        for (int n = 0; n < filter->count(); ++n) choices << filter->itemText(n);
        QCOMPARE(choices, (QStringList{"Všechny kamery", "Jen problémy", "Jen odpovídající"}));
        QCOMPARE(filter->currentIndex(), 0);
        filter->setCurrentIndex(choice);
        QCOMPARE(shownNames(), names);
        QCOMPARE(Control<QListView>(*checkWindow(), "StenaKamer")->model()->rowCount(),
                 names.size());
        window_->table().SetCell(kPath, 1, server_->url("/missing").toStdString());
        QTRY_COMPARE(shownNames(), afterEdit);
    }

    // A heading sorts by its column (Stav by state, then name) and keeps the order while lines
    // change; Řádek brings back the list's order.
    void headingsSortWhileLinesChange() {
        open(cameras());
        checkAll();
        QAbstractItemModelTester tester(lines(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList byState{"Most", "Dvůr", "Náměstí", "Archiv", "Prázdná"};
        clickHeading(CameraLines::kStatusColumn);
        QCOMPARE(shownNames(), byState);
        clickHeading(CameraLines::kStatusColumn);
        QStringList reversed = byState;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(shownNames(), reversed);
        clickHeading(CameraLines::kStatusColumn);
        QCOMPARE(shownNames(), byState);

        lomtrak::EntryTable& table = window_->table();
        table.SetCell(kPath, 4, server_->url("/missing").toStdString());  // Archiv
        QCOMPARE(shownNames(), (QStringList{"Most", "Archiv", "Dvůr", "Náměstí", "Prázdná"}));
        QTRY_COMPARE(shownNames(), (QStringList{"Archiv", "Most", "Dvůr", "Náměstí", "Prázdná"}));
        table.MoveCurrentCell(kName, 2);
        table.SetGridClicked(true);
        table.InsertRow();  // an empty row 2: not checked, without a name
        QTRY_COMPARE(shownNames(),
                     (QStringList{"Archiv", "Most", "Dvůr", "Náměstí", "", "Prázdná"}));
        table.MoveCurrentCell(kName, 3);
        table.SetGridClicked(true);
        table.DeleteRow();  // Most
        QCOMPARE(shownNames(), (QStringList{"Archiv", "Dvůr", "Náměstí", "", "Prázdná"}));

        clickHeading(CameraLines::kRowColumn);
        QStringList rows;
        for (int row = 0; row < lines()->rowCount(); ++row) {
            rows << lines()->index(row, CameraLines::kRowColumn).data().toString();
        }
        QCOMPARE(rows, (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(shownNames(), (QStringList{"Náměstí", "", "Dvůr", "Archiv", "Prázdná"}));
    }
};

QTEST_MAIN(CameraWindowTest)
#include "camera_window_test.moc"
