/*
 * Drives the main window's file commands from the menu action to the bytes on disk: new, open,
 * save, save as, text view, print and close. init() makes a fresh temporary folder the current
 * one, and start() puts a list in it and opens the window with scripted dialogs. A test queues its
 * answers or file names first, then triggers an action, and afterwards looks at the messages
 * shown, the table and the files. Queuing has to come first, because the dialogs answer while the
 * action is still running. Row counts read from the table include the heading row.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QValidator>
#include <memory>

#include "Control.h"
#include "FakeDialogs.h"
#include "IniFixture.h"
#include "MappedFiles.h"
#include "OpenWindow.h"
#include "core/entry_table.h"
#include "ui/files/FileDialogs.h"
#include "ui/files/FileSession.h"
#include "ui/grid/EditField.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/Unit1.h"

using lomtrak::kCam;
using lomtrak::kFormat;
using lomtrak::kName;
using lomtrak::kNumber;
using lomtrak::kPath;
using lomtrak::TextEncoding;
using lomtrak::ui::Dialogs;
using lomtrak::ui::EntryGrid;
using lomtrak::ui::TMain;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::Entry;
using lomtrak::ui::test::FakeDialogs;
using lomtrak::ui::test::MappedFiles;
using lomtrak::ui::test::ReadBytes;
using lomtrak::ui::test::WriteIni;

// Lets QTest carry an answer in a data column and QFETCH read it back. The macro has to stand
// outside every namespace.
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

// Also keeps the file dialogs it was given, to check how they were set up.
class RecordingDialogs : public FakeDialogs {
public:
    // The dialog is recorded before the choice is made, so a cancelled dialog is counted too.
    QString ChooseFile(QFileDialog* dialog) override {
        chosenWith.append(dialog);
        return FakeDialogs::ChooseFile(dialog);
    }
    // The dialogs belong to others. A QPointer turns null when its dialog is deleted, where a
    // plain pointer would dangle.
    QList<QPointer<QFileDialog>> chosenWith;
};

// Returns void because QVERIFY needs it. A failed write marks the test as failed, but the return
// leaves only this helper and not the test that called it.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QVERIFY(lomtrak::ui::test::WriteFile(path, bytes));
}

// Monospaced as a reader sees it: every one of these characters advances alike. Qt's
// fixedPitch() flag is left unset for some faces that are monospaced in fact.
bool AdvancesAlike(const QFont& font) {
    const QFontMetricsF metrics(font);
    // Narrow, wide and accented characters together: in a proportional face "i" and "W" differ in
    // width, which is enough to return false.
    const QString sample = QStringLiteral("iWm0.|Žčů[");
    for (const QChar c : sample) {
        if (metrics.horizontalAdvance(c) != metrics.horizontalAdvance(sample.front())) return false;
    }
    return true;
}

// The table holds text in the file's encoding, while fromStdString reads UTF-8, so this suits
// plain ASCII cells. Tests with accented names read them through the model, which decodes them.
QString Cell(const TMain& w, int col, int row) {
    return QString::fromStdString(std::string(w.table().Cell(col, row)));
}

// UTF-16LE behind its byte-order mark, as Windows programs write Unicode profile files.
QByteArray Utf16(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    // The low byte goes first: č, U+010D, becomes 0D 01. A character beyond U+FFFF is two QChars
    // and so comes out as four bytes.
    for (QChar c : text) bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// Name, path, camera and format of three entries, which makes four table rows with the heading.
// Some fields are left empty on purpose: an empty camera or format does not end the list, an empty
// name does.
const QList<Entry> kThree = {{"Brno", "http://a/x.jpg", "1", "hh"},
                             {"Praha", "http://b/y.jpg", "", ""},
                             {"Most", "c:\\z.jpg", "2", ""}};

}  // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT

private:
    // The order of the members matters: they are destroyed from the last to the first, so the
    // window goes before the dialogs it was given, and the folder goes last. cleanup() keeps the
    // same order by hand.
    std::unique_ptr<QTemporaryDir> dir_;
    QString startDir_;
    // Points into ownedDialogs_ and owns nothing; it is null until the first start().
    RecordingDialogs* dialogs_ = nullptr;
    std::unique_ptr<RecordingDialogs> ownedDialogs_;
    std::unique_ptr<TMain> window_;

    QString path(const QString& name) const { return dir_->filePath(name); }
    QString dataFile() const { return path(QStringLiteral("Data/vkl.ini")); }

    // A window started in the temporary folder, whose Data/vkl.ini holds `entries`.
    TMain& start(const QList<Entry>& entries) {
        QDir(dir_->path()).mkpath(QStringLiteral("Data"));
        // The list has to be on disk before the window starts, because the window loads it while
        // starting. It finds the file through the current folder, which init() has set.
        WriteIni(dataFile(), entries);
        ownedDialogs_ = std::make_unique<RecordingDialogs>();
        dialogs_ = ownedDialogs_.get();
        window_ = lomtrak::ui::test::StartWindow(dialogs_);
        return *window_;
    }

    // The action is a toggle, so this must be called in list mode. The check afterwards matters
    // because the action unchecks itself when the file cannot be read.
    void toTextMode(TMain& w) {
        Control<QAction>(w, "Textoveditor1")->trigger();
        QVERIFY(Control<QAction>(w, "Textoveditor1")->isChecked());
    }

    // Gives an empty string when nothing was shown, so it can serve as the failure text of a check
    // that expects no message.
    QString lastMessage() const {
        return dialogs_->shown.isEmpty() ? QString() : dialogs_->shown.last().text;
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Remembered before the change, so that cleanup() can go back to it.
        startDir_ = QDir::currentPath();
        QDir::setCurrent(dir_->path());
    }

    // The window goes first, while its dialogs still exist. The process then leaves the temporary
    // folder before the folder is removed, since Windows does not delete a folder that is some
    // process's current one.
    void cleanup() {
        window_.reset();
        ownedDialogs_.reset();
        QDir::setCurrent(startDir_);
        dir_.reset();
    }

    // ---- New ----------------------------------------------------------------------------

    void newAsksThenEmptiesTheList_data() {
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<int>("rows");
        // Yes leaves the heading and one empty row, 2 in all; no keeps the heading and the three
        // entries, 4.
        QTest::newRow("yes") << Dialogs::Answer::Yes << 2;
        QTest::newRow("no") << Dialogs::Answer::No << 4;
    }
    void newAsksThenEmptiesTheList() {
        QFETCH(Dialogs::Answer, answer);
        QFETCH(int, rows);
        TMain& w = start(kThree);
        dialogs_->answers = {answer};
        Control<QAction>(w, "Nov1")->trigger();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Confirmation);
        QCOMPARE(dialogs_->shown[0].buttons, Dialogs::Buttons::YesNo);
        QCOMPARE(dialogs_->shown[0].text,
                 QStringLiteral("Opravdu nový seznam? Ztratíte tím neuložené změny!"));
        QCOMPARE(w.table().RowCount(), rows);
        QCOMPARE(Cell(w, kNumber, 1), QStringLiteral("1"));
        QCOMPARE(Cell(w, kName, 1).isEmpty(), answer == Dialogs::Answer::Yes);
        QCOMPARE(Cell(w, kFormat, 1).isEmpty(), answer == Dialogs::Answer::Yes);
        // New empties the list but keeps the file name, so the next save overwrites the same file.
        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(dataFile()));
    }

    void newThenSaveWritesAnEmptyListIntoTheSameFile() {
        TMain& w = start(kThree);
        dialogs_->answers = {Dialogs::Answer::Yes};
        Control<QAction>(w, "Nov1")->trigger();
        Control<QAction>(w, "Uloit1")->trigger();
        QCOMPARE(dialogs_->shown.size(), 1);  // an empty only row asks nothing
        const QByteArray file = ReadBytes(dataFile());
        // The empty row is written as keys without values and not left out.
        QVERIFY(file.contains("1N=\r\n"));
        QVERIFY(file.contains("1C=\r\n"));
        // Reads the file back. An empty name ends the list at once, so only the heading row is
        // left.
        w.files().NaplnStringGrid();
        QCOMPARE(w.table().RowCount(), 1);
    }

    // ---- Open ---------------------------------------------------------------------------

    void openSetsUpTheDialogAndLoadsTheChoice_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");  // empty: no file of that name
        QTest::addColumn<QStringList>("names");
        // The numbering stops at the first gap: there is no 3N, so 4N=d is not read and the list
        // is a, b.
        QTest::newRow("entries") << "other/list.ini"
                                 << QByteArray("[Main]\r\n1N=a\r\n1C=p\r\n2N=b\r\n4N=d\r\n")
                                 << QStringList{"a", "b"};
        QTest::newRow("missing file") << "other/new.ini" << QByteArray() << QStringList{};
        QTest::newRow("no section Main")
            << "other/x.txt" << QByteArray("[Jine]\r\n1N=a\r\n") << QStringList{};
        // Section and key names match in either case, and LF alone is accepted as a line break.
        QTest::newRow("lower-case section and keys")
            << "other/low.ini" << QByteArray("[main]\n1n=a\n") << QStringList{"a"};
    }
    void openSetsUpTheDialogAndLoadsTheChoice() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, names);
        TMain& w = start(kThree);
        QDir(dir_->path()).mkpath(QStringLiteral("other"));
        if (!content.isEmpty()) WriteBytes(path(name), content);
        dialogs_->files = {path(name)};
        Control<QAction>(w, "Otevt1")->trigger();

        QCOMPARE(dialogs_->chosenWith.size(), 1);
        QFileDialog* dialog = dialogs_->chosenWith[0];
        QCOMPARE(dialog, Control<QFileDialog>(w, "OpenDialog1"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        // AnyFile lets the user name a file that does not exist yet, as the "missing file" row
        // does.
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("ini"));
        // Paths are compared in canonical form, because the temporary folder may be reached
        // through a symbolic link.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir_->path()).canonicalPath());
        QCOMPARE(dialog->nameFilters(),
                 (QStringList{"INI soubory (*.ini] (*.ini)", "Textové soubory (*.txt) (*.txt)",
                              "Všechny soubory (*.*) (*)"}));
        // The label is shown as written, its square bracket included.
        QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("INI soubory (*.ini]"));
        QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));

        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(path(name)));
        // Opening a file also makes its folder the current one, so later relative paths resolve
        // there.
        QCOMPARE(QDir::current().canonicalPath(), QDir(path("other")).canonicalPath());
        // With no names expected, only the heading row may remain: nothing of the earlier list is
        // kept.
        QCOMPARE(w.table().RowCount(), names.size() + 1);
        for (int i = 0; i < names.size(); ++i) QCOMPARE(Cell(w, kName, i + 1), names[i]);
        QVERIFY(dialogs_->shown.isEmpty());
        // A missing file is created by the next save once the list has an entry.
        if (content.isEmpty()) {
            // The row is added before its cell is set, since the list has only its heading so far.
            w.table().SetRowCount(2);
            w.table().SetCell(kName, 1, "n");
            Control<QAction>(w, "Uloit1")->trigger();
            QVERIFY(ReadBytes(path(name)).contains("1N=n"));
        }
    }

    void dialogShowsTheFilterLabelsAsWritten() {
        QFileDialog dialog;
        // The labels are read from the dialog's child widgets, and a native dialog would have none
        // to find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        lomtrak::ui::SetUpDataFileDialog(&dialog, false, dir_->path());
        dialog.show();
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types != nullptr);
        QStringList labels;
        for (int i = 0; i < types->count(); ++i) labels << types->itemText(i);
        QCOMPARE(labels, (QStringList{"INI soubory (*.ini]", "Textové soubory (*.txt)",
                                      "Všechny soubory (*.*)"}));
        QCOMPARE(types->currentIndex(), 0);
        // "*.*" lists files without an extension too, as on Windows.
        WriteBytes(path("README"), "x");
        dialog.selectNameFilter(dialog.nameFilters().at(2));
        QTRY_VERIFY(dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")) != nullptr);
        auto* model = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"))->model();
        // The dialog's file model fills in the background, so the search for README is repeated
        // until the file turns up. It starts at the first row below the folder shown, not at the
        // root of the file system.
        QTRY_VERIFY(
            !model
                 ->match(
                     model->index(0, 0,
                                  dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"))
                                      ->rootIndex()),
                     Qt::DisplayRole, QStringLiteral("README"))
                 .isEmpty());
        dialog.hide();
    }

    // No file is queued, so the fake dialog answers as if cancelled. The edited cell shows that
    // the list was not loaded again either.
    void openCancelledChangesNothing() {
        TMain& w = start(kThree);
        w.table().SetCell(kName, 2, "edited");
        Control<QAction>(w, "Otevt1")->trigger();
        QCOMPARE(dialogs_->chosenWith.size(), 1);
        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(dataFile()));
        QCOMPARE(Cell(w, kName, 2), QStringLiteral("edited"));
        QCOMPARE(QDir::current().canonicalPath(), QDir(dir_->path()).canonicalPath());
    }

    void openInTextModeShowsTheNewFile() {
        TMain& w = start(kThree);
        toTextMode(w);
        WriteBytes(path("b.ini"), "[Main]\n1N=b\n");
        dialogs_->files = {path("b.ini")};
        Control<QAction>(w, "Otevt1")->trigger();
        QVERIFY(Control<QAction>(w, "Textoveditor1")->isChecked());
        QCOMPARE(Control<QPlainTextEdit>(w, "TextEdit")->toPlainText(),
                 QStringLiteral("[Main]\n1N=b\n"));
        Control<QPlainTextEdit>(w, "TextEdit")->appendPlainText(QStringLiteral("1C=c"));
        Control<QAction>(w, "Uloit1")->trigger();
        // The blank line comes from the append: the text already ends in a break, so its last
        // paragraph is empty, and appendPlainText() starts another one after it. No break is added
        // at the end of the file.
        QCOMPARE(ReadBytes(path("b.ini")), QByteArray("[Main]\r\n1N=b\r\n\r\n1C=c"));
        // The save went to the newly opened file, so the first list still has its entries.
        QVERIFY(ReadBytes(dataFile()).contains("1N=Brno"));
    }

    void openInTextModeOfAMissingFileLeavesTextMode() {
        TMain& w = start(kThree);
        toTextMode(w);
        dialogs_->files = {path("nothing.ini")};
        // The choice itself stands, but there is no text to show, so the window falls back to list
        // mode with an empty list.
        Control<QAction>(w, "Otevt1")->trigger();
        QCOMPARE(lastMessage(), QStringLiteral("Cannot open file ") + path("nothing.ini"));
        QCOMPARE(dialogs_->shown.last().kind, Dialogs::Kind::Error);
        QVERIFY(!Control<QAction>(w, "Textoveditor1")->isChecked());
        QVERIFY(!Control<QAction>(w, "Tisk1")->isVisible());
        QVERIFY(Control<EntryGrid>(w, "StringGrid1")->isVisible());
        QCOMPARE(w.table().RowCount(), 1);
        // Nothing of the old file's text can reach the new file now.
        Control<QAction>(w, "Uloit1")->trigger();
        QVERIFY(!ReadBytes(path("nothing.ini")).contains("Brno"));
    }

    // ---- Save and Save As in list mode ------------------------------------------------

    void listSaveShowsProgressThenHidesIt() {
        TMain& w = start(kThree);
        w.table().SetCell(kPath, 2, "changed");
        QList<int> positions;
        QList<bool> visible;
        // Visibility is recorded with each step, because the bar is hidden again by the time
        // trigger() returns and could not be checked afterwards.
        connect(Control<QProgressBar>(w, "ProgressBar1"), &QProgressBar::valueChanged, this,
                [&](int value) {
                    positions.append(value);
                    visible.append(Control<QProgressBar>(w, "ProgressBar1")->isVisible());
                });
        Control<QAction>(w, "Uloit1")->trigger();
        // One step for each of the three entries. The maximum is 4 because it counts the heading
        // row too.
        QCOMPARE(positions, (QList<int>{1, 2, 3}));
        QCOMPARE(visible, (QList<bool>{true, true, true}));
        QCOMPARE(Control<QProgressBar>(w, "ProgressBar1")->maximum(), 4);
        QVERIFY(!Control<QProgressBar>(w, "ProgressBar1")->isVisible());
        QVERIFY(ReadBytes(dataFile()).contains("2C=changed\r\n"));
        QVERIFY(dialogs_->shown.isEmpty());
    }

    void saveAsInListModeWritesTheChosenFile_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file, asked nothing") << true;
    }
    void saveAsInListModeWritesTheChosenFile() {
        QFETCH(bool, existing);
        TMain& w = start(kThree);
        QDir(dir_->path()).mkpath(QStringLiteral("elsewhere"));
        const QString target = path("elsewhere/copy.ini");
        // The target already has a comment and a section of its own. The save changes only what
        // belongs to the list and keeps the rest, so both must still be there afterwards.
        if (existing) WriteBytes(target, "; keep me\r\n[Other]\r\nk=v\r\n[Main]\r\n9N=x\r\n");
        dialogs_->files = {target};
        Control<QAction>(w, "Uloitjako1")->trigger();

        // value(0) gives a null pointer when no dialog was opened, so the next check fails cleanly
        // where an index into an empty list would not.
        QFileDialog* dialog = dialogs_->chosenWith.value(0);
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog, Control<QFileDialog>(w, "SaveDialog1"));
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Qt's own overwrite question is turned off, so an existing file is taken without asking.
        QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("ini"));
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("INI soubory (*.ini]"));

        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(target));
        QCOMPARE(QDir::current().canonicalPath(), QDir(path("elsewhere")).canonicalPath());
        const QByteArray bytes = ReadBytes(target);
        QVERIFY(bytes.contains("1N=Brno\r\n"));
        QVERIFY(bytes.contains("3C=c:\\z.jpg\r\n"));
        QCOMPARE(bytes.contains("; keep me\r\n[Other]\r\nk=v\r\n"), existing);
        // Later saves go to the new file; the old one stays as it was.
        const QByteArray before = ReadBytes(dataFile());
        w.table().SetCell(kCam, 2, "7");
        Control<QAction>(w, "Uloit1")->trigger();
        // The camera of row 2 is stored under the key 2T.
        QVERIFY(ReadBytes(target).contains("2T=7\r\n"));
        QCOMPARE(ReadBytes(dataFile()), before);
    }

    void saveAsCancelledChangesNothing() {
        TMain& w = start(kThree);
        Control<QAction>(w, "Uloitjako1")->trigger();
        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(dataFile()));
        QVERIFY(dialogs_->shown.isEmpty());
    }

    // Save As writes the list in the encoding of the file it goes into, so it reads back as the
    // window showed it; afterwards the window works in that file's encoding.
    void saveAsKeepsEveryCharacter_data() {
        QTest::addColumn<QByteArray>("existing");  // empty: a new file
        QTest::addColumn<QByteArray>("opening");   // what the saved file starts with
        QTest::addColumn<bool>("utf8Afterwards");
        // Both expected openings end with the first four letters of the same name, "Žďár". UTF-8
        // needs C5 BD, C4 8F, C3 A1 and "r", while CP1250 needs 8E, EF, E1 and "r".
        QTest::newRow("new file: UTF-8 with its mark")
            << QByteArray() << QByteArray("\xEF\xBB\xBF[Main]\r\n1N=\xC5\xBD\xC4\x8F\xC3\xA1r")
            << true;
        QTest::newRow("existing CP1250 file")
            << QByteArray("; \xE8\r\n[Jine]\r\nk=\x9A\r\n[Main]\r\n1N=old\r\n")
            << QByteArray("; \xE8\r\n[Jine]\r\nk=\x9A\r\n[Main]\r\n1N=\x8E\xEF\xE1r") << false;
    }
    void saveAsKeepsEveryCharacter() {
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, opening);
        QFETCH(bool, utf8Afterwards);
        TMain& w = start({});
        const QStringList names = {QStringLiteral("Žďár nad Sázavou"),
                                   QStringLiteral("Nové Město")};
        // The last argument asks for UTF-8, which the encoding check after the open confirms.
        // Names and paths then hold letters that have different bytes in the two encodings.
        WriteIni(path("list.ini"),
                 {{names[0], "http://a/§t.jpg", "1", ""}, {names[1], "p", "", ""}}, true);
        dialogs_->files = {path("list.ini")};
        Control<QAction>(w, "Otevt1")->trigger();
        QCOMPARE(w.codec().encoding(), TextEncoding::kUtf8);

        const QString target = path("copy.ini");
        if (!existing.isEmpty()) WriteBytes(target, existing);
        dialogs_->files = {target};
        Control<QAction>(w, "Uloitjako1")->trigger();
        QVERIFY2(dialogs_->shown.isEmpty(), qPrintable(lastMessage()));
        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(target));
        QVERIFY(ReadBytes(target).startsWith(opening));
        QVERIFY(!w.isWindowModified());
        // The window works in the file's encoding now: the names read as before, and the edit
        // bar takes only what the file can hold.
        QCOMPARE(w.codec().encoding(),
                 utf8Afterwards ? TextEncoding::kUtf8 : TextEncoding::kCp1250);
        // Ж exists in UTF-8 but not in CP1250, so whether the edit field accepts it tells which
        // encoding the window now uses. The text and the cursor position are variables because
        // validate() takes both by reference.
        QString typed = QStringLiteral("Ж");
        int at = 1;
        QCOMPARE(
            Control<QLineEdit>(w, "Edit5")->validator()->validate(typed, at) != QValidator::Invalid,
            utf8Afterwards);
        QCOMPARE(w.model()->data(w.model()->indexOfCell(kName, 1)).toString(), names[0]);
        QCOMPARE(w.model()->data(w.model()->indexOfCell(kPath, 1)).toString(),
                 QStringLiteral("http://a/§t.jpg"));

        // Opens the saved file again, so the names are now checked from disk and not from what the
        // window still held.
        dialogs_->files = {target};
        Control<QAction>(w, "Otevt1")->trigger();
        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(target));
        QCOMPARE(w.table().RowCount(), 3);
        for (int row = 1; row <= 2; ++row) {
            QCOMPARE(w.model()->data(w.model()->indexOfCell(kName, row)).toString(),
                     names[row - 1]);
        }
        QVERIFY(dialogs_->shown.isEmpty());
    }

    // A character the chosen file cannot hold refuses the save by name before anything is
    // written; the window stays with its file and its unsaved list.
    void saveAsRefusesACharacterTheFileCannotHold() {
        TMain& w = start({});
        WriteIni(path("list.ini"),
                 {{QStringLiteral("Brno"), "p", "", ""}, {QStringLiteral("Praha"), "q", "", ""}},
                 true);
        dialogs_->files = {path("list.ini")};
        Control<QAction>(w, "Otevt1")->trigger();
        // The edit is accepted because the open file is UTF-8. The trouble starts only when the
        // list is to go into a CP1250 file.
        QVERIFY(w.model()->setData(w.model()->indexOfCell(kCam, 2), QStringLiteral("Жук 🙂")));
        // The byte E8 followed by CR is not valid UTF-8, so this file is taken as CP1250, where it
        // means č.
        const QByteArray content("[Main]\r\n1N=\xE8\r\n");
        WriteBytes(path("cp1250.ini"), content);

        dialogs_->files = {path("cp1250.ini")};
        Control<QAction>(w, "Uloitjako1")->trigger();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Warning);
        // The message names the first character that does not fit, its row, and its column by the
        // heading from row 0. The emoji after it is not mentioned.
        QCOMPARE(dialogs_->shown[0].text,
                 QStringLiteral("Soubor %1 je v kódování CP1250, do kterého nelze zapsat znak „Ж“ "
                                "(řádek 2, %2). Soubor nebyl změněn.")
                     .arg(path("cp1250.ini"), w.codec().Decode(w.table().Cell(kCam, 0))));
        QCOMPARE(ReadBytes(path("cp1250.ini")), content);
        QCOMPARE(w.files().currentFile(), QDir::toNativeSeparators(path("list.ini")));
        QCOMPARE(w.codec().encoding(), TextEncoding::kUtf8);
        QCOMPARE(w.model()->data(w.model()->indexOfCell(kCam, 2)).toString(),
                 QStringLiteral("Жук 🙂"));
        QVERIFY(w.isWindowModified());
        QVERIFY(!Control<QProgressBar>(w, "ProgressBar1")->isVisible());
    }

    // ---- The empty-name question --------------------------------------------------------

    void nameslessRowAsksBeforeSaving_data() {
        QTest::addColumn<int>("emptyRow");   // row whose name is cleared
        QTest::addColumn<bool>("clearAll");  // the whole row, not only the name
        QTest::addColumn<int>("asked");      // 0: no question
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::newRow("path left, yes") << 2 << false << 2 << Dialogs::Answer::Yes;
        QTest::newRow("path left, no") << 2 << false << 2 << Dialogs::Answer::No;
        // The list is read only up to the first empty name, so an empty row 1 would hide the named
        // rows after it. The question therefore gives row 1.
        QTest::newRow("empty row before a named one") << 1 << true << 1 << Dialogs::Answer::No;
        // Nothing follows the empty row and it holds no data, so saving it loses nothing and no
        // question is due. The answer column then only says that the file is expected to change.
        QTest::newRow("wholly empty last row") << 4 << true << 0 << Dialogs::Answer::Yes;
    }
    void nameslessRowAsksBeforeSaving() {
        QFETCH(int, emptyRow);
        QFETCH(bool, clearAll);
        QFETCH(int, asked);
        QFETCH(Dialogs::Answer, answer);
        TMain& w = start(kThree);
        // kThree fills rows 1 to 3, so a fourth entry needs five rows with the heading.
        if (emptyRow == 4) w.table().SetRowCount(5);
        // Clears the name alone, or every column from name to format when the whole row is to be
        // empty.
        for (int col = kName; col <= (clearAll ? kFormat : kName); ++col) {
            w.table().SetCell(col, emptyRow, "");
        }
        const QByteArray before = ReadBytes(dataFile());
        dialogs_->answers = {answer};
        Control<QAction>(w, "Uloit1")->trigger();
        if (asked == 0) {
            QVERIFY(dialogs_->shown.isEmpty());
        } else {
            QCOMPARE(dialogs_->shown.size(), 1);
            QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Confirmation);
            QCOMPARE(dialogs_->shown[0].buttons, Dialogs::Buttons::YesNo);
            QCOMPARE(dialogs_->shown[0].text,
                     QStringLiteral("Řádek %1 nemá název. Při příštím otevření seznam skončí "
                                    "před ním. Přesto uložit?")
                         .arg(asked));
        }
        const bool saved = answer == Dialogs::Answer::Yes;
        // Setting cells does not touch the file, so a difference can come only from the save
        // itself.
        QCOMPARE(ReadBytes(dataFile()) != before, saved);
        QVERIFY(!Control<QProgressBar>(w, "ProgressBar1")->isVisible());
    }

    // ---- Write failures -----------------------------------------------------------------

    void failedSaveIsReportedAndLosesNothing_data() {
        QTest::addColumn<bool>("textMode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        for (bool text : {false, true}) {
            const QString prefix = text ? "text: " : "list: ";
            const QString message = text ? "Cannot create file %1" : "Unable to write to %1";
            // addRow() takes a printf format, so the name built at run time is passed through
            // "%s".
            QTest::addRow("%s", qPrintable(prefix + "folder missing"))
                << text << "missing/vkl.ini" << message;
            QTest::addRow("%s", qPrintable(prefix + "a folder in the way"))
                << text << "Folder.ini" << message;
            QTest::addRow("%s", qPrintable(prefix + "read-only file"))
                << text << "readonly.ini" << message;
        }
    }
    void failedSaveIsReportedAndLosesNothing() {
        QFETCH(bool, textMode);
        QFETCH(QString, target);
        QFETCH(QString, message);
        TMain& w = start(kThree);
        QDir(dir_->path()).mkpath(QStringLiteral("Folder.ini"));
        const QByteArray readOnlyContent("[Main]\r\n1N=protected\r\n");
        WriteBytes(path("readonly.ini"), readOnlyContent);
        // The permissions are taken away after the content is written, since this write would fail
        // otherwise.
        QFile::setPermissions(path("readonly.ini"), QFile::ReadOwner | QFile::ReadGroup);
        if (textMode) {
            toTextMode(w);
            Control<QPlainTextEdit>(w, "TextEdit")->appendPlainText(QStringLiteral("5N=typed"));
        } else {
            w.table().SetCell(kPath, 1, "typed");
        }
        const QString before =
            textMode ? Control<QPlainTextEdit>(w, "TextEdit")->toPlainText() : Cell(w, kPath, 1);

        dialogs_->files = {path(target)};
        Control<QAction>(w, "Uloitjako1")->trigger();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Error);
        // The list and the text view report a failed write in different words, so the expected
        // message comes from the data row, with the path put in for %1.
        QCOMPARE(dialogs_->shown[0].text, message.arg(path(target)));
        QVERIFY(!Control<QProgressBar>(w, "ProgressBar1")->isVisible());
        QCOMPARE(
            textMode ? Control<QPlainTextEdit>(w, "TextEdit")->toPlainText() : Cell(w, kPath, 1),
            before);
        // A save does not create missing folders.
        QVERIFY(!QDir(path("missing")).exists());
        QVERIFY(QFileInfo(path("Folder.ini")).isDir());
        QCOMPARE(ReadBytes(path("readonly.ini")), readOnlyContent);
        // Only the top folder is listed, so Data/vkl.ini does not appear. Hidden files are
        // included, because a leftover temporary file might be one.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"readonly.ini"});  // no temporary file left behind
        // The edits are still unsaved, so closing asks.
        dialogs_->answers = {Dialogs::Answer::Cancel};
        QVERIFY(!w.close());
        QCOMPARE(dialogs_->shown.size(), 2);
    }

    // ---- Text view ------------------------------------------------------------------------

    void textViewLooksFixedAndTogglesTheCommands() {
        TMain& w = start(kThree);
        QAction* print = Control<QAction>(w, "Tisk1");
        EntryGrid* grid = Control<EntryGrid>(w, "StringGrid1");
        QVERIFY(!print->isVisible());
        // A cell away from the start of the list, so that a reset of the current cell would be
        // noticed at the end of the test.
        w.table().MoveCurrentCell(kPath, 3);
        grid->setFocus();
        toTextMode(w);
        QPlainTextEdit* view = Control<QPlainTextEdit>(w, "TextEdit");
        QVERIFY(print->isVisible());
        QVERIFY(!grid->isVisible());
        QVERIFY(view->isVisible());
        QCOMPARE(view->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY2(AdvancesAlike(view->font()), qPrintable(QFontInfo(view->font()).family()));
        // The program's own measure tells a proportional face apart.
        QVERIFY(!lomtrak::ui::TextView::IsMonospaced(QFont(QStringLiteral("sans-serif"))));
        // The size is fixed in pixels, so it does not depend on the screen's resolution.
        QCOMPARE(view->font().pixelSize(), 13);
        // Hiding the grid did not move its current cell.
        QCOMPARE(w.table().Row(), 3);
        QCOMPARE(w.table().Col(), kPath);

        Control<QAction>(w, "Textoveditor1")->trigger();
        QVERIFY(!Control<QAction>(w, "Textoveditor1")->isChecked());
        QVERIFY(!print->isVisible());
        QVERIFY(grid->isVisible());
    }

    void textRoundTripMakesBreaksCrLf_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("saved");
        // The literals are split because a hex escape takes in all the hex digits that follow:
        // "\xC8esk" would read the "e" as part of the number. In CP1250 C8 is Č, FD is ý and A0 is
        // the no-break space.
        QTest::newRow("LF only, final break") << QByteArray(
                                                     "[Main]\n1N=\xC8"
                                                     "esk\xFD\n1C=a\xA0"
                                                     "b\n")
                                              << QStringLiteral("[Main]\n1N=Český\n1C=a\u00A0b\n")
                                              << QByteArray(
                                                     "[Main]\r\n1N=\xC8"
                                                     "esk\xFD\r\n1C=a\xA0"
                                                     "b\r\n");
        // The save changes the kind of break but adds none at the end of the file.
        QTest::newRow("LF only, no final break")
            << QByteArray("[Main]\n1N=x") << QStringLiteral("[Main]\n1N=x")
            << QByteArray("[Main]\r\n1N=x");
        // A lone CR is one break and CR LF is also one, not two, so the ending CR LF CR LF is
        // shown as two breaks.
        QTest::newRow("CR alone and CR LF")
            << QByteArray("[Main]\r1N=x\r\n\r\n") << QStringLiteral("[Main]\n1N=x\n\n")
            << QByteArray("[Main]\r\n1N=x\r\n\r\n");
        QTest::newRow("UTF-8 behind a byte-order mark")
            << QByteArray("\xEF\xBB\xBF[Main]\n1N=\xC5\xBElu\xC5\xA5\n")
            << QStringLiteral("[Main]\n1N=žluť\n")
            << QByteArray("\xEF\xBB\xBF[Main]\r\n1N=\xC5\xBElu\xC5\xA5\r\n");
        // The mark promises UTF-8, but E8 before a line break is not valid UTF-8. The text is then
        // read as CP1250, and the save keeps both the mark and the single byte.
        QTest::newRow("byte-order mark before CP1250 bytes")
            << QByteArray("\xEF\xBB\xBF[Main]\n1N=\xE8\n") << QStringLiteral("[Main]\n1N=č\n")
            << QByteArray("\xEF\xBB\xBF[Main]\r\n1N=\xE8\r\n");
        QTest::newRow("UTF-16LE") << Utf16(QStringLiteral("[Main]\n1N=žluť 📷\r"))
                                  << QStringLiteral("[Main]\n1N=žluť 📷\n")
                                  << Utf16(QStringLiteral("[Main]\r\n1N=žluť 📷\r\n"));
    }
    void textRoundTripMakesBreaksCrLf() {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        QFETCH(QByteArray, saved);
        TMain& w = start({});
        // The file is replaced after the window has loaded its empty list. Switching to the text
        // view reads the disk again, so the new content is what is shown.
        WriteBytes(dataFile(), file);
        toTextMode(w);
        // The raw text, because toPlainText() shows a no-break space as a plain one.
        QCOMPARE(Control<QPlainTextEdit>(w, "TextEdit")
                     ->document()
                     ->toRawText()
                     .replace(QChar::ParagraphSeparator, '\n'),
                 shown);
        Control<QAction>(w, "Uloit1")->trigger();
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(ReadBytes(dataFile()), saved);
        // A second round changes nothing more.
        Control<QAction>(w, "Textoveditor1")->trigger();
        toTextMode(w);
        Control<QAction>(w, "Uloit1")->trigger();
        QCOMPARE(ReadBytes(dataFile()), saved);
    }

    // ---- Encodings ---------------------------------------------------------------------------

    // The grid, its save and the text view read a file one way: an edited cell goes back in the
    // file's encoding, and the text view shows what the grid shows.
    void oneEncodingInGridTextViewAndSave_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("saved");
        // Only the path changes between the two columns of data: in CP1250 Žižkov is 8E, "i", 9E,
        // "kov". The name must come back byte for byte.
        QTest::newRow("CP1250") << QByteArray("[Main]\r\n1N=\xE8\r\n1C=x\r\n")
                                << QByteArray("[Main]\r\n1N=\xE8\r\n1C=\x8Ei\x9Ekov\r\n");
        QTest::newRow("byte-order mark before CP1250 bytes")
            << QByteArray("\xEF\xBB\xBF[Main]\r\n1N=\xE8\r\n1C=x\r\n")
            << QByteArray("\xEF\xBB\xBF[Main]\r\n1N=\xE8\r\n1C=\x8Ei\x9Ekov\r\n");
        QTest::newRow("UTF-8")
            << QByteArray("\xEF\xBB\xBF[Main]\r\n1N=\xC4\x8D\r\n1C=x\r\n")
            << QByteArray("\xEF\xBB\xBF[Main]\r\n1N=\xC4\x8D\r\n1C=\xC5\xBDi\xC5\xBEkov\r\n");
        QTest::newRow("UTF-16LE") << Utf16(QStringLiteral("[Main]\r\n1N=č\r\n1C=x\r\n"))
                                  << Utf16(QStringLiteral("[Main]\r\n1N=č\r\n1C=Žižkov\r\n"));
    }
    void oneEncodingInGridTextViewAndSave() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, saved);
        TMain& w = start({});
        WriteBytes(path("other.ini"), file);
        dialogs_->files = {path("other.ini")};
        Control<QAction>(w, "Otevt1")->trigger();
        // The four files hold different bytes for this name, yet the grid shows the same letter
        // for each.
        QCOMPARE(w.model()->data(w.model()->indexOfCell(kName, 1)).toString(), QStringLiteral("č"));

        // The edit goes through the model, which encodes it for the open file; setting the table
        // directly would need bytes already in that encoding.
        QVERIFY(w.model()->setData(w.model()->indexOfCell(kPath, 1), QStringLiteral("Žižkov")));
        Control<QAction>(w, "Uloit1")->trigger();
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(ReadBytes(path("other.ini")), saved);

        toTextMode(w);
        QCOMPARE(Control<QPlainTextEdit>(w, "TextEdit")->toPlainText(),
                 QStringLiteral("[Main]\n1N=č\n1C=Žižkov\n"));
        // The text view was not edited, so its save must give exactly the bytes that the list save
        // wrote.
        Control<QAction>(w, "Uloit1")->trigger();
        QCOMPARE(ReadBytes(path("other.ini")), saved);
    }

    // A file in an encoding that cannot be written back is refused by either save, by name, and
    // stays as it was.
    void unwritableEncodingIsRefusedOnSave_data() {
        QTest::addColumn<bool>("textMode");
        QTest::newRow("list") << false;
        QTest::newRow("text") << true;
    }
    void unwritableEncodingIsRefusedOnSave() {
        QFETCH(bool, textMode);
        TMain& w = start({});
        // UTF-16BE text has zero bytes inside, so the length is passed explicitly, less the
        // terminator. The digit 1 is written as \x31 because "\01" would be read as one octal
        // escape.
        static const char kUtf16Be[] = "\xFE\xFF\0[\0M\0a\0i\0n\0]\0\r\0\n\0\x31\0N\0=\0a";
        const QByteArray file(kUtf16Be, sizeof kUtf16Be - 1);
        WriteBytes(path("be.ini"), file);
        dialogs_->files = {path("be.ini")};
        Control<QAction>(w, "Otevt1")->trigger();
        if (textMode) {
            toTextMode(w);
            Control<QPlainTextEdit>(w, "TextEdit")->appendPlainText(QStringLiteral("1C=typed"));
        } else {
            w.table().SetCell(kName, 1, "typed");
        }
        Control<QAction>(w, "Uloit1")->trigger();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Warning);
        QCOMPARE(dialogs_->shown[0].text,
                 QStringLiteral("Soubor %1 je v kódování UTF-16BE, které Lomtrak neumí zapsat zpět "
                                "beze změny. Soubor nebyl změněn.")
                     .arg(path("be.ini")));
        QCOMPARE(ReadBytes(path("be.ini")), file);
        // No temporary file may be left beside the refused one either.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"be.ini"});
    }

    void handEditsShowInTheListOnlyWhenSaved_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("dropped") << false;
    }
    void handEditsShowInTheListOnlyWhenSaved() {
        QFETCH(bool, save);
        TMain& w = start(kThree);
        toTextMode(w);
        Control<QPlainTextEdit>(w, "TextEdit")->appendPlainText(QStringLiteral("4N=Ostrava"));
        if (save) Control<QAction>(w, "Uloit1")->trigger();
        Control<QAction>(w, "Textoveditor1")->trigger();
        // Leaving text mode reads the file again. After a save it has four entries, five rows with
        // the heading; without one the appended line is gone, the list has its four rows as
        // before, and row 4 reads as empty.
        QCOMPARE(w.table().RowCount(), save ? 5 : 4);
        QCOMPARE(Cell(w, kName, 4), save ? QStringLiteral("Ostrava") : QString());
        QVERIFY(w.close());  // nothing unsaved is left either way
        QVERIFY(dialogs_->shown.isEmpty());
    }

    void textViewOfAnUnreadableFileStaysInListMode() {
        TMain& w = start(kThree);
        // Another program has put a folder in the list's place.
        QVERIFY(QFile::remove(dataFile()));
        QVERIFY(QDir().mkdir(dataFile()));
        Control<QAction>(w, "Textoveditor1")->trigger();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].text, QStringLiteral("Cannot open file ") + dataFile());
        QVERIFY(!Control<QAction>(w, "Textoveditor1")->isChecked());
        QVERIFY(Control<EntryGrid>(w, "StringGrid1")->isVisible());
        QVERIFY(!Control<QAction>(w, "Tisk1")->isVisible());
        QVERIFY(Control<QPlainTextEdit>(w, "TextEdit")->toPlainText().isEmpty());
    }

    void textWithCharactersTheFileCannotHoldIsRefused() {
        TMain& w = start(kThree);
        toTextMode(w);
        const QByteArray before = ReadBytes(dataFile());
        // The file that start() writes is CP1250, which has neither Cyrillic letters nor emoji.
        Control<QPlainTextEdit>(w, "TextEdit")->appendPlainText(QStringLiteral("4N=Москва 😀"));
        Control<QAction>(w, "Uloit1")->trigger();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Warning);
        QVERIFY(dialogs_->shown[0].text.contains(QDir::toNativeSeparators(dataFile())));
        QCOMPARE(ReadBytes(dataFile()), before);
        // The text stays marked as modified, so the refused edits still count as unsaved.
        QVERIFY(Control<QPlainTextEdit>(w, "TextEdit")->document()->isModified());
    }

    // The print module is loaded by the first print, not at start.
    void printOffersThePrintDialog() {
        TMain& w = start(kThree);
        toTextMode(w);
        // A test that printed earlier in the same process could leave the module loaded and make
        // this check fail. No other test here triggers Tisk1.
        QCOMPARE(MappedFiles(QStringLiteral("lomtrak_print")), QStringList());
        Control<QAction>(w, "Tisk1")->trigger();
        QCOMPARE(dialogs_->ran, QList<QString>{QPrintDialog::staticMetaObject.className()});
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(MappedFiles(QStringLiteral("lomtrak_print")).size(), 1);
    }

    // ---- Closing with unsaved changes --------------------------------------------------------

    void closeAsksOnlyAboutUnsavedChanges_data() {
        QTest::addColumn<QString>("change");  // "", "list", "text", "text then back"
        QTest::addColumn<QList<Dialogs::Answer>>("answers");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        using A = Dialogs::Answer;
        QTest::newRow("nothing changed") << "" << QList<A>{} << false << true << false;
        QTest::newRow("list changed, yes") << "list" << QList<A>{A::Yes} << true << true << true;
        QTest::newRow("list changed, no") << "list" << QList<A>{A::No} << true << true << false;
        QTest::newRow("list changed, cancel")
            << "list" << QList<A>{A::Cancel} << true << false << false;
        // The first answer agrees to save, the second refuses to save a row without a name.
        // Nothing is written, so the window must stay open.
        QTest::newRow("list changed, yes, then no to the empty name")
            << "nameless" << QList<A>{A::Yes, A::No} << true << false << false;
        QTest::newRow("text edited, yes") << "text" << QList<A>{A::Yes} << true << true << true;
        QTest::newRow("text edited, cancel")
            << "text" << QList<A>{A::Cancel} << true << false << false;
        // Leaving text mode drops the edits without a question, so closing has nothing left to ask
        // about.
        QTest::newRow("text edits dropped on the way back")
            << "text then back" << QList<A>{} << false << true << false;
    }
    void closeAsksOnlyAboutUnsavedChanges() {
        QFETCH(QString, change);
        QFETCH(QList<Dialogs::Answer>, answers);
        QFETCH(bool, asks);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        TMain& w = start(kThree);
        const QByteArray before = ReadBytes(dataFile());
        if (change == "list") w.table().SetCell(kCam, 2, "9");
        if (change == "nameless") w.table().SetCell(kName, 2, "");
        // Covers both "text" and "text then back".
        if (change.startsWith("text")) {
            toTextMode(w);
            // The same key and value that the list change gives, so one check at the end serves
            // both ways of editing.
            Control<QPlainTextEdit>(w, "TextEdit")->appendPlainText(QStringLiteral("2T=9"));
            if (change == "text then back") Control<QAction>(w, "Textoveditor1")->trigger();
        }
        dialogs_->answers = answers;
        QSignalSpy triggered(Control<QAction>(w, "Konec1"), &QAction::triggered);
        Control<QAction>(w, "Konec1")->trigger();
        QCOMPARE(triggered.size(), 1);
        // A window that refuses to close stays visible. A saved list alone is no proof, since the
        // answer no also closes it.
        QCOMPARE(w.isVisible(), !closes);
        QCOMPARE(!dialogs_->shown.isEmpty(), asks);
        if (asks) {
            QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Confirmation);
            QCOMPARE(dialogs_->shown[0].buttons, Dialogs::Buttons::YesNoCancel);
            QCOMPARE(dialogs_->shown[0].text,
                     QStringLiteral("Seznam obsahuje neuložené změny. Uložit je před ukončením?"));
        }
        QCOMPARE(ReadBytes(dataFile()) != before, saved);
        if (saved) QVERIFY(ReadBytes(dataFile()).contains("2T=9"));
    }

    void closeStaysOpenWhenTheSaveFails() {
        TMain& w = start(kThree);
        // With its folder gone, the list's save has nowhere to go.
        QVERIFY(QDir(path("Data")).removeRecursively());
        w.table().SetCell(kCam, 2, "9");
        dialogs_->answers = {Dialogs::Answer::Yes};
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        // The question comes first and the write error second. A failed save must cancel the
        // close, or the edits would be lost.
        QCOMPARE(dialogs_->shown.size(), 2);
        QCOMPARE(dialogs_->shown[1].kind, Dialogs::Kind::Error);
        QCOMPARE(dialogs_->shown[1].text, QStringLiteral("Unable to write to ") + dataFile());
        QVERIFY(!Control<QProgressBar>(w, "ProgressBar1")->isVisible());
    }

    // The save clears the changed state, so closing straight afterwards asks nothing.
    void savingMakesTheListUnchangedAgain() {
        TMain& w = start(kThree);
        w.table().SetCell(kCam, 2, "9");
        Control<QAction>(w, "Uloit1")->trigger();
        QVERIFY(w.close());
        QVERIFY(dialogs_->shown.isEmpty());
    }
};

QTEST_MAIN(FileCommandsTest)
#include "file_commands_test.moc"
