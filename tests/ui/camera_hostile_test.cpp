// The camera check against servers that behave as an attacker's camera would: endless bodies
// and headers, lying sizes, compression bombs, redirects into failures, silent servers. Each
// test bounds its time, and those about memory read the process's peak from /proc.
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <vector>

#include "CameraServers.h"
#include "HostileServers.h"
#include "cameras/CameraCheck.h"
#include "ui/modules/CameraOutcome.h"

using lomtrak::ui::CameraCheck;
using lomtrak::ui::CameraLimits;
using lomtrak::ui::CameraOutcome;
using lomtrak::ui::CameraTarget;
using lomtrak::ui::TargetFor;
using lomtrak::ui::test::CameraServer;
using lomtrak::ui::test::HostileServer;
using lomtrak::ui::test::Picture;
using lomtrak::ui::test::ProcStatusKb;
using lomtrak::ui::test::ResetPeakMemory;
using lomtrak::ui::test::SelfSignedPeer;
using Mode = lomtrak::ui::test::HostileServer::Mode;

namespace {

constexpr long kPeakGrowthKb = 150'000;

// Whether a check's peak memory growth is within the bound. AddressSanitizer keeps freed memory
// aside for a while: the bound holds for the program as built, not for the sanitizer's build.
bool WithinPeakBound(long growthKb) {
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(growthKb);
    return true;
#else
    return growthKb < kPeakGrowthKb;
#endif
}

// One check of several addresses, with each outcome and the time it came after the start.
class Run {
public:
    explicit Run(const CameraLimits& limits)
        : check_(limits, [this](quint64 id, QString*) { return targets_[id - 1]; }) {
        QObject::connect(&check_, &CameraCheck::finished,
                         [this](quint64 id, const CameraOutcome& outcome) {
                             outcomes_[id - 1] = outcome;
                             times_[id - 1] = clock_.elapsed();
                             ++done_;
                         });
        clock_.start();
    }

    void add(const QString& address) {
        targets_.push_back(TargetFor(address, QDir::currentPath()));
        outcomes_.emplace_back();
        times_.push_back(-1);
        check_.add(targets_.size(), *targets_.back());
    }
    bool done() const { return done_ == targets_.size(); }
    const CameraOutcome& outcome(std::size_t i) const { return outcomes_[i]; }
    qint64 ms(std::size_t i) const { return times_[i]; }
    std::size_t size() const { return targets_.size(); }
    CameraCheck& check() { return check_; }

private:
    std::vector<std::optional<CameraTarget>> targets_;
    std::vector<CameraOutcome> outcomes_;
    std::vector<qint64> times_;
    std::size_t done_ = 0;
    QElapsedTimer clock_;
    CameraCheck check_;
};

// The user interface thread doing something else for a while: nothing of the check runs on it.
void Busy(int ms) {
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < ms) {
    }
}

QString Host(int n) { return QStringLiteral("127.0.0.%1").arg(n); }

}  // namespace

class CameraHostileTest : public QObject {
    Q_OBJECT

private slots:
    // Eight bodies that never end, while the user interface thread is busy for 3 s: each is cut
    // at the cap, and the check's memory stays bounded however much the servers send.
    void endlessBodiesAreCutAtTheCapInBoundedMemory() {
        std::vector<std::unique_ptr<HostileServer>> servers;
        for (int n = 2; n <= 9; ++n) {
            servers.push_back(std::make_unique<HostileServer>(Mode::kEndlessBody, Host(n)));
        }
        const long before = ProcStatusKb("VmRSS");
        ResetPeakMemory();
        Run run({});
        for (const auto& server : servers) run.add(server->url("/cam.jpg"));
        Busy(3000);
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10'000);
        const long growth = ProcStatusKb("VmHWM") - before;
        for (std::size_t i = 0; i < run.size(); ++i) {
            QCOMPARE(run.outcome(i).status,
                     QStringLiteral("Nedostupná: obrázek je větší než 20 MB"));
        }
        QVERIFY2(WithinPeakBound(growth), qPrintable(QString::number(growth) + " kB"));
        for (const auto& server : servers) QTRY_COMPARE_WITH_TIMEOUT(server->open(), 0, 1000);
    }

    // A declared size over the cap is refused at the headers: at once, whatever follows.
    void declaredSizeOverTheCapIsRefusedBeforeReading() {
        HostileServer server(Mode::kLyingLength);
        Run run({});
        run.add(server.url("/cam.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 5000);
        QCOMPARE(run.outcome(0).status, QStringLiteral("Nedostupná: obrázek je větší než 20 MB"));
        QCOMPARE(run.outcome(0).httpStatus, 200);
        QVERIFY2(run.ms(0) < 1000, qPrintable(QString::number(run.ms(0))));
        QTRY_COMPARE_WITH_TIMEOUT(server.open(), 0, 1000);
    }

    // 64 kB on the wire that would inflate to 64 MiB: the check asks for the bytes as they are
    // and reads what a server compresses anyway as sent, so nothing inflates.
    void compressionBombNeverInflates() {
        HostileServer server(Mode::kDeflateBomb);
        const long before = ProcStatusKb("VmRSS");
        ResetPeakMemory();
        Run run({});
        run.add(server.url("/cam.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 5000);
        QCOMPARE(run.outcome(0).status, QStringLiteral("Nedostupná: obrázek nelze přečíst"));
        QVERIFY2(run.ms(0) < 2000, qPrintable(QString::number(run.ms(0))));
        const long growth = ProcStatusKb("VmHWM") - before;
        QVERIFY2(growth < 20'000, qPrintable(QString::number(growth) + " kB"));
        QCOMPARE(server.acceptEncodings(), QByteArrayList{"identity"});
    }

    // A server sending a header line without end keeps only its own requests waiting: another
    // server's cameras answer at once, and the hostile one fails as soon as its header is
    // longer than any camera's, long before its silence limit.
    void endlessHeaderDelaysNoOtherServer() {
        HostileServer hostile(Mode::kEndlessHeader, Host(2));
        CameraServer good;
        QVERIFY(good.listening());
        Run run({});
        run.add(hostile.url("/a.jpg"));
        run.add(hostile.url("/b.jpg"));
        for (int i = 0; i < 4; ++i) run.add(good.url("/cam.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 6000);
        for (std::size_t i = 0; i < 2; ++i) {
            QCOMPARE(run.outcome(i).status,
                     QStringLiteral("Nedostupná: hlavička odpovědi nemá konec"));
            QVERIFY2(run.ms(i) < 3000, qPrintable(QString::number(run.ms(i))));
        }
        for (std::size_t i = 2; i < run.size(); ++i) {
            QVERIFY2(run.outcome(i).status.startsWith("Odpovídá: JPEG 320 × 240"),
                     qPrintable(run.outcome(i).status));
            QVERIFY2(run.ms(i) < 1000, qPrintable(QString::number(run.ms(i))));
        }
        QTRY_COMPARE_WITH_TIMEOUT(hostile.open(), 0, 1000);
    }

    // Eight servers sending headers without end, two rows each, while the user interface
    // thread is busy: each ends at its header's length, not at its silence limit, and the
    // headers Qt holds meanwhile stay within the check's memory bound however long the thread
    // is busy.
    void endlessHeadersEndInBoundedMemory() {
        // Long enough for the headers to outgrow the bound if only that busy thread watched them.
        constexpr int kBusyMs = 5000;
        std::vector<std::unique_ptr<HostileServer>> servers;
        for (int n = 2; n <= 9; ++n) {
            servers.push_back(std::make_unique<HostileServer>(Mode::kEndlessHeader, Host(n)));
        }
        const long before = ProcStatusKb("VmRSS");
        ResetPeakMemory();
        Run run({});
        for (const auto& server : servers) {
            run.add(server->url("/a.jpg"));
            run.add(server->url("/b.jpg"));
        }
        QTRY_COMPARE(run.check().running(), 8);
        Busy(kBusyMs);
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), kBusyMs + 5000);
        const long growth = ProcStatusKb("VmHWM") - before;
        for (std::size_t i = 0; i < run.size(); ++i) {
            QCOMPARE(run.outcome(i).status,
                     QStringLiteral("Nedostupná: hlavička odpovědi nemá konec"));
            QVERIFY2(run.ms(i) < kBusyMs + 2500, qPrintable(QString::number(run.ms(i))));
        }
        QVERIFY2(WithinPeakBound(growth), qPrintable(QString::number(growth) + " kB"));
        for (const auto& server : servers) QTRY_COMPARE_WITH_TIMEOUT(server->open(), 0, 1000);
    }

    // Large answers from a server that takes a while before each: its next requests wait for
    // their headers while the others' bodies arrive, megabytes read from its connections, all
    // of them handed over, and so no header without end.
    void largeAnswersAreNoEndlessHeader() {
        HostileServer server(Mode::kLateLarge, Host(2), {}, Picture({640, 480}, "JPEG"));
        Run run({});
        for (int i = 0; i < 8; ++i) run.add(server.url(QStringLiteral("/%1.jpg").arg(i)));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10'000);
        for (std::size_t i = 0; i < run.size(); ++i) {
            QVERIFY2(run.outcome(i).status.startsWith("Odpovídá: JPEG 640 × 480"),
                     qPrintable(run.outcome(i).status));
        }
    }

    // Zastavit hangs up on every server within a second, whatever each was doing, and no
    // server's thread or connection is left.
    void stopClosesEverySocketAtOnce() {
        std::vector<std::unique_ptr<HostileServer>> servers;
        int n = 2;
        for (const Mode mode :
             {Mode::kEndlessBody, Mode::kEndlessHeader, Mode::kDrip, Mode::kSilent}) {
            servers.push_back(std::make_unique<HostileServer>(mode, Host(n++)));
        }
        Run run({});
        for (const auto& server : servers) {
            run.add(server->url("/1.jpg"));
            run.add(server->url("/2.jpg"));
        }
        for (const auto& server : servers) QTRY_COMPARE(server->connections(), 2);
        QCOMPARE(run.check().servers(), 4);
        run.check().stop();
        for (const auto& server : servers) QTRY_COMPARE_WITH_TIMEOUT(server->open(), 0, 1000);
        QCOMPARE(run.check().servers(), 0);
        QCOMPARE(run.check().running(), 0);
    }

    void redirectReportsTheFailureItLedTo_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("closed port") << "closed"
                                     << "Nedostupná: spojení odmítnuto" << 0;
        QTest::newRow("untrusted https") << "untrusted"
                                         << "Nedostupná: chyba zabezpečeného spojení: " << 0;
        QTest::newRow("missing picture") << "missing"
                                         << "Nedostupná: HTTP 404 Not Found" << 404;
        QTest::newRow("silent server") << "silent"
                                       << "Nedostupná: neodpověděla do 1 s" << 0;
        QTest::newRow("picture") << "picture"
                                 << "Odpovídá: JPEG 320 × 240, " << 200;
    }

    void redirectReportsTheFailureItLedTo() {
        QFETCH(QString, target);
        QFETCH(QString, status);
        QFETCH(int, httpStatus);
        CameraServer server;
        SelfSignedPeer untrusted(QStringLiteral(LOMTRAK_TLS_FIXTURES));
        HostileServer silent(Mode::kSilent, Host(3));
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress(Host(4)), 0));
        const quint16 closedPort = closed.serverPort();
        closed.close();
        QString to = server.url("/missing.jpg");
        if (target == "closed")
            to = QStringLiteral("http://%1:%2/x.jpg").arg(Host(4)).arg(closedPort);
        if (target == "untrusted") to = untrusted.url("/cam.jpg");
        if (target == "silent") to = silent.url("/cam.jpg");
        if (target == "picture") to = server.url("/cam.jpg");
        HostileServer redirect(Mode::kRedirect, Host(2), to.toUtf8());
        CameraLimits limits;
        limits.silenceMs = 600;
        Run run(limits);
        run.add(redirect.url("/cam.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 5000);
        QVERIFY2(run.outcome(0).status.startsWith(status), qPrintable(run.outcome(0).status));
        QCOMPARE(run.outcome(0).httpStatus, httpStatus);
    }

    // At most two connections at once reach a server on the wire, whether its addresses are
    // asked directly or through redirects from other servers.
    void twoConnectionsPerServerOnTheWire() {
        HostileServer silent(Mode::kSilent, Host(2));
        std::vector<std::unique_ptr<HostileServer>> redirects;
        for (int n = 3; n <= 8; ++n) {
            redirects.push_back(std::make_unique<HostileServer>(Mode::kRedirect, Host(n),
                                                                silent.url("/cam.jpg").toUtf8()));
        }
        CameraLimits limits;
        limits.silenceMs = 300;
        limits.connectFailuresToGiveUp = 100;
        Run run(limits);
        for (int i = 0; i < 6; ++i) run.add(silent.url(QStringLiteral("/%1.jpg").arg(i)));
        for (const auto& redirect : redirects) run.add(redirect->url("/cam.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 10'000);
        for (std::size_t i = 0; i < run.size(); ++i) {
            QCOMPARE(run.outcome(i).status, QStringLiteral("Nedostupná: neodpověděla do 1 s"));
        }
        QVERIFY(silent.connections() >= 12);
        QVERIFY2(silent.peakOpen() <= 2, qPrintable(QString::number(silent.peakOpen())));
    }

    // After three rows of a server in a row failed to reach it, the rest of its rows in the
    // pass are told at once; another server is not affected, and a new pass tries again.
    void serverThatDoesNotConnectIsGivenUpForThePass() {
        HostileServer silent(Mode::kSilent, Host(2));
        CameraServer good;
        CameraLimits limits;
        limits.silenceMs = 400;
        Run run(limits);
        for (int i = 0; i < 10; ++i) run.add(silent.url(QStringLiteral("/%1.jpg").arg(i)));
        for (int i = 0; i < 3; ++i) run.add(good.url("/cam.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 5000);
        const QString given =
            QStringLiteral("Nedostupná: server %1:%2 neodpovídá").arg(Host(2)).arg(silent.port());
        int givenUp = 0;
        for (std::size_t i = 0; i < 10; ++i) {
            const CameraOutcome& outcome = run.outcome(i);
            QVERIFY(outcome.connectFailed);
            if (outcome.status == given) {
                ++givenUp;
                // Told at once, with the third failure.
                QVERIFY2(run.ms(i) < 2 * limits.silenceMs + 300,
                         qPrintable(QString::number(run.ms(i))));
            } else {
                QCOMPARE(outcome.status, QStringLiteral("Nedostupná: neodpověděla do 1 s"));
            }
        }
        // The third failure may come while a fourth row of the server runs.
        QVERIFY2(givenUp >= 6, qPrintable(QString::number(givenUp)));
        for (std::size_t i = 10; i < run.size(); ++i) {
            QVERIFY2(run.outcome(i).status.startsWith("Odpovídá"),
                     qPrintable(run.outcome(i).status));
            QVERIFY(!run.outcome(i).connectFailed);
        }
        const int tried = silent.connections();
        run.add(silent.url("/again.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 2000);
        QVERIFY(silent.connections() > tried);
        QCOMPARE(run.outcome(run.size() - 1).status,
                 QStringLiteral("Nedostupná: neodpověděla do 1 s"));
    }

    // ffmpeg's stream without a content type answers by its first picture, not at the limit.
    void untypedStreamAnswersByItsFirstPicture() {
        HostileServer server(Mode::kOctetStream, Host(2), {}, Picture({320, 240}, "JPEG"));
        CameraLimits limits;
        limits.totalMs = 5000;
        Run run(limits);
        run.add(server.url("/cam.mjpg"));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 5000);
        QVERIFY2(run.outcome(0).status.startsWith("Odpovídá: JPEG 320 × 240, "),
                 qPrintable(run.outcome(0).status));
        QVERIFY2(run.ms(0) < 2000, qPrintable(QString::number(run.ms(0))));
        QTRY_COMPARE_WITH_TIMEOUT(server.open(), 0, 1000);
    }

    // A stream whose delimiter never comes ends at the cap.
    void streamWithoutDelimiterEndsAtTheCap() {
        HostileServer server(Mode::kNoBoundary, Host(2));
        CameraLimits limits;
        limits.maxBytes = 64 * 1024;
        Run run(limits);
        run.add(server.url("/cam.mjpg"));
        QTRY_VERIFY_WITH_TIMEOUT(run.done(), 5000);
        QCOMPARE(run.outcome(0).status, QStringLiteral("Nedostupná: obrázek je větší než 64 kB"));
    }
};

QTEST_MAIN(CameraHostileTest)
#include "camera_hostile_test.moc"
