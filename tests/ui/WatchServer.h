#pragma once

// A camera server for the watch's tests on 127.0.0.1: a live camera whose picture changes at
// every request, and a still one that names its picture by an ETag and answers a request that
// sends it back with 304 Not Modified. It notes when each path was asked for.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>

namespace lomtrak::ui::test {

class WatchServer {
public:
    static constexpr const char* kEtag = "\"obraz-1\"";

    WatchServer() {
        clock_.start();
        server_.route("/live/<arg>", [this](const QString&, const QHttpServerRequest& request) {
            note(request);
            return QHttpServerResponse("image/jpeg", frame(++frames_));
        });
        server_.route("/still.jpg", [this](const QHttpServerRequest& request) {
            note(request);
            const QByteArray asked = request.value("If-None-Match");
            conditional.append(asked);
            if (asked == kEtag) {
                ++notModified;
                QHttpServerResponse response(QHttpServerResponse::StatusCode::NotModified);
                response.addHeader("ETag", kEtag);
                return response;
            }
            QHttpServerResponse response("image/jpeg", frame(0));
            response.addHeader("ETag", kEtag);
            return response;
        });
        port_ = server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }

    bool listening() const { return port_ != 0; }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    // When `path` was asked for, in ms since the server started.
    QList<qint64> times(const QString& path) const { return asked_.value(path); }

    QList<QByteArray> conditional;  // the If-None-Match of each request of /still.jpg
    int notModified = 0;

private:
    void note(const QHttpServerRequest& request) {
        asked_[request.url().path()].append(clock_.elapsed());
    }

    // A scene whose bright square moves with `n`.
    static QByteArray frame(int n) {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 160));
        QPainter(&image).fillRect((n * 13) % 140, 40, 20, 20, Qt::yellow);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }

    QHttpServer server_;
    QElapsedTimer clock_;
    QHash<QString, QList<qint64>> asked_;
    int frames_ = 0;
    quint16 port_ = 0;
};

}  // namespace lomtrak::ui::test
