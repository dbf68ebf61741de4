#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Control.h"
#include "FakeDialogs.h"
#include "IniFixture.h"
#include "OpenWindow.h"
#include "core/entry_table.h"
#include "ui/check/ListCheckWindow.h"
#include "ui/grid/EditField.h"
#include "ui/grid/EntryGrid.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/main/Unit1.h"

using lomtrak::kFormat;
using lomtrak::kName;
using lomtrak::kPath;
using lomtrak::ui::EntryGrid;
using lomtrak::ui::ListCheckWindow;
using lomtrak::ui::TMain;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::Entry;
using lomtrak::ui::test::FakeDialogs;

namespace {
// Row 2 and 4 share a name (CP1250 letters, A-Z folded), row 3 has a relative path and a
// format with a stray letter, row 5 a path with a character no path can hold.
const QList<Entry> kList = {
    {"Praha", "http://kamery.example.com/praha.jpg", "1", "dd.mm.yyyy"},
    {"Plzeň", "C:\\Kamery\\plzen§t.jpg", "", ""},
    {"Brno", "kamery\\brno.jpg", "", "dd v hh"},
    {"PLZEň", "\\\\server\\kamery\\plzen2.jpg", "", ""},
    {"Ostrava", "C:\\Kamery\\ova|1.jpg", "", "hh:nn"},
};
}  // namespace

class ListCheckTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<TMain> window_;

    TMain& open(const QList<Entry>& entries, const QByteArray& extraLines = {}) {
        const QString path =
            lomtrak::ui::test::WriteIni(dir_.filePath(QStringLiteral("list.ini")), entries);
        if (!extraLines.isEmpty()) {
            QFile file(path);
            if (file.open(QIODevice::Append)) file.write(extraLines);
        }
        window_.reset();
        dialogs_ = std::make_unique<FakeDialogs>();
        window_ = lomtrak::ui::test::OpenWindow(path, dialogs_.get());
        return *window_;
    }

    lomtrak::EntryTable& table() { return window_->table(); }

    ListCheckWindow* checkWindow() {
        return window_->findChild<ListCheckWindow*>(QStringLiteral("KontrolaSeznamu"));
    }

    QStringList lines() {
        QStringList texts;
        QListWidget* list = Control<QListWidget>(*checkWindow(), "ListBox1");
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
        return texts;
    }

    // A real double click: a press and release, then the second press.
    static void doubleClick(QListWidget* list, const QPoint& pos) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, pos);
    }

    QVariant cellData(int col, int row, int role) {
        return window_->model()->indexOfCell(col, row).data(role);
    }

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void cleanup() {
        window_.reset();
        QApplication::setPalette(QPalette());
    }

    void menuEntryFollowsFind() {
        TMain& w = open(kList);
        QAction* check = Control<QAction>(w, "Zkontrolovatseznam1");
        const QList<QAction*> edit = Control<QMenu>(w, "pravy1")->actions();
        const qsizetype find = edit.indexOf(Control<QAction>(w, "Najt1"));
        QVERIFY(find >= 0);
        QCOMPARE(edit.value(find + 1), check);
    }

    // F7 works from the edit bar too, and each problem gets one line in row order, the file's
    // unread keys after them.
    void f7ListsEveryProblemInRowOrder() {
        TMain& w = open(kList, "01N=x\r\n7N=later\r\n");
        Control<QLineEdit>(w, "Edit5")->setFocus();
        QTest::keyClick(Control<QLineEdit>(w, "Edit5"), Qt::Key_F7);
        ListCheckWindow* window = checkWindow();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Kontrola seznamu"));
        const QStringList expected = {
            "Řádek 2, Nazev: stejný název má více řádků (počet: 2).",
            "Řádek 3, Cesta: cesta není webová adresa (http, https, ftp, file) ani úplná cesta "
            "(C:\\..., \\\\server\\sdílená složka\\..., /...).",
            "Řádek 3, Formát D/T: formát: písmeno „v“ neoznačuje žádnou zkratku a zkopíruje se, "
            "jak stojí (text patří do uvozovek).",
            "Řádek 4, Nazev: stejný název má více řádků (počet: 2).",
            "Řádek 5, Cesta: cesta obsahuje znak „|“, který cesta mít nemůže.",
            "Soubor, řádek 16: klíč 01N nepatří žádné položce (číslo se píše bez úvodních nul a "
            "mezer, např. 1N).",
            "Soubor, řádek 17: klíč 7N se nenačte, seznam končí před položkou 6 (chybí její "
            "název).",
        };
        QCOMPARE(lines(), expected);

        // The grid shows the same problem in the cell's tooltip, above the path's sample.
        QCOMPARE(cellData(kPath, 5, Qt::ToolTipRole).toString(),
                 expected[4] + QStringLiteral("\nUkázka: C:\\Kamery\\ova|1.jpg"));
    }

    void aCleanListSaysSo() {
        open(kList.mid(0, 1));
        Control<QAction>(*window_, "Zkontrolovatseznam1")->trigger();
        QCOMPARE(lines(), QStringList{QStringLiteral("Seznam je v pořádku.")});
        QSignalSpy chosen(checkWindow(), &ListCheckWindow::cellChosen);
        QTest::keyClick(Control<QListWidget>(*checkWindow(), "ListBox1"), Qt::Key_Return);
        QCOMPARE(chosen.count(), 0);
    }

    // Enter and a double click act like a click on the cell in the grid.
    void choosingALineMakesItsCellCurrent() {
        TMain& w = open(kList, "01N=x\r\n");
        Control<QLineEdit>(w, "Edit5")
            ->setFocus();  // the grid lost the focus: GridClicked is false
        QVERIFY(!table().GridClicked());
        Control<QAction>(w, "Zkontrolovatseznam1")->trigger();
        QListWidget* list = Control<QListWidget>(*checkWindow(), "ListBox1");

        list->setCurrentRow(1);  // row 3, Cesta
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(table().Col(), kPath);
        QCOMPARE(table().Row(), 3);
        QVERIFY(table().GridClicked());
        QCOMPARE(table().LastRow(), 3);  // the selection step ran: the edit bar shows the row
        QCOMPARE(Control<QLineEdit>(w, "Edit4")->text(), QStringLiteral("kamery\\brno.jpg"));
        QCOMPARE(Control<EntryGrid>(w, "StringGrid1")->currentIndex(),
                 w.model()->indexOfCell(kPath, 3));

        table().SetGridClicked(false);
        const QRect line = list->visualItemRect(list->item(4));  // row 5, Cesta
        doubleClick(list, line.center());
        QCOMPARE(table().Row(), 5);
        QCOMPARE(table().Col(), kPath);
        QVERIFY(table().GridClicked());

        // Choosing the cell that already is current still counts as a click.
        table().SetGridClicked(false);
        doubleClick(list, line.center());
        QVERIFY(table().GridClicked());
        QCOMPARE(table().LastRow(), 5);

        // A line about the file has no cell.
        table().SetGridClicked(false);
        list->setCurrentRow(list->count() - 1);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(table().Row(), 5);
        QVERIFY(!table().GridClicked());
    }

    // The tint and tooltip follow edits, inserts and deletes without a new check of the list.
    void gridCellsFollowTheList() {
        TMain& w = open(kList);
        QVERIFY(cellData(kPath, 3, Qt::BackgroundRole).isValid());
        QVERIFY(!cellData(kPath, 2, Qt::BackgroundRole).isValid());
        QVERIFY(!cellData(kName, 1, Qt::ToolTipRole).isValid());

        // Typing in the edit bar mends the path of row 3.
        w.model()->table().MoveCurrentCell(kPath, 3);
        QSignalSpy changed(w.model(), &QAbstractItemModel::dataChanged);
        Control<QLineEdit>(w, "Edit4")->setText(QStringLiteral("C:\\kamery\\brno.jpg"));
        QVERIFY(!cellData(kPath, 3, Qt::BackgroundRole).isValid());
        bool tintSignalled = false;
        for (const auto& args : changed) {
            const auto roles = args.at(2).value<QList<int>>();
            if (roles.contains(Qt::BackgroundRole) && args.at(0).value<QModelIndex>().row() <= 2 &&
                args.at(1).value<QModelIndex>().row() >= 2) {
                tintSignalled = true;
            }
        }
        QVERIFY(tintSignalled);

        // Renaming row 4 ends the repetition in row 2 as well.
        w.model()->table().MoveCurrentCell(kName, 4);
        QVERIFY(cellData(kName, 2, Qt::BackgroundRole).isValid());
        Control<QLineEdit>(w, "Edit5")->setText(QStringLiteral("Plzeň 2"));
        QVERIFY(!cellData(kName, 2, Qt::BackgroundRole).isValid());
        Control<QLineEdit>(w, "Edit5")->setText(QStringLiteral("plzeň"));
        QVERIFY(cellData(kName, 2, Qt::BackgroundRole).isValid());

        // An insert at row 2 moves the problems down with their rows; the new row ends the list.
        table().MoveCurrentCell(kName, 2);
        table().SetGridClicked(true);
        Control<QAction>(w, "dek1")->trigger();
        QVERIFY(cellData(kName, 2, Qt::ToolTipRole).toString().startsWith("Řádek 2, Nazev: chybí"));
        QVERIFY(cellData(kName, 3, Qt::BackgroundRole).isValid());
        QVERIFY(cellData(kPath, 6, Qt::ToolTipRole).toString().startsWith("Řádek 6, Cesta:"));
        QVERIFY(!cellData(kPath, 5, Qt::BackgroundRole).isValid());
        // Deleting it brings them back.
        Control<QAction>(w, "Odebratdek2")->trigger();
        QVERIFY(!cellData(kName, 2, Qt::ToolTipRole).toString().contains("chybí"));
        QVERIFY(cellData(kPath, 5, Qt::ToolTipRole).toString().startsWith("Řádek 5, Cesta:"));
        QCOMPARE(w.listCheck().RowCount(), table().RowCount());
        // A move takes its problems along with the entry, and back.
        table().MoveCurrentCell(kPath, 5);
        Control<QAction>(w, "Posunoutnahoru1")->trigger();
        QVERIFY(cellData(kPath, 4, Qt::ToolTipRole).toString().startsWith("Řádek 4, Cesta:"));
        QVERIFY(!cellData(kPath, 5, Qt::BackgroundRole).isValid());
        Control<QAction>(w, "Posunoutdolu1")->trigger();
        QVERIFY(cellData(kPath, 5, Qt::BackgroundRole).isValid());
        QVERIFY(!cellData(kPath, 4, Qt::BackgroundRole).isValid());
        // A delete at the end (GridClicked false) drops the last row's problems with it.
        table().SetGridClicked(false);
        Control<QAction>(w, "Odebratdek2")->trigger();
        QCOMPARE(w.listCheck().Problems().size(), std::size_t{3});
    }

    // The tint keeps the theme's text readable: light over a light base, dark over a dark one.
    void tintSuitsLightAndDarkThemes() {
        const QColor light(Qt::white);
        const QColor dark(0x20, 0x20, 0x20);
        for (const QColor& base : {light, dark}) {
            QPalette palette;
            palette.setColor(QPalette::Base, base);
            palette.setColor(QPalette::Text, base == light ? Qt::black : Qt::white);
            QApplication::setPalette(palette);
            open(kList);
            const QColor tint = cellData(kPath, 3, Qt::BackgroundRole).value<QBrush>().color();
            const QColor text = palette.color(QPalette::Text);
            QVERIFY2(tint != base, "the cell must stand out");
            QVERIFY2(qAbs(tint.lightness() - text.lightness()) > 110,
                     qPrintable(tint.name() + " against " + text.name()));
            QCOMPARE(tint.red() > tint.blue(), true);
        }
    }
};

QTEST_MAIN(ListCheckTest)
#include "list_check_window_test.moc"
