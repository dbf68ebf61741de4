// The browser engine as a module of its own: a started program has not mapped it (nor Qt
// WebEngine), the first preview loads it from beside the program, and a module that cannot be
// loaded is reported, naming its file, while the program goes on.
//
// A process maps the module once and keeps it, so the test that it is not mapped at start runs
// first, in this executable of its own.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Control.h"
#include "FakeDialogs.h"
#include "GridGestures.h"
#include "IniFixture.h"
#include "MappedFiles.h"
#include "OpenWindow.h"
#include "core/entry_table.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/modules/ProgramModule.h"
#include "ui/preview/BrowserView.h"
#include "ui/program/ProgramWindows.h"

using lomtrak::ui::BrowserView;
using lomtrak::ui::Dialogs;
using lomtrak::ui::ProgramWindows;
using lomtrak::ui::TMain;
using lomtrak::ui::TNahled;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::FakeDialogs;
using lomtrak::ui::test::MappedFiles;
using lomtrak::ui::test::WriteFile;

class BrowserModuleTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<ProgramWindows> windows_;
    TMain* main_ = nullptr;
    TNahled* nahled_ = nullptr;

    QString page() const { return dir_.filePath(QStringLiteral("p1.html")); }

    void start() {
        dialogs_ = std::make_unique<FakeDialogs>();
        windows_ = lomtrak::ui::test::StartProgram(dialogs_.get());
        main_ = &windows_->main;
        nahled_ = &windows_->preview();
    }

    // The user double-clicks the path of the only entry: its preview.
    void doubleClickThePath() { lomtrak::ui::test::DoubleClickCell(*main_, lomtrak::kPath, 1); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(WriteFile(
            page(), "<html><head><meta charset=\"utf-8\"><title>Obrázek</title></head></html>"));
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("Data")));
        QVERIFY(lomtrak::ui::test::WriteIni(dir_.filePath(QStringLiteral("Data/vkl.ini")),
                                            {{"Kamera", page(), "", ""}})
                    .size() > 0);
        // Start-up reads Data/vkl.ini below the working directory.
        QVERIFY(QDir::setCurrent(dir_.path()));
    }

    void cleanup() {
        windows_.reset();
        dialogs_.reset();
    }

    void engineIsMappedOnlyOnceAPreviewNeedsIt() {
        start();
        QCOMPARE(MappedFiles(QStringLiteral("lomtrak_browser")), QStringList());
        QCOMPARE(MappedFiles(QStringLiteral("libQt6WebEngine")), QStringList());
        QVERIFY(!nahled_->HasBrowser());
        // Nor has anything asked for shared OpenGL contexts, which on a real display would
        // create a context and map the graphics driver at start.
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));

        // The program's own rule finds the module beside the test's folder, as beside bin/.
        doubleClickThePath();
        BrowserView* browser = nahled_->CppWebBrowser1();
        QVERIFY(browser);
        QCOMPARE(
            MappedFiles(QStringLiteral("lomtrak_browser")),
            QStringList{
                QFileInfo(lomtrak::ui::InstalledModule("lomtrak_browser")).canonicalFilePath()});
        QVERIFY(!MappedFiles(QStringLiteral("libQt6WebEngineCore")).isEmpty());
        // The module has set up the shared contexts the web view needs.
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));

        QTRY_COMPARE_WITH_TIMEOUT(browser->url(), QUrl::fromLocalFile(page()), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(browser->title(), QStringLiteral("Obrázek"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!Control<QLabel>(*nahled_, "Panel1")->isVisible(), 20000);
        QCOMPARE(nahled_->windowTitle(), QStringLiteral("Kamera"));
        QVERIFY(dialogs_->shown.isEmpty());
    }

    void moduleThatCannotLoadIsReportedOnce_data() {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << dir_.filePath(QStringLiteral("lib/lomtrak/lomtrak_browser.so"))
                                 << "not found";
        QTest::newRow("not a library") << dir_.filePath(QStringLiteral("Data/vkl.ini")) << "";
        QTest::newRow("another Qt plug-in") << QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                                   QStringLiteral("/imageformats/libqsvg.so")
                                            << "not Lomtrak's browser module";
    }
    void moduleThatCannotLoadIsReportedOnce() {
        QFETCH(QString, module);
        QFETCH(QString, reason);
        start();
        nahled_->SetBrowserModule(module);

        // A preview of the entry: the window shows, empty, without the panel.
        doubleClickThePath();
        QVERIFY(nahled_->isVisible());
        QVERIFY(!Control<QLabel>(*nahled_, "Panel1")->isVisible());
        QVERIFY(!nahled_->HasBrowser());
        QTRY_COMPARE(dialogs_->shown.size(), 1);
        const FakeDialogs::Shown shown = dialogs_->shown.first();
        QCOMPARE(shown.kind, Dialogs::Kind::Error);
        QVERIFY2(shown.text.contains(module), qPrintable(shown.text));
        QVERIFY2(shown.text.contains(reason), qPrintable(shown.text));

        // Help and "Náhled" go on working without a browser, and say nothing more.
        Control<QAction>(*main_, "Obsah1")->trigger();
        Control<QAction>(*main_, "Nhled1")->trigger();
        Control<QAction>(*main_, "Nhled1")->trigger();
        QVERIFY(!nahled_->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(dialogs_->shown.size(), 1);
        QVERIFY(!nahled_->HasBrowser());
    }
};

QTEST_MAIN(BrowserModuleTest)
#include "browser_module_test.moc"
