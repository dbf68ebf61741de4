// The camera check's lines as a model: they follow the entry table's row commands inside the
// Qt model contract, and tell which checks went stale or away; what a line keeps when it is
// checked again; and the filter and order the window's views show them in.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "core/entry_table.h"
#include "tests/fixed_moment.h"
#include "ui/cameras/CameraLines.h"
#include "ui/cameras/CameraLinesFilter.h"
#include "ui/program/TextCodec.h"

using lomtrak::EntryTable;
using lomtrak::Moment;
using lomtrak::ui::CameraLines;
using lomtrak::ui::CameraLinesFilter;
using lomtrak::ui::CameraOutcome;
using lomtrak::ui::CameraTarget;
using lomtrak::ui::TextCodec;
using State = CameraOutcome::State;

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

CameraOutcome Answer(const char* status, const char* thumbnail, const char* hash,
                     const char* etag = "") {
    CameraOutcome outcome = CameraOutcome::Of(State::Answers, status, thumbnail);
    outcome.pictureHash = hash;
    outcome.etag = etag;
    return outcome;
}

CameraOutcome NotModified() {
    CameraOutcome outcome = CameraOutcome::Of(State::Answers, "Odpovídá: 304");
    outcome.notModified = true;
    return outcome;
}

// The names the proxy shows, top to bottom.
QStringList Shown(const QAbstractItemModel& model) {
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names << model.index(row, CameraLines::kNameColumn).data().toString();
    }
    return names;
}

// A clock standing at FixedMoment (7. 3. 2024 14:05:09) until the test moves it.
struct StandingClock {
    Moment now = lomtrak::test::FixedMoment();
    lomtrak::Clock clock = [this] { return now; };
    // Within the hour and the month.
    void later(int seconds, int days = 0) {
        now.second += seconds;
        now.minute += now.second / 60;
        now.second %= 60;
        now.day += days;
        now.unixTime += seconds + days * 86400;
    }
};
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

    // The watch checks a line again under a new id; the line keeps what it shows until the
    // new result comes, and a result for the old id is no longer taken.
    void recheckKeepsTheVerdictOnShow() {
        EntryTable table;
        TextCodec codec;
        Fill(table, 2);
        CameraLines lines(table, codec);
        lines.renewAll();
        const quint64 first = lines.line(1).id;
        lines.setOutcome(first, Answer("Odpovídá: JPEG", "thumb-1", "h1", "\"v1\""));
        QSignalSpy counts(&lines, &CameraLines::countsChanged);
        const quint64 again = lines.recheck(1);
        QVERIFY(again != first);
        QVERIFY(lines.pending(1));
        QCOMPARE(lines.rowOf(first), 0);
        QCOMPARE(lines.rowOf(again), 1);
        QCOMPARE(lines.line(1).status, QStringLiteral("Odpovídá: JPEG"));
        QCOMPARE(lines.line(1).thumbnail, QByteArray("thumb-1"));
        QCOMPARE(lines.counts().answering, 1);
        QCOMPARE(lines.counts().waiting, 1);  // row 2, never answered
        QVERIFY(counts.isEmpty());

        // The next request asks with the last picture's validators.
        CameraTarget target;
        lines.addValidators(1, target);
        QCOMPARE(target.ifNoneMatch, QByteArray("\"v1\""));

        lines.setOutcome(first, Answer("Odpovídá: stará", "x", "h0"));
        QCOMPARE(lines.line(1).status, QStringLiteral("Odpovídá: JPEG"));
        lines.setOutcome(again, CameraOutcome::Of(State::Unreachable, "Nedostupná: HTTP 500"));
        QVERIFY(!lines.pending(1));
        QCOMPARE(lines.counts().unreachable, 1);
        QCOMPARE(lines.counts().answering, 0);
        // Without a picture held, the next request asks in full.
        lines.addValidators(1, target);
        QVERIFY(target.ifNoneMatch.isEmpty());

        // An edit still makes a line being checked again wait anew.
        const quint64 third = lines.recheck(1);
        table.SetCell(lomtrak::kPath, 1, "http://elsewhere/a.jpg");
        QCOMPARE(lines.rowOf(third), 0);
        QCOMPARE(lines.line(1).state, CameraLines::State::Waiting);
        QCOMPARE(lines.line(1).status, QStringLiteral("Čeká"));
    }

    // What a line shows after a second answer, and when its picture last changed.
    void secondAnswer_data() {
        QTest::addColumn<CameraOutcome>("second");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QByteArray>("thumbnail");
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<bool>("changed");
        QTest::newRow("304 keeps the picture")
            << NotModified() << "Odpovídá: 1" << QByteArray("t1") << QByteArray("e1") << false;
        QTest::newRow("the same bytes again")
            << Answer("Odpovídá: 2", "t1", "h1", "e1") << "Odpovídá: 2" << QByteArray("t1")
            << QByteArray("e1") << false;
        QTest::newRow("another picture") << Answer("Odpovídá: 2", "t2", "h2", "e2") << "Odpovídá: 2"
                                         << QByteArray("t2") << QByteArray("e2") << true;
        QTest::newRow("another picture, no hash given")
            << Answer("Odpovídá: 2", "t2", "") << "Odpovídá: 2" << QByteArray("t2") << QByteArray()
            << true;
        QTest::newRow("unreachable")
            << CameraOutcome::Of(State::Unreachable, "Nedostupná: HTTP 503")
            << "Nedostupná: HTTP 503" << QByteArray() << QByteArray() << false;
    }
    void secondAnswer() {
        QFETCH(CameraOutcome, second);
        QFETCH(QString, status);
        QFETCH(QByteArray, thumbnail);
        QFETCH(QByteArray, etag);
        QFETCH(bool, changed);
        EntryTable table;
        TextCodec codec;
        StandingClock clock;
        Fill(table, 1);
        CameraLines lines(table, codec);
        lines.setClock(clock.clock);
        lines.renewAll();
        const QModelIndex change = lines.index(0, CameraLines::kChangeColumn);
        QCOMPARE(change.data().toString(), QString());
        lines.setOutcome(lines.line(1).id, Answer("Odpovídá: 1", "t1", "h1", "e1"));
        QCOMPARE(change.data().toString(), QStringLiteral("14:05:09"));

        clock.later(51);
        lines.setOutcome(lines.recheck(1), second);
        QCOMPARE(lines.line(1).status, status);
        QCOMPARE(lines.line(1).thumbnail, thumbnail);
        QCOMPARE(lines.line(1).etag, etag);
        QCOMPARE(change.data().toString(), changed ? "14:06:00" : "14:05:09");
        // A day later the change tells its date.
        clock.later(0, 1);
        QCOMPARE(change.data().toString(), changed ? "7. 3. 14:06:00" : "7. 3. 14:05:09");
    }

    // One proxy filters and orders the lines for both views, inside the model contract while
    // lines change under it.
    void filterAndOrderFollowChangingLines() {
        EntryTable table;
        TextCodec codec;
        Fill(table, 5);
        CameraLines lines(table, codec);
        CameraLinesFilter shown(lines);
        QAbstractItemModelTester tester(&shown,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        lines.renewAll();
        const auto answer = [&](int row, State state) {
            lines.setOutcome(
                lines.line(row).id,
                state == State::Answers
                    ? Answer("Odpovídá", "t", "h")
                    : CameraOutcome::Of(state, state == State::Unreachable ? "Nedostupná: x"
                                                                           : "Nekontroluje se: y"));
        };
        table.SetCell(lomtrak::kName, 1, "Zbraslav");
        table.SetCell(lomtrak::kName, 4, *codec.Encode(QStringLiteral("Čakovice")));
        answer(1, State::Unreachable);
        answer(2, State::Answers);
        answer(3, State::Skipped);
        answer(4, State::Unreachable);
        // Row 5 waits.

        shown.sort(CameraLines::kStatusColumn, Qt::AscendingOrder);
        QCOMPARE(Shown(shown), (QStringList{"Čakovice", "Zbraslav", "name5", "name2", "name3"}));
        shown.setShow(CameraLinesFilter::Show::Problems);
        QCOMPARE(Shown(shown), (QStringList{"Čakovice", "Zbraslav"}));
        QCOMPARE(shown.rowOf(shown.index(0, 0)), 4);

        // A line that becomes a problem takes its place; one that answers leaves.
        answer(5, State::Unreachable);
        lines.setOutcome(lines.recheck(1), Answer("Odpovídá", "t", "h"));
        QCOMPARE(Shown(shown), (QStringList{"Čakovice", "name5"}));
        shown.setShow(CameraLinesFilter::Show::Answering);
        QCOMPARE(Shown(shown), (QStringList{"name2", "Zbraslav"}));

        // Row commands under a sorted, filtered proxy.
        shown.setShow(CameraLinesFilter::Show::All);
        shown.sort(CameraLines::kNameColumn, Qt::DescendingOrder);
        table.SetGridClicked(true);
        table.MoveCurrentCell(lomtrak::kName, 2);
        table.InsertRow();
        table.SetCell(lomtrak::kName, 2, *codec.Encode(QStringLiteral("Anděl")));
        QCOMPARE(Shown(shown),
                 (QStringList{"Zbraslav", "name5", "name3", "name2", "Čakovice", "Anděl"}));
        table.MoveCurrentCell(lomtrak::kName, 1);
        table.MoveCurrentRow(+1);
        table.DeleteRow();  // Zbraslav, moved to row 2
        QCOMPARE(Shown(shown), (QStringList{"name5", "name3", "name2", "Čakovice", "Anděl"}));
        // Without a sort column, the list's order.
        shown.sort(-1);
        QCOMPARE(Shown(shown), (QStringList{"Anděl", "name2", "name3", "Čakovice", "name5"}));
    }
};

QTEST_MAIN(CameraLinesTest)
#include "camera_lines_test.moc"
