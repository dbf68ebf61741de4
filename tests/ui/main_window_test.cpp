/*
 * Drives a main window through key, mouse, wheel and menu events and checks that the table, the
 * grid and the edit bar fields agree about the same entry. Tests build a fresh window, mostly with
 * open() on a newly written ini file, and then click a cell, because the edit bar writes nothing
 * into the list until a selection has run. LastRow and LastCol tell whether and where a selection
 * ran, while the GridClicked flag decides whether rows are inserted and deleted at the current row
 * or at the end. Undo is checked against the text the cell had when it was selected. Window and
 * dialogs live in the test object and are torn down in that order after each test.
 */
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>
#include <memory>
#include <stdexcept>

#include "Control.h"
#include "FakeDialogs.h"
#include "GridGestures.h"
#include "IniFixture.h"
#include "OpenWindow.h"
#include "core/entry_table.h"
#include "ui/files/FileSession.h"
#include "ui/grid/EditField.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/FindDialog.h"
#include "ui/main/Unit1.h"

using lomtrak::kCam;
using lomtrak::kFormat;
using lomtrak::kName;
using lomtrak::kPath;
using lomtrak::ui::EntryGrid;
using lomtrak::ui::FindDialog;
using lomtrak::ui::TMain;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::Entry;
using lomtrak::ui::test::FakeDialogs;

namespace {
// Table row 0 holds the headings, so row r of the table is kCameras[r - 1], and the five entries
// give a RowCount of 6. The contents matter to the tests: "Praha hlavní" and "praha 2" differ in
// case for the search, and the row numbers expected by the search tests depend on which names
// contain "praha" or "a".
const QList<Entry> kCameras = {
    {"Praha hlavní", "http://kamery.example.com/praha.jpg", "1", "dd.mm.yyyy"},
    {"Brno", "http://kamery.example.com/brno.jpg", "", ""},
    {"praha 2", "/srv/kamery/p2_§t.jpg", "2", "U"},
    {"Ostrava", "http://kamery.example.org/ova.jpg", "", "hh:nn"},
    {"Plzeň", "http://kamery.example.net/plzen.jpg", "3", ""},
};
}  // namespace

// QTest runs each private slot as a test, except that initTestCase runs once at the start, cleanup
// runs after every test or data row, and a slot ending in _data supplies the rows for the test of
// the same name.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // One directory serves the whole run: open() writes list.ini into it for each test, and it is
    // also the working directory.
    QTemporaryDir dir_;
    // Declared before window_ so that it is destroyed after it: the window is given a raw pointer
    // to these dialogs.
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<TMain> window_;

    // Replaces the window, so pointers to widgets of an earlier window are dead after this call.
    // Without utf8Bom the list uses a one-byte encoding, in which § is the byte A7.
    TMain& open(const QList<Entry>& entries, bool utf8Bom = false) {
        const QString path = lomtrak::ui::test::WriteIni(dir_.filePath(QStringLiteral("list.ini")),
                                                         entries, utf8Bom);
        // The old window has to go before the dialogs it points to are replaced on the next line.
        window_.reset();
        dialogs_ = std::make_unique<FakeDialogs>();
        window_ = lomtrak::ui::test::OpenWindow(path, dialogs_.get());
        return *window_;
    }

    // Needs a window from open(); window_ is null before that and after cleanup().
    lomtrak::EntryTable& table() { return window_->table(); }
    EntryGrid* grid() { return lomtrak::ui::test::Grid(*window_); }

    // The table keeps bytes in the encoding of the file, so they are decoded with the window's own
    // codec. The same comparison then works for one-byte and for UTF-8 lists.
    QString cell(int col, int row) { return window_->codec().Decode(table().Cell(col, row)); }

    QPoint cellCenter(int col, int row) {
        return lomtrak::ui::test::CellCenter(*window_, col, row);
    }

    // What a left click does depends on the state before it: on another cell it runs the
    // selection, on the cell that is already current it opens the editor. Tests that need an
    // editor therefore click the same cell twice.
    void click(int col, int row, Qt::MouseButton button = Qt::LeftButton) {
        lomtrak::ui::test::ClickCell(*window_, col, row, button);
    }

    // Whether the cell (col, row) has its editor open: the view keeps an open editor as the
    // index widget of its cell.
    bool editorOpenAt(int col, int row) {
        return grid()->indexWidget(window_->model()->indexOfCell(col, row)) != nullptr;
    }

    // Finds the editor through the keyboard focus, so the result is null while the focus is
    // outside the grid, for example in the edit bar.
    QWidget* cellEditor() {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && grid()->isAncestorOf(focus) ? focus : nullptr;
    }

    // QTest::keyClicks knows only ASCII; a key event carrying the text types any character.
    static void typeText(QWidget* widget, const QString& text) {
        // Sends one press and release for each UTF-16 unit, which is enough for the letters used
        // here. The text travels in the event and the key code stays unknown. sendEvent delivers
        // at once, so the events may live on the stack and the result can be checked right after
        // the call.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }

    // Escape does not take typed text back: the editor writes into the table with every key, and
    // tests rely on that text staying after the close. Nothing is sent when the focus is outside
    // the grid.
    void closeCellEditor() {
        if (QWidget* editor = cellEditor()) QTest::keyClick(editor, Qt::Key_Escape);
    }

    // The window on kCameras with the cell (col, row) current and selected by a click, and
    // the flag of a grid click cleared again, for a gesture to start from.
    void openAtCell(int col, int row) {
        open(kCameras);
        click(col, row);
        // A failed QCOMPARE returns from this helper only; the test is marked as failed but its
        // remaining lines still run. The cell passed in should not be (1,1), which is current from
        // the start, so that a click on it selects nothing.
        QCOMPARE(table().Row(), row);
        QCOMPARE(table().Col(), col);
        // With the flag cleared here, a true value later proves that the gesture under test set
        // it.
        table().SetGridClicked(false);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Start-up loads Data/vkl.ini below the working directory: there is none here.
        QVERIFY(QDir::setCurrent(dir_.path()));
    }

    // The order matters as in open(): the window goes first, then the dialogs it points to.
    // Resetting a null pointer is harmless, so tests that never called open() end here too.
    void cleanup() {
        window_.reset();
        dialogs_.reset();
    }

    // Builds its own window instead of calling open(), which would load a list. The dialogs are
    // declared first and so outlive the window.
    void startsWithDefaultFileMissing() {
        FakeDialogs dialogs;
        TMain window(&dialogs);
        // The expected path has native separators in the directory part only; the tail keeps its
        // forward slashes on every platform.
        QCOMPARE(window.files().currentFile(),
                 QDir::toNativeSeparators(dir_.path()) + QStringLiteral("/Data/vkl.ini"));
        // One row means the headings alone: no entries were loaded.
        QCOMPARE(window.table().RowCount(), 1);
        QCOMPARE(window.model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Formát D/T"));
        // Children of a hidden window never count as visible, and the native window whose title is
        // read below exists only once the window has been shown.
        window.show();
        // The format panel is made when it is first shown.
        QVERIFY(window.findChild<QToolBar*>(QStringLiteral("ToolBar2")) == nullptr);
        QVERIFY(Control<QToolBar>(window, "ToolBar1")->isVisible() &&
                Control<QToolBar>(window, "ToolBar3")->isVisible());
        // The title as shown: the unsaved-changes mark "[*]" is hidden while nothing changed.
        QCOMPARE(window.windowHandle()->title(), QStringLiteral("Lomtrak"));
        QVERIFY(dialogs.shown.isEmpty());
    }

    // ---- Gestures in the grid: which run the selection and set the flag of a grid click ----

    void clickOnTheStartCellOpensItsEditorWithoutASelection() {
        open(kCameras);
        // The current cell at start is (1,1) without a selection: a click opens its editor.
        click(kName, 1);
        // LastRow 0 means that no selection has run yet, which is why the name field is still
        // empty although row 1 has a name. The flag is set all the same: it tells of the click,
        // not of a selection.
        QCOMPARE(table().LastRow(), 0);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(), QString());
        QVERIFY(table().GridClicked());
        QVERIFY(editorOpenAt(kName, 1));
        closeCellEditor();
    }

    void clickOnAnotherCellSelectsItsRow() {
        open(kCameras);
        // Cell (kPath, 3) is not the start cell, so this click moves the current cell and runs the
        // selection, which fills all four fields from row 3, that is kCameras[2].
        click(kPath, 3);
        QCOMPARE(table().LastCol(), kPath);
        QCOMPARE(table().LastRow(), 3);
        // This is the cell's content at the time of the selection. The undo tests expect exactly
        // this text back.
        QCOMPARE(window_->codec().Decode(table().LastCellText()), kCameras[2].path);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(), kCameras[2].name);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit4")->text(), kCameras[2].path);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit3")->text(), kCameras[2].cam);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit2")->text(), kCameras[2].format);
        QCOMPARE(grid()->currentIndex(), window_->model()->indexOfCell(kPath, 3));
        QVERIFY(table().GridClicked());
        QVERIFY(!editorOpenAt(kPath, 3));  // another cell: no editor
        QVERIFY(!editorOpenAt(kName, 1));
    }

    void arrowKeySelectsTheNextRow() {
        openAtCell(kPath, 3);
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(table().Row(), 4);
        QCOMPARE(table().LastRow(), 4);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(), kCameras[3].name);
        QVERIFY(table().GridClicked());
    }

    void tabMovesBetweenCellsNotOutOfTheGrid() {
        openAtCell(kPath, 4);
        QTest::keyClick(grid(), Qt::Key_Tab);
        QCOMPARE(table().Col(), kCam);
        QCOMPARE(table().LastCol(), kCam);
        // Tab would normally pass the focus to the next widget; here it has to stay in the grid
        // while only the column changes.
        QVERIFY(grid()->hasFocus());
        QTest::keyClick(grid(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(table().Col(), kPath);
    }

    void wheelSelectsTheRowAbove() {
        openAtCell(kPath, 4);
        // An angle delta of 120 is one notch of a common wheel, turned away from the user, so the
        // current row goes from 4 to 3.
        QWheelEvent wheel(cellCenter(kPath, 4),
                          grid()->viewport()->mapToGlobal(cellCenter(kPath, 4)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid()->viewport(), &wheel);
        QCOMPARE(table().Row(), 3);
        QCOMPARE(table().LastRow(), 3);
        QVERIFY(table().GridClicked());
    }

    // Right press: focus and pop-up, no move, no flag.
    void rightPressFocusesAndOpensThePopupOnly() {
        openAtCell(kPath, 3);
        // The focus is moved away first, so that hasFocus() below proves the right press brought
        // it back. The press lands on row 1 while row 3 must stay current.
        Control<QLineEdit>(*window_, "Edit5")->setFocus();
        click(kName, 1, Qt::RightButton);
        QCOMPARE(table().Row(), 3);
        QCOMPARE(table().LastRow(), 3);
        QVERIFY(!table().GridClicked());
        QVERIFY(grid()->hasFocus());
        QVERIFY(Control<QMenu>(*window_, "PopupMenu1")->isVisible());
        // An open pop-up grabs mouse and keyboard, so it is closed before the test ends.
        Control<QMenu>(*window_, "PopupMenu1")->close();
    }

    void headingsAndNumbersDoNothing() {
        openAtCell(kPath, 3);
        // The headers have viewports of their own. The positions of the first column and row come
        // from the grid, and the added pixels put the click inside the heading and the row number.
        QTest::mouseClick(grid()->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid()->columnViewportPosition(0) + 20, 5));
        QTest::mouseClick(grid()->verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(5, grid()->rowViewportPosition(0) + 5));
        QCOMPARE(table().Row(), 3);
        QCOMPARE(table().Col(), kPath);
        QVERIFY(!table().GridClicked());
    }

    // ----------------------------------------------------------------------------------------

    void clickOnCurrentCellTakesNoSnapshot() {
        open(kCameras);
        click(kPath, 2);
        // The snapshot taken by the click above holds the path without XY. Had the second click
        // below taken a new one, undo would bring back the path with XY.
        QTest::keyClicks(Control<QLineEdit>(*window_, "Edit4"), QStringLiteral("XY"));
        QCOMPARE(cell(kPath, 2), kCameras[1].path + "XY");
        click(kPath, 2);  // already current: opens the editor, no new snapshot
        closeCellEditor();
        // Undo writes into the table only. The field is not refreshed, so from here on the two
        // differ on purpose.
        window_->Zpt1Click();
        QCOMPARE(cell(kPath, 2), kCameras[1].path);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit4")->text(),
                 kCameras[1].path + "XY");  // the edit bar keeps its text
    }

    void editBarWritesRowAndUndoRestoresOneCell() {
        open(kCameras);
        // The selected column is the name, so undo will cover the name alone, even though the path
        // is edited later.
        click(kName, 3);
        QTest::keyClicks(Control<QLineEdit>(*window_, "Edit5"), QStringLiteral("X"));
        QTest::keyClicks(Control<QLineEdit>(*window_, "Edit4"), QStringLiteral("Y"));
        QCOMPARE(cell(kName, 3), QStringLiteral("praha 2X"));
        QCOMPARE(cell(kPath, 3), kCameras[2].path + "Y");
        QCOMPARE(grid()->model()->data(window_->model()->indexOfCell(kName, 3)).toString(),
                 QStringLiteral("praha 2X"));
        QTest::keyClick(Control<QLineEdit>(*window_, "Edit4"), Qt::Key_Z,
                        Qt::ControlModifier);  // menu key, not the field's
        // The name returns to its snapshot while the path keeps its Y. Had the field handled
        // Ctrl+Z itself, it would have removed the Y from its own text instead.
        QCOMPARE(cell(kName, 3), QStringLiteral("praha 2"));
        QCOMPARE(cell(kPath, 3), kCameras[2].path + "Y");
        QCOMPARE(Control<QLineEdit>(*window_, "Edit4")->text(), kCameras[2].path + "Y");
        QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(), QStringLiteral("praha 2X"));
        // The field still reads "praha 2X" after the undo, and an edit writes the whole field into
        // the cell. One more letter therefore gives "praha 2XZ", not "praha 2Z".
        QTest::keyClicks(Control<QLineEdit>(*window_, "Edit5"), QStringLiteral("Z"));
        QCOMPARE(cell(kName, 3), QStringLiteral("praha 2XZ"));
    }

    void editBarBeforeAnySelectionLeavesHeadingAlone() {
        open(kCameras);
        // No cell was selected, so LastRow is 0, which is also the index of the heading row. A
        // write that trusted this number would put "abc" over a heading.
        QTest::keyClicks(Control<QLineEdit>(*window_, "Edit5"), QStringLiteral("abc"));
        Control<QAction>(*window_, "Timestamp1")->trigger();
        QCOMPARE(cell(kName, 0), QStringLiteral("Nazev"));
        QCOMPARE(cell(kPath, 0), QStringLiteral("Cesta"));
        QCOMPARE(window_->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Nazev"));
        QCOMPARE(cell(kName, 1), kCameras[0].name);
    }

    void rowCommandsActWhereGridClickedSays() {
        open(kCameras);
        QLineEdit* nameField = Control<QLineEdit>(*window_, "Edit5");
        click(kName, 2);
        // The flag is set, so the empty row goes in at the current row 2 and pushes Brno to row 3.
        // The numbers are renewed as well: the last of the seven rows shows 6.
        QTest::keyClick(grid(), Qt::Key_Insert);
        QCOMPARE(table().RowCount(), 7);
        QCOMPARE(cell(kName, 2), QString());
        QCOMPARE(cell(kName, 3), QStringLiteral("Brno"));
        QCOMPARE(cell(lomtrak::kNumber, 6), QStringLiteral("6"));
        QCOMPARE(nameField->text(), QString());

        // Focus in the edit bar: the grid was left, rows come and go at the end.
        QTest::mouseClick(nameField, Qt::LeftButton);
        QVERIFY(!table().GridClicked());
        QTest::keyClick(nameField, Qt::Key_Insert);
        QCOMPARE(table().RowCount(), 8);
        QCOMPARE(cell(kName, 3), QStringLiteral("Brno"));
        QCOMPARE(cell(kName, 7), QString());
        // The first delete removes the empty row 7 just appended, the second removes Plzeň, so the
        // count goes from 8 to 6. Row 6 then no longer exists, and reading it gives an empty text.
        QTest::keyClick(nameField, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(nameField, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(table().RowCount(), 6);
        QCOMPARE(cell(kName, 6), QString());  // the row gone was the last entry, Plzeň
        QCOMPARE(cell(kName, 5), QStringLiteral("Ostrava"));

        // Another window taking the focus leaves the flag as it was.
        click(kName, 3);
        window_->Najt1Click();
        QVERIFY(QTest::qWaitForWindowActive(Control<FindDialog>(*window_, "FindDialog1")));
        QVERIFY(table().GridClicked());
        Control<FindDialog>(*window_, "FindDialog1")->close();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        // The list is now Praha hlavní, an empty name, Brno, praha 2, Ostrava. With the flag kept,
        // row 3 (Brno) is removed and praha 2 moves up into its place; a lost flag would have
        // removed Ostrava.
        window_->Odebratdek2Click();
        QCOMPARE(cell(kName, 3), QStringLiteral("praha 2"));
        QCOMPARE(nameField->text(), QStringLiteral("praha 2"));

        // Dropping the current last row moves the current cell up without a click.
        QCOMPARE(table().RowCount(), 5);
        // Row 4 is Ostrava, the last row. Deleting it leaves the current cell without a row, so it
        // moves up to row 3, and the edit bar must follow although nobody clicked there.
        click(kPath, 4);
        table().SetGridClicked(true);
        window_->Odebratdek2Click();
        QCOMPARE(table().Row(), 3);
        QCOMPARE(table().Col(), kPath);
        QCOMPARE(grid()->currentIndex(), window_->model()->indexOfCell(kPath, 3));
        QCOMPARE(nameField->text(), QStringLiteral("praha 2"));

        // "Na konec" appends and clears the flag.
        click(kName, 1);
        window_->Nakonec1Click();
        QVERIFY(!table().GridClicked());
        QCOMPARE(cell(kName, table().RowCount() - 1), QString());
        QCOMPARE(cell(kName, 1), kCameras[0].name);
    }

    void movesSwapWithTheNeighbour_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("gridClicked");  // false: the focus is in the edit bar
        QTest::addColumn<int>("rowAfter");      // 0: nothing moves
        QTest::addColumn<QStringList>("names");
        const QStringList unchanged{"Praha hlavní", "Brno", "praha 2", "Ostrava", "Plzeň"};
        // Both values of the flag expect the same result: unlike insert and delete, a move acts on
        // the selected row wherever the focus is.
        for (const bool clicked : {true, false}) {
            const char* how = clicked ? "grid clicked" : "edit bar";
            // Above the first entry there is only the heading row, which must never be swapped;
            // below the last entry there is nothing. Both cases leave the order as it was.
            QTest::addRow("first up, %s", how) << 1 << true << clicked << 0 << unchanged;
            QTest::addRow("first down, %s", how)
                << 1 << false << clicked << 2
                << QStringList{"Brno", "Praha hlavní", "praha 2", "Ostrava", "Plzeň"};
            QTest::addRow("middle up, %s", how)
                << 3 << true << clicked << 2
                << QStringList{"Praha hlavní", "praha 2", "Brno", "Ostrava", "Plzeň"};
            QTest::addRow("middle down, %s", how)
                << 3 << false << clicked << 4
                << QStringList{"Praha hlavní", "Brno", "Ostrava", "praha 2", "Plzeň"};
            QTest::addRow("last up, %s", how)
                << 5 << true << clicked << 4
                << QStringList{"Praha hlavní", "Brno", "praha 2", "Plzeň", "Ostrava"};
            QTest::addRow("last down, %s", how) << 5 << false << clicked << 0 << unchanged;
        }
    }

    // Alt+Up and Alt+Down are menu keys: they act from the grid and from the edit bar alike.
    void movesSwapWithTheNeighbour() {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(bool, gridClicked);
        QFETCH(int, rowAfter);
        QFETCH(QStringList, names);
        open(kCameras);
        click(kPath, row);
        QWidget* focus = grid();
        // A click into the edit bar clears the flag but leaves the current cell where it was.
        if (!gridClicked) {
            QTest::mouseClick(Control<QLineEdit>(*window_, "Edit5"), Qt::LeftButton);
            focus = Control<QLineEdit>(*window_, "Edit5");
        }
        QCOMPARE(table().GridClicked(), gridClicked);
        // Selecting must not mark the list as changed, or the check after the move would prove
        // nothing.
        QVERIFY(!table().IsChanged());
        const Entry moved = kCameras[row - 1];

        QTest::keyClick(focus, up ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier);
        QStringList shown;
        for (int r = 1; r < table().RowCount(); ++r) shown << cell(kName, r);
        QCOMPARE(shown, names);
        // The numbers belong to the positions and do not travel with the entries: after a swap
        // they still read 1 to 5 from the top.
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(window_->model()->headerData(r, Qt::Vertical).toString(),
                     QString::number(r + 1));
        }
        QCOMPARE(table().GridClicked(), gridClicked);
        const int now = rowAfter == 0 ? row : rowAfter;
        QCOMPARE(table().Row(), now);
        QCOMPARE(table().Col(), kPath);
        QCOMPARE(grid()->currentIndex(), window_->model()->indexOfCell(kPath, now));
        QCOMPARE(table().LastRow(), now);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(), moved.name);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit4")->text(), moved.path);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit2")->text(), moved.format);
        QCOMPARE(cell(kCam, now), moved.cam);
        // A move that is refused at either end of the list must not leave it marked as changed.
        QCOMPARE(table().IsChanged(), rowAfter != 0);
        QCOMPARE(QApplication::focusWidget(), focus);

        // Zpět works on the moved entry.
        QTest::keyClicks(Control<QLineEdit>(*window_, "Edit4"), QStringLiteral("?x"));
        QCOMPARE(cell(kPath, now), moved.path + "?x");
        // The selection has to move with its entry. If it still pointed to the old row, undo would
        // write this path into the neighbour.
        QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(cell(kPath, now), moved.path);
    }

    void moveFromThePopupMenuAndWithAnOpenCellEditor() {
        open(kCameras);
        click(kName, 2);
        Control<QAction>(*window_, "Posunoutdolu2")->trigger();
        QCOMPARE(cell(kName, 3), QStringLiteral("Brno"));
        QCOMPARE(table().Row(), 3);
        Control<QAction>(*window_, "Posunoutnahoru2")->trigger();
        QCOMPARE(cell(kName, 2), QStringLiteral("Brno"));

        // The editor's text goes with its entry; closing it writes nothing into the neighbour.
        click(kName, 2);
        // Cell (kName, 2) is current again after the two moves, so the click above opened its
        // editor instead of selecting.
        QWidget* editor = cellEditor();
        QVERIFY(editor != nullptr);
        // End puts the cursor behind the text and drops any selection, so the X is appended and
        // does not replace the name.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("X"));
        QTest::keyClick(editor, Qt::Key_Up, Qt::AltModifier);
        closeCellEditor();
        // The swap puts BrnoX in row 1 and Praha hlavní in row 2, where the editor was opened. An
        // editor still tied to row 2 would write BrnoX over Praha hlavní on closing.
        QCOMPARE(cell(kName, 1), QStringLiteral("BrnoX"));
        QCOMPARE(cell(kName, 2), kCameras[0].name);
        QCOMPARE(cell(kPath, 2), kCameras[0].path);
        QCOMPARE(table().Row(), 1);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(), QStringLiteral("BrnoX"));
    }

    // The list offers Alt+Down to open itself; the menu key wins there too.
    void moveKeysWinInTheFormatPanel() {
        open(kCameras);
        // The format panel is built when first shown, so it has to be opened before its fields are
        // looked up.
        window_->PanelTS1Click();
        click(kName, 2);
        Control<QComboBox>(*window_, "ComboBox1")->setFocus();
        QTest::keyClick(Control<QComboBox>(*window_, "ComboBox1"), Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(cell(kName, 3), QStringLiteral("Brno"));
        // An index of -1 means nothing is chosen: the key neither stepped through the list nor, as
        // the next check shows, opened it.
        QCOMPARE(Control<QComboBox>(*window_, "ComboBox1")->currentIndex(), -1);
        QVERIFY(!Control<QComboBox>(*window_, "ComboBox1")->view()->isVisible());
        Control<QLineEdit>(*window_, "Edit1")->setFocus();
        QTest::keyClick(Control<QLineEdit>(*window_, "Edit1"), Qt::Key_Up, Qt::AltModifier);
        QCOMPARE(cell(kName, 2), QStringLiteral("Brno"));
        QCOMPARE(Control<QLineEdit>(*window_, "Edit1")->text(), QString());
    }

    void clipboardCommandsActOnTheFieldOfLastCol() {
        open(kCameras);
        QLineEdit* pathField = Control<QLineEdit>(*window_, "Edit4");
        QLineEdit* formatField = Control<QLineEdit>(*window_, "Edit2");
        QPlainTextEdit* textView = Control<QPlainTextEdit>(*window_, "TextEdit");
        QClipboard* clipboard = QGuiApplication::clipboard();
        // This sets LastCol to the path, so the clipboard commands below all work on Edit4,
        // whichever widget has the focus.
        click(kPath, 2);
        pathField->setSelection(0, 4);
        QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("http"));

        // Paste from the text view goes into the path field and the list, not the text view.
        clipboard->setText(QStringLiteral("ftp"));
        textView->setFocus();
        QTest::keyClick(textView, Qt::Key_V, Qt::ControlModifier);
        // The paste replaced the selected "http" with "ftp" and left the rest of the path alone.
        QCOMPARE(pathField->text(), QStringLiteral("ftp://kamery.example.com/brno.jpg"));
        QCOMPARE(cell(kPath, 2), QStringLiteral("ftp://kamery.example.com/brno.jpg"));
        QVERIFY(textView->toPlainText().isEmpty());

        // The field keeps its selection when the focus moves on.
        pathField->setFocus();
        pathField->setSelection(0, 3);
        QTest::mouseClick(formatField, Qt::LeftButton);
        QTest::keyClick(formatField, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("ftp"));
        QCOMPARE(cell(kPath, 2), QStringLiteral("://kamery.example.com/brno.jpg"));
        QCOMPARE(formatField->text(), QString());

        // This selects the "://" left at the front by the cut. A line edit may itself take
        // Shift+Del as a cut; the clipboard still holding "ftp" shows that the menu's delete ran.
        pathField->setSelection(0, 3);
        QTest::keyClick(formatField, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(cell(kPath, 2), QStringLiteral("kamery.example.com/brno.jpg"));
        QCOMPARE(clipboard->text(), QStringLiteral("ftp"));
        Control<QAction>(*window_, "Smazat1")->trigger();  // nothing selected: nothing deleted
        QCOMPARE(cell(kPath, 2), QStringLiteral("kamery.example.com/brno.jpg"));
    }

    void clipboardCommandsWithoutSelectionDoNothing() {
        open(kCameras);
        QGuiApplication::clipboard()->setText(QStringLiteral("keep"));
        // The missing selection is that of a cell, not of text: the field has all its text
        // selected, but without a chosen column cut and paste have no field to act on.
        Control<QLineEdit>(*window_, "Edit5")->setText(QStringLiteral("abc"));
        Control<QLineEdit>(*window_, "Edit5")->selectAll();
        Control<QAction>(*window_, "Vyjmout1")->trigger();
        Control<QAction>(*window_, "Vloit1")->trigger();
        QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(), QStringLiteral("abc"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("keep"));
    }

    void menuKeysWinInTheCellEditor() {
        open(kCameras);
        click(kName, 2);
        click(kName, 2);
        QWidget* editor = cellEditor();
        QVERIFY(editor != nullptr);
        auto* line = qobject_cast<QLineEdit*>(editor);
        QVERIFY(line != nullptr);
        QCOMPARE(line->text(), QStringLiteral("Brno"));

        // The field has "Br" selected and the editor the whole of "Brno", so the clipboard tells
        // which of the two the copy used.
        Control<QLineEdit>(*window_, "Edit5")->setSelection(0, 2);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Br"));

        // A line edit has its own use for many keys, but Ins must reach the menu and add a row at
        // 2 even while the editor is open.
        QTest::keyClick(line, Qt::Key_Insert);
        QCOMPARE(table().RowCount(), 7);
        QCOMPARE(cell(kName, 3), QStringLiteral("Brno"));
        // The open editor follows its cell, so closing it does not write Brno back.
        QCOMPARE(line->text(), QString());
        closeCellEditor();
        QCOMPARE(cell(kName, 2), QString());
    }

    void cellEditorWritesAsTheUserTypes() {
        open(kCameras);
        click(kPath, 4);
        click(kPath, 4);
        QWidget* editor = cellEditor();
        QVERIFY(editor != nullptr);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("?x=1"));
        QCOMPARE(cell(kPath, 4), kCameras[3].path + "?x=1");
        // Undo refreshes an open cell editor along with the cell, unlike the fields of the edit
        // bar, which keep their text.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);  // undo of the selected cell
        QCOMPARE(cell(kPath, 4), kCameras[3].path);
        QCOMPARE(qobject_cast<QLineEdit*>(editor)->text(), kCameras[3].path);
    }

    void snippets_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty name") << QString() << QStringLiteral("Kamera ");
        // The snippet is put straight behind the existing name without a separating space.
        QTest::newRow("after a name") << QStringLiteral("Brno") << QStringLiteral("BrnoKamera ");
    }

    void snippets() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        open(kCameras);
        click(kPath, 2);
        Control<QLineEdit>(*window_, "Edit5")->setText(name);
        QTest::keyClick(grid(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(), expected);
        QCOMPARE(cell(kName, 2), expected);
        QTest::keyClick(grid(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(Control<QLineEdit>(*window_, "Edit4")->text(),
                 kCameras[1].path + QStringLiteral("§t"));
        // Checks the stored bytes and not only the shown text: § must be the single byte A7 of the
        // list's encoding, where UTF-8 would give C2 A7. The rest of the path is ASCII and reads
        // the same in both.
        QCOMPARE(std::string(table().Cell(kPath, 2)), kCameras[1].path.toStdString() + "\xA7t");
    }

    void findWrapsAndSkipsTheCurrentRow_data() {
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QList<int>>("rows");      // current row after each Find Next
        QTest::addColumn<QList<int>>("lastRows");  // LastRow after each Find Next
        // The first hit is row 1, already current: nothing is selected then.
        QTest::newRow("ignore case") << false << QList<int>{1, 3, 1} << QList<int>{0, 3, 1};
        // Only row 3, "praha 2", matches in lower case, so the search wraps round to the same row
        // each time and stays there.
        QTest::newRow("match case") << true << QList<int>{3, 3, 3} << QList<int>{3, 3, 3};
    }

    void findWrapsAndSkipsTheCurrentRow() {
        QFETCH(bool, matchCase);
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, lastRows);
        open(kCameras);
        window_->Najt1Click();
        FindDialog* find = Control<FindDialog>(*window_, "FindDialog1");
        QVERIFY(find->isVisible());
        Control<QLineEdit>(*find, "FindText")->setText(QStringLiteral("praha"));
        Control<QCheckBox>(*find, "MatchCase")->setChecked(matchCase);
        for (int i = 0; i < rows.size(); ++i) {
            Control<QPushButton>(*find, "FindNext")->click();
            QCOMPARE(table().Row(), rows[i]);
            QCOMPARE(table().LastRow(), lastRows[i]);
            // When the hit is already current no selection runs, so LastRow stays 0, the name
            // field stays empty and the flag stays false. Any later hit fills the field from its
            // row.
            QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(),
                     lastRows[i] == 0 ? QString() : cell(kName, rows[i]));
            QCOMPARE(table().GridClicked(), lastRows[i] != 0);
            QCOMPARE(grid()->currentIndex(), window_->model()->indexOfCell(kName, rows[i]));
        }
        QCOMPARE(Control<QLineEdit>(*find, "FindText")->maxLength(), 255);
    }

    void findAgainRestartsAtRowOne() {
        open(kCameras);
        window_->Najt1Click();
        auto* find = Control<FindDialog>(*window_, "FindDialog1");
        Control<QLineEdit>(*find, "FindText")->setText(QStringLiteral("a"));
        QPushButton* findNext = Control<QPushButton>(*find, "FindNext");
        findNext->click();  // row 1 (current)
        findNext->click();  // row 3
        QCOMPARE(table().Row(), 3);
        // The letter "a" is in rows 1, 3 and 4, so going on from row 3 would reach Ostrava in row
        // 4. Landing on row 1 shows that opening the dialog again starts the search afresh.
        window_->Najt1Click();
        findNext->click();
        QCOMPARE(table().Row(), 1);
    }

    void resizeRule_data() {
        QTest::addColumn<int>("requested");
        QTest::newRow("narrow") << 200;
        QTest::newRow("at the limit") << 300;
        QTest::newRow("wide") << 600;
    }

    // The rule is on the outer width: below 300 it snaps back to 300.
    void resizeRule() {
        QFETCH(int, requested);
        open(kCameras);
        // resize() takes the width without the frame, while the rule counts the frame in, so its
        // width is subtracted from the request.
        const int frame = window_->frameGeometry().width() - window_->width();
        window_->resize(requested - frame, 480);
        const int outer = window_->frameGeometry().width();
        QCOMPARE(outer, std::max(requested, 300));
        // The bar starts at 200 and ends 15 short of the outer width: 85 wide at 300, 385 wide at
        // 600. Its geometry is kept up to date even while it is hidden.
        QCOMPARE(Control<QProgressBar>(*window_, "ProgressBar1")->width(), outer - 215);
        QCOMPARE(Control<QProgressBar>(*window_, "ProgressBar1")->x(), 200);
        QVERIFY(!Control<QProgressBar>(*window_, "ProgressBar1")->isVisible());
    }

    void viewToggles() {
        open(kCameras);
        window_->PanelTS1Click();
        QVERIFY(Control<QToolBar>(*window_, "ToolBar2")->isVisible());
        QVERIFY(Control<QAction>(*window_, "PanelTS1")->isChecked());
        // The format panel is created last but has to stand between the other two bars.
        QVERIFY(Control<QToolBar>(*window_, "ToolBar1")->y() <
                Control<QToolBar>(*window_, "ToolBar2")->y());
        QVERIFY(Control<QToolBar>(*window_, "ToolBar2")->y() <
                Control<QToolBar>(*window_, "ToolBar3")->y());
        // Formtasu1 hides the open panel as well, and the tick on PanelTS1 must follow whichever
        // command was used.
        Control<QAction>(*window_, "Formtasu1")->trigger();
        QVERIFY(!Control<QToolBar>(*window_, "ToolBar2")->isVisible());
        QVERIFY(!Control<QAction>(*window_, "PanelTS1")->isChecked());

        const std::pair<QAction*, QWidget*> toggles[] = {
            {Control<QAction>(*window_, "Paneltlatek1"), Control<QToolBar>(*window_, "ToolBar1")},
            {Control<QAction>(*window_, "Stavovdek1"),
             Control<QStatusBar>(*window_, "StatusBar1")}};
        // Both bars start visible, so two triggers lead through hidden and back, and the tick is
        // compared at each step.
        for (auto [action, bar] : toggles) {
            action->trigger();
            QVERIFY(!bar->isVisible());
            QVERIFY(!action->isChecked());
            action->trigger();
            QVERIFY(bar->isVisible());
            QVERIFY(action->isChecked());
        }
    }

    void refusesCharactersTheFileCannotHold() {
        open(kCameras);
        click(kName, 2);
        // The list was opened without a BOM, and its one-byte encoding has no ж. The key must be
        // refused whole, leaving neither the letter nor a substitute.
        typeText(Control<QLineEdit>(*window_, "Edit5"), QStringLiteral("ж"));
        QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(), QStringLiteral("Brno"));
        QCOMPARE(cell(kName, 2), QStringLiteral("Brno"));

        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("Київ"));
        // With everything selected, a paste that deleted the selection before refusing the text
        // would leave the name empty.
        Control<QLineEdit>(*window_, "Edit5")->selectAll();
        Control<QAction>(*window_, "Vloit1")->trigger();
        QCOMPARE(cell(kName, 2), QStringLiteral("Brno"));
        // A pasted line break becomes one space, and \r\n counts as a single break. The last \n
        // gives the space at the end of "Brno venkov ".
        clipboard->setText(QStringLiteral("Brno\r\nvenkov\n"));
        Control<QAction>(*window_, "Vloit1")->trigger();
        QCOMPARE(Control<QLineEdit>(*window_, "Edit5")->text(), QStringLiteral("Brno venkov "));
        QCOMPARE(cell(kName, 2), QStringLiteral("Brno venkov "));

        click(kName, 2);
        QWidget* editor = cellEditor();
        QVERIFY(editor != nullptr);
        typeText(editor, QStringLiteral("ж"));
        QCOMPARE(qobject_cast<QLineEdit*>(editor)->text(), QStringLiteral("Brno venkov "));
        QCOMPARE(cell(kName, 2), QStringLiteral("Brno venkov "));
        // A question mark is the usual substitute for a letter that cannot be encoded, so finding
        // one would mean a refused letter had got through to the table.
        QVERIFY(table().Cell(kName, 2).find('?') == std::string_view::npos);
    }

    void utf8FileTakesAnyCharacter() {
        open({{"Київ", "http://kamery.example.com/kyiv.jpg", "", ""}}, true);
        QCOMPARE(cell(kName, 1), QStringLiteral("Київ"));
        // The headings are decoded with the same codec as the entries, so they must be held in
        // UTF-8 here for the accented letter to come out right.
        QCOMPARE(window_->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Formát D/T"));
        click(kPath, 1);  // select a cell other than the current (1,1) first
        click(kName, 1);
        typeText(Control<QLineEdit>(*window_, "Edit5"), QStringLiteral("ж"));
        QCOMPARE(cell(kName, 1), QStringLiteral("Київж"));
        // The raw bytes must be UTF-8 as well; comparing decoded text alone would not show which
        // encoding is stored.
        QCOMPARE(std::string(table().Cell(kName, 1)),
                 QStringLiteral("Київж").toUtf8().toStdString());
    }

    void exceptionIsShownAndTheProgramGoesOn() {
        open(kCameras);
        // The exception must not leave runGuarded; its what() text becomes the message of a single
        // error dialog.
        window_->runGuarded(
            [] { throw std::runtime_error("Unable to write to /nowhere/vkl.ini"); });
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, lomtrak::ui::Dialogs::Kind::Error);
        QCOMPARE(dialogs_->shown[0].text, QStringLiteral("Unable to write to /nowhere/vkl.ini"));
        // The program keeps running: the next command runs whole and shows nothing.
        bool ran = false;
        window_->runGuarded([&] { ran = true; });
        QVERIFY(ran);
        QCOMPARE(dialogs_->shown.size(), 1);
    }

    void menusInOrder() {
        open(kCameras);
        QStringList titles;
        for (QAction* menu : window_->menuBar()->actions()) titles << menu->text();
        QCOMPARE(titles,
                 (QStringList{"Program", "Soubor", "Úpravy", "Vložit", "Zobrazit", "Nápověda"}));
        QStringList edit;
        for (QAction* entry : Control<QMenu>(*window_, "pravy1")->actions()) {
            // Each entry is written as text, a bar and the shortcut, so an entry without a
            // shortcut ends in the bar. toString() gives the portable key names by default, which
            // do not depend on the language of the system.
            edit << (entry->isSeparator() ? QStringLiteral("-")
                                          : entry->text() + "|" + entry->shortcut().toString());
        }
        // The whole menu is compared, so adding, moving or renaming an entry, or changing its key,
        // needs the same change here.
        QCOMPARE(edit, (QStringList{"Zpět|Ctrl+Z",
                                    "Krok zpět|Alt+Backspace",
                                    "Krok vpřed|Alt+Shift+Backspace",
                                    "Historie úprav|",
                                    "-",
                                    "Vyjmout|Ctrl+X",
                                    "Kopírovat|Ctrl+C",
                                    "Vložit|Ctrl+V",
                                    "Smazat|Shift+Del",
                                    "-",
                                    "Nahradit…|Ctrl+H",
                                    "Najít|Ctrl+F",
                                    "Zkontrolovat seznam|F7",
                                    "Zkontrolovat kamery|Shift+F7",
                                    "Vymazat historii kamer|",
                                    "-",
                                    "Přidat řádek|Ins",
                                    "Odebrat řádek|Ctrl+Del",
                                    "Posunout nahoru|Alt+Up",
                                    "Posunout dolů|Alt+Down"}));
        QStringList popup;
        for (QAction* entry : Control<QMenu>(*window_, "PopupMenu1")->actions()) {
            popup << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        }
        QCOMPARE(popup,
                 (QStringList{"Přidat řádek", "Odebrat řádek", "Posunout nahoru", "Posunout dolů",
                              "-", "Zpět", "Vyjmout", "Kopírovat", "Vložit"}));
        // The action exists and can be looked up by name; it is only hidden.
        QVERIFY(!Control<QAction>(*window_, "Tisk1")->isVisible());
        QVERIFY(Control<QAction>(*window_, "Paneltlatek1")->isChecked() &&
                Control<QAction>(*window_, "Stavovdek1")->isChecked());
        // Formtasu1 is a plain command, so the state of the panel is shown by the tick on PanelTS1
        // alone.
        QVERIFY(!Control<QAction>(*window_, "PanelTS1")->isChecked() &&
                !Control<QAction>(*window_, "Formtasu1")->isCheckable());
    }
};

// The test class is declared in this source file and uses Q_OBJECT, so its generated moc code has
// to be included below it.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
