// Lomtrak as a desktop program: the command line, the per-user folder, the help pages of an
// installed start, the question before another file replaces a changed list (Otevřít and
// drops), the title's mark, and changes that other programs make to the open file.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <memory>

#include "Control.h"
#include "FakeDialogs.h"
#include "IniFixture.h"
#include "OpenWindow.h"
#include "core/entry_table.h"
#include "lomtrak_version.h"
#include "ui/files/FileDrop.h"
#include "ui/files/FileSession.h"
#include "ui/grid/EditField.h"
#include "ui/program/CommandLine.h"
#include "ui/program/ProgramWindows.h"
#include "ui/program/StartUp.h"

using lomtrak::kCam;
using lomtrak::kName;
using lomtrak::kPath;
using lomtrak::ui::CommandLine;
using lomtrak::ui::Dialogs;
using lomtrak::ui::ProgramWindows;
using lomtrak::ui::TMain;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::Entry;
using lomtrak::ui::test::FakeDialogs;
using lomtrak::ui::test::ReadBytes;
using lomtrak::ui::test::WriteIni;

// Lets Qt Test keep these enums in data columns and hand them back through QFETCH. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Dialogs::Answer)
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// The table holds encoded bytes. They are decoded with the window's own codec so that they can be
// compared with Unicode literals.
QString Cell(const TMain& w, int col, int row) {
    return w.codec().Decode(w.table().Cell(col, row));
}

// Resolves symbolic links and "..", so two spellings of one place compare equal. A path that
// doesn't exist gives an empty string.
QString Canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// The installed layout that the build mirrors next to this test's executable.
QString InstalledData(const QString& name) {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/lomtrak/Data/") +
           name;
}

// The window's title as the window system shows it.
QString ShownTitle(TMain& w) { return w.windowHandle()->title(); }

// Another program replacing the file the safe way: a new file renamed over it.
void ReplaceByRename(const QString& path, const QList<Entry>& entries) {
    // The new file is written in full beside the old one, so the rename stays within one folder
    // and the path ends up naming a different file, not the old one with new content.
    const QString temporary = path + QStringLiteral(".new");
    WriteIni(temporary, entries);
    QFile::remove(path);  // QFile::rename does not overwrite
    QVERIFY(QFile::rename(temporary, path));
}

// Entry i of such a list is shown in table row i + 1, as row 0 holds no entry. These three give
// RowCount() 4, with Praha in row 2.
const QList<Entry> kThree = {{"Brno", "http://a/x.jpg", "1", "hh"},
                             {"Praha", "http://b/y.jpg", "", ""},
                             {"Most", "c:\\z.jpg", "2", ""}};
// Differs from kThree by a renamed second entry and an added fourth, so RowCount() goes from 4 to
// 5. Tests wait for that count, or for the text Zlín, to know that the reload is done.
const QList<Entry> kChanged = {{"Brno", "http://a/x.jpg", "1", "hh"},
                               {"Plzeň", "http://b/y.jpg", "", ""},
                               {"Most", "c:\\z.jpg", "2", ""},
                               {"Zlín", "http://d", "", ""}};

const QString kSaveBeforeOpening =
    QStringLiteral("Seznam obsahuje neuložené změny. Uložit je před otevřením jiného souboru?");

// Other programs' changes are looked at after the watcher's settling time.
constexpr int kNoticeMs = 8000;

// What the file watcher decides once the events of the file have settled, asked at once: its
// settling time runs out now, so a change it would count comes now, and a test can tell that
// none came without waiting for one.
void CheckFileNow(TMain& w) {
    // The timer is stopped first so that a pending run doesn't fire a second time later. timeout
    // is a private signal of QTimer and can't be emitted from here directly, so it is invoked by
    // name.
    QTimer* settle = Control<QTimer>(w, "SettleTimer");
    settle->stop();
    QVERIFY(QMetaObject::invokeMethod(settle, "timeout"));
}

}  // namespace

// Each data row gets its own temporary folder, working directory, HOME, fake dialogs and windows:
// Qt Test runs init() before and cleanup() after every row, not just once per test function.
class DesktopTest : public QObject {
    Q_OBJECT

private:
    // The working directory of a test, and the root of the files that path() names.
    std::unique_ptr<QTemporaryDir> dir_;
    QString startDir_;
    // HOME and XDG_DATA_HOME as they were before the first test. They are read once and put back
    // after each test.
    QByteArray home_;
    QByteArray xdgDataHome_;
    // The windows are started with a plain pointer to these dialogs, so the dialogs have to live
    // longer. Declaring windows_ last makes it go first on destruction too.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<ProgramWindows> windows_;

    QString path(const QString& name) const { return dir_->filePath(name); }
    // The list that the program opens when it is started in the temporary folder without a start
    // file.
    QString dataFile() const { return path(QStringLiteral("Data/vkl.ini")); }

    // Program windows started in the temporary folder, whose Data/vkl.ini holds `entries`.
    TMain& start(const QList<Entry>& entries, const QString& startFile = QString()) {
        // The folder and its list have to be there before the windows start, as the list is read
        // at start-up.
        QDir(dir_->path()).mkpath(QStringLiteral("Data"));
        WriteIni(dataFile(), entries);
        return startHere(startFile);
    }
    // Starts in whatever folder is current, so a test that needs another one calls
    // EnterStartFolder() first. Meant for one call per test, since the dialogs are replaced before
    // the windows that use them. The returned window belongs to windows_ and is gone after
    // cleanup().
    TMain& startHere(const QString& startFile = QString()) {
        dialogs_ = std::make_unique<FakeDialogs>();
        windows_ = lomtrak::ui::test::StartProgram(dialogs_.get(), startFile);
        return windows_->main;
    }

    QString status() { return Control<QStatusBar>(windows_->main, "StatusBar1")->currentMessage(); }

    // A drag of `urls` dropped onto `target`, as a file manager does it.
    static void drop(QWidget* target, const QList<QUrl>& urls) {
        // The events just point to this data, so it has to stay alive until both have been
        // delivered.
        QMimeData data;
        data.setUrls(urls);
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &enter);
        // In a real drag a target that refuses the enter event never gets the drop, so acceptance
        // is checked before the drop is sent.
        QVERIFY(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(target, &dropped);
        QVERIFY(dropped.isAccepted());
        QCoreApplication::processEvents();  // the file opens once the drop has ended
    }

private slots:
    void initTestCase() {
        QCoreApplication::setApplicationName(QStringLiteral(LOMTRAK_NAME));
        // Read here, before the first init() overwrites HOME and removes XDG_DATA_HOME.
        home_ = qgetenv("HOME");
        xdgDataHome_ = qgetenv("XDG_DATA_HOME");
    }

    // The temporary folder comes first because path() builds on it, and the old working directory
    // is noted before it is left. HOME then points into the temporary folder and XDG_DATA_HOME is
    // removed, so the per-user folder falls under home/.local/share there and the tester's own
    // data stays untouched.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        startDir_ = QDir::currentPath();
        QDir::setCurrent(dir_->path());
        qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
        qunsetenv("XDG_DATA_HOME");
    }

    // Runs after a failed test as well. Windows go before the dialogs they point to, and the
    // process leaves the temporary folder before that folder is deleted.
    void cleanup() {
        windows_.reset();
        dialogs_.reset();
        QDir::setCurrent(startDir_);
        qputenv("HOME", home_);
        if (!xdgDataHome_.isEmpty()) qputenv("XDG_DATA_HOME", xdgDataHome_);
        dir_.reset();
    }

    // ---- Command line ---------------------------------------------------------------------

    void commandLine_data() {
        // An empty file column means that no file is expected. textHas lists pieces that the
        // printed text must contain, not the whole text.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("file");  // relative to the working directory
        QTest::addColumn<bool>("userData");
        QTest::addColumn<QStringList>("textHas");
        using A = CommandLine::Action;
        const QStringList none;
        QTest::newRow("nothing") << QStringList{} << A::Run << "" << false << none;
        QTest::newRow("a file") << QStringList{"list.ini"} << A::Run << "list.ini" << false << none;
        // The path is tidied by its text alone: a/../b/./c.ini becomes b/c.ini below the working
        // folder, though none of these folders has to exist.
        QTest::newRow("a path with dots")
            << QStringList{"a/../b/./c.ini"} << A::Run << "b/c.ini" << false << none;
        QTest::newRow("user data") << QStringList{"--user-data"} << A::Run << "" << true << none;
        QTest::newRow("user data and a file, as the menu passes them")
            << QStringList{"--user-data", "x.ini"} << A::Run << "x.ini" << true << none;
        // "--" ends the options, so what follows is taken as a file even with a leading dash.
        QTest::newRow("a file named like an option after --")
            << QStringList{"--", "-x.ini"} << A::Run << "-x.ini" << false << none;
        // Shared by both help rows, so --help and -h are held to the same text.
        const QStringList help{"Použití:",   "[volby] [SOUBOR]", "Volby:",
                               "Argumenty:", "--user-data",      "Editor datových INI souborů"};
        QTest::newRow("--help") << QStringList{"--help"} << A::ShowHelp << "" << false << help;
        // The expected file is empty although x.ini was given: once help is asked for, the file is
        // not passed on.
        QTest::newRow("-h wins over a file")
            << QStringList{"x.ini", "-h"} << A::ShowHelp << "" << false << help;
        QTest::newRow("--version") << QStringList{"--version"} << A::ShowVersion << "" << false
                                   << QStringList{"Lomtrak " LOMTRAK_VERSION "\n"};
        // The message names the option without its dashes and points to --help.
        QTest::newRow("an unknown option")
            << QStringList{"--bogus"} << A::Fail << "" << false
            << QStringList{"Neznámá volba „bogus“.", "lomtrak --help"};
        QTest::newRow("two files") << QStringList{"a.ini", "b.ini"} << A::Fail << "" << false
                                   << QStringList{"Zadejte nejvýše jeden soubor."};
    }
    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, file);
        QFETCH(bool, userData);
        QFETCH(QStringList, textHas);
        // The working folder is handed to the parser, so the expected paths can be built from it
        // without changing the process's own folder.
        const QString work = QStringLiteral("/home/eva/Dokumenty");
        // The program's name goes first, as it does in the argument list of a real start.
        const CommandLine parsed =
            lomtrak::ui::ParseCommandLine(QStringList{"lomtrak"} + arguments, work);
        QCOMPARE(parsed.action, action);
        QCOMPARE(parsed.file, file.isEmpty() ? QString() : work + u'/' + file);
        QCOMPARE(parsed.userData, userData);
        for (const QString& part : textHas)
            QVERIFY2(parsed.text.contains(part), qPrintable(parsed.text));
        // A normal run has nothing to print, so text left over here would be a mistake in the
        // parser.
        if (action == CommandLine::Action::Run) QVERIFY(parsed.text.isEmpty());
    }

    // ---- Start-up ---------------------------------------------------------------------------

    void userDataFolderIsSeededOnce() {
        // With HOME set by init() and XDG_DATA_HOME removed, this is where the per-user folder has
        // to be.
        const QString user = path(QStringLiteral("home/.local/share/Lomtrak"));
        QCOMPARE(lomtrak::ui::UserDataFolder(), user);
        CommandLine menuStart;
        menuStart.userData = true;
        // EnterStartFolder() changes the working directory and returns the file to open. The empty
        // result means that the folder's own Data/vkl.ini is used.
        QCOMPARE(lomtrak::ui::EnterStartFolder(menuStart), QString());
        QCOMPARE(QDir::currentPath(), user);
        // The sample must not be empty: if it couldn't be read, two empty results would compare
        // equal and the test would pass with nothing copied.
        const QByteArray sample = ReadBytes(InstalledData(QStringLiteral("vkl.ini")));
        QVERIFY(!sample.isEmpty());
        QCOMPARE(ReadBytes(user + QStringLiteral("/Data/vkl.ini")), sample);

        // The user's list survives later starts, and a menu start opens it.
        WriteIni(user + QStringLiteral("/Data/vkl.ini"), {{"Moje", "p", "", ""}});
        // Leaves the user folder again, so the second call has to enter it by itself. The folder
        // now holds a list that differs from the sample, and seeding again would overwrite it.
        QDir::setCurrent(dir_->path());
        QCOMPARE(lomtrak::ui::EnterStartFolder(menuStart), QString());
        TMain& w = startHere();
        QCOMPARE(w.files().currentFile(), user + QStringLiteral("/Data/vkl.ini"));
        // One entry plus row 0. The installed sample in its place would also fail the name check
        // that follows.
        QCOMPARE(w.table().RowCount(), 2);
        QCOMPARE(Cell(w, kName, 1), QStringLiteral("Moje"));
        w.table().SetCell(kCam, 1, "5");
        // The save has to reach the user's copy: setting kCam in row 1 to 5 appears there as 1T=5.
        Control<QAction>(w, "Uloit1")->trigger();
        QVERIFY(dialogs_->shown.isEmpty());
        QVERIFY(ReadBytes(user + QStringLiteral("/Data/vkl.ini")).contains("1T=5"));
    }

    void startFileIsOpenedInItsFolder_data() {
        QTest::addColumn<bool>("userData");
        QTest::addColumn<bool>("exists");
        // The same file is expected with and without --user-data, so the two columns vary the
        // start and the file's existence separately.
        QTest::newRow("a file") << false << true;
        QTest::newRow("a file from the menu's Open with") << true << true;
        QTest::newRow("a file not there yet") << false << false;
    }
    void startFileIsOpenedInItsFolder() {
        QFETCH(bool, userData);
        QFETCH(bool, exists);
        QDir(dir_->path()).mkpath(QStringLiteral("other"));
        const QString file = path(QStringLiteral("other/b.ini"));
        if (exists) WriteIni(file, {{"Beta", "p", "", ""}});
        // The relative name is resolved against the current folder here, before EnterStartFolder()
        // leaves it. Resolved afterwards, other/b.ini would be looked for inside other.
        const CommandLine parsed = lomtrak::ui::ParseCommandLine(
            userData ? QStringList{"lomtrak", "--user-data", "other/b.ini"}
                     : QStringList{"lomtrak", "other/b.ini"},
            QDir::currentPath());
        const QString startFile = lomtrak::ui::EnterStartFolder(parsed);
        QCOMPARE(startFile, file);
        // A named file decides the folder even when --user-data is given: the start goes to the
        // file's folder, not to the per-user one.
        QCOMPARE(Canonical(QDir::currentPath()), Canonical(path(QStringLiteral("other"))));

        TMain& w = startHere(startFile);
        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(file));
        // A file that doesn't exist yet opens as an empty list, which leaves row 0 alone and
        // RowCount() 1.
        QCOMPARE(w.table().RowCount(), exists ? 2 : 1);
        if (exists) QCOMPARE(Cell(w, kName, 1), QStringLiteral("Beta"));
        // A missing file is created by the first save, as after Otevřít.
        w.table().SetRowCount(2);
        w.table().SetCell(kName, 1, "Novy");
        Control<QAction>(w, "Uloit1")->trigger();
        QVERIFY(dialogs_->shown.isEmpty());
        QVERIFY(ReadBytes(file).contains("1N=Novy"));
    }

    void helpPagesShowInEveryStart_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("installed");  // the pages come from the installed folder
        QTest::newRow("./run.sh in a folder with Data") << "work folder" << false;
        QTest::newRow("menu start") << "user data" << true;
        QTest::newRow("a file from another folder") << "file" << true;
    }
    void helpPagesShowInEveryStart() {
        QFETCH(QString, start);
        QFETCH(bool, installed);
        QDir(dir_->path()).mkpath(QStringLiteral("Data"));
        QDir(dir_->path()).mkpath(QStringLiteral("other"));
        // The temporary folder gets its own copies, so pages exist in both places and the address
        // shown tells which ones were picked.
        for (const char* page : {"lomtrak.html", "lomtrako.html"}) {
            QFile::copy(InstalledData(page), path(QStringLiteral("Data/")) + page);
        }
        CommandLine commandLine;
        commandLine.userData = start == "user data";
        // The folder other has no Data of its own, so the pages have to come from the installed
        // folder although the list lies elsewhere.
        if (start == "file") commandLine.file = path(QStringLiteral("other/b.ini"));
        TMain& w = startHere(lomtrak::ui::EnterStartFolder(commandLine));

        // Canonical paths are compared because the installed path contains ".." and the temporary
        // folder may be reached through a link.
        const auto expected = [&](const QString& page) {
            return Canonical(installed ? InstalledData(page)
                                       : path(QStringLiteral("Data/")) + page);
        };
        Control<QAction>(w, "Obsah1")->trigger();
        lomtrak::ui::BrowserView* browser = windows_->preview().CppWebBrowser1();
        // Pages load asynchronously, so the address is polled for up to 20 seconds instead of
        // being read once.
        QTRY_COMPARE_WITH_TIMEOUT(Canonical(browser->url().toLocalFile()),
                                  expected(QStringLiteral("lomtrak.html")), 20000);
        // The address alone doesn't show that the page could be read; a title taken from its
        // content does.
        QTRY_VERIFY_WITH_TIMEOUT(browser->title().contains(QStringLiteral("Lomtrak")), 20000);
        Control<QAction>(w, "Rejstk1")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(Canonical(browser->url().toLocalFile()),
                                  expected(QStringLiteral("lomtrako.html")), 20000);
    }

    // ---- The title's mark -------------------------------------------------------------------

    void titleMarksUnsavedChanges() {
        TMain& w = start(kThree);
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak"));
        // Each way of changing the list sets the mark, and both saving and NaplnStringGrid() have
        // to take it away again. The title is checked after every step, so a mark that sticks is
        // caught where it arises.
        w.table().SetCell(kCam, 2, "9");
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak*"));
        Control<QAction>(w, "Uloit1")->trigger();
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak"));
        w.table().InsertRowAtEnd();
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak*"));
        w.files().NaplnStringGrid();
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak"));

        // Switching to the text view is no change by itself, so the mark must not appear until
        // text is added.
        Control<QAction>(w, "Textoveditor1")->trigger();
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak"));
        Control<QPlainTextEdit>(w, "TextEdit")->appendPlainText(QStringLiteral("4N=x"));
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak*"));
        Control<QAction>(w, "Textoveditor1")->trigger();  // hand edits are dropped on the way back
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak"));
    }

    // ---- Replacing a changed list ------------------------------------------------------------

    void anotherFileAsksFirst_data() {
        QTest::addColumn<QString>("via");  // "open" or "drop"
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("saved");
        using A = Dialogs::Answer;
        // The same four outcomes are run through Otevřít and through a drop, as both must ask the
        // same question. In the last one the answer is Yes but the save fails, so the file is
        // neither opened nor saved.
        for (const QString via : {"open", "drop"}) {
            const QByteArray v = via.toUtf8();
            QTest::newRow(v + ", yes saves first") << via << A::Yes << false << true << true;
            QTest::newRow(v + ", no discards") << via << A::No << false << true << false;
            QTest::newRow(v + ", cancel keeps all") << via << A::Cancel << false << false << false;
            QTest::newRow(v + ", a failed save cancels") << via << A::Yes << true << false << false;
        }
    }
    void anotherFileAsksFirst() {
        QFETCH(QString, via);
        QFETCH(Dialogs::Answer, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, opened);
        QFETCH(bool, saved);
        TMain& w = start(kThree);
        QDir(dir_->path()).mkpath(QStringLiteral("other"));
        const QString other =
            WriteIni(path(QStringLiteral("other/b.ini")), {{"Beta", "p", "", ""}});
        const QString before = dataFile();
        // With its folder gone, the list's save has nowhere to go.
        if (saveFails) QVERIFY(QDir(path(QStringLiteral("Data"))).removeRecursively());
        // Read after the folder may have been removed, so in the failing case the later comparison
        // expects the file to be still missing, not restored.
        const QByteArray fileBefore = ReadBytes(dataFile());
        w.table().SetCell(kCam, 2, "9");

        // Answers and file names are laid out before the action, since the fake dialogs are asked
        // while it runs. A name still in files afterwards means that the open dialog was never
        // reached.
        dialogs_->answers = {answer};
        dialogs_->files = {other};
        if (via == "open") {
            Control<QAction>(w, "Otevt1")->trigger();
        } else {
            drop(&w, {QUrl::fromLocalFile(other)});
        }

        // Guards the index below: without a question there is no first entry to look at.
        QVERIFY(!dialogs_->shown.isEmpty());
        QCOMPARE(dialogs_->shown[0].text, kSaveBeforeOpening);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Confirmation);
        QCOMPARE(dialogs_->shown[0].buttons, Dialogs::Buttons::YesNoCancel);
        // The question comes first and the save's error second. After the error nothing more may
        // be asked.
        if (saveFails) {
            QCOMPARE(dialogs_->shown.size(), 2);
            QCOMPARE(dialogs_->shown[1].kind, Dialogs::Kind::Error);
        }
        // Otevřít shows its dialog only once the list may go.
        if (via == "open") QCOMPARE(dialogs_->files.isEmpty(), opened);
        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(opened ? other : before));
        // The working directory moves together with the opened file, and stays where it was when
        // the opening is called off.
        QCOMPARE(Canonical(QDir::currentPath()),
                 Canonical(opened ? path(QStringLiteral("other")) : dir_->path()));
        if (opened) {
            QCOMPARE(w.table().RowCount(), 2);
            QCOMPARE(Cell(w, kName, 1), QStringLiteral("Beta"));
        } else {
            // When the opening is called off, the edit and the title's mark both have to survive.
            QCOMPARE(Cell(w, kCam, 2), QStringLiteral("9"));
            QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak*"));
        }
        // The edit in row 2 reaches the old file as 2T=9 just when Yes led to a successful save.
        // In the other cases its bytes must not have changed at all.
        QCOMPARE(ReadBytes(dataFile()).contains("2T=9"), saved);
        if (!saved) QCOMPARE(ReadBytes(dataFile()), fileBefore);
    }

    void unchangedListIsReplacedWithoutAQuestion() {
        TMain& w = start(kThree);
        const QString other = WriteIni(path(QStringLiteral("b.ini")), {{"Beta", "p", "", ""}});
        // No answer is prepared, and a question would be recorded in shown. The list has no edits,
        // so it may go at once.
        drop(&w, {QUrl::fromLocalFile(other)});
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(Cell(w, kName, 1), QStringLiteral("Beta"));
    }

    void dropOntoTheTextViewOpensTheFile() {
        TMain& w = start(kThree);
        Control<QAction>(w, "Textoveditor1")->trigger();
        const QString other = WriteIni(path(QStringLiteral("b.ini")), {{"Beta", "p", "", ""}});
        // A text edit receives drops on its viewport and would by itself insert the address as
        // text. The file has to be opened instead, with the text view left on.
        drop(Control<QPlainTextEdit>(w, "TextEdit")->viewport(), {QUrl::fromLocalFile(other)});
        QVERIFY(Control<QAction>(w, "Textoveditor1")->isChecked());
        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(other));
        // The view gives lines ending in a plain \n, and the entry's two empty fields produce no
        // lines.
        QCOMPARE(Control<QPlainTextEdit>(w, "TextEdit")->toPlainText(),
                 QStringLiteral("[Main]\n1N=Beta\n1C=p\n"));
    }

    void onlyOneLocalFileIsADrop_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("file");
        QTest::newRow("one file") << QList<QUrl>{QUrl::fromLocalFile("/d/a.ini")} << "/d/a.ini";
        QTest::newRow("two files")
            << QList<QUrl>{QUrl::fromLocalFile("/d/a.ini"), QUrl::fromLocalFile("/d/b.ini")} << "";
        QTest::newRow("a web address") << QList<QUrl>{QUrl("https://example.com/a.ini")} << "";
        QTest::newRow("nothing") << QList<QUrl>{} << "";
    }
    void onlyOneLocalFileIsADrop() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, file);
        QMimeData data;
        data.setUrls(urls);
        // The same path is offered as text too, so the rows with an empty result show that the
        // addresses decide and the text is not used in their place.
        data.setText(QStringLiteral("/d/a.ini"));
        QCOMPARE(lomtrak::ui::DroppedFile(&data), file);
        // A text dragged within an edit field is left to the field.
        QMimeData text;
        text.setText(QStringLiteral("Kamera"));
        QCOMPARE(lomtrak::ui::DroppedFile(&text), QString());
    }

    // ---- Changes made by other programs ----------------------------------------------------

    void outsideChangeReloadsAndKeepsTheRow_data() {
        QTest::addColumn<bool>("byRename");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rowAfter");
        // Where row and rowAfter differ, the test uses a list with a single entry. Row 3 no longer
        // exists there, so the current cell moves to row 1, the last one.
        QTest::newRow("written in place") << false << 2 << 2;
        QTest::newRow("replaced by a rename") << true << 3 << 3;
        QTest::newRow("the row is gone: the last row") << false << 3 << 1;
    }
    void outsideChangeReloadsAndKeepsTheRow() {
        QFETCH(bool, byRename);
        QFETCH(int, row);
        QFETCH(int, rowAfter);
        TMain& w = start(kThree);
        // The column is moved as well, so a reload that resets the current cell to the first
        // column would be noticed.
        w.table().MoveCurrentCell(kPath, row);
        const QList<Entry> changed =
            rowAfter == row ? kChanged : QList<Entry>{{"Jediný", "http://j", "", ""}};
        // Writing in place changes the watched file itself, while the rename puts another file at
        // its path. Both have to be seen as a change.
        if (byRename) {
            ReplaceByRename(dataFile(), changed);
        } else {
            WriteIni(dataFile(), changed);
        }
        // The new lists give 5 or 2 rows against the 4 at the start, so the wait can't end before
        // the reload has happened.
        QTRY_COMPARE_WITH_TIMEOUT(w.table().RowCount(), changed.size() + 1, kNoticeMs);
        for (int i = 0; i < changed.size(); ++i) QCOMPARE(Cell(w, kName, i + 1), changed[i].name);
        QCOMPARE(w.table().Row(), rowAfter);
        QCOMPARE(w.table().Col(), int(kPath));
        // The edit bar shows the reloaded row.
        QCOMPARE(Control<QLineEdit>(w, "Edit5")->text(), changed[rowAfter - 1].name);
        QCOMPARE(status(), QStringLiteral("Soubor %1 změnil jiný program. Načteno znovu.")
                               .arg(QDir::toNativeSeparators(dataFile())));
        // With no unsaved edits there is nothing to lose, so the reload is reported in the status
        // bar and not asked about.
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak"));

        // Still watched after the replace: a second change is noticed too.
        WriteIni(dataFile(), kThree);
        QTRY_COMPARE_WITH_TIMEOUT(w.table().RowCount(), kThree.size() + 1, kNoticeMs);
    }

    void outsideChangeWithUnsavedEditsAsks_data() {
        QTest::addColumn<Dialogs::Answer>("reload");
        QTest::addColumn<Dialogs::Answer>("overwrite");  // at the Save that follows a No
        // The second answer is not used in this row, because the test ends after the reload.
        QTest::newRow("reload drops the edits") << Dialogs::Answer::Yes << Dialogs::Answer::No;
        QTest::newRow("keep, then refuse to overwrite")
            << Dialogs::Answer::No << Dialogs::Answer::No;
        QTest::newRow("keep, then overwrite") << Dialogs::Answer::No << Dialogs::Answer::Yes;
    }
    void outsideChangeWithUnsavedEditsAsks() {
        QFETCH(Dialogs::Answer, reload);
        QFETCH(Dialogs::Answer, overwrite);
        TMain& w = start(kThree);
        // This unsaved edit is what turns the quiet reload into a question. It lies in the same
        // row that the other program changes.
        w.table().SetCell(kCam, 2, "9");
        // Set before the file is written, since the question comes up later, while the test waits
        // in its event loop.
        dialogs_->answers = {reload};
        QByteArray outside = ReadBytes(dataFile());
        // An extra section is put in front to see whether a later save keeps it, and the name in
        // row 2 changes so that either side's version can be recognised. \xF2 is the single byte
        // that the list's codec reads as ň.
        outside.replace("[Main]\r\n", "[Jine]\r\nx=1\r\n[Main]\r\n");
        outside.replace("2N=Praha", "2N=Plze\xF2");
        QFile file(dataFile());
        // Opened without text mode, so the \r\n endings are written as they are. Closing the file
        // flushes it before the test begins to wait.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(outside);
        file.close();

        const QString name = QDir::toNativeSeparators(dataFile());
        QTRY_COMPARE_WITH_TIMEOUT(dialogs_->shown.size(), 1, kNoticeMs);
        QCOMPARE(dialogs_->shown[0].text,
                 QStringLiteral("Soubor %1 změnil jiný program. Načíst ho znovu a zahodit "
                                "neuložené změny?")
                     .arg(name));
        QCOMPARE(dialogs_->shown[0].buttons, Dialogs::Buttons::YesNo);
        // Yes takes the file as it is: the new name arrives in row 2 and the edited field there is
        // empty again.
        if (reload == Dialogs::Answer::Yes) {
            QCOMPARE(Cell(w, kName, 2), QStringLiteral("Plzeň"));
            QCOMPARE(Cell(w, kCam, 2), QString());
            QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak"));
            return;
        }
        // No keeps the whole list as it was, so neither the new name nor any other part of the
        // outside change is mixed in.
        QCOMPARE(Cell(w, kName, 2), QStringLiteral("Praha"));
        QCOMPARE(Cell(w, kCam, 2), QStringLiteral("9"));
        QCOMPARE(
            status(),
            QStringLiteral("Soubor %1 změnil jiný program. Neuložené změny zůstaly.").arg(name));
        // The same change is not asked about twice.
        CheckFileNow(w);
        QCOMPARE(dialogs_->shown.size(), 1);

        // Keeping the edits leaves the list behind the file, so the next save has to ask once more
        // before it overwrites the other program's work.
        dialogs_->answers = {overwrite};
        Control<QAction>(w, "Uloit1")->trigger();
        QCOMPARE(dialogs_->shown.size(), 2);
        QCOMPARE(dialogs_->shown[1].text,
                 QStringLiteral("Soubor %1 mezitím změnil jiný program. Uložením jeho změny "
                                "přepíšete. Přesto uložit?")
                     .arg(name));
        // A refused save writes nothing: the file still has the other program's exact bytes and
        // the title keeps its mark.
        if (overwrite == Dialogs::Answer::No) {
            QCOMPARE(ReadBytes(dataFile()), outside);
            QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak*"));
            return;
        }
        const QByteArray saved = ReadBytes(dataFile());
        // The list's own entries win over the outside ones, so Praha replaces the changed name and
        // the edit is written along with it.
        QVERIFY(saved.contains("2N=Praha\r\n"));
        QVERIFY(saved.contains("2T=9\r\n"));
        QVERIFY(saved.startsWith("[Jine]\r\nx=1\r\n"));  // the other program's section stays
        // Its own save is no outside change, and the next save asks nothing.
        CheckFileNow(w);
        w.table().SetCell(kCam, 3, "7");
        Control<QAction>(w, "Uloit1")->trigger();
        // Still the two earlier questions: once the overwrite was agreed to, the saved file is the
        // new basis for comparison.
        QCOMPARE(dialogs_->shown.size(), 2);
    }

    void ownSavesAreNoOutsideChange_data() {
        QTest::addColumn<bool>("textMode");
        QTest::newRow("list") << false;
        QTest::newRow("text view") << true;
    }
    // Saves twice with a check after each. The second round shows that the program took note of
    // its own first save and doesn't compare the file with the state at loading.
    void ownSavesAreNoOutsideChange() {
        QFETCH(bool, textMode);
        TMain& w = start(kThree);
        if (textMode) {
            Control<QAction>(w, "Textoveditor1")->trigger();
            Control<QPlainTextEdit>(w, "TextEdit")->appendPlainText(QStringLiteral("4N=Zlín"));
        } else {
            w.table().SetCell(kCam, 2, "9");
        }
        Control<QAction>(w, "Uloit1")->trigger();
        CheckFileNow(w);
        if (textMode)
            Control<QPlainTextEdit>(w, "TextEdit")->appendPlainText(QStringLiteral("4C=x"));
        else
            w.table().SetCell(kCam, 3, "8");
        Control<QAction>(w, "Uloit1")->trigger();
        CheckFileNow(w);
        QVERIFY(dialogs_->shown.isEmpty());
        // Reloads and kept edits both leave a status message, so an empty status bar shows that no
        // outside change was counted.
        QCOMPARE(status(), QString());
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak"));
        // Looks for the second edit, which proves that the second save was carried out as well.
        QVERIFY(ReadBytes(dataFile()).contains(textMode ? "4C=x" : "3T=8"));
    }

    void outsideChangeReloadsTheTextView() {
        TMain& w = start(kThree);
        Control<QAction>(w, "Textoveditor1")->trigger();
        QPlainTextEdit* view = Control<QPlainTextEdit>(w, "TextEdit");
        // Blocks are counted from 0, so this puts the cursor on the fourth line, away from the
        // start where a plain reload would leave it.
        view->setTextCursor(QTextCursor(view->document()->findBlockByNumber(3)));
        WriteIni(dataFile(), kChanged);
        QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().contains(QStringLiteral("Zlín")), kNoticeMs);
        // Reloaded text counts as unchanged. Otherwise the next outside change would raise a
        // question although nobody had typed anything.
        QVERIFY(!view->document()->isModified());
        QCOMPARE(view->textCursor().blockNumber(), 3);
        QVERIFY(dialogs_->shown.isEmpty());

        // With hand edits it asks; No keeps them.
        view->appendPlainText(QStringLiteral("9N=ruční"));
        // The answer has to be ready before the file changes. kThree doesn't contain the line
        // typed by hand, so finding that line afterwards shows that the text was not reloaded.
        dialogs_->answers = {Dialogs::Answer::No};
        WriteIni(dataFile(), kThree);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs_->shown.size(), 1, kNoticeMs);
        QVERIFY(view->toPlainText().contains(QStringLiteral("9N=ruční")));
        QVERIFY(view->document()->isModified());
    }

    void deletedFileKeepsTheListAsUnsaved() {
        TMain& w = start(kThree);
        QVERIFY(QFile::remove(dataFile()));
        // The status bar is empty after the start, so the first message to appear is the one about
        // the deletion.
        QTRY_VERIFY_WITH_TIMEOUT(!status().isEmpty(), kNoticeMs);
        QCOMPARE(status(), QStringLiteral("Soubor %1 smazal jiný program. Seznam zůstal, Uložit "
                                          "soubor vytvoří.")
                               .arg(QDir::toNativeSeparators(dataFile())));
        QCOMPARE(w.table().RowCount(), 4);
        // Nothing was edited, but the list is no longer stored on disk and therefore counts as
        // unsaved.
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak*"));
        // Saving brings the file back without asking about overwriting.
        Control<QAction>(w, "Uloit1")->trigger();
        // With the file gone there are no outside changes to overwrite, so the save goes ahead
        // without a question and clears the mark.
        QVERIFY(dialogs_->shown.isEmpty());
        QVERIFY(ReadBytes(dataFile()).contains("3N=Most"));
        QCOMPARE(ShownTitle(w), QStringLiteral("Lomtrak"));
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
