/*
 * Drives the date format panel of the main window through its widgets and compares what the user
 * would see: the sample label, the path samples, the message boxes and the grid cells. A fresh
 * window is started for each test on a small list in a temporary directory, with recorded dialogs
 * in place of real ones. Tests that depend on the time put a fixed or hand-moved clock on the
 * window first, so that expected texts can be written out literally. Typical flow is to set a
 * clock or reload the list, act on a named control, then read the labels, the table or the
 * recorded dialogs.
 */
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <ctime>
#include <memory>

#include "Control.h"
#include "FakeDialogs.h"
#include "IniFixture.h"
#include "ManualClock.h"
#include "OpenWindow.h"
#include "core/entry_table.h"
#include "ui/files/FileSession.h"
#include "ui/grid/EditField.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/SecondTicks.h"
#include "ui/main/Unit1.h"

using lomtrak::kFormat;
using lomtrak::ui::Dialogs;
using lomtrak::ui::TMain;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::Entry;
using lomtrak::ui::test::FakeDialogs;
using lomtrak::ui::test::ManualClock;
using lomtrak::ui::test::WriteIni;

namespace {
// Tuesday 5 March 2024, 13:07:09.045 in Prague.
const lomtrak::Moment kAfternoon{2024, 3, 5, 13, 7, 9, 45, 1709640429};

// The moment is captured by value, so the clock stays usable after the argument is gone and
// returns the same instant on every call.
lomtrak::Clock Fixed(const lomtrak::Moment& moment) {
    return [moment] { return moment; };
}
}  // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for each row of a
// _data function, so no test sees the edits of another. The helpers cell() and choose() stay
// outside the slots section because Qt Test would run private slots as tests.
class FormatPanelTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    // The working directory is process-wide, so the one in use before init() is kept here for
    // cleanup() to restore.
    QString startDir_;
    // The window gets a raw pointer to this object, so it must outlive window_.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<TMain> window_;

    // Takes the column first and then the row, like the table itself. Data rows count from 1:
    // after init() row 1 is Brno and row 3 is Most.
    QString cell(int col, int row) const {
        return QString::fromStdString(std::string(window_->table().Cell(col, row)));
    }
    void choose(const QString& specifier) {
        // findText() matches the whole text and its case by default, so "dd" does not stop at "d"
        // or "ddd". It returns -1 when no entry matches.
        const int index = Control<QComboBox>(*window_, "ComboBox1")->findText(specifier);
        QVERIFY(index >= 0);
        Control<QComboBox>(*window_, "ComboBox1")->setCurrentIndex(index);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        startDir_ = QDir::currentPath();
        // The list is written under a relative path, so the directory has to change before the
        // list is created and the window starts.
        QDir::setCurrent(dir_->path());
        QDir().mkpath(QStringLiteral("Data"));
        // The four fields of a row start with name and path and end with the format. The formats
        // differ on purpose: "hh" in row 1, empty in row 2 and "dd.mm" in row 3, which lets the
        // apply tests tell the rows apart.
        WriteIni(QStringLiteral("Data/vkl.ini"),
                 {{"Brno", "a", "", "hh"}, {"Praha", "b", "", ""}, {"Most", "c", "", "dd.mm"}});
        dialogs_ = std::make_unique<FakeDialogs>();
        window_ = lomtrak::ui::test::StartWindow(dialogs_.get());
        Control<QAction>(*window_, "PanelTS1")->trigger();
    }

    void cleanup() {
        // The window goes first because it was given a pointer to the dialogs. The working
        // directory is moved back before the temporary one is deleted, since some platforms refuse
        // to remove a directory that is in use.
        window_.reset();
        dialogs_.reset();
        QDir::setCurrent(startDir_);
        dir_.reset();
    }

    void listOffersTheSpecifiersWithNothingChosen() {
        QComboBox* combo = Control<QComboBox>(*window_, "ComboBox1");
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 33);
        // An index of -1 is how a combo box reports that no entry is chosen; the append and help
        // tests rely on this starting state.
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->itemText(0), QStringLiteral("c"));
        QCOMPARE(combo->itemText(27), QStringLiteral("am/pm"));
        QCOMPARE(combo->itemText(32), QStringLiteral("'xx'/\"xx\""));
    }

    void appendAddsOnlyTheChosenText() {
        QLineEdit* edit = Control<QLineEdit>(*window_, "Edit1");
        Control<QPushButton>(*window_, "Button3")->click();  // nothing chosen
        QCOMPARE(edit->text(), QString());
        choose(QStringLiteral("dd"));
        Control<QPushButton>(*window_, "Button3")->click();
        // A second click with the same choice appends again without a separator: "dd" twice gives
        // "dddd", and "yyyy" then makes "ddddyyyy".
        Control<QPushButton>(*window_, "Button3")->click();
        choose(QStringLiteral("yyyy"));
        Control<QPushButton>(*window_, "Button3")->click();
        QCOMPARE(edit->text(), QStringLiteral("ddddyyyy"));
        // The last entry is chosen by index; its text goes into the field literally, both kinds of
        // quotes included.
        Control<QComboBox>(*window_, "ComboBox1")->setCurrentIndex(32);
        Control<QPushButton>(*window_, "Button3")->click();
        QCOMPARE(edit->text(), QStringLiteral("ddddyyyy'xx'/\"xx\""));
        QVERIFY(dialogs_->shown.isEmpty());
    }

    void helpShowsTheChosenSpecifiersText_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        // Index -1 stands for no choice, where the button explains itself instead of a specifier.
        // The other indexes follow the list order: "c" is 0, "d" is 1, "dd" is 2 and "ddd" is 3.
        QTest::newRow("nothing chosen") << -1 << "Zobrazi napovedu k vybrane zkratce";
        QTest::newRow("d") << 1 << "day as a number without a leading zero (1-31).";
        QTest::newRow("ddd")
            << 3
            << "Displays the day as an abbreviation (Sun-Sat) using the strings given by the "
               "ShortDayNames global variable";
    }
    void helpShowsTheChosenSpecifiersText() {
        QFETCH(int, index);
        QFETCH(QString, text);
        Control<QComboBox>(*window_, "ComboBox1")->setCurrentIndex(index);
        Control<QPushButton>(*window_, "Button4")->click();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Plain);
        QCOMPARE(dialogs_->shown[0].buttons, Dialogs::Buttons::Ok);
        QCOMPARE(dialogs_->shown[0].text, text);
    }

    void evaluateShowsTheResultInAnInformationBox() {
        window_->setClock(Fixed(kAfternoon));
        // "U" yields the moment's Unix time. In the second format the quoted x is copied as it
        // stands, mm after the year gives the month 03, and nn gives the minutes 07.
        Control<QLineEdit>(*window_, "Edit1")->setText(QStringLiteral("U"));
        Control<QPushButton>(*window_, "Button2")->click();
        Control<QLineEdit>(*window_, "Edit1")
            ->setText(QStringLiteral("'x' yyyy.mm.dd hh.nn.ss.zzz"));
        Control<QPushButton>(*window_, "Button2")->click();

        QCOMPARE(dialogs_->shown.size(), 2);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Information);
        QCOMPARE(dialogs_->shown[0].text, QStringLiteral("1709640429"));
        QCOMPARE(dialogs_->shown[1].text, QStringLiteral("x 2024.03.05 13.07.09.045"));
        // Evaluating must leave the typed format in the field.
        QCOMPARE(Control<QLineEdit>(*window_, "Edit1")->text(),
                 QStringLiteral("'x' yyyy.mm.dd hh.nn.ss.zzz"));
    }

    void theRealClockIsTheDefault() {
        // No clock is set here, so the window's own one answers. Its reading is bracketed by two
        // system readings, with equality allowed because all three may fall within the same
        // second.
        const qint64 before = std::time(nullptr);
        const lomtrak::Moment now = window_->clock()();
        const qint64 after = std::time(nullptr);
        QVERIFY(now.unixTime >= before && now.unixTime <= after);
    }

    // The samples of the real clock wake at its seconds from a timer.
    void theRealClocksTicksComeFromATimer() {
        const auto ticks = window_->findChildren<lomtrak::ui::SecondTicks*>();
        QCOMPARE(ticks.size(), 1);
        QVERIFY(qobject_cast<lomtrak::ui::TimerTicks*>(ticks[0]) != nullptr);
        // A separate timer is asked for a tick, so the check does not depend on when the window's
        // own one is due. wait() gives up after five seconds by default and returns false.
        lomtrak::ui::TimerTicks timer;
        QSignalSpy ticked(&timer, &lomtrak::ui::SecondTicks::tick);
        timer.expectAfter(10);
        QVERIFY(ticked.wait());
    }

    // The sample beside the buttons follows each keystroke and the clock's seconds.
    void sampleFollowsTypingAndTheClock() {
        ManualClock clock(kAfternoon);
        clock.setOn(*window_);
        QLabel* sample = Control<QLabel>(*window_, "UkazkaFormatu");
        QCOMPARE(sample->parentWidget(),
                 static_cast<QWidget*>(Control<QToolBar>(*window_, "ToolBar2")));
        QVERIFY(sample->isVisible());
        // x() and geometry() are relative to the parent widget, so this compares positions within
        // the toolbar.
        QVERIFY(sample->x() >= Control<QPushButton>(*window_, "Button1")->geometry().right());

        QStringList seen;
        // One key at a time, with the sample read after each. A single "h" already gives 13, while
        // "hh.n" gives "13.7" and the second "n" pads it to "13.07".
        for (const QChar key : QStringLiteral("hh.nn U")) {
            QTest::keyClicks(Control<QLineEdit>(*window_, "Edit1"), QString(key));
            seen << sample->text();
        }
        QCOMPARE(seen,
                 (QStringList{"13", "13", "13.", "13.7", "13.07", "13.07 ", "13.07 1709640429"}));

        Control<QLineEdit>(*window_, "Edit1")->setText(QStringLiteral("ss 'sek'"));
        QCOMPARE(sample->text(), QStringLiteral("09 sek"));
        lomtrak::Moment next = kAfternoon;
        next.second = 10;
        // The Unix time advances together with the second so that the moment stays consistent.
        next.unixTime += 1;
        // Nothing is typed between the two checks, so the change from 09 to 10 can come only from
        // the clock.
        clock.moveTo(next);
        QCOMPARE(sample->text(), QStringLiteral("10 sek"));

        Control<QPushButton>(*window_, "Button2")->click();  // "Vyhodnotit" keeps its message box
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].text, sample->text());
    }

    // A UTF-8 list lets the field hold letters that code page 1250 lacks.
    void sampleOfAFormatTheEngineCannotTakeSaysSo() {
        WriteIni(QStringLiteral("Data/vkl.ini"), {{"Київ", "/k", "", ""}}, true);
        // Reloads the list from the file just rewritten, as the window had already read the one
        // from init().
        window_->files().NaplnStringGrid();
        window_->setClock(Fixed(kAfternoon));
        Control<QLineEdit>(*window_, "Edit1")->setText(QStringLiteral("hh 'ж'"));
        // Shows that the field kept the letter, so the message below is about the format as typed
        // and not about a replaced character.
        QCOMPARE(Control<QLineEdit>(*window_, "Edit1")->text(), QStringLiteral("hh 'ж'"));
        QCOMPARE(Control<QLabel>(*window_, "UkazkaFormatu")->text(),
                 QStringLiteral("Formát obsahuje znaky, které nelze vyhodnotit."));
        // The letter ň exists in code page 1250, so the sample recovers from the message as soon
        // as the format can be evaluated.
        Control<QLineEdit>(*window_, "Edit1")->setText(QStringLiteral("hh 'ň'"));
        QCOMPARE(Control<QLabel>(*window_, "UkazkaFormatu")->text(), QStringLiteral("13 ň"));
    }

    // Each "§t" in the path is replaced by the evaluated format, and a path without the mark is
    // shown unchanged. For example "p_§t.jpg" with "yyyymmdd_hhnnss" becomes
    // "p_20240305_130709.jpg". When the format cannot be evaluated, the mark itself stays visible.
    void pathSamplesShowTheRowsPathNow_data() {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("sample");
        QTest::newRow("no mark") << false << "http://kamery.example.com/a.jpg"
                                 << "hh"
                                 << "http://kamery.example.com/a.jpg";
        QTest::newRow("one mark") << false << "/srv/kamery/p_§t.jpg"
                                  << "yyyymmdd_hhnnss"
                                  << "/srv/kamery/p_20240305_130709.jpg";
        QTest::newRow("two marks, Unix time") << false << "ftp://h.example.com/§t/§t.jpg"
                                              << "U"
                                              << "ftp://h.example.com/1709640429/1709640429.jpg";
        QTest::newRow("Czech letters") << false << "C:\\Kamery\\Plzeň_§t.jpg"
                                       << "'den' dd"
                                       << "C:\\Kamery\\Plzeň_den 05.jpg";
        QTest::newRow("empty path") << false << ""
                                    << "hh"
                                    << "";
        QTest::newRow("UTF-8 list") << true << "/kamery/Київ_§t.jpg"
                                    << "hhnn"
                                    << "/kamery/Київ_1307.jpg";
        QTest::newRow("UTF-8 format the engine cannot take") << true << "/kamery/§t.jpg"
                                                             << "hh'ж'"
                                                             << "/kamery/§t.jpg";
    }

    // The status bar part, the path field's tooltip and the path cell's tooltip.
    void pathSamplesShowTheRowsPathNow() {
        QFETCH(bool, utf8);
        QFETCH(QString, path);
        QFETCH(QString, format);
        QFETCH(QString, sample);
        WriteIni(QStringLiteral("Data/vkl.ini"),
                 {{"Jedna", "/a", "", ""}, {"Dva", path, "", format}}, utf8);
        window_->files().NaplnStringGrid();
        window_->setClock(Fixed(kAfternoon));
        QLabel* status = Control<QLabel>(*window_, "UkazkaCesty");
        QCOMPARE(status->parentWidget(),
                 static_cast<QWidget*>(Control<QStatusBar>(*window_, "StatusBar1")));
        QCOMPARE(status->text(), QStringLiteral("Ukázka: /a"));  // the current row at start

        // Makes the second row current, which is the one that carries the path and format under
        // test. For the empty path the expected text is just the prefix.
        window_->table().MoveCurrentCell(lomtrak::kName, 2);
        const QString expected = QStringLiteral("Ukázka: ") + sample;
        QCOMPARE(status->text(), expected);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit4")->toolTip(), expected);
        const QModelIndex cell = window_->model()->indexOfCell(lomtrak::kPath, 2);
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), expected);
        // Only the path cell is expected to offer the sample; the name cell in the same row
        // returns an invalid variant, meaning no tooltip.
        QVERIFY(!window_->model()->indexOfCell(lomtrak::kName, 2).data(Qt::ToolTipRole).isValid());
    }

    // Typing a row's path or format changes its samples at once; other rows leave them alone.
    void pathSamplesFollowTheEditBarAndTheClock() {
        WriteIni(QStringLiteral("Data/vkl.ini"),
                 {{"Jedna", "/a_§t", "", "ss"}, {"Dva", "/b_§t", "", "ss"}});
        window_->files().NaplnStringGrid();
        ManualClock clock(kAfternoon);
        clock.setOn(*window_);
        window_->table().MoveCurrentCell(lomtrak::kPath, 1);
        QCOMPARE(Control<QLabel>(*window_, "UkazkaCesty")->text(), QStringLiteral("Ukázka: /a_09"));

        // The keys extend the row's "ss" to "ss's'", so the quoted s follows the seconds: 09
        // becomes 09s.
        QTest::keyClicks(Control<QLineEdit>(*window_, "Edit2"), QStringLiteral("'s'"));
        QCOMPARE(Control<QLabel>(*window_, "UkazkaCesty")->text(),
                 QStringLiteral("Ukázka: /a_09s"));
        QTest::keyClicks(Control<QLineEdit>(*window_, "Edit4"), QStringLiteral(".jpg"));
        QCOMPARE(Control<QLineEdit>(*window_, "Edit4")->toolTip(),
                 QStringLiteral("Ukázka: /a_09s.jpg"));

        // Changes the row that is not current. The status bar must keep showing row 1, while the
        // tooltip of row 2 picks up the new format and turns into /b_13.
        window_->table().SetCell(lomtrak::kFormat, 2, "hh");
        QCOMPARE(Control<QLabel>(*window_, "UkazkaCesty")->text(),
                 QStringLiteral("Ukázka: /a_09s.jpg"));
        QCOMPARE(window_->model()->indexOfCell(lomtrak::kPath, 2).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Ukázka: /b_13"));

        lomtrak::Moment next = kAfternoon;
        // Only the seconds are moved, since the current row's format uses no other part of the
        // moment.
        next.second = 11;
        clock.moveTo(next);
        QCOMPARE(Control<QLabel>(*window_, "UkazkaCesty")->text(),
                 QStringLiteral("Ukázka: /a_11s.jpg"));
        QCOMPARE(Control<QLineEdit>(*window_, "Edit4")->toolTip(),
                 QStringLiteral("Ukázka: /a_11s.jpg"));
    }

    void applyPutsTheFormatIntoTheSelectedRow_data() {
        QTest::addColumn<int>("row");  // selected row; 0: none selected yet
        QTest::addColumn<QString>("format");
        QTest::newRow("first data row") << 1 << "hh:nn";
        QTest::newRow("third row") << 3 << "U";
        // Row 3 starts with "dd.mm", so applying an empty format is a visible change and not a
        // no-op.
        QTest::newRow("empty format") << 3 << "";
    }
    void applyPutsTheFormatIntoTheSelectedRow() {
        QFETCH(int, row);
        QFETCH(QString, format);
        window_->table().SelectCell(lomtrak::kName, row);
        Control<QLineEdit>(*window_, "Edit1")->setText(format);
        Control<QPushButton>(*window_, "Button1")->click();
        QVERIFY(dialogs_->shown.isEmpty());
        QCOMPARE(Control<QLineEdit>(*window_, "Edit2")->text(), format);
        QCOMPARE(cell(kFormat, row), format);
        // Row 2 is never selected here and starts with an empty format, so it reveals a write that
        // lands in the wrong row.
        QCOMPARE(cell(kFormat, 2), QString());
    }

    // A current row alone is not enough for applying: the window starts with one, yet the first
    // case expects the warning.
    void applyWithoutASelectedRowWarns_data() {
        QTest::addColumn<bool>("reload");
        QTest::newRow("nothing selected since start") << false;
        QTest::newRow("selected row gone with a reload") << true;
    }
    void applyWithoutASelectedRowWarns() {
        QFETCH(bool, reload);
        if (reload) {
            // Row 3 is selected and then the list shrinks to one row, so the earlier selection
            // points at nothing.
            window_->table().SelectCell(lomtrak::kName, 3);
            WriteIni(QStringLiteral("Data/vkl.ini"), {{"Jen", "jeden", "", ""}});
            window_->files().NaplnStringGrid();
        }
        Control<QLineEdit>(*window_, "Edit1")->setText(QStringLiteral("hh"));
        // Read before the click, so that the field can be shown to be untouched by the refused
        // apply.
        const QString edit2 = Control<QLineEdit>(*window_, "Edit2")->text();
        Control<QPushButton>(*window_, "Button1")->click();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Warning);
        QCOMPARE(dialogs_->shown[0].text, QStringLiteral("Musíte nejprve vybrat řádek"));
        QCOMPARE(Control<QLineEdit>(*window_, "Edit2")->text(), edit2);
        // The expected value is what the list in use holds for row 1: empty after the reload, "hh"
        // from init() otherwise.
        QCOMPARE(cell(kFormat, 1), reload ? QString() : QStringLiteral("hh"));
    }

    void applyOfTheTextTheFieldHoldsWritesNothing() {
        window_->table().SelectCell(lomtrak::kName, 3);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit2")->text(), QStringLiteral("dd.mm"));
        // Writing straight to the table makes the cell differ from the field, which still holds
        // "dd.mm". If applying the same text wrote anything, the cell would turn back to "dd.mm".
        window_->table().SetCell(kFormat, 3, "changed in the grid");
        Control<QLineEdit>(*window_, "Edit1")->setText(QStringLiteral("dd.mm"));
        Control<QPushButton>(*window_, "Button1")->click();
        QCOMPARE(cell(kFormat, 3), QStringLiteral("changed in the grid"));
    }
};

// Supplies main() with an application object, which the widgets need. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(FormatPanelTest)
#include "format_panel_test.moc"
