// The main window and its recovery record: a record left by a Lomtrak that ended without
// saving is offered when its file opens, Yes brings the work back unsaved, No and a save take
// the record away, and a running Lomtrak's record is left alone.
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <memory>

#include "Control.h"
#include "FakeDialogs.h"
#include "IniFixture.h"
#include "OpenWindow.h"
#include "core/atomic_file.h"
#include "core/data_file.h"
#include "core/file_stamp.h"
#include "core/recovery_record.h"
#include "core/recovery_recorder.h"
#include "core/whole_file.h"
#include "ui/files/FileSession.h"
#include "ui/files/RecoveryKeeper.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/Unit1.h"
#include "ui/program/TextCodec.h"

using lomtrak::EntryRow;
using lomtrak::EntryTable;
using lomtrak::kName;
using lomtrak::kPath;
using lomtrak::RecordBase;
using lomtrak::RecordedText;
using lomtrak::RecordFile;
using lomtrak::RecordReading;
using lomtrak::RecoveryRecorder;
using lomtrak::ui::Dialogs;
using lomtrak::ui::RecoveryKeeper;
using lomtrak::ui::TMain;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::FakeDialogs;
using lomtrak::ui::test::StartWindow;
using lomtrak::ui::test::WriteIni;

// addColumn and QFETCH carry a value as a metatype, so Answer must be declared one here, outside
// any namespace and before the test class uses it.
Q_DECLARE_METATYPE(Dialogs::Answer)

namespace {

// The core functions take a path as bytes. encodeName gives the bytes Qt itself uses for file
// names, so both open the same file.
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Copies the cells into strings of their own, so the snapshot stays as it was when the table is
// edited or gone. It starts at row 0, although the entries these tests edit begin at row 1.
std::vector<EntryRow> RowsOf(const EntryTable& table) {
    std::vector<EntryRow> rows(static_cast<std::size_t>(table.RowCount()));
    for (int row = 0; row < table.RowCount(); ++row) {
        for (int col = 0; col < EntryTable::kColumnCount; ++col) {
            rows[static_cast<std::size_t>(row)][col] = std::string(table.Cell(col, row));
        }
    }
    return rows;
}

// A file that cannot be opened gives empty bytes, so a deleted file compares equal before and
// after only if nobody has created it again with content.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a Lomtrak working on `file` left behind: its record, written as the program writes it.
struct LeftRecord {
    QString path;
    // The table after the last batch: what a Yes must bring back.
    std::vector<EntryRow> rows;
    // The time of the last batch, which the question must show.
    qint64 lastChangeMs = 0;
};

// Loads the file into a table, edits it under a recorder and writes the work in two batches, so a
// reader has to join both to get `left.rows`. `owner` becomes part of the record's name. No lock
// file is made here, so the owner counts as ended unless the caller holds one.
LeftRecord LeaveRecord(const QString& file, const QString& owner, bool withText = false) {
    const std::string absolute = Bytes(QFileInfo(file).absoluteFilePath());
    EntryTable table;
    lomtrak::LoadList(table, absolute);
    RecoveryRecorder recorder(table);
    LeftRecord left;
    left.path = RecoveryKeeper::RecordFolder() + "/" +
                QString::fromStdString(lomtrak::RecordFileName(absolute, owner.toStdString()));
    RecordFile record(Bytes(left.path));
    // The stamp is taken now. A test that rewrites or deletes the file afterwards makes it differ,
    // and the question then gains its second line. The false goes with a list that is not UTF-8;
    // the UTF-8 test passes true.
    RecordBase base{absolute, lomtrak::StampOf(absolute), false, 1'700'000'000'000};
    // Cells hold the bytes of the list's own encoding: \xE1 is "á" in CP1250, and \xF8 below is
    // "ř".
    table.SetCell(kName, 1, "Obnoven\xE1 kamera");
    record.Do(recorder.TakeWork(base));
    table.InsertRowAtEnd();
    table.SetCell(kName, table.RowCount() - 1, "P\xF8idan\xE1");
    table.SetCell(kPath, table.RowCount() - 1, "http://127.0.0.1/nova.jpg");
    // The text joins the second batch, so such a record holds both the edited rows and the text.
    if (withText) {
        recorder.SetTextMode(true);
        recorder.HoldText(RecordedText{{}, {}, "[Main]\n1N=Text z obnovy\n"});
    }
    // 60 000 ms after the first batch. The short time format may show no seconds, so a whole
    // minute is needed for a question with the first batch's time to read differently.
    base.timeMs = 1'700'000'060'000;
    record.Do(recorder.TakeWork(base));
    left.rows = RowsOf(table);
    left.lastChangeMs = base.timeMs;
    // The record outlives this writer (only Remove takes it away), as a killed program's does.
    return left;
}

// Builds the expected question as the window must word it: native separators, and local time in
// the default locale's short format. Tests compare the whole string, so any change of wording must
// be made here too.
QString Question(const QString& file, qint64 ms, bool changed) {
    QString text =
        QStringLiteral(
            "Lomtrak byl ukončen bez uložení změn souboru %1 (poslední změna %2). "
            "Obnovit neuložené změny?")
            .arg(QDir::toNativeSeparators(file),
                 QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat));
    if (changed) text += QStringLiteral("\nSoubor se mezitím změnil.");
    return text;
}

}  // namespace

// The tests share one directory and one file path, and records are found by that path. A record
// left by one test would therefore be offered in the next, which is why init() empties the record
// folder each time.
class RecoveryTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first init(), which deletes the record folder with all in it. Test mode
    // turns the standard locations away from the user's own, so it has to be on by then.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        QDir(RecoveryKeeper::RecordFolder()).removeRecursively();
        // Some tests put a record or a lock file straight into this folder before a window exists,
        // so it must be there already.
        QVERIFY(QDir().mkpath(RecoveryKeeper::RecordFolder()));
        QVERIFY(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("vkl.ini"));
        QVERIFY(!WriteIni(file_, {{"Praha", "http://127.0.0.1/praha.jpg", "1", ""},
                                  {"Brno", "http://127.0.0.1/brno.jpg", "", ""}})
                     .isEmpty());
    }
    void cleanupTestCase() { QDir(RecoveryKeeper::RecordFolder()).removeRecursively(); }

    // `fileSince` is what happens to the file between the writing of the record and the start of
    // the window.
    void recordAtStartIsOffered_data() {
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<QString>("fileSince");
        QTest::newRow("yes, file as it was") << Dialogs::Answer::Yes << "same";
        QTest::newRow("yes, file changed since") << Dialogs::Answer::Yes << "changed";
        QTest::newRow("yes, file deleted since") << Dialogs::Answer::Yes << "deleted";
        QTest::newRow("no") << Dialogs::Answer::No << "same";
        QTest::newRow("no, file changed since") << Dialogs::Answer::No << "changed";
    }
    // Leaves a record, perhaps alters the file, then starts a window with the answer ready. Yes
    // must give the record's rows whatever became of the file; No must give the file's present
    // rows.
    void recordAtStartIsOffered() {
        QFETCH(Dialogs::Answer, answer);
        QFETCH(QString, fileSince);
        const LeftRecord left = LeaveRecord(file_, QStringLiteral("4242-dead"));
        if (fileSince == "changed") {
            QVERIFY(!WriteIni(file_, {{"Jiny", "http://127.0.0.1/jiny.jpg", "", ""}}).isEmpty());
        } else if (fileSince == "deleted") {
            QVERIFY(QFile::remove(file_));
        }
        const QByteArray fileBefore = FileBytes(file_);

        FakeDialogs dialogs;
        // Set before the start, because the question comes while StartWindow runs.
        dialogs.answers = {answer};
        const auto started = StartWindow(&dialogs, file_);
        TMain& window = *started;
        QCOMPARE(dialogs.shown.size(), 1);
        // A deleted file counts as a changed one.
        QCOMPARE(dialogs.shown[0].text, Question(file_, left.lastChangeMs, fileSince != "same"));
        QCOMPARE(dialogs.shown[0].buttons, Dialogs::Buttons::YesNo);

        EntryTable fromFile;
        lomtrak::LoadList(fromFile, Bytes(file_));
        if (answer == Dialogs::Answer::Yes) {
            QVERIFY(RowsOf(window.table()) == left.rows);
            QVERIFY(window.table().IsChanged());
            QVERIFY(window.isWindowModified());
            // This program's own record takes over; the old one goes after it is written.
            QTRY_VERIFY(!QFile::exists(left.path));
            // No waiting here: the old record is removed only after this one is written, so once
            // the old is gone this must exist.
            QVERIFY(QFile::exists(window.files().recovery()->recordPath()));
            // The new record has to give all the rows by itself, since the one they came from is
            // gone.
            const RecordReading own = lomtrak::ReadRecord(
                lomtrak::ReadWholeFile(Bytes(window.files().recovery()->recordPath())).bytes);
            QVERIFY(own.work.rows == left.rows);
        } else {
            QVERIFY(!QFile::exists(left.path));
            QVERIFY(RowsOf(window.table()) == RowsOf(fromFile));
            QVERIFY(!window.table().IsChanged());
            QVERIFY(!window.isWindowModified());
        }
        // Nothing is written to the user's file by an offer.
        QCOMPARE(FileBytes(file_), fileBefore);
    }

    // A start paints the file's list first and asks about the record after that; the text
    // view, which a start does not show, is made then too.
    void startAsksOnceTheWindowHasBeenPainted() {
        // Builds TMain directly, because StartWindow returns only after the offer, and the state
        // before the first paint is what matters here.
        const LeftRecord left = LeaveRecord(file_, QStringLiteral("4248-dead"));
        FakeDialogs dialogs;
        dialogs.answers = {Dialogs::Answer::Yes};
        TMain window(&dialogs, nullptr, file_);
        EntryTable fromFile;
        lomtrak::LoadList(fromFile, Bytes(file_));
        // No event has run since the constructor, so nothing has been painted or asked.
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(RowsOf(window.table()) == RowsOf(fromFile));
        QVERIFY(window.findChild<QPlainTextEdit*>(QStringLiteral("TextEdit")) == nullptr);

        window.show();
        // The waiting runs the event loop, which lets the window paint and then ask.
        QTRY_COMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].text, Question(file_, left.lastChangeMs, false));
        QVERIFY(RowsOf(window.table()) == left.rows);
        QVERIFY(window.isWindowModified());
        QTRY_VERIFY(window.findChild<QPlainTextEdit*>(QStringLiteral("TextEdit")) != nullptr);
        QVERIFY(!Control<QPlainTextEdit>(window, "TextEdit")->isVisible());
        // Asked once only, however often the window paints.
        window.repaint();
        // repaint() paints at once; this runs whatever that painting may have queued, so a second
        // question would show in the count.
        QCoreApplication::processEvents();
        QCOMPARE(dialogs.shown.size(), 1);
    }

    // Saved before any batch was written: the taken-over record goes all the same.
    void takenRecordGoesWhenSavedAtOnce() {
        const LeftRecord left = LeaveRecord(file_, QStringLiteral("4246-dead"));
        FakeDialogs dialogs;
        dialogs.answers = {Dialogs::Answer::Yes};
        TMain window(&dialogs, nullptr, file_);
        // The offer the window makes after its first paint, made before any event runs.
        window.files().offerLeftWork();
        // The work is back, but with no event run the window has had no chance to write a batch of
        // its own.
        QVERIFY(window.table().IsChanged());
        window.files().Uloit1Click();
        QVERIFY(!window.table().IsChanged());
        QTRY_VERIFY(!QFile::exists(left.path));
        // The writer works in the order it is handed work, and the taken-over record is handed
        // over after whatever this program's own record needed: that is on the disk too.
        QVERIFY(!QFile::exists(window.files().recovery()->recordPath()));
        EntryTable saved;
        lomtrak::LoadList(saved, Bytes(file_));
        // The save wrote the recovered rows, the added one included, so nothing is lost with the
        // record.
        QVERIFY(RowsOf(saved) == left.rows);
    }

    // Fault mended: a list recovered at start took its cells' text from the record but the
    // save took the list for CP1250, so a UTF-8 list came back into its file garbled.
    void recoveredUtf8ListIsSavedInItsOwnText() {
        // The last argument makes the list UTF-8. LeaveRecord does not suit this test, for it puts
        // CP1250 bytes into the cells.
        QVERIFY(
            !WriteIni(file_, {{"Praha", "http://127.0.0.1/praha.jpg", "", ""}}, true).isEmpty());
        const std::string absolute = Bytes(QFileInfo(file_).absoluteFilePath());
        const std::string recordPath =
            Bytes(RecoveryKeeper::RecordFolder() + "/" +
                  QString::fromStdString(lomtrak::RecordFileName(absolute, "4247-dead")));
        {
            // The block ends the table, the recorder and the record file before the window starts,
            // as the end of a program would.
            EntryTable table;
            lomtrak::LoadList(table, absolute);
            QVERIFY(table.Encoding().TextIsUtf8());
            RecoveryRecorder recorder(table);
            RecordFile record(recordPath);
            table.SetCell(kName, 1, "\xC5\xBD\xC4\x8F\xC3\xA1r");  // "Žďár"
            record.Do(recorder.TakeWork(
                RecordBase{absolute, lomtrak::StampOf(absolute), true, 1'700'000'000'000}));
        }
        FakeDialogs dialogs;
        dialogs.answers = {Dialogs::Answer::Yes};
        const auto started = StartWindow(&dialogs, file_);
        TMain& window = *started;
        // Decoding through the window's codec shows that it took the encoding from the recovered
        // list: read as CP1250, the seven bytes would give seven characters, not four.
        QCOMPARE(window.codec().Decode(window.table().Cell(kName, 1)), QStringLiteral("Žďár"));
        QCOMPARE(window.model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Formát D/T"));
        window.files().Uloit1Click();
        QCOMPARE(dialogs.shown.size(), 1);  // the offer alone, no error
        EntryTable saved;
        // Loaded afresh from the disk, so the encoding and bytes checked are the file's, not those
        // in the window's memory.
        const lomtrak::LoadInfo info = lomtrak::LoadList(saved, absolute);
        QVERIFY(info.encoding.TextIsUtf8());
        QCOMPARE(std::string(saved.Cell(kName, 1)), std::string("\xC5\xBD\xC4\x8F\xC3\xA1r"));
        QCOMPARE(window.codec().Decode(window.table().Cell(kName, 1)), QStringLiteral("Žďár"));
    }

    // The record holds rows and text; the window must return to the text view with the text,
    // marked as unsaved.
    void textViewWorkComesBackInTheTextView() {
        const LeftRecord left = LeaveRecord(file_, QStringLiteral("4243-dead"), true);
        FakeDialogs dialogs;
        dialogs.answers = {Dialogs::Answer::Yes};
        const auto started = StartWindow(&dialogs, file_);
        TMain& window = *started;
        QCOMPARE(dialogs.shown.size(), 1);
        QVERIFY(Control<QAction>(window, "Textoveditor1")->isChecked());
        QCOMPARE(Control<QPlainTextEdit>(window, "TextEdit")->toPlainText(),
                 QStringLiteral("[Main]\n1N=Text z obnovy\n"));
        QVERIFY(Control<QPlainTextEdit>(window, "TextEdit")->document()->isModified());
        QVERIFY(window.isWindowModified());
    }

    void openedFileIsOfferedToo() {
        FakeDialogs dialogs;
        const auto started = StartWindow(&dialogs, dir_.filePath(QStringLiteral("other.ini")));
        TMain& window = *started;
        QVERIFY(dialogs.shown.isEmpty());
        // Left only after the window has started on another file, so it is the opening that has to
        // find it.
        const LeftRecord left = LeaveRecord(file_, QStringLiteral("4244-dead"));
        // The path the faked file dialog gives when Otevt1Click asks for one.
        dialogs.files = {file_};
        dialogs.answers = {Dialogs::Answer::Yes};
        window.files().Otevt1Click();
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(dialogs.shown[0].text, Question(file_, left.lastChangeMs, false));
        QVERIFY(RowsOf(window.table()) == left.rows);
        QVERIFY(window.isWindowModified());
    }

    void recordOfARunningLomtrakIsNotOffered() {
        const QString owner = QStringLiteral("4245-alive");
        // The lock is named after the same owner as the record, which is how the two are matched.
        // The test holds it until it returns, so the owner seems to be running while the window
        // starts.
        QLockFile running(RecoveryKeeper::RecordFolder() + "/" + owner + ".lock");
        QVERIFY(running.tryLock(0));
        const LeftRecord left = LeaveRecord(file_, owner);
        FakeDialogs dialogs;
        const auto started = StartWindow(&dialogs, file_);
        TMain& window = *started;
        QVERIFY(dialogs.shown.isEmpty());
        QVERIFY(QFile::exists(left.path));
        QVERIFY(!window.table().IsChanged());
    }

    // Unsaved edits reach the record within a batch; a save or "No" on closing removes it.
    void recordFollowsTheEditsAndGoesWhenDone_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("save") << "save";
        QTest::newRow("no on close") << "close";
    }
    void recordFollowsTheEditsAndGoesWhenDone() {
        QFETCH(QString, ending);
        FakeDialogs dialogs;
        const auto started = StartWindow(&dialogs, file_);
        TMain& window = *started;
        // Row 2 is Brno, the second entry; \xE9 is "é" in CP1250.
        window.table().SetCell(kName, 2, "Brno, nov\xE9 jm\xE9no");
        const QString record = window.files().recovery()->recordPath();
        QTRY_VERIFY(QFile::exists(record));
        // Made once the first batch is on the disk, so the record must also take in later work.
        // Each try reads the record anew until its rows match the table.
        window.table().SetCell(kPath, 1, "http://127.0.0.1/zmena.jpg");
        QTRY_VERIFY(lomtrak::ReadRecord(lomtrak::ReadWholeFile(Bytes(record)).bytes).work.rows ==
                    RowsOf(window.table()));
        // A lock file tells other Lomtraks that this record's owner is running.
        QLockFile probe(RecoveryKeeper::RecordFolder() + "/" +
                        QFileInfo(record).completeBaseName().section('-', 1) + ".lock");
        // The lock's name is the record's base name without the part before its first hyphen; the
        // rest stays whole, so an owner such as 4242-dead keeps its own hyphen. With a stale time
        // of 0 the lock is not taken over for its age, so tryLock fails as long as the owner runs.
        probe.setStaleLockTime(0);
        QVERIFY(!probe.tryLock(0));

        if (ending == "save") {
            window.files().Uloit1Click();
            QVERIFY(!window.table().IsChanged());
        } else {
            // Closing with unsaved edits asks a question; this answers it.
            dialogs.answers = {Dialogs::Answer::No};
            QVERIFY(window.close());
        }
        // `started` still holds the window, so the record goes because of the save or the No, not
        // because the window is destroyed.
        QTRY_VERIFY(!QFile::exists(record));
    }

private:
    // One directory for the whole run, deleted with the test object.
    QTemporaryDir dir_;
    // The list's path, set and the file written again by init() before each test and data row.
    QString file_;
};

QTEST_MAIN(RecoveryTest)
#include "recovery_test.moc"
