// The camera check's texts and addresses where Qt reads them: every network and TLS error in
// Czech, the request's URL as the core reads the address, and what a server says cut on its
// way to the status. Servers run on 127.0.0.1 only.
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

#include "CameraServers.h"
#include "cameras/CameraCheck.h"
#include "cameras/CameraFailures.h"
#include "core/camera_address.h"
#include "ui/cameras/CameraTarget.h"
#include "ui/modules/CameraOutcome.h"

using lomtrak::ui::CameraCheck;
using lomtrak::ui::CameraLimits;
using lomtrak::ui::CameraOutcome;
using lomtrak::ui::CameraTarget;
using lomtrak::ui::FailureReason;
using lomtrak::ui::SslErrorReason;
using lomtrak::ui::TargetFor;

namespace {

CameraOutcome CheckOne(const QString& address) {
    QString reason;
    const std::optional<CameraTarget> target = TargetFor(address, QDir::currentPath(), &reason);
    if (!target) return CameraOutcome::Of(CameraOutcome::State::Skipped, reason);
    CameraLimits limits;
    limits.silenceMs = 2'000;
    limits.totalMs = 4'000;
    CameraCheck check(limits, [&](quint64, QString*) { return target; });
    QSignalSpy finished(&check, &CameraCheck::finished);
    check.add(1, *target);
    if (!finished.wait(10'000)) return CameraOutcome::Of(CameraOutcome::State::Skipped, "no end");
    return finished.first().at(1).value<CameraOutcome>();
}

// Answers every request on 127.0.0.1 with the same bytes and closes.
class CannedPeer : public QObject {
public:
    explicit CannedPeer(QByteArray answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write(answer_);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const {
        return QStringLiteral("http://127.0.0.1:%1/cam.jpg").arg(server_.serverPort());
    }

private:
    QByteArray answer_;
    QTcpServer server_;
};

bool HasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

}  // namespace

class CameraTextsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt's error texts are English: whatever it said, the reason is the program's own.
    void everyNetworkErrorHasACzechReason() {
        const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
        const QString english = QStringLiteral("Qt said something in English");
        for (int i = 0; i < errors.keyCount(); ++i) {
            const auto error = QNetworkReply::NetworkError(errors.value(i));
            if (error == QNetworkReply::NoError) continue;
            const QString reason = FailureReason(error, 0, {}, english, 10'000);
            QVERIFY2(!reason.isEmpty(), errors.key(i));
            QVERIFY2(!reason.contains(english), errors.key(i));
            QVERIFY2(!reason.contains(QStringLiteral("(kód")), errors.key(i));
        }
    }

    void networkErrors_data() {
        QTest::addColumn<QNetworkReply::NetworkError>("error");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("reason");
        using E = QNetworkReply;
        QTest::newRow("broken compression") << E::UnknownContentError << "Decompression failed: "
                                            << "odpověď nelze rozbalit";
        QTest::newRow("protocol") << E::ProtocolFailure << ""
                                  << "odpověď nedodržuje protokol HTTP";
        QTest::newRow("temporary") << E::TemporaryNetworkFailureError << ""
                                   << "chyba sítě: síť je dočasně nedostupná";
        QTest::newRow("proxy") << E::ProxyConnectionRefusedError << ""
                               << "proxy server odmítl spojení";
        QTest::newRow("proxy login") << E::ProxyAuthenticationRequiredError << ""
                                     << "HTTP 407 – vyžaduje přihlášení";
        QTest::newRow("TLS, Czech detail")
            << E::SslHandshakeFailedError << SslErrorReason(QSslError::HostNameMismatch)
            << "chyba zabezpečeného spojení: certifikát patří jinému serveru";
        QTest::newRow("TLS, Qt's text")
            << E::SslHandshakeFailedError << "SSL handshake failed: wrong version number"
            << "chyba zabezpečeného spojení: spojení nelze zabezpečit";
        QTest::newRow("a code Qt may add") << E::NetworkError(98) << "Something new"
                                           << "chyba sítě: neznámá chyba (kód 98)";
    }

    void networkErrors() {
        QFETCH(QNetworkReply::NetworkError, error);
        QFETCH(QString, detail);
        QFETCH(QString, reason);
        QCOMPARE(FailureReason(error, 200, QStringLiteral("OK"), detail, 10'000), reason);
    }

    void everyTlsErrorHasItsOwnCzechText() {
        const QMetaEnum errors = QMetaEnum::fromType<QSslError::SslError>();
        QHash<QString, QString> seen;
        for (int i = 0; i < errors.keyCount(); ++i) {
            const auto error = QSslError::SslError(errors.value(i));
            const QString text = SslErrorReason(error);
            QVERIFY2(!text.isEmpty(), errors.key(i));
            QVERIFY2(text != QSslError(error).errorString(), errors.key(i));
            QVERIFY2(!text.contains(QStringLiteral("(kód")), errors.key(i));
            if (error == QSslError::NoError || error == QSslError::UnspecifiedError) continue;
            QVERIFY2(!seen.contains(text), qPrintable(text + " " + seen.value(text)));
            seen.insert(text, QString::fromLatin1(errors.key(i)));
        }
    }

    void tlsErrors_data() {
        QTest::addColumn<QSslError::SslError>("error");
        QTest::addColumn<QString>("text");
        QTest::newRow("self-signed")
            << QSslError::SelfSignedCertificate << "certifikát je podepsaný sám sebou";
        QTest::newRow("expired") << QSslError::CertificateExpired
                                 << "certifikátu vypršela platnost";
        QTest::newRow("name") << QSslError::HostNameMismatch << "certifikát patří jinému serveru";
        QTest::newRow("untrusted")
            << QSslError::CertificateUntrusted << "certifikát není důvěryhodný";
        QTest::newRow("unknown issuer")
            << QSslError::UnableToGetLocalIssuerCertificate << "vydavatel certifikátu není známý";
    }

    void tlsErrors() {
        QFETCH(QSslError::SslError, error);
        QFETCH(QString, text);
        QCOMPARE(SslErrorReason(error), text);
    }

    // The request goes where the core reads the server, with the user part percent-encoded by
    // QUrl; an address either reading finds no URL is "neplatná adresa".
    void targets_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");  // empty: not requested
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("'#' in the password") << "http://user:S3cret#Pw@127.0.0.1:1/x"
                                             << "127.0.0.1" << 1 << "user"
                                             << "S3cret#Pw"
                                             << "/x"
                                             << "http://user:***@127.0.0.1:1/x";
        QTest::newRow("'/' and '?' in the password, '@' in the path")
            << "http://u:a/b?c@cam.example/x@y.jpg?q=1"
            << "cam.example" << -1 << "u"
            << "a/b?c"
            << "/x@y.jpg"
            << "http://u:***@cam.example/x@y.jpg?q=1";
        QTest::newRow("percent-encoded as URLs write it") << "http://us%20er:p%40ss@cam/"
                                                          << "cam" << -1 << "us er"
                                                          << "p@ss"
                                                          << "/"
                                                          << "http://us%20er:***@cam/";
        QTest::newRow("a bare percent sign") << "http://u:50%off@cam/"
                                             << "cam" << -1 << "u"
                                             << "50%off"
                                             << "/"
                                             << "http://u:***@cam/";
        QTest::newRow("IPv6 with a user") << "http://admin@[::1]:8080/a"
                                          << "::1" << 8080 << "admin"
                                          << ""
                                          << "/a"
                                          << "http://admin@[::1]:8080/a";
        QTest::newRow("short IPv4") << "http://127.1/a"
                                    << "127.0.0.1" << -1 << ""
                                    << ""
                                    << "/a"
                                    << "http://127.1/a";
        const auto invalid = [](const char* name, const QString& address) {
            QTest::newRow(name) << address << "" << -1 << ""
                                << ""
                                << ""
                                << "";
        };
        invalid("port out of range", "http://127.0.0.1:99999/x.jpg");
        invalid("port 0", "http://127.0.0.1:0/x.jpg");
        invalid("space in the server", "http://ca m/x.jpg");
        invalid("backslash after the server", "http://127.0.0.1\\x.jpg");
        invalid("IPv6 unclosed", "http://[::1/x.jpg");
        // The core lets these through; QUrl's own rules refuse them.
        invalid("label of 64 letters", "http://" + QString(64, 'a') + ".cz/x.jpg");
        invalid("right-to-left override", QString::fromUtf8("http://ca\u202Em/x.jpg"));
    }

    void targets() {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QString reason;
        const std::optional<CameraTarget> target = TargetFor(address, QDir::currentPath(), &reason);
        if (host.isEmpty()) {
            QVERIFY(!target);
            QCOMPARE(reason, QStringLiteral("neplatná adresa"));
            return;
        }
        QVERIFY2(target, qPrintable(reason));
        QFETCH(int, port);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, path);
        QFETCH(QString, shown);
        QVERIFY(target->url.isValid());
        QCOMPARE(target->url.host(), host);
        QCOMPARE(target->url.port(), port);
        QCOMPARE(target->url.userName(QUrl::FullyDecoded), user);
        QCOMPARE(target->url.password(QUrl::FullyDecoded), password);
        QCOMPARE(target->url.path(), path);
        QCOMPARE(target->shown, shown);
        QVERIFY(!password.isEmpty() || !target->shown.contains(QStringLiteral("***")));
    }

    void edgeRefusesWhatTheCoreLetsThrough() {
        for (const QString& address : {"http://" + QString(64, 'a') + ".cz/x.jpg",
                                       QString::fromUtf8("http://ca\u202Em/x.jpg")}) {
            QCOMPARE(lomtrak::ClassifyCameraPath(address.toStdString()).kind,
                     lomtrak::CameraPath::Kind::kWeb);
        }
    }

    // The password reaches the server's challenge whole, the server is the one after it.
    void passwordWithEveryDelimiterAnswersTheChallenge() {
        QHttpServer server;
        QByteArray authorization;
        const QByteArray jpeg = lomtrak::ui::test::Picture({32, 24}, "JPEG");
        server.route("/cam.jpg", [&](const QHttpServerRequest& request) {
            authorization = request.value("Authorization");
            if (authorization != "Basic " + QByteArray("user:S3cret#Pw/?@x").toBase64()) {
                QHttpServerResponse response(QHttpServerResponse::StatusCode::Unauthorized);
                response.addHeader("WWW-Authenticate", "Basic realm=\"kamera\"");
                return response;
            }
            return QHttpServerResponse("image/jpeg", jpeg);
        });
        const quint16 port = server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        QVERIFY(port != 0);
        const QString address =
            QStringLiteral("http://user:S3cret#Pw/?@x@127.0.0.1:%1/cam.jpg").arg(port);
        const CameraOutcome outcome = CheckOne(address);
        QVERIFY2(outcome.status.startsWith(QStringLiteral("Odpovídá: JPEG 32 × 24")),
                 qPrintable(outcome.status));
        QCOMPARE(TargetFor(address, QDir::currentPath())->shown,
                 QStringLiteral("http://user:***@127.0.0.1:%1/cam.jpg").arg(port));
    }

    void serverTexts_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("status");
        QByteArray phrase;
        for (int i = 0; i < 1024; ++i) phrase += "Gone\x01\x1B[7m";
        QString shown;
        for (int i = 0; i < 24; ++i) shown += QStringLiteral("Gone[7m");
        shown = shown.left(99) + QStringLiteral("…");
        QTest::newRow("8 KiB reason phrase with control characters")
            << "HTTP/1.1 410 " + phrase + "\r\nContent-Length: 0\r\n\r\n"
            << "Nedostupná: HTTP 410 " + shown;
        // The check asks for no compression and never unpacks: what came is no picture.
        QTest::newRow("packed body, never unpacked")
            << QByteArray(
                   "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n"
                   "Content-Encoding: gzip\r\nContent-Length: 12\r\n\r\nnot gzip at ")
            << "Nedostupná: obrázek nelze přečíst";
    }

    void serverTexts() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, status);
        CannedPeer peer(answer);
        const CameraOutcome outcome = CheckOne(peer.url());
        QCOMPARE(outcome.status, status);
        QVERIFY(!HasControl(outcome.status));
    }
};

QTEST_MAIN(CameraTextsTest)
#include "camera_texts_test.moc"
