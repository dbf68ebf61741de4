/*
 * Checks how EntryTableModel presents an EntryTable to a Qt view: what it answers for cells and
 * headers, and which signals it sends as the table changes. Each test builds a table, a ListCheck
 * over it, a codec and last the model, which is given the other three. Edits go mostly straight to
 * the table, and their effect is read back through the model or counted by signal spies. The table
 * counts its heading as row 0 and its numbers as a column, but the model turns both into headers,
 * so table row n is model row n - 1.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "core/entry_table.h"
#include "core/list_check.h"
#include "ui/grid/EntryTableModel.h"
#include "ui/program/TextCodec.h"

using lomtrak::EntryTable;
using lomtrak::ListCheck;
using lomtrak::ui::EntryTableModel;
using lomtrak::ui::TextCodec;

namespace {
// The row count includes the heading, hence entries + 1: three entries need four rows. The rows
// are made before their cells are set. The camera and format columns are not filled.
void Fill(EntryTable& table, int entries) {
    table.WriteHeadings();
    table.SetRowCount(entries + 1);
    for (int n = 1; n <= entries; ++n) {
        table.SetCell(lomtrak::kNumber, n, std::to_string(n));
        table.SetCell(lomtrak::kName, n, "name" + std::to_string(n));
        table.SetCell(lomtrak::kPath, n, "path" + std::to_string(n));
    }
}
}  // namespace

class EntryTableModelTest : public QObject {
    Q_OBJECT

private slots:
    // The model exists before the table is filled, so these answers also show that it follows
    // later changes. Name is model column 0 and path column 1, so data at (2, 1) is the path of
    // table row 3.
    void mapsHeadingAndNumbersToHeaders() {
        EntryTable table;
        ListCheck check(table, lomtrak::FormatSettings::CzechDefaults());
        TextCodec codec;
        EntryTableModel model(table, check, codec);
        Fill(table, 3);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4);
        // A cell has no children: with a valid parent the model must report no rows.
        QCOMPARE(model.rowCount(model.index(0, 0)), 0);
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("name1"));
        QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("path3"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Formát D/T"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nazev"));
        QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
        QCOMPARE(model.indexOfCell(lomtrak::kPath, 2), model.index(1, 1));
        // The heading row and the number column are headers in the model, so their cells have no
        // index.
        QVERIFY(!model.indexOfCell(lomtrak::kName, 0).isValid());
        QVERIFY(!model.indexOfCell(lomtrak::kNumber, 1).isValid());
    }

    // The tester checks every signal against the model's answers while the table changes.
    void keepsModelContractThroughRowCommands() {
        EntryTable table;
        ListCheck check(table, lomtrak::FormatSettings::CzechDefaults());
        TextCodec codec;
        EntryTableModel model(table, check, codec);
        // The tester is attached before the first change, and its QtTest mode turns a breach of
        // the model contract into a test failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        Fill(table, 6);
        table.SetGridClicked(true);
        // InsertRow puts the blank row at the current row. With row 2 current, six entries become
        // seven, model row 1 is empty and name2 moves down to model row 2.
        table.MoveCurrentCell(lomtrak::kName, 2);
        table.InsertRow();
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString());
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("name2"));
        table.DeleteRow();
        table.InsertRowAtEnd();
        table.SetCell(lomtrak::kCam, 0, "Kam");  // a heading changes: header signal
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Kam"));
        table.MoveCurrentCell(lomtrak::kPath, 7);
        // Three rows are the heading and two entries, so the current row 7 no longer exists and
        // the model reports 2.
        table.SetRowCount(3);  // drops the current row
        QCOMPARE(model.rowCount(), 2);
        table.SetRowCount(1);
        QCOMPARE(model.rowCount(), 0);
        // With only the heading left there is no entry to insert before, yet the command must
        // still give one.
        table.InsertRow();
        QCOMPARE(model.rowCount(), 1);
        table.ResetAround([&] { Fill(table, 20); });
        QCOMPARE(model.rowCount(), 20);
    }

    void loadIsOneResetWithoutRowSignals() {
        EntryTable table;
        ListCheck check(table, lomtrak::FormatSettings::CzechDefaults());
        TextCodec codec;
        EntryTableModel model(table, check, codec);
        // The spies are made just before the load, so their counts cover nothing but the work done
        // inside ResetAround.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moved(&model, &EntryTableModel::currentCellMoved);
        table.ResetAround([&] { Fill(table, 1000); });
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(moved.count(), 1);  // the view learns the current cell once, at the end
        QCOMPARE(model.rowCount(), 1000);
    }

    // A row change reaches an open editor only as single-cell signals.
    void singleRowChangeIsReportedPerCell() {
        EntryTable table;
        ListCheck check(table, lomtrak::FormatSettings::CzechDefaults());
        TextCodec codec;
        EntryTableModel model(table, check, codec);
        Fill(table, 4);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        table.SetCell(lomtrak::kPath, 3, "x");
        // One changed cell gives four signals, one for each model column of that row.
        QCOMPARE(changed.count(), 4);
        for (const auto& args : changed) {
            // The first two arguments are the top left and bottom right of the changed range; when
            // they are equal the range is a single cell.
            QCOMPARE(args.at(0).value<QModelIndex>(), args.at(1).value<QModelIndex>());
            QCOMPARE(args.at(0).value<QModelIndex>().row(), 2);
        }
    }

    // A move repaints the two rows it swaps and nothing else, within the model's contract.
    // Each row is one range, so an open editor in either row learns its new text.
    void moveReportsOnlyTheTwoRows() {
        EntryTable table;
        ListCheck check(table, lomtrak::FormatSettings::CzechDefaults());
        TextCodec codec;
        EntryTableModel model(table, check, codec);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        Fill(table, 5);
        table.MoveCurrentCell(lomtrak::kCam, 4);
        // The current cell is placed before the spies exist, so that its own move is not counted
        // below.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
        QSignalSpy moved(&model, &EntryTableModel::currentCellMoved);
        // Entry 4 trades places with entry 3. The row it leaves, model row 3, is reported first,
        // then model row 2, each from column 0 to 3.
        QVERIFY(table.MoveCurrentRow(-1));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed[0].at(0).value<QModelIndex>(), model.index(3, 0));
        QCOMPARE(changed[0].at(1).value<QModelIndex>(), model.index(3, 3));
        QCOMPARE(changed[1].at(0).value<QModelIndex>(), model.index(2, 0));
        QCOMPARE(changed[1].at(1).value<QModelIndex>(), model.index(2, 3));
        QCOMPARE(headers.count(), 0);  // the numbers stay
        QCOMPARE(moved.count(), 1);
        // The current cell follows the moved entry: the second argument is its new table row, 3.
        QCOMPARE(moved[0].at(1).toInt(), 3);
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("name4"));
        QCOMPARE(model.data(model.index(3, 1)).toString(), QStringLiteral("path3"));
        QCOMPARE(model.headerData(2, Qt::Vertical).toString(), QStringLiteral("3"));
    }

    void pathCellsAskForTheirToolTip() {
        EntryTable table;
        ListCheck check(table, lomtrak::FormatSettings::CzechDefaults());
        TextCodec codec;
        EntryTableModel model(table, check, codec);
        Fill(table, 3);
        // Fill writes relative paths, which the check marks as a problem. An absolute path leaves
        // the tool tip empty until a provider is set.
        table.SetCell(lomtrak::kPath, 2, "C:\\path2");  // no problem to tell of
        QVERIFY(!model.data(model.index(1, 1), Qt::ToolTipRole).isValid());
        // The provider is given the table row, not the model row: model row 1 asks for row 2.
        model.setPathToolTip([](int row) { return QStringLiteral("row %1").arg(row); });
        QCOMPARE(model.data(model.index(1, 1), Qt::ToolTipRole).toString(),
                 QStringLiteral("row 2"));
        for (const int column : {0, 2, 3}) {
            QVERIFY(!model.data(model.index(1, column), Qt::ToolTipRole).isValid());
        }
    }

    // After the load of a long list the check runs in slices from the event loop: a mark is
    // never shown on a cell that is fine, and the marks the pass finds are told to the view.
    void longListIsCheckedInSlicesAfterTheLoad() {
        EntryTable table;
        ListCheck check(table, lomtrak::FormatSettings::CzechDefaults(),
                        ListCheck::AfterReset::kCheckInPasses);
        TextCodec codec;
        EntryTableModel model(table, check, codec);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Three passes' worth of rows, so one slice cannot finish the list.
        const int last = 3 * ListCheck::kRowsPerPass;
        table.ResetAround([&] {
            Fill(table, last);
            // Replaces the relative paths from Fill, so that the last row is the only one with a
            // bad path.
            for (int n = 1; n <= last; ++n) table.SetCell(lomtrak::kPath, n, "C:\\kamery");
            table.SetCell(lomtrak::kName, last, "name1");       // repeats row 1
            table.SetCell(lomtrak::kPath, last, "kamery.jpg");  // not absolute
        });
        QVERIFY(check.PassPending());
        const auto tinted = [&](int col, int row) {
            return model.indexOfCell(col, row).data(Qt::BackgroundRole).isValid();
        };
        // Row 1 is checked as it is shown; its twin at the end is not counted yet.
        QVERIFY(!tinted(lomtrak::kName, 1));
        QVERIFY(!tinted(lomtrak::kPath, 1));
        QVERIFY(check.PassPending());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // QTRY_VERIFY runs the event loop while it waits, which is what lets the slices go on.
        QTRY_VERIFY(!check.PassPending());
        QVERIFY(tinted(lomtrak::kName, 1));
        QVERIFY(tinted(lomtrak::kName, last));
        QVERIFY(tinted(lomtrak::kPath, last));
        QVERIFY(!tinted(lomtrak::kPath, last - 1));
        // Looks for a signal that names the background role and whose range covers the row. A
        // range may span many rows, so both ends are compared, with the table row lowered by one.
        const auto told = [&](int row) {
            for (const auto& args : changed) {
                const auto roles = args.at(2).value<QList<int>>();
                if (roles.contains(Qt::BackgroundRole) &&
                    args.at(0).value<QModelIndex>().row() <= row - 1 &&
                    args.at(1).value<QModelIndex>().row() >= row - 1) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(told(1));
        QVERIFY(told(last));

        // Listing the problems finishes the pass at once.
        table.ResetAround([&] { table.SetCell(lomtrak::kPath, 2, "relative"); });
        QVERIFY(check.PassPending());
        model.finishListCheck();
        QVERIFY(!check.PassPending());
        // Four problems: the name shared by row 1 and the last row counts for both, and the paths
        // of row 2 and the last row are not absolute.
        QCOMPARE(check.Problems().size(), std::size_t{4});
        QVERIFY(tinted(lomtrak::kPath, 2));
    }

    // The codec starts in CP1250, which has no Cyrillic, so setData returns false and the cell
    // keeps its old bytes. The letter ň does exist there and is stored as the single byte F2.
    void refusesTextTheCodecCannotHold() {
        EntryTable table;
        ListCheck check(table, lomtrak::FormatSettings::CzechDefaults());
        TextCodec codec;
        EntryTableModel model(table, check, codec);
        Fill(table, 1);
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("Москва")));
        QCOMPARE(std::string(table.Cell(lomtrak::kName, 1)), std::string("name1"));
        QVERIFY(model.setData(model.index(0, 0), QStringLiteral("Plzeň")));
        QCOMPARE(std::string(table.Cell(lomtrak::kName, 1)), std::string("Plze\xF2"));
    }
};

QTEST_MAIN(EntryTableModelTest)
#include "entry_table_model_test.moc"
