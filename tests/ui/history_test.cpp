// Krok zpět, Krok vpřed, the window Historie úprav and the dialog Nahradit, driven through the
// main window's keys and controls.
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoView>
#include <memory>

#include "Control.h"
#include "FakeDialogs.h"
#include "GridGestures.h"
#include "IniFixture.h"
#include "OpenWindow.h"
#include "core/entry_table.h"
#include "ui/main/Unit1.h"

using lomtrak::kCam;
using lomtrak::kFormat;
using lomtrak::kName;
using lomtrak::kPath;
using lomtrak::ui::TMain;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::Entry;
using lomtrak::ui::test::FakeDialogs;

namespace {
// Entries are numbered from row 1, so Brno is row 2 and Ostrava row 4. The replace tests count on
// this data: two names hold "praha" in different case, two paths lie on kamery.example.com and a
// third on kamery.example.org. Changing a value here shifts expected counts and texts further
// down.
const QList<Entry> kCameras = {
    {"Praha hlavní", "http://kamery.example.com/praha.jpg", "1", "dd.mm.yyyy"},
    {"Brno", "http://kamery.example.com/brno.jpg", "", ""},
    {"praha 2", "/srv/kamery/p2_§t.jpg", "2", "U"},
    {"Ostrava", "http://kamery.example.org/ova.jpg", "", "hh:nn"},
};
// Used both to check the menu shortcuts and to press the keys, so the walking tests exercise the
// same combinations that menuEntriesAndKeys compares.
const QKeySequence kStepBack(Qt::ALT | Qt::Key_Backspace);
const QKeySequence kStepForward(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace);
}  // namespace

// Each test opens its own main window on a freshly written list, acts through keys, clicks and
// named controls, then compares the table, the edit bar, the unsaved mark and the history lines.
// Qt Test runs the private slots as tests; the functions above them are helpers and rely on open()
// having filled window_ and dialogs_.
class HistoryTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order: the window goes first, then the dialogs it holds a
    // plain pointer to, then the directory with the list files. Keep that order when adding
    // members.
    QTemporaryDir dir_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<TMain> window_;

    // Writes the entries to a file and opens the main window on it, with an unused set of fake
    // dialogs. The default name is reused, so each call overwrites the list of the test before.
    TMain& open(const QList<Entry>& entries, const QString& name = QStringLiteral("list.ini")) {
        const QString path = lomtrak::ui::test::WriteIni(dir_.filePath(name), entries);
        // The old window must go before dialogs_ is replaced, as it was given a pointer to the old
        // object.
        window_.reset();
        dialogs_ = std::make_unique<FakeDialogs>();
        window_ = lomtrak::ui::test::OpenWindow(path, dialogs_.get());
        return *window_;
    }
    lomtrak::EntryTable& table() { return window_->table(); }
    // The table holds encoded text, so it passes through the window's codec before it is compared
    // with Unicode literals.
    QString cell(int col, int row) { return window_->codec().Decode(table().Cell(col, row)); }
    // Counts from 1 because row 0 holds no entry: with the four cameras RowCount() is 5 and the
    // list gets four names.
    QStringList names() {
        QStringList list;
        for (int row = 1; row < table().RowCount(); ++row) list << cell(kName, row);
        return list;
    }
    void click(int col, int row) { lomtrak::ui::test::ClickCell(*window_, col, row); }
    // Looks the field up by object name. In the edit bar Edit5 is the name, Edit4 the path, Edit3
    // Cam and Edit2 the format; Edit1 belongs to the format panel.
    QLineEdit* field(const char* name) { return Control<QLineEdit>(*window_, name); }
    // Typing into an edit bar field, a character a key.
    static void typeText(QWidget* widget, const QString& text) {
        // The letter travels in the event's text, with Key_unknown as its code, so letters such as
        // ů need no key of their own. sendEvent delivers at once and does not take ownership,
        // which lets the events live on the stack. The focus is not moved, and existing text
        // stays: "ův" typed after "Brno" gives "Brnoův".
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }
    // A menu key pressed in the main window, where its focus is (the edit bar's name field
    // when no control there has it). The window becomes the active one first, as menu keys
    // work in the active window only.
    void press(const QKeySequence& key) {
        if (!window_->isActiveWindow()) {
            window_->activateWindow();
            // A failed QVERIFY returns from this helper alone; the calling test records the
            // failure but carries on with its next line.
            QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        }
        // A window remembers which of its children had the focus last even while another window is
        // active, so a key still goes to the right control after work in the replace dialog.
        QWidget* focus = window_->focusWidget();
        QTest::keySequence(focus != nullptr ? focus : field("Edit5"), key);
    }
    QStringList historyLines() {
        auto* view =
            Control<QUndoView>(*window_->findChild<QWidget*>("HistorieUprav"), "SeznamKroku");
        QStringList lines;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            lines << view->model()->index(row, 0).data().toString();
        }
        return lines;
    }
    // Goes through Ctrl+H each time, so the shortcut is exercised too and repeated calls in one
    // test bring the dialog up again.
    QWidget* replaceDialog() {
        press(QKeySequence(Qt::CTRL | Qt::Key_H));
        return Control<QWidget>(*window_, "NahraditDialog");
    }
    // Fills in the two texts and clicks the button, leaving the column and the check boxes as they
    // stand. A test that needs other options sets the controls itself.
    void replaceAll(const QString& find, const QString& by) {
        QWidget* dialog = replaceDialog();
        Control<QLineEdit>(*dialog, "HledatText")->setText(find);
        Control<QLineEdit>(*dialog, "NahraditText")->setText(by);
        QTest::mouseClick(Control<QPushButton>(*dialog, "NahraditVse"), Qt::LeftButton);
    }
    // Finds the dialog without pressing Ctrl+H, so that reading the result does not disturb it.
    QString replaceResult() {
        return Control<QLabel>(*Control<QWidget>(*window_, "NahraditDialog"), "VysledekNahrazeni")
            ->text();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // A file named by a relative path then lands in the temporary directory and disappears
        // with it.
        QDir::setCurrent(dir_.path());
    }
    // Runs after each test, a failed one included, so no window outlives its test. The dialogs
    // stay until the next open() and thus outlive the window that uses them.
    void cleanup() { window_.reset(); }

    void menuEntriesAndKeys() {
        open(kCameras);
        // The empty key sequence for Historie úprav is an expectation as well: that entry must
        // have no shortcut.
        const struct {
            const char* name;
            QString text;
            QKeySequence key;
        } entries[] = {
            {"Krokzpt1", QStringLiteral("Krok zpět"), kStepBack},
            {"Krokvped1", QStringLiteral("Krok vpřed"), kStepForward},
            {"Historieprav1", QStringLiteral("Historie úprav"), QKeySequence()},
            {"Nahradit1", QStringLiteral("Nahradit…"), QKeySequence(Qt::CTRL | Qt::Key_H)}};
        for (const auto& entry : entries) {
            auto* action = Control<QAction>(*window_, entry.name);
            QCOMPARE(action->text(), entry.text);
            QCOMPARE(action->shortcut(), entry.key);
        }
        // Nothing to walk yet.
        QVERIFY(!Control<QAction>(*window_, "Krokzpt1")->isEnabled());
        QVERIFY(!Control<QAction>(*window_, "Krokvped1")->isEnabled());
    }

    // Each kind of change is one step; the keys walk them from the edit bar, restoring every
    // row and selecting the cell each changed, with the edit bar filled from its row.
    void keysWalkEveryKindOfChange() {
        open(kCameras);
        const QStringList opened = names();
        click(kName, 2);
        typeText(field("Edit5"), QStringLiteral("ův"));  // one step for the whole typing
        QCOMPARE(cell(kName, 2), QStringLiteral("Brnoův"));
        click(kName, 3);
        press(QKeySequence(Qt::CTRL | Qt::Key_Delete));  // Odebrat řádek at row 3
        QCOMPARE(names(), (QStringList{"Praha hlavní", "Brnoův", "Ostrava"}));
        // With row 3 removed, Ostrava has moved up from row 4 to row 3.
        click(kPath, 3);
        press(QKeySequence(Qt::ALT | Qt::Key_Up));  // Ostrava moves to row 2
        QCOMPARE(names(), (QStringList{"Praha hlavní", "Ostrava", "Brnoův"}));
        // Taken before the walk back, so that the walk forward can be compared with the same end
        // state.
        const QStringList edited = names();

        // With the focus in a text field, the step keys must still walk the list's history and not
        // act on the field's own text.
        field("Edit4")->setFocus();
        press(kStepBack);
        QCOMPARE(names(), (QStringList{"Praha hlavní", "Brnoův", "Ostrava"}));
        // Taking back the move returns Ostrava from row 2 to row 3, and the selection follows it
        // there.
        QCOMPARE(table().Row(), 3);
        QCOMPARE(field("Edit5")->text(), QStringLiteral("Ostrava"));
        press(kStepBack);
        // The removed entry returns to its old place with its other columns, which the path with §
        // and the format U below confirm.
        QCOMPARE(names(), (QStringList{"Praha hlavní", "Brnoův", "praha 2", "Ostrava"}));
        QCOMPARE(cell(kPath, 3), QStringLiteral("/srv/kamery/p2_§t.jpg"));
        QCOMPARE(cell(kFormat, 3), QStringLiteral("U"));
        QCOMPARE(table().Row(), 3);
        QCOMPARE(field("Edit4")->text(), QStringLiteral("/srv/kamery/p2_§t.jpg"));
        press(kStepBack);
        // One key press removes both typed letters, because the typing was a single step. Had each
        // letter been a step, the name would now be "Brnoů".
        QCOMPARE(names(), opened);
        QCOMPARE(table().Row(), 2);
        QCOMPARE(table().Col(), kName);
        QCOMPARE(field("Edit5")->text(), QStringLiteral("Brno"));
        QVERIFY(!window_->isWindowModified());
        QVERIFY(!Control<QAction>(*window_, "Krokzpt1")->isEnabled());

        // Typing, removal and move are redone in that order. The move comes last, so row 2, where
        // Ostrava ends up, is the current one.
        for (int step = 0; step < 3; ++step) press(kStepForward);
        QCOMPARE(names(), edited);
        QCOMPARE(table().Row(), 2);
        QVERIFY(window_->isWindowModified());
        QVERIFY(!Control<QAction>(*window_, "Krokvped1")->isEnabled());
    }

    // Typing in the grid's cell editor is a step as typing in the edit bar is.
    void gridTypingIsAStep() {
        open(kCameras);
        lomtrak::ui::test::DoubleClickCell(*window_, kCam, 2);
        QWidget* editor = QApplication::focusWidget();
        // Makes sure the double click opened an editor inside the grid; otherwise the key events
        // would go to some other control or to a null pointer.
        QVERIFY(editor != nullptr && lomtrak::ui::test::Grid(*window_)->isAncestorOf(editor));
        typeText(editor, QStringLiteral("7"));
        // Return closes the editor, so the value is read from the table after the edit has ended.
        // Cam was empty in row 2, hence exactly "7".
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(cell(kCam, 2), QStringLiteral("7"));
        press(kStepBack);
        // Qt treats a null and an empty QString as equal, so this holds for an emptied cell.
        QCOMPARE(cell(kCam, 2), QString());
        QCOMPARE(table().Col(), kCam);
        QCOMPARE(table().Row(), 2);
        QVERIFY(!window_->isWindowModified());
        press(kStepForward);
        QCOMPARE(cell(kCam, 2), QStringLiteral("7"));
    }

    // Zpět keeps its own behaviour and is a step of its own, so Krok zpět brings back what
    // it undid.
    void zpetIsOneMoreStep() {
        open(kCameras);
        click(kName, 2);
        typeText(field("Edit5"), QStringLiteral("xy"));
        press(QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(cell(kName, 2), QStringLiteral("Brno"));
        // The history now has two steps, Brno to Brnoxy and back to Brno. The first press takes
        // back the second of them and the letters return; the next one takes back the typing
        // itself.
        press(kStepBack);
        QCOMPARE(cell(kName, 2), QStringLiteral("Brnoxy"));
        press(kStepBack);
        QCOMPARE(cell(kName, 2), QStringLiteral("Brno"));
        QVERIFY(!window_->isWindowModified());
    }

    // Saving keeps the history; the unsaved mark says whether the current step is the saved one.
    void saveKeepsTheHistoryAndTheMarkFollowsIt() {
        open(kCameras);
        click(kCam, 1);
        typeText(field("Edit3"), QStringLiteral("9"));
        // Moving to another cell separates the two typings, giving two steps. The save below
        // therefore falls on step 2.
        click(kCam, 2);
        typeText(field("Edit3"), QStringLiteral("8"));
        press(QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(!window_->isWindowModified());
        press(kStepBack);
        QCOMPARE(cell(kCam, 2), QString());
        QVERIFY(window_->isWindowModified());
        press(kStepForward);
        QCOMPARE(cell(kCam, 2), QStringLiteral("8"));
        QVERIFY(!window_->isWindowModified());
        press(kStepBack);
        press(kStepBack);
        QCOMPARE(cell(kCam, 1), QStringLiteral("1"));
        // The cells hold what they held on opening, yet the mark is set: the file now contains
        // step 2, and the history stands before step 1.
        QVERIFY(window_->isWindowModified());
    }

    // A format applied from the format panel and a cut from the edit bar are steps of their
    // own, apart from typing into the same cell.
    void panelAndClipboardCommandsAreSteps() {
        open(kCameras);
        click(kName, 4);
        Control<QAction>(*window_, "PanelTS1")->trigger();
        // setText only prepares the panel's field; the click on Button1 is what changes the cell.
        field("Edit1")->setText(QStringLiteral("yyyy"));
        QTest::mouseClick(Control<QPushButton>(*window_, "Button1"), Qt::LeftButton);
        QCOMPARE(cell(kFormat, 4), QStringLiteral("yyyy"));
        typeText(field("Edit2"), QStringLiteral("x"));
        QCOMPARE(cell(kFormat, 4), QStringLiteral("yyyyx"));
        // The cut acts on the focused field's selection, so both are set before the key is
        // pressed.
        field("Edit5")->setFocus();
        field("Edit5")->selectAll();
        press(QKeySequence(Qt::CTRL | Qt::Key_X));
        QCOMPARE(cell(kName, 4), QString());
        Control<QAction>(*window_, "Historieprav1")->trigger();
        // The two equal format lines are intended: the applied format and the letter typed after
        // it change the same cell but must not merge into one step.
        QCOMPARE(
            historyLines(),
            (QStringList{"Seznam při otevření", "Úprava buňky Formát D/T v řádku 4",
                         "Úprava buňky Formát D/T v řádku 4", "Úprava buňky Nazev v řádku 4"}));
        press(kStepBack);
        QCOMPARE(cell(kName, 4), QStringLiteral("Ostrava"));
        press(kStepBack);
        QCOMPARE(cell(kFormat, 4), QStringLiteral("yyyy"));
        press(kStepBack);
        QCOMPARE(cell(kFormat, 4), QStringLiteral("hh:nn"));
        QVERIFY(!window_->isWindowModified());
    }

    // The window lists the steps under the list as opened; a click goes back to a step.
    void historyWindowShowsAndTakesSteps() {
        open(kCameras);
        click(kName, 3);
        typeText(field("Edit5"), QStringLiteral("!"));
        click(kName, 2);
        // With this flag set the new row goes in at the current cell, here row 2.
        table().SetGridClicked(true);
        press(QKeySequence(Qt::CTRL | Qt::Key_N));  // a row at row 2
        // The insertion pushed Ostrava from row 4 to row 5, which is why the move below is listed
        // as row 5.
        click(kName, 5);
        press(QKeySequence(Qt::ALT | Qt::Key_Up));
        click(kName, 1);
        press(QKeySequence(Qt::CTRL | Qt::Key_Delete));
        Control<QAction>(*window_, "Historieprav1")->trigger();
        auto* history = window_->findChild<QWidget*>("HistorieUprav");
        QVERIFY(history != nullptr && history->isVisible());
        QCOMPARE(history->windowTitle(), QStringLiteral("Historie úprav"));
        // Row numbers in the lines are those valid when the step was made; later insertions and
        // removals do not renumber them.
        QCOMPARE(historyLines(),
                 (QStringList{"Seznam při otevření", "Úprava buňky Nazev v řádku 3",
                              "Přidán řádek 2", "Posunut řádek 5 nahoru", "Odebrán řádek 1"}));

        auto* view = Control<QUndoView>(*history, "SeznamKroku");
        const QRect first = view->visualRect(view->model()->index(1, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(names(), (QStringList{"Praha hlavní", "Brno", "praha 2!", "Ostrava"}));
        QCOMPARE(historyLines().size(), 5);  // the later steps wait for Krok vpřed
        QCOMPARE(table().Row(), 2);          // the last step taken back added row 2
    }

    // Otevřít, Nový and a reload start a new history.
    void newListsStartANewHistory() {
        open(kCameras);
        click(kName, 2);
        typeText(field("Edit5"), QStringLiteral("x"));
        QVERIFY(Control<QAction>(*window_, "Krokzpt1")->isEnabled());
        // Queued before the trigger, so that a question asked while Nový runs finds its answer
        // waiting.
        dialogs_->answers << lomtrak::ui::Dialogs::Answer::Yes;
        Control<QAction>(*window_, "Nov1")->trigger();
        QVERIFY(!Control<QAction>(*window_, "Krokzpt1")->isEnabled());
        QVERIFY(window_->isWindowModified());  // a new list is unsaved, and stays so
        typeText(field("Edit5"), QStringLiteral("y"));
        press(kStepBack);
        // Going back to the start of this history does not clear the mark, because a new list has
        // no saved step to return to.
        QVERIFY(window_->isWindowModified());

        lomtrak::ui::test::LoadFile(
            *window_, lomtrak::ui::test::WriteIni(dir_.filePath("other.ini"), kCameras));
        // Loading empties both directions, including the step just taken back, which Krok vpřed
        // could otherwise have redone.
        QVERIFY(!Control<QAction>(*window_, "Krokzpt1")->isEnabled());
        QVERIFY(!Control<QAction>(*window_, "Krokvped1")->isEnabled());
    }

    // The search text differs in case from the paths and still matches rows 1 and 2. Row 3 has no
    // such host and row 4 ends in .org, so the result is two occurrences in two cells.
    void replaceAllIsOneStep() {
        open(kCameras);
        replaceAll(QStringLiteral("KAMERY.example.com"), QStringLiteral("cams.example.net"));
        QCOMPARE(replaceResult(), QStringLiteral("Nahrazeno výskytů: 2, změněno buněk: 2."));
        QCOMPARE(cell(kPath, 1), QStringLiteral("http://cams.example.net/praha.jpg"));
        QCOMPARE(cell(kPath, 2), QStringLiteral("http://cams.example.net/brno.jpg"));
        QCOMPARE(cell(kPath, 4), QStringLiteral("http://kamery.example.org/ova.jpg"));
        Control<QAction>(*window_, "Historieprav1")->trigger();
        QCOMPARE(historyLines().last(), QStringLiteral("Nahrazeno výskytů: 2"));
        // A single step back must restore both changed paths, not just the last one.
        press(kStepBack);
        QCOMPARE(cell(kPath, 1), QStringLiteral("http://kamery.example.com/praha.jpg"));
        QCOMPARE(cell(kPath, 2), QStringLiteral("http://kamery.example.com/brno.jpg"));
        press(kStepForward);
        QCOMPARE(cell(kPath, 2), QStringLiteral("http://cams.example.net/brno.jpg"));

        replaceAll(QStringLiteral("nikde"), QStringLiteral("x"));
        QCOMPARE(replaceResult(), QStringLiteral("Nic nenalezeno."));
    }

    // Each row becomes one run of replaceDialogOptions; the column names and types here must agree
    // with the QFETCH lines there. "column" is an index into the dialog's combo box: 0 searches
    // all columns, and kName and kPath serve directly as indexes.
    void replaceDialogOptions_data() {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("by");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeCell");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("result");
        const QStringList none{"Praha hlavní", "Brno", "praha 2", "Ostrava"};
        // The replacement goes in as written: "praha 2" becomes "Město 2", without taking over the
        // lower case of the text it replaces.
        QTest::newRow("case folded") << "PRAHA"
                                     << "Město" << int(kName) << false << false << false
                                     << QStringList{"Město hlavní", "Brno", "Město 2", "Ostrava"}
                                     << "Nahrazeno výskytů: 2, změněno buněk: 2.";
        QTest::newRow("case kept") << "praha"
                                   << "x" << int(kName) << true << false << false
                                   << QStringList{"Praha hlavní", "Brno", "x 2", "Ostrava"}
                                   << "Nahrazeno výskytů: 1, změněno buněk: 1.";
        // Searches all columns, yet finds one match: "Brno" is the whole of its cell, while "brno"
        // in the path of row 2 is only part of one.
        QTest::newRow("whole cell") << "brno"
                                    << "Zlín" << 0 << false << true << false
                                    << QStringList{"Praha hlavní", "Zlín", "praha 2", "Ostrava"}
                                    << "Nahrazeno výskytů: 1, změněno buněk: 1.";
        // "Ostrava" occurs as a name but in no path, so limiting the search to the path column
        // must leave the names alone.
        QTest::newRow("another column")
            << "Ostrava"
            << "x" << int(kPath) << false << false << false << none << "Nic nenalezeno.";
        // Only rows 1 and 3 have two words to swap. The í in "hlavní" must count as a word
        // character, or the second group would stop short of it.
        QTest::newRow("groups") << "(\\w+) (\\w+)"
                                << "\\2 \\1" << int(kName) << false << false << true
                                << QStringList{"hlavní Praha", "Brno", "2 praha", "Ostrava"}
                                << "Nahrazeno výskytů: 2, změněno buněk: 2.";
        // The $ ties the match to the end of the cell, and \0 inserts the text as found, which is
        // why the brackets hold "hlavní" and not the capitals searched for.
        QTest::newRow("czech letters fold in expressions")
            << "HLAVNÍ$"
            << "[\\0]" << 0 << false << false << true
            << QStringList{"Praha [hlavní]", "Brno", "praha 2", "Ostrava"}
            << "Nahrazeno výskytů: 1, změněno buněk: 1.";
        // The reported position 2 lies just past the one-character pattern. An unusable expression
        // changes no cell and makes no step.
        QTest::newRow("bad expression") << "("
                                        << "x" << 0 << false << false << true << none
                                        << "Regulární výraz nelze použít: missing closing "
                                           "parenthesis (znak 2). Nic nebylo nahrazeno.";
    }
    void replaceDialogOptions() {
        QFETCH(QString, find);
        QFETCH(QString, by);
        QFETCH(int, column);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeCell);
        QFETCH(bool, regex);
        QFETCH(QStringList, names);
        QFETCH(QString, result);
        open(kCameras);
        QWidget* dialog = replaceDialog();
        // The dialog must leave the main window usable, since tests read and drive that window
        // while it is open.
        QVERIFY(!dialog->isModal());
        auto* columns = Control<QComboBox>(*dialog, "Sloupec");
        QStringList items;
        for (int i = 0; i < columns->count(); ++i) items << columns->itemText(i);
        // The order matters beyond the labels: the data rows pick their column by index into this
        // list.
        QCOMPARE(items, (QStringList{"Všechny sloupce", "Nazev", "Cesta", "Cam", "Formát D/T"}));
        columns->setCurrentIndex(column);
        Control<QCheckBox>(*dialog, "RozlisovatVelikost")->setChecked(matchCase);
        Control<QCheckBox>(*dialog, "CelaBunka")->setChecked(wholeCell);
        Control<QCheckBox>(*dialog, "RegularniVyraz")->setChecked(regex);
        Control<QLineEdit>(*dialog, "HledatText")->setText(find);
        Control<QLineEdit>(*dialog, "NahraditText")->setText(by);
        QTest::mouseClick(Control<QPushButton>(*dialog, "NahraditVse"), Qt::LeftButton);
        QCOMPARE(replaceResult(), result);
        // The fetched variable hides the helper of the same name, hence the explicit this.
        QCOMPARE(this->names(), names);
        // A step only when a cell changed.
        QCOMPARE(Control<QAction>(*window_, "Krokzpt1")->isEnabled(),
                 names != (QStringList{"Praha hlavní", "Brno", "praha 2", "Ostrava"}));
    }

    // A character a CP1250 list cannot hold refuses the whole replace, as Uložit jako does.
    void replaceRefusesWhatTheListCannotHold() {
        open(kCameras);
        replaceAll(QStringLiteral("example"), QStringLiteral("Київ"));
        // Checked before shown[0] is read: on any other count the test returns here and does not
        // index an empty list.
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, lomtrak::ui::Dialogs::Kind::Warning);
        // Rows 1, 2 and 4 contain "example"; the message names the first of them and the first
        // letter CP1250 lacks, the Cyrillic К.
        QVERIFY2(dialogs_->shown[0].text.contains(
                     QStringLiteral("nelze zapsat znak „К“ (řádek 1, Cesta)")),
                 qPrintable(dialogs_->shown[0].text));
        // Refusal is all or nothing: no path changes, the unsaved mark stays off and there is no
        // step to take back.
        QCOMPARE(cell(kPath, 1), QStringLiteral("http://kamery.example.com/praha.jpg"));
        QVERIFY(!window_->isWindowModified());
        QVERIFY(!Control<QAction>(*window_, "Krokzpt1")->isEnabled());
    }

    // Nahradit a najít další: from the current cell on, the first match is replaced and the
    // next cell with one becomes current, wrapping as Najít does.
    void replaceNextGoesOnFromTheCurrentCell() {
        open(kCameras);
        click(kName, 2);
        QWidget* dialog = replaceDialog();
        Control<QLineEdit>(*dialog, "HledatText")->setText(QStringLiteral("praha"));
        Control<QLineEdit>(*dialog, "NahraditText")->setText(QStringLiteral("P"));
        // Limited to names, because "praha" also occurs in the path of row 1 and would add another
        // match.
        Control<QComboBox>(*dialog, "Sloupec")->setCurrentIndex(kName);
        auto* next = Control<QPushButton>(*dialog, "NahraditDalsi");
        // Starting at row 2, "Brno" does not match, so "praha 2" in row 3 is replaced. The search
        // for the next match passes row 4 and wraps to row 1.
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(names(), (QStringList{"Praha hlavní", "Brno", "P 2", "Ostrava"}));
        QCOMPARE(replaceResult(), QStringLiteral("Nahrazeno výskytů: 1, změněno buněk: 1."));
        QCOMPARE(table().Row(), 1);  // wrapped round to the next match
        QCOMPARE(table().Col(), kName);
        QCOMPARE(field("Edit5")->text(), QStringLiteral("Praha hlavní"));
        // Replaces the match in row 1 that the previous click made current. No name contains
        // "praha" after that, so the third click reports nothing found.
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(names(), (QStringList{"P hlavní", "Brno", "P 2", "Ostrava"}));
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(replaceResult(), QStringLiteral("Nic nenalezeno."));
        press(kStepBack);
        // Only row 1 returns to its old text: each successful click is a step of its own, and the
        // click that found nothing added none.
        QCOMPARE(names(), (QStringList{"Praha hlavní", "Brno", "P 2", "Ostrava"}));
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// moc output that Q_OBJECT requires for a class defined in a .cpp file.
QTEST_MAIN(HistoryTest)
#include "history_test.moc"
