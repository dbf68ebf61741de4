#pragma once

// Servers the camera tests start on loopback addresses, and the pictures they serve. Nothing
// here ever talks to an address outside 127.0.0.0/8.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace lomtrak::ui::test {

inline QByteArray Picture(QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    // The temporary painter is destroyed at the end of the statement, which finishes the painting
    // before the image is saved.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height() / 2, Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The location is sent as given, so it may be a path on the same server or a full address with
// another scheme.
inline QHttpServerResponse Redirect(const QByteArray& location) {
    QHttpServerResponse response(QHttpServerResponse::StatusCode::Found);
    response.addHeader("Location", location);
    return response;
}

// A real HTTP server (QtHttpServer) on 127.0.0.1 with a camera's usual answers; it records the
// paths and User-Agent headers it was asked with.
class CameraServer {
public:
    CameraServer() {
        const QByteArray jpeg = Picture({320, 240}, "JPEG");
        const auto picture = [this](QByteArray type, QByteArray body) {
            return [this, type, body](const QHttpServerRequest& request) {
                note(request);
                return QHttpServerResponse(type, body);
            };
        };
        server_.route("/cam.jpg", picture("image/jpeg", jpeg));
        server_.route("/cam.png", picture("image/png", Picture({64, 48}, "PNG")));
        server_.route("/big.jpg", picture("image/jpeg", Picture({1600, 1200}, "JPEG")));
        server_.route("/octets", picture("application/octet-stream", jpeg));
        server_.route("/page", picture("text/html; charset=utf-8",
                                       "<html><body>Kamera je mimo provoz</body></html>"));
        server_.route("/truncated.jpg", picture("image/jpeg", jpeg.left(jpeg.size() / 3)));
        server_.route("/garbage.jpg", picture("image/jpeg", QByteArray(5000, '\x5A')));
        server_.route("/huge.jpg", picture("image/jpeg", QByteArray(400 * 1024, '\xFF')));
        server_.route("/error", [] {
            return QHttpServerResponse(QHttpServerResponse::StatusCode::InternalServerError);
        });
        server_.route("/login", [] {
            QHttpServerResponse response(QHttpServerResponse::StatusCode::Unauthorized);
            response.addHeader("WWW-Authenticate", "Basic realm=\"kamera\"");
            return response;
        });
        // user:secret
        server_.route("/private.jpg", [this, jpeg](const QHttpServerRequest& request) {
            note(request);
            authorizations.append(QString::fromLatin1(request.value("Authorization")));
            if (request.value("Authorization") != "Basic dXNlcjpzZWNyZXQ=") {
                QHttpServerResponse response(QHttpServerResponse::StatusCode::Unauthorized);
                response.addHeader("WWW-Authenticate", "Basic realm=\"kamera\"");
                return response;
            }
            return QHttpServerResponse("image/jpeg", jpeg);
        });
        server_.route("/r1", [] { return Redirect("/r2"); });
        server_.route("/r2", [] { return Redirect("/r3"); });
        server_.route("/r3", [] { return Redirect("/cam.jpg"); });
        server_.route("/loop", [] { return Redirect("/loop"); });
        server_.route("/to-ftp", [] { return Redirect("ftp://127.0.0.1:1/cam.jpg"); });
        server_.route("/redirect", [](const QHttpServerRequest& request) {
            return Redirect(request.query().queryItemValue("to", QUrl::FullyEncoded).toUtf8());
        });
        // A camera that knows its picture's validators and answers 304 when they match.
        server_.route("/validated.jpg", [this, jpeg](const QHttpServerRequest& request) {
            note(request);
            const QByteArray etag = "\"v7\"";
            if (request.value("If-None-Match") == etag) {
                QHttpServerResponse response(QHttpServerResponse::StatusCode::NotModified);
                response.addHeader("ETag", etag);
                return response;
            }
            QHttpServerResponse response("image/jpeg", jpeg);
            response.addHeader("ETag", etag);
            response.addHeader("Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT");
            return response;
        });
        server_.route("/stamp/<arg>", [this, jpeg](const QString&, const QHttpServerRequest& r) {
            note(r);
            return QHttpServerResponse("image/jpeg", jpeg);
        });
        port_ = server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }

    bool listening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }

    // note() fills `paths` and `userAgents` together, so equal indexes belong to the same request.
    // `authorizations` is filled by /private.jpg alone and has its own count.
    QStringList paths;
    QStringList userAgents;
    QStringList authorizations;

private:
    void note(const QHttpServerRequest& request) {
        paths.append(request.url().path());
        userAgents.append(QString::fromLatin1(request.value("User-Agent")));
    }

    QHttpServer server_;
    quint16 port_ = 0;
};

// A peer no server library plays: it accepts connections on `address` and then either never
// answers (kSilent), or answers with a stream that never ends: MJPEG frames (kStream), or the
// bytes of a picture that never completes, a few at a time (kTrickle). It counts the
// connections it took and those the other side closed.
class RawPeer : public QObject {
public:
    enum class Mode { kSilent, kStream, kTrickle };

    explicit RawPeer(Mode mode, const QString& address = QStringLiteral("127.0.0.1"))
        : mode_(mode), frame_(Picture({320, 240}, "JPEG")) {
        server_.listen(QHostAddress(address), 0);
        // One signal may stand for several waiting connections, so they are taken until none is
        // left.
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) take(socket);
        });
        connect(&timer_, &QTimer::timeout, this, [this] { feed(); });
        // A tick every 40 ms makes about 25 a second: that many frames in kStream, or 25 times 16
        // = 400 bytes in kTrickle.
        timer_.start(40);
    }

    // Connections still open go with the peer, telling it nothing more.
    ~RawPeer() override {
        for (QTcpSocket* socket : std::as_const(sockets_)) socket->disconnect(this);
    }

    quint16 port() const { return server_.serverPort(); }
    QString url(const QString& path) const {
        return QStringLiteral("http://%1:%2%3")
            .arg(server_.serverAddress().toString())
            .arg(port())
            .arg(path);
    }
    int open() const { return connections - closed; }

    int connections = 0;
    int closed = 0;

private:
    void take(QTcpSocket* socket) {
        ++connections;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++closed;
            sockets_.removeAll(socket);
            // The socket is still emitting its signal here, so it must not be deleted at once;
            // deleteLater waits for the event loop. It leaves the list first, so feed() no longer
            // writes to it.
            socket->deleteLater();
        });
        sockets_.append(socket);
        // The connection is counted and kept open, but not a single byte is sent.
        if (mode_ == Mode::kSilent) return;
        // Neither header gives a length for the whole body, so the client can only expect more
        // until the connection closes.
        socket->write(mode_ == Mode::kStream
                          ? "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;"
                            "boundary=frame\r\n\r\n"
                          : "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n\r\n");
    }

    void feed() {
        for (QTcpSocket* socket : std::as_const(sockets_)) {
            if (mode_ == Mode::kStream) {
                // Each part carries its own length and starts with the boundary announced in the
                // response header.
                socket->write("--frame\r\nContent-Type: image/jpeg\r\nContent-Length: " +
                              QByteArray::number(frame_.size()) + "\r\n\r\n" + frame_ + "\r\n");
            } else if (mode_ == Mode::kTrickle) {
                socket->write(QByteArray(16, '\xFF'));
            }
        }
    }

    Mode mode_;
    QByteArray frame_;
    QTcpServer server_;
    QTimer timer_;
    QList<QTcpSocket*> sockets_;
};

// An https server on 127.0.0.1 with a self-signed certificate (tests/data/loopback-tls.*): a
// client that trusts only the system's authorities fails its handshake.
class SelfSignedPeer {
public:
    explicit SelfSignedPeer(const QString& fixtures) {
        QFile certificate(fixtures + "/loopback-tls.crt");
        QFile key(fixtures + "/loopback-tls.key");
        // Without both files the server never starts, so a test should look at listening() before
        // it uses url().
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) return;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificate.readAll()));
        configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        // The certificate and key are set before listening starts, so that they are in place for
        // the first handshake.
        server_.setSslConfiguration(configuration);
        server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }
    bool listening() const { return server_.isListening(); }
    QString url(const QString& path) const {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

private:
    QSslServer server_;
};

}  // namespace lomtrak::ui::test
