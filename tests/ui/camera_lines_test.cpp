// The camera check's lines as a model: they follow the entry table's row commands inside the
// Qt model contract, and tell which checks went stale or away; what a line keeps when it is
// checked again; the verdicts on frozen, stale and placeholder pictures; and the filter and
// order the window's views show them in.
#include <QAbstractItemModelTester>
#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <set>
#include <string>
#include <vector>

#include "GeneratedPictures.h"
#include "core/entry_table.h"
#include "core/picture_fingerprint.h"
#include "tests/fixed_moment.h"
#include "ui/cameras/CameraDelegates.h"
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
using lomtrak::ui::test::Scene;
using lomtrak::ui::test::SceneFrame;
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
    // `seconds` after FixedMoment, within the hour of the day it falls on.
    void at(int seconds) {
        now = lomtrak::test::FixedMoment();
        later(seconds % 86400, seconds / 86400);
    }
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

QByteArray Sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// What the camera module says of a picture it read: its bytes' hash and its pixels' fingerprint
// (of the luma as decoded at full size).
CameraOutcome PictureAnswer(const QByteArray& bytes, bool withPixels) {
    CameraOutcome outcome =
        CameraOutcome::Of(State::Answers, "Odpovídá: JPEG", "thumb" + bytes.left(8));
    outcome.pictureHash = Sha256(bytes);
    if (withPixels) {
        const QImage luma =
            QImage::fromData(bytes, "JPEG").convertToFormat(QImage::Format_Grayscale8);
        outcome.fingerprint = QByteArray::fromStdString(lomtrak::SerializeFingerprint(
            lomtrak::FingerprintOf(luma.constBits(), luma.width(), luma.height(),
                                   luma.bytesPerLine(), luma.width(), luma.height())));
    }
    return outcome;
}

// One answer of a camera watched every 60 s.
struct Step {
    enum Kind { kBytes, kScene, kNotModified, kFailure };
    int at = 0;  // seconds after FixedMoment
    Kind kind = kBytes;
    int picture = 1;                // kBytes: the same number, the same bytes
    SceneFrame scene = {};          // kScene: a generated street, as a JPEG
    int lastModifiedHoursAgo = -1;  // the answer's Last-Modified; -1: none
};

struct FreshnessCase {
    const char* name;
    std::vector<Step> steps;
    CameraLines::State state;  // after the last step
    const char* status;        // as shown; nullptr: the last answer's own
    const char* change;        // the column Změna
};

constexpr int kClockAt = 14 * 3600 + 5 * 60 + 9;

const std::vector<FreshnessCase>& FreshnessCases() {
    using S = CameraLines::State;
    const auto clock = [](int at) { return Step{at, Step::kScene, 0, {0, 0, kClockAt + at}}; };
    const auto noise = [](int at) { return Step{at, Step::kScene, 0, {0, unsigned(at + 1), -1}}; };
    const auto pan = [](int at) { return Step{at, Step::kScene, 0, {at / 15, 0, -1}}; };
    static const std::vector<FreshnessCase> cases{
        {"3 same answers over 2 intervals",
         {{0}, {60}, {120}},
         S::Frozen,
         "Zamrzlá: stejný obrázek od 14:05",
         "14:05:09"},
        {"3 same answers within 2 intervals", {{0}, {40}, {80}}, S::Answers, nullptr, "14:05:09"},
        {"2 same answers over 2 intervals", {{0}, {120}}, S::Answers, nullptr, "14:05:09"},
        {"304 answers",
         {{0}, {60, Step::kNotModified}, {120, Step::kNotModified}},
         S::Frozen,
         "Zamrzlá: stejný obrázek od 14:05",
         "14:05:09"},
        {"a changed picture ends a freeze",
         {{0}, {60}, {120}, {180, Step::kBytes, 2}},
         S::Answers,
         nullptr,
         "14:08:09"},
        {"an outage neither ends nor extends the run",
         {{0}, {60, Step::kFailure}, {120}, {180}},
         S::Frozen,
         "Zamrzlá: stejný obrázek od 14:05",
         "14:05:09"},
        {"frozen since yesterday",
         {{0}, {86400}, {86460}},
         S::Frozen,
         "Zamrzlá: stejný obrázek od 7. 3. 14:05",
         "7. 3. 14:05:09"},
        {"only a burnt-in clock changes",
         {clock(0), clock(60), clock(120)},
         S::Frozen,
         "Zamrzlá: stejný obrázek od 14:05",
         "14:05:09"},
        {"sensor noise on a still scene",
         {noise(0), noise(60), noise(120)},
         S::Answers,
         nullptr,
         "14:07:09"},
        {"a moving scene", {pan(0), pan(60), pan(120)}, S::Answers, nullptr, "14:07:09"},
        {"Last-Modified over 24 hours ago",
         {{0, Step::kBytes, 1, {}, 25}},
         S::Stale,
         "Stará: obrázek z 6. 3. 2024 13:05",
         "14:05:09"},
        {"Last-Modified within 24 hours",
         {{0, Step::kBytes, 1, {}, 23}},
         S::Answers,
         nullptr,
         "14:05:09"},
    };
    return cases;
}

// A list of cameras answering pictures, each checked through the calls the window makes.
struct WatchedLines {
    EntryTable table;
    TextCodec codec;
    StandingClock clock;
    CameraLines lines{table, codec};

    explicit WatchedLines(int entries) {
        Fill(table, entries);
        lines.setClock(clock.clock);
        lines.setWatchInterval(60'000);
        lines.renewAll();
    }
    // Row `row` answers `outcome` for `address` (a local file when it has no scheme).
    void answer(int row, const CameraOutcome& outcome, const QString& address) {
        const quint64 id = lines.pending(row) ? lines.line(row).id : lines.recheck(row);
        CameraTarget target;
        if (address.contains(QStringLiteral("://"))) {
            target.url = QUrl(address);
        } else {
            target.file = address;
        }
        target.shown = address;
        lines.setTarget(id, target);
        lines.began(id);
        lines.setOutcome(id, outcome);
    }
    QString status(int row) const {
        return lines.index(row - 1, CameraLines::kStatusColumn).data().toString();
    }
};

// A picture the same bytes of which `rows` answer, one row per address.
CameraOutcome Placeholder() { return PictureAnswer("kamera mimo provoz", false); }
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

    // A watched camera's answers, one after another, and the verdict on its picture: as its
    // status, its tint and tooltip in the grid, whether "Jen problémy" shows it and its frame.
    void freshnessOfAWatchedCamera_data() {
        QTest::addColumn<int>("which");
        for (std::size_t n = 0; n < FreshnessCases().size(); ++n) {
            QTest::newRow(FreshnessCases()[n].name) << int(n);
        }
    }
    void freshnessOfAWatchedCamera() {
        QFETCH(int, which);
        const FreshnessCase& c = FreshnessCases()[std::size_t(which)];
        WatchedLines watched(1);
        CameraLines& lines = watched.lines;
        CameraLinesFilter problems(lines);
        problems.setShow(CameraLinesFilter::Show::Problems);
        QString answered;
        for (const Step& step : c.steps) {
            watched.clock.at(step.at);
            CameraOutcome outcome;
            switch (step.kind) {
                case Step::kBytes:
                    outcome = PictureAnswer("picture " + QByteArray::number(step.picture), false);
                    break;
                case Step::kScene:
                    outcome = PictureAnswer(
                        lomtrak::ui::test::Encoded(Scene({640, 360}, step.scene), "JPEG"), true);
                    break;
                case Step::kNotModified:
                    outcome = NotModified();
                    break;
                case Step::kFailure:
                    outcome = CameraOutcome::Of(State::Unreachable, "Nedostupná: HTTP 503");
                    break;
            }
            if (step.lastModifiedHoursAgo >= 0) {
                outcome.lastModifiedTime = QDateTime::fromSecsSinceEpoch(
                    watched.clock.now.unixTime - step.lastModifiedHoursAgo * 3600,
                    QTimeZone::utc());
            }
            if (step.kind != Step::kNotModified) answered = outcome.status;
            watched.answer(1, outcome, QStringLiteral("http://cam1/a.jpg"));
        }
        const QString status = c.status ? QString::fromUtf8(c.status) : answered;
        QCOMPARE(lines.line(1).state, c.state);
        QCOMPARE(watched.status(1), status);
        QCOMPARE(lines.index(0, CameraLines::kChangeColumn).data().toString(),
                 QString::fromUtf8(c.change));
        const bool problem = CameraLines::IsProblem(c.state);
        QCOMPARE(lines.pathTint(1).isValid(), problem);
        QCOMPARE(lines.pathStatus(1), status);
        QCOMPARE(problems.rowCount(), problem ? 1 : 0);
        using lomtrak::ui::CameraTileDelegate;
        QCOMPARE(CameraTileDelegate::FrameColour(int(c.state)) ==
                     CameraTileDelegate::FrameColour(int(CameraLines::State::Unreachable)),
                 problem);
        QCOMPARE(lines.counts().answering, problem ? 0 : 1);
        QCOMPARE(lines.counts().frozen + lines.counts().stale, problem ? 1 : 0);
    }

    // Rows whose current answers are one picture from 3 or more web addresses are
    // placeholders; the same address twice counts once, and a local file never.
    void placeholderNeedsThreeAddresses_data() {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("status");  // of every row; empty: fresh
        QTest::newRow("3 addresses")
            << QStringList{"http://a/1.jpg", "http://b/1.jpg", "https://c/1.jpg"}
            << "Zástupný obrázek: stejný u 3 kamer";
        QTest::newRow("2 addresses") << QStringList{"http://a/1.jpg", "http://b/1.jpg"} << "";
        QTest::newRow("the same address twice")
            << QStringList{"http://a/1.jpg", "http://a/1.jpg", "http://b/1.jpg"} << "";
        QTest::newRow("a local file among them")
            << QStringList{"http://a/1.jpg", "http://b/1.jpg", "/srv/kamery/1.jpg"} << "";
        QTest::newRow("4 addresses, one of them twice")
            << QStringList{"http://a/1.jpg", "http://b/1.jpg", "http://a/1.jpg", "http://c/1.jpg",
                           "http://d/1.jpg"}
            << "Zástupný obrázek: stejný u 4 kamer";
    }
    void placeholderNeedsThreeAddresses() {
        QFETCH(QStringList, addresses);
        QFETCH(QString, status);
        WatchedLines watched(int(addresses.size()));
        for (int row = 1; row <= addresses.size(); ++row) {
            watched.answer(row, Placeholder(), addresses[row - 1]);
        }
        for (int row = 1; row <= addresses.size(); ++row) {
            QCOMPARE(watched.status(row),
                     status.isEmpty() ? QStringLiteral("Odpovídá: JPEG") : status);
            QCOMPARE(watched.lines.pathTint(row).isValid(), !status.isEmpty());
        }
        QCOMPARE(watched.lines.counts().placeholder, status.isEmpty() ? 0 : int(addresses.size()));
    }

    // A placeholder follows the rows' current answers: a row that changes its picture, fails or
    // goes away takes the others below the threshold and back, telling only the rows that share
    // the picture.
    void placeholderFollowsTheCurrentAnswers() {
        WatchedLines watched(40);
        CameraLines& lines = watched.lines;
        QAbstractItemModelTester tester(&lines,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const auto address = [](int row) { return QStringLiteral("http://cam%1/a.jpg").arg(row); };
        for (int row = 4; row <= 40; ++row) {
            watched.answer(row, PictureAnswer("own " + QByteArray::number(row), false),
                           address(row));
        }
        watched.answer(1, Placeholder(), address(1));
        watched.answer(2, Placeholder(), address(2));
        QCOMPARE(lines.counts().placeholder, 0);

        const auto rowsTold = [&](const auto& act) {
            QSignalSpy changed(&lines, &QAbstractItemModel::dataChanged);
            QSignalSpy marks(&lines, &CameraLines::marksChanged);
            act();
            std::set<int> rows;
            for (const QList<QVariant>& signal : changed) {
                const auto from = signal[0].toModelIndex().row() + 1;
                const auto to = signal[1].toModelIndex().row() + 1;
                for (int row = from; row <= to; ++row) rows.insert(row);
            }
            for (const QList<QVariant>& signal : marks) {
                for (int row = signal[0].toInt(); row <= signal[1].toInt(); ++row) {
                    if (rows.count(row) == 0) return std::set<int>{-row};  // a mark untold
                }
            }
            return rows;
        };
        const QString shared = QStringLiteral("Zástupný obrázek: stejný u 3 kamer");
        QCOMPARE(rowsTold([&] { watched.answer(3, Placeholder(), address(3)); }),
                 (std::set<int>{1, 2, 3}));
        for (int row = 1; row <= 3; ++row) QCOMPARE(watched.status(row), shared);
        QCOMPARE(lines.counts().placeholder, 3);
        QCOMPARE(lines.counts().answering, 37);

        // The order of Stav puts them with the problems.
        CameraLinesFilter shown(lines);
        shown.sort(CameraLines::kStatusColumn, Qt::AscendingOrder);
        QCOMPARE(Shown(shown).mid(0, 4), (QStringList{"name1", "name2", "name3", "name4"}));

        // Another picture on row 3: rows 1 and 2 go back to their own answers.
        QCOMPARE(rowsTold([&] { watched.answer(3, PictureAnswer("own 3", false), address(3)); }),
                 (std::set<int>{1, 2, 3}));
        QCOMPARE(watched.status(1), QStringLiteral("Odpovídá: JPEG"));
        QCOMPARE(lines.counts().placeholder, 0);
        watched.answer(3, Placeholder(), address(3));
        watched.answer(4, Placeholder(), address(4));
        QCOMPARE(watched.status(1), QStringLiteral("Zástupný obrázek: stejný u 4 kamer"));

        // A failure: the row has no current picture.
        watched.answer(4, CameraOutcome::Of(State::Unreachable, "Nedostupná: HTTP 503"),
                       address(4));
        QCOMPARE(watched.status(1), shared);
        QCOMPARE(watched.status(4), QStringLiteral("Nedostupná: HTTP 503"));

        // Row 1 goes away, then row 2's path is edited: the rows left share it with 2 addresses.
        lomtrak::EntryTable& table = watched.table;
        table.MoveCurrentCell(lomtrak::kName, 1);
        table.SetGridClicked(true);
        table.DeleteRow();
        QCOMPARE(Name(lines, 1), QStringLiteral("name2"));
        QCOMPARE(watched.status(1), QStringLiteral("Odpovídá: JPEG"));
        QCOMPARE(watched.status(2), QStringLiteral("Odpovídá: JPEG"));
        watched.answer(3, Placeholder(), address(4));  // name4, now row 3
        QCOMPARE(watched.status(1), shared);
        table.SetCell(lomtrak::kPath, 1, "http://elsewhere/a.jpg");
        QCOMPARE(watched.status(1), QStringLiteral("Čeká"));
        QCOMPARE(watched.status(2), QStringLiteral("Odpovídá: JPEG"));
        QCOMPARE(lines.counts().placeholder, 0);
        QCOMPARE(lines.counts().Total(), 39);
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
