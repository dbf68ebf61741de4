// The camera history in the window "Kontrola kamer": the lines' columns Naposledy OK and
// Dostupnost and their order, the 24-hour strip's colours, the outcomes recorded and read back
// in batches, the placeholder marks of the context menu, Uložit přehled, and Vymazat historii
// kamer; against an in-memory history where the rows must be exact, and against the camera
// module's real history with servers on loopback addresses.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "CameraServers.h"
#include "Control.h"
#include "FakeDialogs.h"
#include "IniFixture.h"
#include "OpenWindow.h"
#include "core/entry_table.h"
#include "ui/cameras/CameraCheckWindow.h"
#include "ui/cameras/CameraDelegates.h"
#include "ui/cameras/CameraHistoryLink.h"
#include "ui/cameras/CameraLines.h"
#include "ui/cameras/CameraLinesFilter.h"
#include "ui/cameras/CameraStripDelegate.h"
#include "ui/grid/EntryGrid.h"
#include "ui/main/Unit1.h"
#include "ui/modules/CameraHistory.h"
#include "ui/program/TextCodec.h"

using lomtrak::CameraHistoryState;
using lomtrak::EntryTable;
using lomtrak::HourStrip;
using lomtrak::ui::CameraCheckWindow;
using lomtrak::ui::CameraHistory;
using lomtrak::ui::CameraHistoryLink;
using lomtrak::ui::CameraHistoryRecord;
using lomtrak::ui::CameraHistoryRow;
using lomtrak::ui::CameraLines;
using lomtrak::ui::CameraOutcome;
using lomtrak::ui::Dialogs;
using lomtrak::ui::TextCodec;
using lomtrak::ui::TMain;
using lomtrak::ui::test::CameraServer;
using lomtrak::ui::test::Control;
using lomtrak::ui::test::Entry;
using lomtrak::ui::test::FakeDialogs;

Q_DECLARE_METATYPE(HourStrip)

namespace {

// A history in memory: rows as the test sets them, and what the lines recorded and read.
class FakeHistory : public CameraHistory {
public:
    bool keeps() const override { return true; }
    void record(const CameraHistoryRecord& record) override { records.append(record); }
    void read(const QStringList& addresses, QObject* context, RowsDone done) override {
        reads.append(addresses);
        QList<CameraHistoryRow> found;
        for (const QString& address : addresses) found.append(rows.value(address));
        QTimer::singleShot(0, context, [done, found] { done(found); });
    }
    void markPlaceholder(const QByteArray& hash) override { marks.insert(hash); }
    void unmarkPlaceholder(const QByteArray& hash) override { marks.remove(hash); }
    bool isPlaceholder(const QByteArray& hash) const override { return marks.contains(hash); }
    void clear() override { rows.clear(); }

    QHash<QString, CameraHistoryRow> rows;
    QList<CameraHistoryRecord> records;
    QList<QStringList> reads;
    QSet<QByteArray> marks;
};

// 7. 3. 2024 12:00 local time: "today" for the lines' times.
qint64 Noon() { return QDateTime(QDate(2024, 3, 7), QTime(12, 0)).toMSecsSinceEpoch(); }
constexpr qint64 kHourMs = 3600 * 1000;

void Fill(EntryTable& table, int entries) {
    table.WriteHeadings();
    table.SetRowCount(entries + 1);
    for (int n = 1; n <= entries; ++n) {
        table.SetCell(lomtrak::kNumber, n, std::to_string(n));
        table.SetCell(lomtrak::kName, n, "cam" + std::to_string(n));
        table.SetCell(lomtrak::kPath, n, "http://cam" + std::to_string(n) + "/a.jpg");
    }
}

QString Address(int n) { return QStringLiteral("http://cam%1/a.jpg").arg(n); }

CameraHistoryRow Row(std::optional<qint64> lastOk, std::optional<int> share) {
    CameraHistoryRow row;
    row.lastOkMs = lastOk;
    row.availability24h = share;
    row.checks = share ? 10 : 0;
    return row;
}

// The lines of `entries` rows over a fake history, read once.
struct Lines {
    EntryTable table;
    TextCodec codec;
    FakeHistory history;
    std::unique_ptr<CameraLines> lines;
    std::unique_ptr<CameraHistoryLink> link;
    lomtrak::Clock clock = [] {
        const QDateTime noon = QDateTime::fromMSecsSinceEpoch(Noon());
        lomtrak::Moment moment;
        moment.year = noon.date().year();
        moment.month = noon.date().month();
        moment.day = noon.date().day();
        moment.hour = noon.time().hour();
        moment.unixTime = Noon() / 1000;
        return moment;
    };

    explicit Lines(int entries) {
        Fill(table, entries);
        lines = std::make_unique<CameraLines>(table, codec);
        // The answers are judged at the moment they are recorded.
        lines->setClock(clock);
        link = std::make_unique<CameraHistoryLink>(*lines, codec);
        link->setHistory(&history, [] { return Noon(); });
        lines->renewAll();
    }
    bool read() {
        QSignalSpy spy(link.get(), &CameraHistoryLink::rowsRead);
        link->readAll();
        return spy.wait(5000);
    }
    QString cell(int row, int column) const {
        return lines->index(row - 1, column).data().toString();
    }
};

QByteArray Hash(char c) { return QByteArray(32, c); }

CameraOutcome Answer(const QByteArray& hash) {
    CameraOutcome outcome = CameraOutcome::Of(CameraOutcome::State::Answers,
                                              QStringLiteral("Odpovídá: JPEG 320 × 240, 9 kB"));
    outcome.httpStatus = 200;
    outcome.milliseconds = 12;
    outcome.bytes = 9000;
    outcome.pictureHash = hash;
    outcome.etag = "\"v1\"";
    outcome.lastModifiedTime = QDateTime::fromMSecsSinceEpoch(Noon() - kHourMs);
    return outcome;
}

const char kSentinel[] = "Heslo9Strazce";

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class CameraHistoryWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString folder_;  // the history's, in the tests' own AppLocalDataLocation
    std::unique_ptr<CameraServer> server_;
    std::unique_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<TMain> window_;

    TMain& open(const QList<Entry>& entries) {
        const QString path =
            lomtrak::ui::test::WriteIni(dir_.filePath(QStringLiteral("list.ini")), entries);
        window_.reset();
        dialogs_ = std::make_unique<FakeDialogs>();
        window_ = lomtrak::ui::test::OpenWindow(path, dialogs_.get());
        return *window_;
    }
    CameraCheckWindow* checkWindow() {
        return window_->findChild<CameraCheckWindow*>(QStringLiteral("KontrolaKamer"));
    }
    QTableView* view() { return Control<QTableView>(*checkWindow(), "TabulkaKamer"); }
    QString cell(int row, int column) {
        return view()->model()->index(row - 1, column).data().toString();
    }
    QVariant cellData(int row, int column, int role) {
        return view()->model()->index(row - 1, column).data(role);
    }
    bool checked() {
        const CameraLines& lines = *checkWindow()->findChild<CameraLines*>();
        return lines.counts().waiting == 0;
    }
    // Opens the window by its command and waits for every answer.
    void checkAll() {
        Control<QAction>(*window_, "Zkontrolovatkamery1")->trigger();
        QVERIFY(checkWindow() != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(checked(), 10'000);
    }
    QString secretUrl() const {
        QString url = server_->url("/private.jpg");
        return url.replace("http://", QStringLiteral("http://user:%1@").arg(kSentinel));
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        folder_ = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QVERIFY(dir_.isValid());
        server_ = std::make_unique<CameraServer>();
        QVERIFY(server_->listening());
    }

    void init() {
        window_.reset();
        QDir(folder_).removeRecursively();
        QVERIFY(QDir().mkpath(folder_));
    }

    void cleanup() { window_.reset(); }

    // What each column shows of the rows read, and how a sort by it orders the lines: never
    // and no checks before any time and any share, times and shares by value, not by text.
    void columnsShowAndSort_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("Naposledy OK, oldest first")
            << int(CameraLines::kLastOkColumn) << Qt::AscendingOrder << QList<int>{2, 4, 1, 3};
        QTest::newRow("Naposledy OK, latest first")
            << int(CameraLines::kLastOkColumn) << Qt::DescendingOrder << QList<int>{3, 1, 4, 2};
        QTest::newRow("Dostupnost, lowest first") << int(CameraLines::kAvailabilityColumn)
                                                  << Qt::AscendingOrder << QList<int>{2, 3, 1, 4};
        QTest::newRow("Dostupnost, highest first") << int(CameraLines::kAvailabilityColumn)
                                                   << Qt::DescendingOrder << QList<int>{4, 1, 3, 2};
    }
    void columnsShowAndSort() {
        QFETCH(int, column);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QList<int>, rows);
        Lines l(4);
        QAbstractItemModelTester tester(l.lines.get(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        l.history.rows[Address(1)] = Row(Noon() - 3 * kHourMs, 97);
        l.history.rows[Address(3)] = Row(Noon() - kHourMs + 5000, 5);
        l.history.rows[Address(4)] = Row(Noon() - 48 * kHourMs, 100);
        QCOMPARE(l.cell(1, CameraLines::kLastOkColumn), QStringLiteral("nikdy"));
        QSignalSpy changed(l.lines.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(l.read());
        QCOMPARE(l.history.reads.size(), 1);
        QCOMPARE(l.history.reads[0], (QStringList{Address(1), Address(2), Address(3), Address(4)}));
        QCOMPARE(changed.size(), 1);  // one notice for the whole list

        QCOMPARE(l.cell(1, CameraLines::kLastOkColumn), QStringLiteral("09:00:00"));
        QCOMPARE(l.cell(2, CameraLines::kLastOkColumn), QStringLiteral("nikdy"));
        QCOMPARE(l.cell(3, CameraLines::kLastOkColumn), QStringLiteral("11:00:05"));
        QCOMPARE(l.cell(4, CameraLines::kLastOkColumn), QStringLiteral("5. 3. 2024 12:00:00"));
        QCOMPARE(l.cell(1, CameraLines::kAvailabilityColumn), QStringLiteral("97 %"));
        QCOMPARE(l.cell(2, CameraLines::kAvailabilityColumn), QStringLiteral("–"));
        QCOMPARE(l.cell(4, CameraLines::kAvailabilityColumn), QStringLiteral("100 %"));
        QCOMPARE(l.lines->headerData(column, Qt::Horizontal).toString(),
                 column == CameraLines::kLastOkColumn ? QStringLiteral("Naposledy OK")
                                                      : QStringLiteral("Dostupnost"));

        // Through the window's own filter and order.
        lomtrak::ui::CameraLinesFilter sorted(*l.lines);
        sorted.sort(column, order);
        QList<int> shown;
        for (int r = 0; r < sorted.rowCount(); ++r) {
            shown.append(sorted.index(r, CameraLines::kRowColumn).data().toInt());
        }
        QCOMPARE(shown, rows);
    }

    // Every outcome a line waits for is recorded with what it carried; the outcomes of a pass
    // are read back in one read; a marked picture makes the line a placeholder, a 304 too.
    void outcomesAreRecordedAndReadTogether() {
        constexpr int kRows = 600;
        Lines l(kRows);
        QVERIFY(l.read());
        const quint64 gone = l.lines->line(2).id;
        l.lines->renew(2);  // the result for its old check comes too late
        l.history.marks.insert(Hash('p'));
        for (int row = 1; row <= kRows; ++row) {
            CameraOutcome outcome;
            if (row == 3) {
                outcome = CameraOutcome::Of(CameraOutcome::State::Unreachable,
                                            QStringLiteral("Nedostupná: HTTP 404 Not Found"));
                outcome.httpStatus = 404;
            } else {
                outcome = Answer(row == 4 ? Hash('p') : Hash('a'));
            }
            l.link->take(l.lines->line(row).id, outcome);
        }
        QCOMPARE(l.history.records.size(), kRows);
        l.link->take(gone, Answer(Hash('a')));
        QCOMPARE(l.history.records.size(), kRows);

        const CameraHistoryRecord& first = l.history.records[0];
        QCOMPARE(first.address, Address(1));
        QCOMPARE(first.timeMs, Noon());
        QCOMPARE(first.state, CameraHistoryState::kAnswers);
        QCOMPARE(first.httpStatus, 200);
        QCOMPARE(first.milliseconds, qint64(12));
        QCOMPARE(first.bytes, qint64(9000));
        QCOMPARE(first.pictureHash, Hash('a'));
        QCOMPARE(first.etag, QByteArray("\"v1\""));
        QCOMPARE(first.lastModifiedMs, Noon() - kHourMs);
        QVERIFY(!first.notModified);
        const CameraHistoryRecord& missing = l.history.records[2];
        QCOMPARE(missing.state, CameraHistoryState::kUnreachable);
        QCOMPARE(missing.reason, QStringLiteral("HTTP 404 Not Found"));
        QCOMPARE(missing.httpStatus, 404);
        QCOMPARE(l.history.records[3].state, CameraHistoryState::kPlaceholder);
        QCOMPARE(l.lines->statusText(4), QStringLiteral("Zástupný obrázek: označený"));
        QCOMPARE(l.lines->statusText(5), Answer(Hash('a')).status);

        QSignalSpy read(l.link.get(), &CameraHistoryLink::rowsRead);
        QVERIFY(read.wait(5000));
        QCOMPARE(l.history.reads.size(), 2);
        QCOMPARE(l.history.reads[1].size(), kRows);

        // A 304 keeps the picture it confirms: still the marked one.
        const quint64 again = l.lines->recheck(4);
        CameraOutcome same = Answer({});
        same.notModified = true;
        l.link->take(again, same);
        QCOMPARE(l.lines->statusText(4), QStringLiteral("Zástupný obrázek: označený"));
        QCOMPARE(l.history.records.last().state, CameraHistoryState::kPlaceholder);
        QVERIFY(l.history.records.last().notModified);
    }

    // A picture the history has seen for hours goes on where it stands: the next answer with
    // it freezes the line "since" the history's first sighting, and Změna tells the history's
    // change; a line that has answered itself is not seeded again.
    void freshnessGoesOnFromTheHistory() {
        Lines l(2);
        for (int n : {1, 2}) {
            CameraHistoryRow row;
            row.pictureHash = Hash('f');
            row.firstSeenMs = Noon() - 3 * kHourMs;
            row.changedMs = Noon() - 3 * kHourMs;
            row.sameCount = 5;
            l.history.rows.insert(Address(n), row);
        }
        l.link->take(l.lines->line(2).id, Answer(Hash('g')));
        QVERIFY(l.read());
        QCOMPARE(l.cell(1, CameraLines::kChangeColumn), QStringLiteral("09:00:00"));
        l.link->take(l.lines->line(1).id, Answer(Hash('f')));
        QCOMPARE(l.lines->line(1).state, CameraLines::State::Frozen);
        QCOMPARE(l.lines->statusText(1), QStringLiteral("Zamrzlá: stejný obrázek od 09:00"));
        QCOMPARE(l.history.records.last().run->firstSeen, Noon() - 3 * kHourMs);
        QCOMPARE(l.history.records.last().run->sameCount, 6);
        QCOMPARE(l.lines->line(2).state, CameraLines::State::Answers);
    }

    // One mark per hour in its state's colour, grey without checks, the oldest hour on the
    // left; in a painting of its own and in the table's cell.
    void stripColours_data() {
        QTest::addColumn<HourStrip>("strip");
        HourStrip every;
        for (int state = 0; state < lomtrak::kCameraHistoryStates; ++state) {
            every[2 * state + 1] = static_cast<CameraHistoryState>(state);
        }
        QTest::newRow("every state") << every;
        HourStrip now;
        now[23] = CameraHistoryState::kUnreachable;
        QTest::newRow("only the last hour") << now;
        QTest::newRow("no checks") << HourStrip{};
    }
    void stripColours() {
        QFETCH(HourStrip, strip);
        QSet<QRgb> colours;
        for (int state = 0; state < lomtrak::kCameraHistoryStates; ++state) {
            colours.insert(lomtrak::ui::HourColour(static_cast<CameraHistoryState>(state)).rgb());
        }
        const QColor grey = lomtrak::ui::HourColour(std::nullopt);
        colours.insert(grey.rgb());
        QCOMPARE(colours.size(), lomtrak::kCameraHistoryStates + 1);
        QVERIFY(grey.red() == grey.green() && grey.green() == grey.blue());

        QImage image(240, 12, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            lomtrak::ui::PaintHourStrip(painter, image.rect(), strip);
        }
        // The table's cell: 24 marks, left to right, across its middle.
        QStandardItemModel model(1, 1);
        model.setData(model.index(0, 0), lomtrak::ui::StripCodes(strip), CameraLines::kStripRole);
        QImage cell(160, 24, QImage::Format_RGB32);
        cell.fill(Qt::black);
        {
            QPainter painter(&cell);
            QStyleOptionViewItem option;
            option.rect = cell.rect();
            lomtrak::ui::CameraStripDelegate delegate;
            delegate.paint(&painter, option, model.index(0, 0));
        }
        QList<QRgb> marks;
        for (int x = 0; x < cell.width(); ++x) {
            const QRgb pixel = cell.pixel(x, cell.height() / 2);
            if (pixel != QColor(Qt::black).rgb() &&
                (x == 0 || cell.pixel(x - 1, cell.height() / 2) != pixel)) {
                marks.append(pixel);
            }
        }
        QCOMPARE(marks.size(), lomtrak::kDayHours);

        // A tile of the wall: the strip along its foot, under the name.
        QStandardItemModel tiles(1, CameraLines::kColumnCount);
        const QModelIndex tileIndex = tiles.index(0, CameraLines::kPictureColumn);
        tiles.setData(tileIndex, lomtrak::ui::StripCodes(strip), CameraLines::kStripRole);
        lomtrak::ui::CameraTileDelegate tileDelegate(QSize(160, 120), nullptr);
        QStyleOptionViewItem tileOption;
        tileOption.palette = QApplication::palette();
        tileOption.font = QApplication::font();
        tileOption.fontMetrics = QFontMetrics(QApplication::font());
        tileOption.rect = QRect(QPoint(), tileDelegate.sizeHint(tileOption, tileIndex));
        QImage tile(tileOption.rect.size(), QImage::Format_RGB32);
        tile.fill(Qt::black);
        {
            QPainter painter(&tile);
            tileDelegate.paint(&painter, tileOption, tileIndex);
        }
        QList<QRgb> tileMarks;
        const int foot = tile.height() - 1 - 3 - 4 - 3;  // the frame, the padding, mid-strip
        for (int x = 1; x < tile.width(); ++x) {
            const QRgb pixel = tile.pixel(x, foot);
            for (int hour = 0; hour < lomtrak::kDayHours; ++hour) {
                if (pixel == lomtrak::ui::HourColour(strip[hour]).rgb() &&
                    tile.pixel(x - 1, foot) != pixel) {
                    tileMarks.append(pixel);
                    break;
                }
            }
        }
        QCOMPARE(cell.pixel(cell.width() / 2, 1), QColor(Qt::black).rgb());

        QList<QRgb> expected, centres, edges;
        for (int hour = 0; hour < lomtrak::kDayHours; ++hour) {
            expected.append(lomtrak::ui::HourColour(strip[hour]).rgb());
            const QRect mark = lomtrak::ui::HourMark(image.rect(), hour);
            centres.append(image.pixel(mark.center()));
            edges.append(image.pixel(mark.topLeft()));
        }
        QCOMPARE(centres, expected);
        QCOMPARE(edges, expected);
        QCOMPARE(marks, expected);
        QCOMPARE(tileMarks, expected);
        // A pixel apart, so that neighbouring hours of one state still read as hours.
        QCOMPARE(image.pixel(lomtrak::ui::HourMark(image.rect(), 1).right() + 1, 6),
                 QColor(Qt::black).rgb());
    }

    // Open, check, close, open: what the history kept is there, in a new window and after a
    // new start of the program, while the camera no longer answers; no byte of the history's
    // files holds a password.
    void historySurvivesANewWindow() {
        auto gone = std::make_unique<CameraServer>();
        const QList<Entry> list = {{"Most", gone->url("/cam.jpg"), "", ""},
                                   {"Dvůr", secretUrl(), "", ""},
                                   {"Prázdná", "", "", ""}};
        open(list);
        checkAll();
        QTRY_COMPARE(cell(2, CameraLines::kAvailabilityColumn), QStringLiteral("0 %"));
        QTRY_COMPARE(cell(1, CameraLines::kAvailabilityColumn), QStringLiteral("100 %"));
        const qint64 lastOk =
            cellData(1, CameraLines::kLastOkColumn, CameraLines::kSortRole).toLongLong();
        QVERIFY(std::abs(lastOk - QDateTime::currentMSecsSinceEpoch()) < 60'000);
        QCOMPARE(cell(1, CameraLines::kLastOkColumn),
                 QDateTime::fromMSecsSinceEpoch(lastOk).toString("hh:mm:ss"));
        QCOMPARE(cell(2, CameraLines::kLastOkColumn), QStringLiteral("nikdy"));
        const QByteArray strip =
            cellData(2, CameraLines::kStatusColumn, CameraLines::kStripRole).toByteArray();
        QCOMPARE(strip.size(), 24);
        QCOMPARE(strip.back(), char(CameraHistoryState::kUnreachable));
        QCOMPARE(strip.front(), lomtrak::ui::kNoCheckCode);
        QCOMPARE(
            cellData(1, CameraLines::kStripColumn, CameraLines::kStripRole).toByteArray().back(),
            char(CameraHistoryState::kAnswers));

        checkWindow()->close();
        QTRY_VERIFY(checkWindow() == nullptr);
        gone.reset();
        checkAll();
        QVERIFY(cell(1, CameraLines::kStatusColumn).startsWith("Nedostupná"));
        QTRY_COMPARE(cell(1, CameraLines::kAvailabilityColumn), QStringLiteral("50 %"));
        QCOMPARE(cellData(1, CameraLines::kLastOkColumn, CameraLines::kSortRole).toLongLong(),
                 lastOk);

        // A new start of the program reads the same file.
        window_.reset();
        open(list);
        checkAll();
        QTRY_COMPARE(cell(1, CameraLines::kAvailabilityColumn), QStringLiteral("33 %"));
        QCOMPARE(cellData(1, CameraLines::kLastOkColumn, CameraLines::kSortRole).toLongLong(),
                 lastOk);
        QVERIFY(dialogs_->shown.isEmpty());

        window_.reset();  // writes what is queued and closes the database
        const QStringList files = QDir(folder_).entryList(QDir::Files);
        QVERIFY2(files.contains(QStringLiteral("kamery.sqlite")), qPrintable(files.join(' ')));
        for (const QString& file : files) {
            QVERIFY2(!FileBytes(QDir(folder_).filePath(file)).contains(kSentinel),
                     qPrintable(file));
        }
    }

    // The report: UTF-8 with its mark, ';' between fields, CR LF, a line per row, and no
    // password; a file that cannot be written is named in a message box.
    void reportOfEveryRow() {
        open({{"Most", server_->url("/cam.jpg"), "", ""},
              {"Dvůr; zadní", secretUrl(), "", ""},
              {"Prázdná", "", "", ""}});
        checkAll();
        QTRY_COMPARE(cell(1, CameraLines::kAvailabilityColumn), QStringLiteral("100 %"));
        QTRY_COMPARE(cell(2, CameraLines::kAvailabilityColumn), QStringLiteral("0 %"));
        const QString path = dir_.filePath(QStringLiteral("přehled.csv"));
        dialogs_->files << path;
        QTest::mouseClick(Control<QPushButton>(*checkWindow(), "UlozitPrehled"), Qt::LeftButton);
        QVERIFY(dialogs_->shown.isEmpty());
        const QByteArray bytes = FileBytes(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!bytes.contains(kSentinel));
        QVERIFY(bytes.contains(":***@"));
        const QList<QByteArray> lines = bytes.mid(3).split('\n');
        QCOMPARE(lines.size(), 5);  // a heading, three rows and nothing after the last CR LF
        QCOMPARE(lines[0], QString("řádek;název;adresa;stav;naposledy OK;dostupnost 24 h;"
                                   "dostupnost 7 dní;počet kontrol\r")
                               .toUtf8());
        QVERIFY(lines[1].startsWith(("1;Most;" + server_->url("/cam.jpg") + ";Odpovídá").toUtf8()));
        QVERIFY2(lines[1].endsWith(";100 %;100 %;1\r"), lines[1].constData());
        QVERIFY2(lines[2].startsWith("2;\"Dvůr; zadní\";"), lines[2].constData());
        QVERIFY2(lines[3].startsWith("3;Prázdná;;Nekontroluje se: bez cesty;nikdy;"),
                 lines[3].constData());
        QVERIFY(lines[4].isEmpty());

        const QString nowhere = dir_.filePath(QStringLiteral("chybí/přehled.csv"));
        dialogs_->files << nowhere;
        QTest::mouseClick(Control<QPushButton>(*checkWindow(), "UlozitPrehled"), Qt::LeftButton);
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Error);
        QVERIFY2(dialogs_->shown[0].text.contains(nowhere), qPrintable(dialogs_->shown[0].text));
    }

    // Marking a line's picture makes every line showing it a placeholder at once, and every
    // line answering with it from then on; unmarking ends it.
    void contextMenuMarksAndUnmarks() {
        open({{"Most", server_->url("/cam.jpg"), "", ""},
              {"Dvůr", server_->url("/stamp/1.jpg"), "", ""},
              {"Prázdná", "", "", ""}});
        checkAll();
        QAction* mark = Control<QAction>(*checkWindow(), "OznacitZastupny");
        QAction* unmark = Control<QAction>(*checkWindow(), "ZrusitZastupny");
        QCOMPARE(mark->text(), QStringLiteral("Označit jako zástupný obrázek"));
        QCOMPARE(unmark->text(), QStringLiteral("Zrušit označení zástupného obrázku"));
        for (const char* name : {"TabulkaKamer", "StenaKamer"}) {
            auto* lines = Control<QAbstractItemView>(*checkWindow(), name);
            QVERIFY(lines->actions().contains(mark) && lines->actions().contains(unmark));
            QCOMPARE(lines->contextMenuPolicy(), Qt::ActionsContextMenu);
        }
        view()->setCurrentIndex(view()->model()->index(2, 0));
        QVERIFY(!mark->isEnabled());  // no picture
        QVERIFY(!unmark->isEnabled());

        view()->setCurrentIndex(view()->model()->index(0, 0));
        QVERIFY(mark->isEnabled());
        QVERIFY(!unmark->isEnabled());
        const QString marked = QStringLiteral("Zástupný obrázek: označený");
        mark->trigger();
        QTRY_COMPARE(cell(1, CameraLines::kStatusColumn), marked);
        QCOMPARE(cell(2, CameraLines::kStatusColumn), marked);
        QTRY_COMPARE(cell(1, CameraLines::kAvailabilityColumn), QStringLiteral("50 %"));

        // The wall's menu acts on its current tile.
        Control<QPushButton>(*checkWindow(), "Znovu")->click();
        QTRY_COMPARE(cell(2, CameraLines::kStatusColumn), marked);
        Control<QCheckBox>(*checkWindow(), "Stena")->setChecked(true);
        auto* wall = Control<QListView>(*checkWindow(), "StenaKamer");
        QVERIFY(wall->isVisible());
        wall->setCurrentIndex(wall->model()->index(1, CameraLines::kPictureColumn));
        QVERIFY(!mark->isEnabled());
        QVERIFY(unmark->isEnabled());
        unmark->trigger();
        QTRY_VERIFY(cell(2, CameraLines::kStatusColumn).startsWith("Odpovídá"));
        QVERIFY(mark->isEnabled());
        QVERIFY(cell(1, CameraLines::kStatusColumn).startsWith("Odpovídá"));
        // The next answers know the mark is gone.
        Control<QPushButton>(*checkWindow(), "Znovu")->click();
        QTRY_VERIFY(checked());
        QVERIFY(cell(1, CameraLines::kStatusColumn).startsWith("Odpovídá"));
        QVERIFY(cell(2, CameraLines::kStatusColumn).startsWith("Odpovídá"));
    }

    // Úpravy › Vymazat historii kamer asks first; No keeps the history, Yes empties it.
    void clearAsksFirst_data() {
        QTest::addColumn<Dialogs::Answer>("answer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("No keeps") << Dialogs::Answer::No << true;
        QTest::newRow("Yes empties") << Dialogs::Answer::Yes << false;
    }
    void clearAsksFirst() {
        QFETCH(Dialogs::Answer, answer);
        QFETCH(bool, kept);
        TMain& w = open({{"Most", server_->url("/cam.jpg"), "", ""}});
        checkAll();
        QAction* clear = Control<QAction>(w, "Vymazathistoriikamer1");
        QCOMPARE(clear->text(), QStringLiteral("Vymazat historii kamer"));
        dialogs_->answers << answer;
        clear->trigger();
        QCOMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Confirmation);
        QCOMPARE(dialogs_->shown[0].text, QStringLiteral("Vymazat historii všech kamer?"));
        QCOMPARE(dialogs_->shown[0].buttons, Dialogs::Buttons::YesNoDefaultNo);

        // Whatever was answered, the window reads the history anew.
        QSignalSpy read(checkWindow()->findChild<CameraHistoryLink*>(),
                        &CameraHistoryLink::rowsRead);
        checkWindow()->readHistory();
        QVERIFY(read.wait(5000));
        QCOMPARE(cell(1, CameraLines::kLastOkColumn) != QStringLiteral("nikdy"), kept);
        QCOMPARE(cell(1, CameraLines::kAvailabilityColumn),
                 kept ? QStringLiteral("100 %") : QStringLiteral("–"));
    }

    // The real message box of that question: Enter answers No.
    void realQuestionDefaultsToNo_data() {
        QTest::addColumn<Dialogs::Buttons>("buttons");
        QTest::addColumn<QString>("defaultButton");
        QTest::newRow("Yes/No") << Dialogs::Buttons::YesNo << "&Yes";
        QTest::newRow("Yes/No, No default") << Dialogs::Buttons::YesNoDefaultNo << "&No";
    }
    void realQuestionDefaultsToNo() {
        QFETCH(Dialogs::Buttons, buttons);
        QFETCH(QString, defaultButton);
        lomtrak::ui::QtDialogs dialogs;
        QString seen;
        QTimer::singleShot(0, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            seen = box->defaultButton() != nullptr ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const Dialogs::Answer answer =
            dialogs.Message(nullptr, Dialogs::Kind::Confirmation,
                            QStringLiteral("Vymazat historii všech kamer?"), buttons);
        QCOMPARE(seen, defaultButton);
        QCOMPARE(answer, defaultButton == "&No" ? Dialogs::Answer::No : Dialogs::Answer::Yes);
    }

    // A damaged history is set aside with one message, however often the window opens, and
    // the check goes on with a new history.
    void damagedHistoryIsToldOnce() {
        QFile damaged(QDir(folder_).filePath(QStringLiteral("kamery.sqlite")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, '\x5A'));
        damaged.close();
        open({{"Most", server_->url("/cam.jpg"), "", ""}});
        checkAll();
        QTRY_COMPARE(dialogs_->shown.size(), 1);
        QCOMPARE(dialogs_->shown[0].kind, Dialogs::Kind::Warning);
        QVERIFY2(dialogs_->shown[0].text.contains("kamery.sqlite"),
                 qPrintable(dialogs_->shown[0].text));
        QTRY_COMPARE(cell(1, CameraLines::kAvailabilityColumn), QStringLiteral("100 %"));
        checkWindow()->close();
        QTRY_VERIFY(checkWindow() == nullptr);
        checkAll();
        QTRY_COMPARE(cell(1, CameraLines::kAvailabilityColumn), QStringLiteral("100 %"));
        QCOMPARE(dialogs_->shown.size(), 1);
        const QStringList aside = QDir(folder_).entryList({"kamery.sqlite.poskozeny-*"});
        QCOMPARE(aside.size(), 1);
    }
};

QTEST_MAIN(CameraHistoryWindowTest)
#include "camera_history_window_test.moc"
