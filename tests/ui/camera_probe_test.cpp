// Camera checks of single entries against servers the test starts on loopback addresses, and the
// queue's limits.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "CameraServers.h"
#include "cameras/CameraCheck.h"
#include "cameras/CameraFailures.h"
#include "cameras/CameraProbe.h"
#include "lomtrak_version.h"
#include "ui/modules/CameraOutcome.h"

using lomtrak::ui::CameraCheck;
using lomtrak::ui::CameraLimits;
using lomtrak::ui::CameraOutcome;
using lomtrak::ui::CameraProbe;
using lomtrak::ui::CameraTarget;
using lomtrak::ui::FailureReason;
using lomtrak::ui::TargetFor;
using lomtrak::ui::test::CameraServer;
using lomtrak::ui::test::Picture;
using lomtrak::ui::test::RawPeer;
using lomtrak::ui::test::SelfSignedPeer;

namespace {

// Checks one address (or local path) with `limits` and hands back how it ended; `validators`
// are the last answer's, sent back.
CameraOutcome CheckOne(const QString& path, const CameraLimits& limits = {},
                       const QString& workingDir = QDir::currentPath(),
                       const QByteArray& ifNoneMatch = {}) {
    QString reason;
    std::optional<CameraTarget> target = TargetFor(path, workingDir, &reason);
    if (target) target->ifNoneMatch = ifNoneMatch;
    if (!target) return CameraOutcome::Of(CameraOutcome::State::Skipped, reason);
    CameraCheck check(limits, [&](quint64, QString*) { return target; });
    QSignalSpy finished(&check, &CameraCheck::finished);
    check.add(1, *target);
    if (!finished.wait(10'000)) return CameraOutcome::Of(CameraOutcome::State::Skipped, "no end");
    return finished.first().at(1).value<CameraOutcome>();
}

CameraLimits ShortLimits() {
    CameraLimits limits;
    limits.silenceMs = 300;
    limits.totalMs = 800;
    limits.maxBytes = 64 * 1024;
    return limits;
}

}  // namespace

class CameraProbeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CameraServer> server_;
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        server_ = std::make_unique<CameraServer>();
        QVERIFY(server_->listening());
        QVERIFY(dir_.isValid());
    }

    void failureReasons_data() {
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("reason");
        using E = QNetworkReply;
        QTest::newRow("answered") << E::NoError << 200 << "OK"
                                  << ""
                                  << "";
        QTest::newRow("404") << E::ContentNotFoundError << 404 << "Not Found"
                             << ""
                             << "HTTP 404 Not Found";
        QTest::newRow("401") << E::AuthenticationRequiredError << 401 << "Unauthorized"
                             << ""
                             << "HTTP 401 – vyžaduje přihlášení";
        QTest::newRow("500") << E::InternalServerError << 500 << "Internal Server Error"
                             << ""
                             << "HTTP 500 Internal Server Error";
        QTest::newRow("unknown server, no lookup") << E::HostNotFoundError << 0 << ""
                                                   << "Host cam not found"
                                                   << "neznámý server";
        QTest::newRow("refused") << E::ConnectionRefusedError << 0 << ""
                                 << ""
                                 << "spojení odmítnuto";
        QTest::newRow("silence") << E::OperationCanceledError << 0 << ""
                                 << ""
                                 << "neodpověděla do 10 s";
        QTest::newRow("time-out") << E::TimeoutError << 0 << ""
                                  << ""
                                  << "neodpověděla do 10 s";
        QTest::newRow("closed") << E::RemoteHostClosedError << 0 << ""
                                << ""
                                << "spojení ukončeno serverem";
        QTest::newRow("TLS") << E::SslHandshakeFailedError << 0 << ""
                             << lomtrak::ui::SslErrorReason(QSslError::CertificateExpired)
                             << "chyba zabezpečeného spojení: certifikátu vypršela platnost";
        QTest::newRow("redirect loop, with the last 302")
            << E::TooManyRedirectsError << 302 << "Found"
            << ""
            << "příliš mnoho přesměrování";
        QTest::newRow("https to http") << E::InsecureRedirectError << 302 << "Found"
                                       << ""
                                       << "přesměrování z https na http odmítnuto";
        QTest::newRow("to ftp") << E::ProtocolUnknownError << 302 << "Found"
                                << ""
                                << "přesměrování na jinou adresu než http nebo https odmítnuto";
        // Qt's own texts are English: never quoted.
        QTest::newRow("other") << E::UnknownNetworkError << 0 << ""
                               << "Network unreachable"
                               << "chyba sítě: neznámá chyba";
    }

    void failureReasons() {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(int, status);
        QFETCH(QString, phrase);
        QFETCH(QString, detail);
        QFETCH(QString, reason);
        QCOMPARE(FailureReason(error, status, phrase, detail, 10'000), reason);
    }

    // Redirects are the check's own (each queued for its server); the request carries the
    // silence limit, the program's name and the last answer's validators, and never a password.
    void requestKeepsTheRulesAndLimits() {
        CameraTarget target;
        target.url = QUrl(QStringLiteral("https://127.0.0.1:1/cam.jpg"));
        target.ifNoneMatch = "\"v1\"";
        target.ifModifiedSince = "Wed, 21 Oct 2015 07:28:00 GMT";
        const QNetworkRequest request = CameraProbe::RequestFor(target, 1234);
        QCOMPARE(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::ManualRedirectPolicy));
        QCOMPARE(request.transferTimeout(), 1234);
        QCOMPARE(request.header(QNetworkRequest::UserAgentHeader).toString(),
                 QStringLiteral("Lomtrak/" LOMTRAK_VERSION));
        QCOMPARE(request.rawHeader("If-None-Match"), QByteArray("\"v1\""));
        QCOMPARE(request.rawHeader("If-Modified-Since"),
                 QByteArray("Wed, 21 Oct 2015 07:28:00 GMT"));
        QVERIFY(request.rawHeader("Authorization").isEmpty());
        QVERIFY(!CameraProbe::RequestFor(CameraTarget{QUrl(target.url), {}, {}, {}, {}}, 1)
                     .hasRawHeader("If-None-Match"));
    }

    void webAnswers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("status");  // the status line begins with this
        QTest::newRow("JPEG") << "/cam.jpg"
                              << "Odpovídá: JPEG 320 × 240, ";
        QTest::newRow("PNG") << "/cam.png"
                             << "Odpovídá: PNG 64 × 48, ";
        QTest::newRow("picture whatever its type") << "/octets"
                                                   << "Odpovídá: JPEG 320 × 240";
        QTest::newRow("big picture, small thumbnail") << "/big.jpg"
                                                      << "Odpovídá: JPEG 1600 × 1200, ";
        QTest::newRow("redirect chain") << "/r1"
                                        << "Odpovídá: JPEG 320 × 240, ";
        QTest::newRow("404") << "/missing"
                             << "Nedostupná: HTTP 404 Not Found";
        QTest::newRow("401") << "/login"
                             << "Nedostupná: HTTP 401 – vyžaduje přihlášení";
        QTest::newRow("500") << "/error"
                             << "Nedostupná: HTTP 500 Internal Server Error";
        QTest::newRow("200 with a page") << "/page"
                                         << "Nedostupná: odpověď není obrázek (text/html)";
        QTest::newRow("truncated") << "/truncated.jpg"
                                   << "Nedostupná: obrázek nelze přečíst";
        QTest::newRow("garbage") << "/garbage.jpg"
                                 << "Nedostupná: obrázek nelze přečíst";
        QTest::newRow("past the cap") << "/huge.jpg"
                                      << "Nedostupná: obrázek je větší než 64 kB";
        QTest::newRow("redirect loop") << "/loop"
                                       << "Nedostupná: příliš mnoho přesměrování";
        QTest::newRow("redirect to ftp")
            << "/to-ftp"
            << "Nedostupná: přesměrování na jinou adresu než http nebo https odmítnuto";
    }

    void webAnswers() {
        QFETCH(QString, path);
        QFETCH(QString, status);
        const qsizetype asked = server_->userAgents.size();
        CameraLimits limits;
        limits.maxBytes = 64 * 1024;
        const CameraOutcome outcome = CheckOne(server_->url(path), limits);
        QVERIFY2(outcome.status.startsWith(status), qPrintable(outcome.status));
        const bool answers = status.startsWith(QStringLiteral("Odpovídá"));
        QCOMPARE(outcome.state,
                 answers ? CameraOutcome::State::Answers : CameraOutcome::State::Unreachable);
        QCOMPARE(!outcome.thumbnail.isEmpty(), answers);
        if (answers) {
            const QImage thumbnail = QImage::fromData(outcome.thumbnail);
            QVERIFY(!thumbnail.isNull());
            QVERIFY(thumbnail.width() <= 160 && thumbnail.height() <= 120);
            QVERIFY(thumbnail.width() == 160 || thumbnail.height() == 120 || path == "/cam.png");
        }
        for (qsizetype i = asked; i < server_->userAgents.size(); ++i) {
            QCOMPARE(server_->userAgents[i], QStringLiteral("Lomtrak/" LOMTRAK_VERSION));
        }
    }

    // An answer carries what the watch needs; sent back, its validators get a 304, which
    // reads and decodes nothing and keeps the last picture.
    void answerCarriesItsValidators() {
        const CameraOutcome first = CheckOne(server_->url("/validated.jpg"));
        QCOMPARE(first.state, CameraOutcome::State::Answers);
        QCOMPARE(first.httpStatus, 200);
        QCOMPARE(first.etag, QByteArray("\"v7\""));
        QCOMPARE(first.lastModified, QByteArray("Wed, 21 Oct 2015 07:28:00 GMT"));
        QCOMPARE(first.lastModifiedTime, QDateTime(QDate(2015, 10, 21), QTime(7, 28), Qt::UTC));
        QCOMPARE(first.bytes, Picture({320, 240}, "JPEG").size());
        QVERIFY(!first.notModified);
        QVERIFY(!first.connectFailed);

        const CameraOutcome again =
            CheckOne(server_->url("/validated.jpg"), {}, QDir::currentPath(), first.etag);
        QCOMPARE(again.state, CameraOutcome::State::Answers);
        QCOMPARE(again.status, QStringLiteral("Odpovídá: beze změny"));
        QCOMPARE(again.httpStatus, 304);
        QVERIFY(again.notModified);
        QVERIFY(again.thumbnail.isEmpty());
        QCOMPARE(again.bytes, 0);

        const CameraOutcome other =
            CheckOne(server_->url("/validated.jpg"), {}, QDir::currentPath(), "\"v6\"");
        QVERIFY(!other.notModified);
        QCOMPARE(other.httpStatus, 200);
    }

    // A failure tells where it ended: the status of the answer, a refusal never reached.
    void failureCarriesWhatItKnows() {
        const CameraOutcome missing = CheckOne(server_->url("/missing"));
        QCOMPARE(missing.httpStatus, 404);
        QVERIFY(!missing.connectFailed);
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const quint16 port = closed.serverPort();
        closed.close();
        const CameraOutcome refused =
            CheckOne(QStringLiteral("http://127.0.0.1:%1/cam.jpg").arg(port));
        QVERIFY(refused.connectFailed);
        QCOMPARE(refused.httpStatus, 0);
    }

    // The address's credentials answer that server's challenge, and the shown address hides them.
    void credentialsInTheAddress() {
        QString address = server_->url("/private.jpg");
        address.replace("http://", "http://user:secret@");
        const CameraOutcome outcome = CheckOne(address);
        QVERIFY2(outcome.status.startsWith("Odpovídá: JPEG"), qPrintable(outcome.status));
        QVERIFY(server_->authorizations.contains("Basic dXNlcjpzZWNyZXQ="));
        const auto target = TargetFor(address, QDir::currentPath());
        QVERIFY(target);
        QCOMPARE(target->shown,
                 QStringLiteral("http://user:***@127.0.0.1:%1/private.jpg").arg(server_->port()));
        QVERIFY(!target->shown.contains("secret"));
    }

    void silentPeerFailsAfterTheSilence() {
        RawPeer peer(RawPeer::Mode::kSilent);
        const CameraOutcome outcome = CheckOne(peer.url("/cam.jpg"), ShortLimits());
        QCOMPARE(outcome.status, QStringLiteral("Nedostupná: neodpověděla do 1 s"));
        QTRY_COMPARE(peer.open(), 0);
    }

    void neverEndingAnswerFailsAtTheTotalLimit() {
        RawPeer peer(RawPeer::Mode::kTrickle);
        CameraLimits limits = ShortLimits();
        limits.maxBytes = 20 * 1024 * 1024;
        const CameraOutcome outcome = CheckOne(peer.url("/cam.jpg"), limits);
        QCOMPARE(outcome.status, QStringLiteral("Nedostupná: odpověď nedoběhla do 1 s"));
        QTRY_COMPARE(peer.open(), 0);
    }

    // A TLS error fails the camera with what the TLS layer said, in Czech; it is never ignored.
    void untrustedCertificateIsReported() {
        SelfSignedPeer peer(QStringLiteral(LOMTRAK_TLS_FIXTURES));
        QVERIFY(peer.listening());
        const CameraOutcome outcome = CheckOne(peer.url("/cam.jpg"));
        QCOMPARE(outcome.state, CameraOutcome::State::Unreachable);
        QCOMPARE(outcome.status, QStringLiteral("Nedostupná: chyba zabezpečeného spojení: "
                                                "certifikát je podepsaný sám sebou"));
    }

    void refusedConnection() {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const quint16 port = closed.serverPort();
        closed.close();
        const CameraOutcome outcome =
            CheckOne(QStringLiteral("http://127.0.0.1:%1/cam.jpg").arg(port));
        QCOMPARE(outcome.status, QStringLiteral("Nedostupná: spojení odmítnuto"));
    }

    // A stream counts by its first picture, and the check hangs up after it.
    void mjpegStreamAnswersByItsFirstPicture() {
        RawPeer peer(RawPeer::Mode::kStream);
        const CameraOutcome outcome = CheckOne(peer.url("/video.mjpg"));
        QVERIFY2(outcome.status.startsWith("Odpovídá: JPEG 320 × 240, "),
                 qPrintable(outcome.status));
        QCOMPARE(peer.connections, 1);
        QTRY_COMPARE(peer.closed, 1);
    }

    void localFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("status");
        const QString folder = dir_.path();
        QTest::newRow("absolute") << folder + "/cam.png"
                                  << "Odpovídá: PNG 64 × 48, ";
        QTest::newRow("file address")
            << QUrl::fromLocalFile(folder + "/cam.png").toString() << "Odpovídá: PNG 64 × 48, ";
        QTest::newRow("relative to the working directory") << "kamery/cam.jpg"
                                                           << "Odpovídá: JPEG 320 × 240, ";
        QTest::newRow("Windows separators") << "kamery\\cam.jpg"
                                            << "Odpovídá: JPEG 320 × 240, ";
        QTest::newRow("missing") << folder + "/none.jpg"
                                 << "Nedostupná: soubor neexistuje";
        QTest::newRow("not a picture") << folder + "/notes.txt"
                                       << "Nedostupná: obrázek nelze přečíst";
        QTest::newRow("a folder") << folder + "/kamery"
                                  << "Nedostupná: není obyčejný soubor";
        QTest::newRow("ftp") << "ftp://127.0.0.1/cam.jpg"
                             << "adresa ftp: se nekontroluje";
        QTest::newRow("empty") << ""
                               << "bez cesty";
    }

    void localFiles() {
        QFETCH(QString, path);
        QFETCH(QString, status);
        QDir(dir_.path()).mkpath("kamery");
        const auto write = [this](const QString& name, const QByteArray& bytes) {
            QFile file(dir_.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        write("cam.png", Picture({64, 48}, "PNG"));
        write("kamery/cam.jpg", Picture({320, 240}, "JPEG"));
        write("notes.txt", "Kamera 1\n");
        const CameraOutcome outcome = CheckOne(path, {}, dir_.path());
        QVERIFY2(outcome.status.startsWith(status), qPrintable(outcome.status));
    }

    // At most 8 requests at once and at most 2 to one server; stopping hangs up on all of them.
    void limitsRequestsAtOnce() {
        std::vector<std::unique_ptr<RawPeer>> peers;
        CameraCheck check({}, [&](quint64 id, QString*) {
            return TargetFor(peers[(id - 1) % 5]->url("/cam.jpg"), QDir::currentPath());
        });
        for (int host = 2; host <= 6; ++host) {
            peers.push_back(std::make_unique<RawPeer>(RawPeer::Mode::kSilent,
                                                      QStringLiteral("127.0.0.%1").arg(host)));
        }
        QSignalSpy started(&check, &CameraCheck::started);
        for (quint64 id = 1; id <= 15; ++id) {
            check.add(id, *TargetFor(peers[(id - 1) % 5]->url("/cam.jpg"), QDir::currentPath()));
        }
        const auto connected = [&peers] {
            int sum = 0;
            for (const auto& peer : peers) sum += peer->connections;
            return sum;
        };
        QTRY_COMPARE(connected(), 8);
        QCOMPARE(started.size(), 8);
        QCOMPARE(check.running(), 8);
        for (const auto& peer : peers) QVERIFY(peer->connections <= 2);
        check.stop();
        QCOMPARE(check.running(), 0);
        for (const auto& peer : peers) QTRY_COMPARE(peer->open(), 0);
        QCOMPARE(connected(), 8);
    }
};

QTEST_MAIN(CameraProbeTest)
#include "camera_probe_test.moc"
