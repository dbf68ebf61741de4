// The camera check's lines as a model: they follow the entry table's row commands inside the
// Qt model contract, and tell which checks went stale or away.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <string>

#include "core/entry_table.h"
#include "ui/cameras/CameraLines.h"
#include "ui/program/TextCodec.h"

using lomtrak::EntryTable;
using lomtrak::ui::CameraLines;
using lomtrak::ui::CameraOutcome;
using lomtrak::ui::TextCodec;

namespace {
void Fill(EntryTable& table, int entries) {
    table.WriteHeadings();
    table.SetRowCount(entries + 1);
    for (int n = 1; n <= entries; ++n) {
        table.SetCell(lomtrak::kNumber, n, std::to_string(n));
        table.SetCell(lomtrak::kName, n, "name" + std::to_string(n));
        table.SetCell(lomtrak::kPath, n, "http://cam" + std::to_string(n) + "/a.jpg");
    }
}

QString Name(const CameraLines& lines, int row) {
    return lines.index(row - 1, CameraLines::kNameColumn).data().toString();
}
}  // namespace

class CameraLinesTest : public QObject {
    Q_OBJECT

private slots:
    // The tester checks every signal against the model's answers while the table changes.
    void keepModelContractThroughRowCommands() {
        EntryTable table;
        TextCodec codec;
        Fill(table, 5);
        CameraLines lines(table, codec);
        QAbstractItemModelTester tester(&lines,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        lines.renewAll();
        QCOMPARE(lines.rowCount(), 5);
        const quint64 second = lines.line(2).id;
        lines.setOutcome(second, CameraOutcome::Of(CameraOutcome::State::Unreachable,
                                                   QStringLiteral("Nedostupná")));

        QSignalSpy stale(&lines, &CameraLines::lineStale);
        QSignalSpy dropped(&lines, &CameraLines::lineDropped);
        QSignalSpy marks(&lines, &CameraLines::marksChanged);
        table.SetGridClicked(true);
        table.MoveCurrentCell(lomtrak::kName, 2);
        table.InsertRow();  // a new empty row 2
        QCOMPARE(lines.rowCount(), 6);
        QCOMPARE(Name(lines, 3), QStringLiteral("name2"));
        QCOMPARE(lines.rowOf(second), 3);
        QVERIFY(lines.pathTint(3).isValid());
        QVERIFY(!lines.pathTint(2).isValid());
        QVERIFY(!stale.isEmpty());
        QVERIFY(!marks.isEmpty());

        table.MoveCurrentCell(lomtrak::kName, 3);
        table.MoveCurrentRow(+1);  // name2 goes down to row 4
        QCOMPARE(lines.rowOf(second), 4);
        QCOMPARE(Name(lines, 4), QStringLiteral("name2"));
        table.MoveCurrentRow(-1);
        table.MoveCurrentRow(-1);  // and up to row 2
        QCOMPARE(lines.rowOf(second), 2);

        table.MoveCurrentCell(lomtrak::kName, 1);
        table.SetGridClicked(true);
        dropped.clear();
        table.DeleteRow();  // name1 goes; every row after it moves up
        QCOMPARE(lines.rowCount(), 5);
        QCOMPARE(lines.rowOf(second), 1);
        QCOMPARE(Name(lines, 1), QStringLiteral("name2"));
        QCOMPARE(dropped.count(), 1);

        stale.clear();
        dropped.clear();
        table.SetCell(lomtrak::kPath, 1, "http://elsewhere/a.jpg");  // the check went stale
        QCOMPARE(dropped.count(), 1);
        QCOMPARE(dropped.front().front().value<quint64>(), second);
        QCOMPARE(stale.count(), 1);
        QCOMPARE(lines.rowOf(stale.front().front().value<quint64>()), 1);
        QCOMPARE(lines.rowOf(second), 0);

        table.SetRowCount(2);
        QCOMPARE(lines.rowCount(), 1);
        QSignalSpy renewed(&lines, &CameraLines::renewed);
        table.ResetAround([&] { Fill(table, 8); });
        QCOMPARE(renewed.count(), 1);
        QCOMPARE(lines.rowCount(), 8);
        QCOMPARE(lines.counts().waiting, 8);
    }
};

QTEST_MAIN(CameraLinesTest)
#include "camera_lines_test.moc"
