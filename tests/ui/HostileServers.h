#pragma once

// Servers that behave as an attacker's camera would, each on a thread of its own so that it
// keeps sending while the test's thread is busy. They listen on loopback addresses only and
// count on the wire the connections they took and how many were open at once.
#include <poll.h>

#include <QByteArray>
#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace lomtrak::ui::test {

// What /proc/self/status says of this process, in kB.
inline long ProcStatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// From now on VmHWM counts anew from the resident size (Linux: clear_refs 5).
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

class HostileServer {
public:
    enum class Mode {
        kSilent,         // accepts and never answers
        kEndlessBody,    // a picture in chunks that never end, as fast as the client reads
        kEndlessHeader,  // a header line that never ends
        kLyingLength,    // declares 2 GB and sends as fast as the client reads
        kDeflateBomb,    // 64 MiB of zeros compressed a thousand to one
        kDrip,           // a picture 16 bytes at a time, never complete
        kRedirect,       // 302 to `location`
        kOctetStream,    // ffmpeg's MJPEG stream sent as application/octet-stream
        kNoBoundary,     // a multipart stream whose delimiter never comes, 2 kB every 3 ms
        kLateLarge,      // after 300 ms, `frame` padded to 2 MB, the connection kept
    };

    HostileServer(Mode mode, const QString& address = QStringLiteral("127.0.0.1"),
                  QByteArray location = {}, QByteArray frame = {})
        : mode_(mode), location_(std::move(location)), frame_(std::move(frame)) {
        if (mode_ == Mode::kDeflateBomb) Bomb();  // made before a test measures its memory
        QSemaphore ready;
        thread_.reset(QThread::create([this, address, &ready] { run(address, &ready); }));
        thread_->start();
        ready.acquire();
    }
    ~HostileServer() {
        thread_->quit();
        thread_->wait();
    }

    quint16 port() const { return port_; }
    QString url(const QString& path) const {
        return QStringLiteral("http://%1:%2%3").arg(address_).arg(port_).arg(path);
    }
    int connections() const { return connections_; }
    int open() const { return open_; }
    int peakOpen() const { return peak_; }
    // The Accept-Encoding of each request, in the order they came.
    QByteArrayList acceptEncodings() const {
        const QMutexLocker lock(&mutex_);
        return acceptEncodings_;
    }

private:
    // Whether the client has closed its end: seen at once on loopback, before Qt's own
    // notification, so that a count taken at a new connection is the count on the wire.
    static bool ClientClosed(QTcpSocket* socket) {
        pollfd descriptor{static_cast<int>(socket->socketDescriptor()), POLLRDHUP, 0};
        return ::poll(&descriptor, 1, 0) == 1 &&
               (descriptor.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
    }

    void run(const QString& address, QSemaphore* ready) {
        QTcpServer server;
        server.listen(QHostAddress(address), 0);
        address_ = server.serverAddress().toString();
        port_ = server.serverPort();
        std::vector<QTcpSocket*> sockets;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections_;
                int open = 1;
                for (QTcpSocket* other : sockets) open += ClientClosed(other) ? 0 : 1;
                peak_ = std::max(peak_.load(), open);
                sockets.push_back(socket);
                ++open_;
                QObject::connect(socket, &QTcpSocket::disconnected, socket,
                                 [this, socket, &sockets] {
                                     --open_;
                                     std::erase(sockets, socket);
                                     socket->deleteLater();
                                 });
                serve(socket);
            }
        });
        QTimer drip;
        QObject::connect(&drip, &QTimer::timeout, [&] {
            for (QTcpSocket* socket : sockets) {
                if (socket->property("answering").toBool()) feed(socket);
            }
        });
        drip.start(mode_ == Mode::kNoBoundary ? 3 : 40);
        ready->release();
        QEventLoop().exec();
        for (QTcpSocket* socket : sockets) socket->disconnect();
    }

    void serve(QTcpSocket* socket) {
        // Goes with the last connection holding it, however the socket ends.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n") || socket->property("answering").toBool()) return;
            for (const QByteArray& line : request->split('\n')) {
                if (line.toLower().startsWith("accept-encoding:")) {
                    const QMutexLocker lock(&mutex_);
                    acceptEncodings_.append(line.mid(16).trimmed());
                }
            }
            request->clear();
            socket->setProperty("answering", true);
            answer(socket);
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] {
            if (floods() && socket->bytesToWrite() < 256 * 1024) feed(socket);
        });
    }

    bool floods() const {
        return mode_ == Mode::kEndlessBody || mode_ == Mode::kEndlessHeader ||
               mode_ == Mode::kLyingLength;
    }

    void answer(QTcpSocket* socket) {
        switch (mode_) {
            case Mode::kSilent:
                socket->setProperty("answering", false);
                return;
            case Mode::kEndlessBody:
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n"
                    "Transfer-Encoding: chunked\r\n\r\n");
                break;
            case Mode::kEndlessHeader:
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nX-Long: ");
                break;
            case Mode::kLyingLength:
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n"
                    "Content-Length: 2000000000\r\n\r\n");
                break;
            case Mode::kDeflateBomb:
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n"
                    "Content-Encoding: deflate\r\nConnection: close\r\n\r\n");
                socket->write(Bomb());
                socket->disconnectFromHost();
                return;
            case Mode::kDrip:
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n\r\n");
                return;
            case Mode::kRedirect:
                socket->write("HTTP/1.1 302 Found\r\nLocation: " + location_ +
                              "\r\nContent-Length: 0\r\n\r\n");
                socket->setProperty("answering", false);
                return;
            case Mode::kOctetStream:
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n");
                break;
            case Mode::kNoBoundary:
                socket->write(
                    "HTTP/1.1 200 OK\r\n"
                    "Content-Type: multipart/x-mixed-replace;boundary=frame\r\n\r\n");
                return;
            case Mode::kLateLarge:
                QTimer::singleShot(300, socket, [this, socket] {
                    QByteArray body = frame_;
                    body.resize(2 << 20, '\0');
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n"
                        "Content-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->setProperty("answering", false);
                });
                return;
        }
        feed(socket);
    }

    // HTTP's "deflate" is the zlib format: qCompress's output after its length prefix.
    static QByteArray Bomb() {
        static const QByteArray bomb = qCompress(QByteArray(64 << 20, '\0'), 9).mid(4);
        return bomb;
    }

    void feed(QTcpSocket* socket) {
        switch (mode_) {
            case Mode::kEndlessBody:
                socket->write("10000\r\n" + QByteArray(0x10000, '\xFF') + "\r\n");
                return;
            case Mode::kEndlessHeader:
                socket->write(QByteArray(0x10000, 'a'));
                return;
            case Mode::kLyingLength:
                socket->write(QByteArray(0x10000, '\xFF'));
                return;
            case Mode::kDrip:
                socket->write(QByteArray(16, '\xFF'));
                return;
            case Mode::kOctetStream:
                socket->write("--ffmpeg\r\nContent-type: image/jpeg\r\nContent-length: " +
                              QByteArray::number(frame_.size()) + "\r\n\r\n" + frame_ + "\r\n");
                return;
            case Mode::kNoBoundary:
                socket->write(QByteArray(2048, 'x'));
                return;
            default:
                return;
        }
    }

    Mode mode_;
    QByteArray location_;
    QByteArray frame_;
    std::unique_ptr<QThread> thread_;
    QString address_;
    quint16 port_ = 0;
    std::atomic<int> connections_{0};
    std::atomic<int> open_{0};
    std::atomic<int> peak_{0};
    mutable QMutex mutex_;
    QByteArrayList acceptEncodings_;
};

}  // namespace lomtrak::ui::test
