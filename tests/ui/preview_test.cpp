// The preview window with the real web view: previews of entries' paths, the help pages, the
// caption and panel rules, the tick of "Náhled" and the close query.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Control.h"
#include "FakeDialogs.h"
#include "GridGestures.h"
#include "IniFixture.h"
#include "OpenWindow.h"
#include "core/entry_table.h"
#include "ui/grid/EditField.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/program/ProgramWindows.h"

using lomtrak::kCam;
using lomtrak::kFormat;
using lomtrak::kName;
using lomtrak::kPath;
using lomtrak::ui::BrowserView;
using lomtrak::ui::EntryGrid;
using lomtrak::ui::PreviewAddress;
using lomtrak::ui::ProgramWindows;
using lomtrak::ui::TAboutBox;
using lomtrak::ui::TMain;
using lomtrak::ui::TNahled;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::Entry;
using lomtrak::ui::test::FakeDialogs;
using lomtrak::ui::test::WriteFile;

namespace {
// The texts the window is expected to show, compared letter for letter.
const QString kHelpCaption = QStringLiteral("Nápověda programu Lomtrak");
const QString kConnecting = QStringLiteral("Připojuji se...");
const QString kDownloading = QStringLiteral("Stahuji...");

// What the window looked like when a download began.
struct Sample {
    bool panelVisible;
    QString panelText;
    QString caption;
};
}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so the pages and the list written in initTestCase() serve
    // all tests.
    QTemporaryDir dir_;
    // Declared before windows_, so that it is destroyed after them: the windows are started with a
    // plain pointer to it.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<ProgramWindows> windows_;
    // These three point into what windows_ owns. start() sets them, and cleanup() clears them with
    // it.
    TMain* main_ = nullptr;
    TAboutBox* about_ = nullptr;
    TNahled* nahled_ = nullptr;
    // Filled by the connections that recordDownloads() makes, while the event loop runs.
    QList<Sample> atDownloadBegin_;
    int finished_ = 0;

    QString page(const QString& name) { return dir_.filePath(QStringLiteral("pages/") + name); }

    // Starts the program's windows in the program's order, on a list of four entries whose
    // paths are local pages (so the real browser loads them quickly), one without a path.
    void start() {
        // Must exist before the windows, which get its address. init() has set the working
        // directory by then, and the list is read from there.
        dialogs_ = std::make_unique<FakeDialogs>();
        windows_ = lomtrak::ui::test::StartProgram(dialogs_.get());
        main_ = &windows_->main;
        about_ = &windows_->about();
        nahled_ = &windows_->preview();
    }

    // Use it only after a command that has created the browser, as start-up alone creates none.
    BrowserView* browser() { return nahled_->CppWebBrowser1(); }

    // Records the window's state at each download begin (after its own handler ran) and counts
    // the completed downloads. Called right after the command that created the browser, before
    // the event loop has run, so no event is missed.
    void recordDownloads() {
        // The counts start from zero here. Call this once for a browser: the connections stay, so
        // a second call would record each download twice.
        atDownloadBegin_.clear();
        finished_ = 0;
        // Qt calls slots in the order they were connected. The window's own handler, connected
        // earlier, has therefore already changed the panel when the sample is taken.
        connect(browser(), &BrowserView::loadStarted, this, [this] {
            atDownloadBegin_.append({Control<QLabel>(*nahled_, "Panel1")->isVisible(),
                                     Control<QLabel>(*nahled_, "Panel1")->text(),
                                     nahled_->windowTitle()});
        });
        connect(browser(), &BrowserView::loadFinished, this, [this] { ++finished_; });
    }

    // Waits until one more download has completed, on `url`, and the panel is gone.
    bool waitLoaded(const QUrl& url) {
        // Only a load that finishes after this call counts. Call it straight after the command,
        // with no event loop run between, or the finish may already be in `before` and the wait
        // would time out.
        const int before = finished_;
        const bool done = QTest::qWaitFor(
            [&] {
                // A finish alone is not enough: it could belong to another address, or come before
                // the panel is hidden.
                return finished_ > before && browser()->url() == url &&
                       !Control<QLabel>(*nahled_, "Panel1")->isVisible();
            },
            20000);
        // QVERIFY at the caller would only say that the result was false, so the place where the
        // browser stopped is written out.
        if (!done)
            qWarning() << "browser at" << browser()->url() << "wanted" << url << "finished"
                       << finished_ - before;
        return done;
    }

    void click(int col, int row) { lomtrak::ui::test::ClickCell(*main_, col, row); }
    void doubleClick(int col, int row) { lomtrak::ui::test::DoubleClickCell(*main_, col, row); }
    // The user closes the editor a double-click on the current cell may have opened.
    void settle() {
        // Escape goes only to a widget inside the grid other than its viewport, which is where an
        // open editor has the focus. With the focus elsewhere, or with none, nothing is sent.
        QWidget* focus = QApplication::focusWidget();
        EntryGrid* grid = lomtrak::ui::test::Grid(*main_);
        if (focus && grid->isAncestorOf(focus) && focus != grid->viewport())
            QTest::keyClick(focus, Qt::Key_Escape);
    }

    // Rows count from 1 and match the page names: row 2 gives pages/p2.html. This holds only for
    // rows 1 to 3, as the fourth entry has no path.
    QUrl previewOf(int row) {
        return QUrl::fromLocalFile(page(QStringLiteral("p%1.html").arg(row)));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // One page for each of the three entries that have a path.
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(
                WriteFile(page(QStringLiteral("p%1.html").arg(i)),
                          QStringLiteral("<html><body>Obrázek %1</body></html>").arg(i).toUtf8()));
        }
        QVERIFY(WriteFile(dir_.filePath(QStringLiteral("Data/lomtrak.html")),
                          "<html><body>Obsah</body></html>"));
        QVERIFY(WriteFile(dir_.filePath(QStringLiteral("Data/lomtrako.html")),
                          "<html><body>Rejstřík</body></html>"));
        // The order here is the order of the grid's rows, on which the tests rely: row 2 is
        // "Kamera Nádraží" with p2.html, row 4 is "Bez cesty" with an empty path.
        QVERIFY(lomtrak::ui::test::WriteIni(dir_.filePath(QStringLiteral("Data/vkl.ini")),
                                            {{"Kamera Náměstí", page("p1.html"), "1", "dd"},
                                             {"Kamera Nádraží", page("p2.html"), "", ""},
                                             {"Kamera Most", page("p3.html"), "3", "U"},
                                             {"Bez cesty", "", "", ""}})
                    .size() > 0);
    }

    void init() {
        // Start-up reads Data/vkl.ini below the working directory.
        QVERIFY(QDir::setCurrent(dir_.path()));
    }

    void cleanup() {
        // The windows go first, while the dialogs they were given still exist.
        windows_.reset();
        main_ = nullptr;
        about_ = nullptr;
        nahled_ = nullptr;
        dialogs_.reset();
    }

    void addressIsHandedOverAsWritten_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("web address") << "http://kamery.example.com/a.jpg"
                                     << "http://kamery.example.com/a.jpg";
        QTest::newRow("web address with query") << "https://www.example.com/?soft;lomtrak"
                                                << "https://www.example.com/?soft;lomtrak";
        QTest::newRow("password with # and @") << "http://user:S3cret#P@w@127.0.0.1:8080/a.jpg"
                                               << "http://user:S3cret%23P%40w@127.0.0.1:8080/a.jpg";
        QTest::newRow("ftp") << "ftp://example.com/x.jpg"
                             << "ftp://example.com/x.jpg";
        QTest::newRow("file address") << "file:///srv/a.jpg"
                                      << "file:///srv/a.jpg";
        QTest::newRow("empty path") << ""
                                    << "about:blank";
        QTest::newRow("absolute path") << "/srv/kamery/p_§t.jpg"
                                       << "file:///srv/kamery/p_%C2%A7t.jpg";
        QTest::newRow("path with # and ?") << "/srv/a#1?.jpg"
                                           << "file:///srv/a%231%3F.jpg";
        QTest::newRow("relative path") << "obrazky/a.jpg"
                                       << "file:///work/dir/obrazky/a.jpg";
        QTest::newRow("windows drive path") << "C:\\kamery\\a.jpg"
                                            << "file:///C:/kamery/a.jpg";
    }
    void addressIsHandedOverAsWritten() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(PreviewAddress(path, QStringLiteral("/work/dir")).toString(QUrl::FullyEncoded),
                 expected);
    }

    void startUpCreatesNoBrowser() {
        start();
        QVERIFY(!nahled_->isVisible());
        QVERIFY(!Control<QLabel>(*nahled_, "Panel1")->isVisible());
        QCOMPARE(Control<QLabel>(*nahled_, "Panel1")->text(), kConnecting);
        QCOMPARE(nahled_->windowTitle(), QString());
        QCOMPARE(nahled_->size(), QSize(482, 352));
        QVERIFY(!Control<QAction>(*main_, "Nhled1")->isChecked());
        // Asked through HasBrowser(), which answers without needing a browser to be there.
        QVERIFY(!nahled_->HasBrowser());
    }

    void doubleClickOutsideThePathColumnDoesNothing_data() {
        QTest::addColumn<int>("col");
        // The columns are passed as int, the type that the data column declares and the click
        // helpers take.
        QTest::newRow("name") << int(kName);
        QTest::newRow("cam") << int(kCam);
        QTest::newRow("format") << int(kFormat);
    }
    void doubleClickOutsideThePathColumnDoesNothing() {
        QFETCH(int, col);
        start();
        doubleClick(col, 2);
        QCOMPARE(main_->table().Col(), col);  // the first click still selected the cell
        QCOMPARE(main_->table().LastRow(), 2);
        QVERIFY(!nahled_->isVisible());
        QVERIFY(!nahled_->HasBrowser());
        QVERIFY(!Control<QAction>(*main_, "Nhled1")->isChecked());
    }

    void firstPreviewShowsPanelThenEntry() {
        start();
        doubleClick(kPath, 2);
        // Before the first download of the run begins the panel reads "Připojuji se...".
        QVERIFY(nahled_->isVisible());
        // Checked before the event loop runs: once the download begins, the text changes to
        // "Stahuji...".
        QVERIFY(Control<QLabel>(*nahled_, "Panel1")->isVisible());
        QCOMPARE(Control<QLabel>(*nahled_, "Panel1")->text(), kConnecting);
        recordDownloads();
        QVERIFY(waitLoaded(previewOf(2)));
        // There is at least one sample, because the load that waitLoaded() saw finish had to begin
        // first.
        const Sample begin = atDownloadBegin_.first();
        QVERIFY(begin.panelVisible);
        QCOMPARE(begin.panelText, kDownloading);
        QCOMPARE(begin.caption, QStringLiteral("Kamera Nádraží"));
        QCOMPARE(nahled_->windowTitle(), QStringLiteral("Kamera Nádraží"));
        QVERIFY(!Control<QAction>(*main_, "Nhled1")->isChecked());  // visible, yet not ticked
        // The panel never reads "Připojuji se..." again in this run.
        QVERIFY(QMetaObject::invokeMethod(main_, "Obsah1Click"));
        // Still hidden, because the help page's download has not begun yet. From the second page
        // on, the panel appears only with the download.
        QVERIFY(!Control<QLabel>(*nahled_, "Panel1")->isVisible());
        QVERIFY(
            waitLoaded(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Data/lomtrak.html")))));
        QCOMPARE(atDownloadBegin_.last().panelText, kDownloading);
    }

    void doubleClickOnHeadingsOpensTheCurrentPath_data() {
        QTest::addColumn<bool>("numberColumn");
        QTest::newRow("number column") << true;
        QTest::newRow("heading row") << false;
    }
    void doubleClickOnHeadingsOpensTheCurrentPath() {
        QFETCH(bool, numberColumn);
        start();
        // Makes the path in row 3 the current cell. The double-click that follows lands on a
        // heading and has no path of its own to open.
        click(kPath, 3);
        EntryGrid* grid = lomtrak::ui::test::Grid(*main_);
        QHeaderView* header = numberColumn ? grid->verticalHeader() : grid->horizontalHeader();
        // Both points lie off the current cell: the number column is hit at row 1, the heading row
        // at the name column. Only the current cell can therefore lead to the page of row 3.
        const QPoint where =
            numberColumn ? QPoint(header->width() / 2, header->sectionViewportPosition(1) + 4)
                         : QPoint(header->sectionViewportPosition(kName) + 8, header->height() / 2);
        // Mouse events are sent to the viewport, since a header view receives them there, and
        // section positions are counted in its coordinates.
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, where);
        QVERIFY(nahled_->isVisible());
        recordDownloads();
        QVERIFY(waitLoaded(previewOf(3)));
        QCOMPARE(nahled_->windowTitle(), QStringLiteral("Kamera Most"));
    }

    void laterPreviewsKeepTheCaptionUntilClosed() {
        start();
        doubleClick(kPath, 1);
        recordDownloads();
        QVERIFY(waitLoaded(previewOf(1)));
        QCOMPARE(nahled_->windowTitle(), QStringLiteral("Kamera Náměstí"));

        // An editor left open by the first double-click would still hold the focus, so it is
        // closed before the next one.
        settle();
        doubleClick(kPath, 3);
        QVERIFY(waitLoaded(previewOf(3)));
        // The page is that of row 3, yet the caption is still that of row 1, because the window
        // was not closed in between.
        QCOMPARE(nahled_->windowTitle(), QStringLiteral("Kamera Náměstí"));

        // Closing empties the caption, and only then does the next preview set its own.
        nahled_->close();
        QCOMPARE(nahled_->windowTitle(), QString());
        settle();
        doubleClick(kPath, 2);
        QVERIFY(waitLoaded(previewOf(2)));
        QCOMPARE(nahled_->windowTitle(), QStringLiteral("Kamera Nádraží"));
    }

    void helpPages_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::newRow("contents") << "Obsah1"
                                  << "lomtrak.html";
        QTest::newRow("index") << "Rejstk1"
                               << "lomtrako.html";
    }
    void helpPages() {
        QFETCH(QString, command);
        QFETCH(QString, file);
        start();
        // The name comes from the data row, so the action is looked up and checked before it is
        // used.
        QAction* action = main_->findChild<QAction*>(command);
        QVERIFY(action);
        action->trigger();
        QVERIFY(nahled_->isVisible());
        // The caption is set by the command itself, before the download begins. The sample taken
        // at the begin must show the same.
        QCOMPARE(nahled_->windowTitle(), kHelpCaption);
        recordDownloads();
        QVERIFY(waitLoaded(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Data/") + file))));
        QCOMPARE(atDownloadBegin_.first().caption, kHelpCaption);
        QVERIFY(!Control<QAction>(*main_, "Nhled1")->isChecked());

        // The working directory is read anew: after a file dialog moved it, help is looked for
        // there first.
        QTemporaryDir other;
        // QFile::copy() does not create directories, so Data has to exist first.
        QVERIFY(QDir(other.path()).mkpath(QStringLiteral("Data")));
        QVERIFY(QFile::copy(dir_.filePath(QStringLiteral("Data/") + file),
                            other.filePath(QStringLiteral("Data/") + file)));
        // The page also remains in the first directory, so only the address loaded below tells
        // which copy was taken. The next test's init() sets the directory back.
        QVERIFY(QDir::setCurrent(other.path()));
        action->trigger();
        QVERIFY(waitLoaded(QUrl::fromLocalFile(other.filePath(QStringLiteral("Data/") + file))));
        QCOMPARE(nahled_->windowTitle(), kHelpCaption);
    }

    void previewAfterHelpKeepsHelpCaption() {
        start();
        Control<QAction>(*main_, "Obsah1")->trigger();
        recordDownloads();
        QVERIFY(
            waitLoaded(QUrl::fromLocalFile(dir_.filePath(QStringLiteral("Data/lomtrak.html")))));
        // The help window is still open, so this preview changes the page and leaves the caption
        // alone.
        doubleClick(kPath, 1);
        QVERIFY(waitLoaded(previewOf(1)));
        QCOMPARE(nahled_->windowTitle(), kHelpCaption);
        nahled_->close();
        settle();
        doubleClick(kPath, 2);
        QVERIFY(waitLoaded(previewOf(2)));
        QCOMPARE(nahled_->windowTitle(), QStringLiteral("Kamera Nádraží"));
    }

    void opensThePathAsItWasWhenSelected() {
        start();
        click(kPath, 1);
        const QString changed = page(QStringLiteral("p3.html"));
        Control<QLineEdit>(*main_, "Edit4")->setText(changed);
        // The edit has reached the table at once. Cells hold encoded text, hence the decoding
        // before the comparison.
        QCOMPARE(main_->codec().Decode(main_->table().Cell(kPath, 1)), changed);
        doubleClick(kPath, 1);  // the current cell: no new selection
        recordDownloads();
        // Row 1 now names p3.html, but p1.html opens: the path was taken when the cell was
        // selected, before the edit.
        QVERIFY(waitLoaded(previewOf(1)));

        settle();
        // Moves the selection away, so that the next double-click on row 1 selects it anew.
        click(kName, 2);
        doubleClick(kPath, 1);  // selected again: the new path
        // Row 1 was clicked, but the page is the third one, since its path was changed to p3.html
        // above.
        QVERIFY(waitLoaded(previewOf(3)));
    }

    void emptyPathOpensAnEmptyPage() {
        start();
        // Row 4 has an empty path, which becomes the address about:blank and is loaded like any
        // other page.
        doubleClick(kPath, 4);
        recordDownloads();
        QVERIFY(waitLoaded(QUrl(QStringLiteral("about:blank"))));
        QCOMPARE(nahled_->windowTitle(), QStringLiteral("Bez cesty"));
    }

    void tickRules() {
        start();
        QAction* previewCommand = Control<QAction>(*main_, "Nhled1");
        // From start: "Náhled" shows the (empty) window and ticks; again closes and clears.
        previewCommand->trigger();
        QVERIFY(nahled_->isVisible());
        QVERIFY(previewCommand->isChecked());
        // Showing the empty window starts no download, so there is nothing for the panel to
        // report.
        QVERIFY(!Control<QLabel>(*nahled_, "Panel1")->isVisible());
        previewCommand->trigger();
        QVERIFY(!nahled_->isVisible());
        QVERIFY(!previewCommand->isChecked());

        // After a preview the window is visible with the tick clear: the first "Náhled" only
        // ticks, the second closes and clears the caption.
        doubleClick(kPath, 1);
        recordDownloads();
        QVERIFY(waitLoaded(previewOf(1)));
        QVERIFY(!previewCommand->isChecked());
        previewCommand->trigger();
        QVERIFY(nahled_->isVisible());
        QVERIFY(previewCommand->isChecked());
        // Compared right after the command. The address must be the one that the preview loaded.
        QCOMPARE(browser()->url(), previewOf(1));  // no navigation
        QCOMPARE(nahled_->windowTitle(), QStringLiteral("Kamera Náměstí"));

        // A preview while ticked closes the window first: new caption, tick cleared.
        settle();
        doubleClick(kPath, 2);
        // Checked before the wait: the window is closed and the tick cleared within the
        // double-click, not when the page arrives.
        QVERIFY(!previewCommand->isChecked());
        QVERIFY(waitLoaded(previewOf(2)));
        QCOMPARE(nahled_->windowTitle(), QStringLiteral("Kamera Nádraží"));

        // The window is visible with the tick clear, so the first command only ticks and the
        // second one closes.
        previewCommand->trigger();
        previewCommand->trigger();
        QVERIFY(!nahled_->isVisible());
        QCOMPARE(nahled_->windowTitle(), QString());

        // "Náhled" shows again the page the browser showed last.
        previewCommand->trigger();
        // Closing only hid the window. The browser and its page were kept.
        QCOMPARE(browser()->url(), previewOf(2));
    }

    void closeQueryRunsOnEveryClose() {
        start();
        QAction* previewCommand = Control<QAction>(*main_, "Nhled1");
        previewCommand->trigger();
        // A caption and a visible panel are set by hand, without any download, so that it can be
        // seen that closing clears both.
        nahled_->setWindowTitle(QStringLiteral("Kamera"));
        Control<QLabel>(*nahled_, "Panel1")->show();
        // The user's close button.
        QVERIFY(nahled_->close());
        QVERIFY(!nahled_->isVisible());
        QVERIFY(!Control<QLabel>(*nahled_, "Panel1")->isVisible());
        QVERIFY(!previewCommand->isChecked());
        QCOMPARE(nahled_->windowTitle(), QString());
        // The window lives on and opens again.
        previewCommand->trigger();
        QVERIFY(nahled_->isVisible());
        QVERIFY(previewCommand->isChecked());
    }

    void centredFirstThenWhereLeft() {
        start();
        Control<QAction>(*main_, "Nhled1")->trigger();
        // The available geometry leaves out desktop bars, and the frame is used below so that the
        // title bar counts in the centring.
        const QRect screen = nahled_->screen()->availableGeometry();
        // One pixel of difference is allowed, because the centre of an even length is rounded to a
        // whole pixel.
        QVERIFY(qAbs(nahled_->frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(nahled_->frameGeometry().center().y() - screen.center().y()) <= 1);
        nahled_->move(30, 40);
        // Read back instead of expecting 30, 40, since a window system may adjust the position
        // asked for.
        const QPoint left = nahled_->pos();
        // The first command closes the ticked window, the second shows it again. It must return to
        // where it was left and not be centred anew.
        Control<QAction>(*main_, "Nhled1")->trigger();
        Control<QAction>(*main_, "Nhled1")->trigger();
        QCOMPARE(nahled_->pos(), left);
    }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
