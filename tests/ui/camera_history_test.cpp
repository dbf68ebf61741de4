// The camera history's database layer against real SQLite files in temporary folders: what it
// keeps and reads back, retention, migration, marks, clearing, a writer killed mid-transaction,
// damaged and foreign files, a folder that cannot be written, and passwords that never reach a
// byte of the files.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <cstdio>
#include <memory>

#include "cameras/CameraHistoryLog.h"
#include "cameras/CameraHistoryStore.h"
#include "core/camera_report.h"

using namespace lomtrak;
using namespace lomtrak::ui;

namespace {

using State = CameraHistoryState;
constexpr qint64 kSecond = 1000;
constexpr qint64 kHourMs = 3600 * kSecond;
constexpr qint64 kDayMs = 24 * kHourMs;
// 7. 3. 2024 14:00:00 UTC, the start of an hour.
constexpr qint64 kBase = 1709820000 * kSecond;

QByteArray Hash(const char* text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256);
}

CameraHistoryRecord Answer(const QString& address, qint64 timeMs, State state,
                           const QByteArray& hash = {}) {
    CameraHistoryRecord record;
    record.address = address;
    record.timeMs = timeMs;
    record.state = state;
    record.pictureHash = hash;
    record.httpStatus = hash.isEmpty() ? 0 : 200;
    record.milliseconds = 120;
    record.bytes = hash.isEmpty() ? 0 : 35'000;
    return record;
}

// A history in `folder` whose clock the test moves.
struct Opened {
    std::shared_ptr<std::atomic<qint64>> now = std::make_shared<std::atomic<qint64>>(kBase);
    QStringList problems;
    std::unique_ptr<CameraHistoryLog> log;

    void open(const QString& folder, int batchMs = 60'000, CameraHistoryLog::Hooks hooks = {}) {
        CameraHistoryOptions options;
        options.folder = folder;
        options.clock = [now = now] { return now->load(); };
        options.problem = [this](const QString& message) { problems.append(message); };
        options.batchMs = batchMs;
        log = std::make_unique<CameraHistoryLog>(options, std::move(hooks));
    }
};

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A plain connection of the test's own, for what the layer does not show.
class RawDatabase {
public:
    explicit RawDatabase(const QString& file) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
            db.setDatabaseName(file);
            db.open();
        }
    }
    ~RawDatabase() { QSqlDatabase::removeDatabase(name_); }
    QVariant value(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(name_));
        if (!q.exec(sql) || !q.next()) return {};
        return q.value(0);
    }

private:
    QString name_ = QStringLiteral("test-raw");
};

// The child of killedWriterLosesOnlyItsTransaction: records through the real layer in batches
// of `kBatch`, telling on stdout when each transaction begins and when it is committed, until
// it is killed.
constexpr int kBatch = 5000;
int RunWriter(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    CameraHistoryOptions options;
    options.folder = QString::fromLocal8Bit(argv[2]);
    options.clock = [] { return kBase; };
    options.batchMs = 200;
    CameraHistoryLog::Hooks hooks;
    hooks.began = [](int count) {
        std::printf("begin %d\n", count);
        std::fflush(stdout);
    };
    hooks.committed = [](int count) {
        std::printf("commit %d\n", count);
        std::fflush(stdout);
    };
    CameraHistoryLog log(options, hooks);
    for (qint64 seq = 0;; ++seq) {
        log.record(Answer(QStringLiteral("http://127.0.0.1/cam%1.jpg").arg(seq % 600),
                          kBase - 40 * kHourMs + seq * kSecond, State::kAnswers, Hash("x")));
        if (seq % kBatch == kBatch - 1) log.sync();
    }
}

}  // namespace

class CameraHistoryTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString folder() const { return dir_.path(); }
    QString databaseFile() const { return dir_.filePath(QStringLiteral("kamery.sqlite")); }

    QList<CameraHistoryRow> readRows(CameraHistory& history, const QStringList& addresses) {
        QList<CameraHistoryRow> rows;
        bool done = false;
        history.read(addresses, this, [&](const QList<CameraHistoryRow>& read) {
            rows = read;
            done = true;
        });
        [&] { QTRY_VERIFY(done); }();
        return rows;
    }

private slots:
    void init() { QVERIFY(dir_.isValid()); }
    void cleanup() {
        dir_.remove();
        dir_ = QTemporaryDir();
    }

    void keepsAndReadsAcrossARestart() {
        const QString a = QStringLiteral("http://cam.example/a.jpg");
        const QString b = QStringLiteral("http://user:heslo@cam.example/b.jpg");
        const QString unknown = QStringLiteral("http://cam.example/never.jpg");
        Opened history;
        history.now->store(kBase + 30 * 60 * kSecond);
        history.open(folder());
        QVERIFY(history.log->keeps());
        // One batch that spans days and hours.
        history.log->record(Answer(a, kBase - 3 * kDayMs, State::kAnswers, Hash("zero")));
        history.log->record(Answer(a, kBase - 2 * kHourMs, State::kFrozen, Hash("zero")));
        history.log->record(Answer(a, kBase, State::kAnswers, Hash("one")));
        CameraHistoryRecord tagged = Answer(a, kBase + 60 * kSecond, State::kAnswers, Hash("one"));
        tagged.etag = "\"e1\"";
        tagged.lastModifiedMs = kBase - kDayMs;
        history.log->record(tagged);
        history.log->record(Answer(a, kBase + 120 * kSecond, State::kUnreachable));
        history.log->record(Answer(b, kBase, State::kUnreachable));
        CameraHistoryRecord judged =
            Answer(unknown + QStringLiteral("?watch"), kBase, State::kFrozen, Hash("two"));
        judged.run =
            PictureRun{Hash("two").toStdString(), kBase - kHourMs, kBase - 10 * kSecond, 7};
        history.log->record(judged);

        for (int pass = 0; pass < 2; ++pass) {
            qInfo("%s", pass == 0 ? "as recorded" : "after a restart");
            const QList<CameraHistoryRow> rows =
                readRows(*history.log, {a, b, unknown, a, unknown + QStringLiteral("?watch")});
            QCOMPARE(rows.size(), 5);
            const CameraHistoryRow& row = rows[0];
            QCOMPARE(row.lastOkMs, std::optional<qint64>(kBase + 60 * kSecond));
            QCOMPARE(row.checks, 5);
            QCOMPARE(row.availability24h, std::optional<int>(50));
            QCOMPARE(row.availability7d, std::optional<int>(60));
            QCOMPARE(row.strip[23], std::optional<State>(State::kUnreachable));
            QCOMPARE(row.strip[21], std::optional<State>(State::kFrozen));
            int marks = 0;
            for (const auto& mark : row.strip) marks += mark.has_value();
            QCOMPARE(marks, 2);
            QCOMPARE(row.pictureHash, Hash("one"));
            QCOMPARE(row.firstSeenMs, kBase);
            QCOMPARE(row.changedMs, kBase);
            QCOMPARE(row.sameCount, 2);
            QCOMPARE(row.etag, QByteArray("\"e1\""));
            QCOMPARE(row.lastModifiedMs, kBase - kDayMs);
            QCOMPARE(rows[3].checks, 5);  // the same address on two rows

            QVERIFY(!rows[1].lastOkMs);
            QCOMPARE(rows[1].availability24h, std::optional<int>(0));
            QCOMPARE(rows[1].checks, 1);

            QVERIFY(!rows[2].lastOkMs);
            QVERIFY(!rows[2].availability24h);
            QVERIFY(!rows[2].availability7d);
            QCOMPARE(rows[2].checks, 0);

            // The watch's own verdict stands over the bytes', kept to the second.
            QCOMPARE(rows[4].sameCount, 7);
            QCOMPARE(rows[4].firstSeenMs, kBase - kHourMs);
            QCOMPARE(rows[4].changedMs, kBase - 10 * kSecond);
            if (QTest::currentTestFailed()) return;
            history.log.reset();
            history.open(folder());
        }
        QVERIFY(history.problems.isEmpty());
    }

    void rollsUpAndForgets() {
        const QString a = QStringLiteral("http://cam.example/a.jpg");
        CameraHistoryStore store;
        QString message;
        QVERIFY(store.open(folder(), kBase, &message));
        const CameraHistoryRecord records[] = {
            Answer(a, kBase - 49 * kHourMs, State::kAnswers, Hash("a")),
            Answer(a, kBase - 47 * kHourMs, State::kUnreachable),
            Answer(a, kBase, State::kAnswers, Hash("b")),
        };
        QVERIFY(store.write(records));
        auto count = [&](const char* table) {
            QSqlQuery q = store.query();
            q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
            q.next();
            return q.value(0).toInt();
        };
        struct Step {
            const char* name;
            qint64 now;
            int checkRows, hourRows, checks;
            std::optional<int> week;
        };
        const Step steps[] = {
            {"all kept", kBase - 48 * kHourMs - 30 * 60 * kSecond, 3, 3, 3, 66},
            {"a check past 48 hours lives on in its hour", kBase, 2, 3, 3, 66},
            {"an hour past 90 days goes", kBase + 90 * kDayMs - 48 * kHourMs, 0, 2, 2,
             std::nullopt},
            {"the entry goes with its last hour", kBase + 91 * kDayMs, 0, 0, 0, std::nullopt},
        };
        for (const Step& step : steps) {
            QVERIFY2(store.retain(step.now), step.name);
            QVERIFY2(count("checks") == step.checkRows, step.name);
            QVERIFY2(count("hours") == step.hourRows, step.name);
            const CameraHistoryRow row = store.read({a}, step.now).value(0);
            QVERIFY2(row.checks == step.checks, step.name);
            QVERIFY2(row.availability7d == step.week, step.name);
        }
        QCOMPARE(count("entries"), 0);
        QVERIFY(!store.read({a}, kBase).value(0).lastOkMs);
    }

    void migratesFromTheFirstVersion() {
        {
            CameraHistoryStore first;
            QString message;
            QVERIFY(first.open(folder(), kBase, &message, 1));
            QSqlQuery q = first.query();
            QVERIFY(q.exec(
                QStringLiteral(
                    "INSERT INTO entries(id, address, checks, last_ok, picture_hash, first_seen,"
                    " changed, same_count) VALUES(1, 'http://cam.example/a.jpg', 2, %1, x'01', %1,"
                    " %1, 2)")
                    .arg(kBase / kSecond)));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO hours VALUES(%1, 2, 1, 5, %2, x'01')")
                               .arg((kBase / kHourMs << 24) | 1)
                               .arg(kBase / kSecond)));
            QVERIFY(!first.query().exec(QStringLiteral("SELECT * FROM placeholders")));
        }
        Opened history;
        history.open(folder());
        QVERIFY(history.log->keeps());
        QVERIFY(history.problems.isEmpty());
        const CameraHistoryRow row =
            readRows(*history.log, {QStringLiteral("http://cam.example/a.jpg")}).value(0);
        QCOMPARE(row.checks, 2);
        QCOMPARE(row.lastOkMs, std::optional<qint64>(kBase));
        QCOMPARE(row.availability24h, std::optional<int>(50));
        QCOMPARE(row.strip[23], std::optional<State>(State::kUnreachable));
        QCOMPARE(row.sameCount, 2);
        history.log->markPlaceholder(Hash("p"));
        history.log->record(Answer(QStringLiteral("http://cam.example/a.jpg"), kBase + kSecond,
                                   State::kAnswers, Hash("q")));
        history.log.reset();
        RawDatabase raw(databaseFile());
        QCOMPARE(raw.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 CameraHistoryStore::kSchemaVersion);
        QCOMPARE(raw.value(QStringLiteral("SELECT count(*) FROM placeholders")).toInt(), 1);
        QCOMPARE(raw.value(QStringLiteral("SELECT checks FROM entries")).toInt(), 3);
    }

    void marksPlaceholdersForGood() {
        Opened history;
        history.open(folder());
        const QByteArray marked = Hash("offline"), other = Hash("other");
        history.log->markPlaceholder(marked);
        QVERIFY(history.log->isPlaceholder(marked));
        QVERIFY(!history.log->isPlaceholder(other));
        history.log->unmarkPlaceholder(other);
        history.log.reset();

        history.open(folder());
        QVERIFY(history.log->isPlaceholder(marked));
        QVERIFY(!history.log->isPlaceholder(other));
        history.log->unmarkPlaceholder(marked);
        QVERIFY(!history.log->isPlaceholder(marked));
        history.log.reset();

        history.open(folder());
        QVERIFY(!history.log->isPlaceholder(marked));
    }

    void clearEmptiesTheHistory() {
        const QString a = QStringLiteral("http://cam.example/vymazat.jpg");
        Opened history;
        history.open(folder());
        history.log->markPlaceholder(Hash("offline"));
        for (int i = 0; i < 100; ++i) {
            history.log->record(Answer(a, kBase + i * kSecond, State::kAnswers, Hash("a")));
        }
        QCOMPARE(readRows(*history.log, {a}).value(0).checks, 100);
        history.log->clear();
        const CameraHistoryRow row = readRows(*history.log, {a}).value(0);
        QCOMPARE(row.checks, 0);
        QVERIFY(!row.lastOkMs);
        QVERIFY(!row.availability7d);
        QVERIFY(row.pictureHash.isEmpty());
        QVERIFY(history.log->isPlaceholder(Hash("offline")));
        history.log->sync();
        for (const char* suffix : {"", "-wal"}) {
            QVERIFY2(!FileBytes(databaseFile() + QLatin1String(suffix)).contains("vymazat"),
                     suffix);
        }
        // It goes on recording.
        history.log->record(Answer(a, kBase + kHourMs, State::kAnswers, Hash("a")));
        QCOMPARE(readRows(*history.log, {a}).value(0).checks, 1);
    }

    void killedWriterLosesOnlyItsTransaction() {
        int out[2];
        QCOMPARE(pipe(out), 0);
        const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
        const QByteArray where = folder().toLocal8Bit();
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl(self.constData(), self.constData(), "--history-writer", where.constData(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        qint64 committed = 0;
        qint64 underWay = 0;
        int begun = 0;
        QByteArray lines;
        // Killed as its fourth transaction has begun, before it can commit.
        while (begun < 4) {
            pollfd readable{out[0], POLLIN, 0};
            if (poll(&readable, 1, 60'000) <= 0) break;
            char buffer[256];
            const ssize_t got = read(out[0], buffer, sizeof buffer);
            if (got <= 0) break;
            lines.append(buffer, got);
            for (int end = lines.indexOf('\n'); end >= 0 && begun < 4; end = lines.indexOf('\n')) {
                const QByteArray line = lines.left(end);
                lines.remove(0, end + 1);
                if (line.startsWith("begin ")) {
                    underWay = line.mid(6).toLongLong();
                    if (++begun == 4) kill(child, SIGKILL);
                } else if (line.startsWith("commit ")) {
                    committed += line.mid(7).toLongLong();
                }
            }
        }
        if (begun < 4) kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(out[0]);
        QCOMPARE(begun, 4);
        QVERIFY(WIFSIGNALED(status));
        QVERIFY(committed >= kBatch);
        {
            RawDatabase raw(databaseFile());
            QCOMPARE(raw.value(QStringLiteral("PRAGMA integrity_check")).toString(),
                     QStringLiteral("ok"));
            const qint64 rows =
                raw.value(QStringLiteral("SELECT count(*) FROM checks")).toLongLong();
            qInfo("committed %lld, under way %lld, kept %lld", committed, underWay, rows);
            // The transaction under way is gone whole (it could only have landed whole).
            QVERIFY2(rows == committed || rows == committed + underWay,
                     qPrintable(QString::number(rows)));
            QCOMPARE(raw.value(QStringLiteral("SELECT sum(checks) FROM entries")).toLongLong(),
                     rows);
            QCOMPARE(raw.value(QStringLiteral("SELECT sum(checks) FROM hours")).toLongLong(), rows);
        }
        Opened history;
        history.open(folder());
        QVERIFY(history.log->keeps());
        const CameraHistoryRow row =
            readRows(*history.log, {QStringLiteral("http://127.0.0.1/cam0.jpg")}).value(0);
        QVERIFY(row.checks >= committed / 600);
        history.log->sync();
        QVERIFY(history.problems.isEmpty());
    }

    void damagedFileIsSetAside_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("not a database") << 0;
        QTest::newRow("another program's database") << 1;
        QTest::newRow("damaged pages") << 2;
    }
    void damagedFileIsSetAside() {
        QFETCH(int, kind);
        if (kind == 0) {
            QFile file(databaseFile());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(5000, 'x'));
        } else if (kind == 1) {
            RawDatabase raw(databaseFile());
            raw.value(QStringLiteral("CREATE TABLE photos(id INTEGER PRIMARY KEY, name TEXT)"));
        } else {
            {
                Opened history;
                history.open(folder());
                for (int i = 0; i < 20'000; ++i) {
                    history.log->record(Answer(QStringLiteral("http://cam.example/%1").arg(i % 300),
                                               kBase + i * kSecond, State::kAnswers, Hash("a")));
                }
                history.log->sync();
            }
            QFile file(databaseFile());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() > 20 * 4096);
            file.seek(8 * 4096);
            file.write(QByteArray(8 * 4096, '\xA5'));
        }
        const QByteArray before = FileBytes(databaseFile());

        Opened history;
        history.now->store(QDateTime(QDate(2024, 3, 7), QTime(15, 4, 5)).toMSecsSinceEpoch());
        history.open(folder());
        QTRY_COMPARE(history.problems.size(), 1);
        const QString aside = databaseFile() + QStringLiteral(".poskozeny-20240307-150405");
        QCOMPARE(history.problems[0], DamagedHistoryMessage(aside));
        QVERIFY(history.problems[0].startsWith(QStringLiteral("Historie kamer byla poškozená")));
        QCOMPARE(FileBytes(aside), before);
        // A new history starts in its place.
        QVERIFY(history.log->keeps());
        const QString a = QStringLiteral("http://cam.example/a.jpg");
        history.log->record(Answer(a, kBase, State::kAnswers, Hash("a")));
        QCOMPARE(readRows(*history.log, {a}).value(0).checks, 1);
        QCOMPARE(history.problems.size(), 1);
    }

    void unwritableFolderKeepsNothing() {
        QFile blocker(dir_.filePath(QStringLiteral("soubor")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Below a regular file no folder can be made, not even by root.
        const QString unwritable = blocker.fileName() + QStringLiteral("/historie");
        Opened first, second;
        first.open(unwritable);
        second.open(unwritable);
        QVERIFY(!first.log->keeps());
        QVERIFY(!second.log->keeps());
        QTRY_COMPARE(first.problems.size() + second.problems.size(), 1);
        QCOMPARE(first.problems.value(0), UnwritableHistoryMessage(unwritable));
        const QString a = QStringLiteral("http://cam.example/a.jpg");
        first.log->record(Answer(a, kBase, State::kAnswers, Hash("a")));
        first.log->markPlaceholder(Hash("a"));
        QVERIFY(first.log->isPlaceholder(Hash("a")));
        const CameraHistoryRow row = readRows(*first.log, {a}).value(0);
        QCOMPARE(row.checks, 0);
        QVERIFY(!row.lastOkMs);
        QCOMPARE(second.problems.size() + first.problems.size(), 1);
    }

    void noPasswordReachesAnyByte() {
        static QByteArray logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                logged += text.toUtf8();
            });
        const QByteArray sentinel = "Sentinel7Pw";
        const QString address =
            QStringLiteral("http://admin:%1@127.0.0.1:9/snap.cgi?pwd=%1&res=1").arg(sentinel);
        {
            Opened history;
            history.open(folder(), 0);
            for (int i = 0; i < 50; ++i) {
                CameraHistoryRecord record =
                    Answer(address, kBase + i * kSecond, State::kUnreachable);
                record.reason =
                    QStringLiteral("chyba sítě: Error transferring %1 - refused").arg(address);
                record.etag = "\"" + sentinel + "\"";
                history.log->record(record);
            }
            const CameraHistoryRow row = readRows(*history.log, {address}).value(0);
            QCOMPARE(row.checks, 50);
            QVERIFY(!row.etag.contains(sentinel));
            history.log->sync();
            // The files as they stand while the history is open, the journal included.
            int files = 0;
            for (const char* suffix : {"", "-wal", "-shm"}) {
                const QByteArray bytes = FileBytes(databaseFile() + QLatin1String(suffix));
                files += !bytes.isEmpty();
                QVERIFY2(!bytes.contains(sentinel), suffix);
            }
            QCOMPARE(files, 3);
            QVERIFY(FileBytes(databaseFile() + QStringLiteral("-wal")).contains("127.0.0.1:9"));
        }
        for (const char* suffix : {"", "-wal", "-shm"}) {
            QVERIFY2(!FileBytes(databaseFile() + QLatin1String(suffix)).contains(sentinel), suffix);
        }
        // A damaged file's warnings name files only.
        QFile damaged(databaseFile());
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a database at all, though long enough to be read as one");
        damaged.close();
        {
            Opened history;
            history.open(folder());
        }
        qInstallMessageHandler(previous);
        QVERIFY(!logged.isEmpty());
        QVERIFY(!logged.contains(sentinel));

        CameraReportRow row;
        row.row = 1;
        row.name = "Kamera";
        row.address = address.toStdString();
        row.status = "Nedostupná: chyba sítě: " + address.toStdString();
        const CameraReportRow rows[] = {row};
        const std::string report = CameraReportCsv(rows, [](std::int64_t) { return Moment{}; });
        QVERIFY(report.find("127.0.0.1:9") != std::string::npos);
        QVERIFY(report.find(sentinel.toStdString()) == std::string::npos);
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--history-writer") == 0) return RunWriter(argc, argv);
    QCoreApplication app(argc, argv);
    CameraHistoryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "camera_history_test.moc"
