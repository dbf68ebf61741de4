#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace lomtrak::ui {

// What the check's requests to one server have been given so far, shared between the user
// interface thread, which counts, and the header guard's thread, which reads.
struct ServerTraffic {
    std::atomic<qint64> delivered{0};  // bytes of answers Qt handed over, headers and bodies
    std::atomic<int> awaiting{0};      // requests whose answer's headers have not all arrived
    std::atomic<bool> endless{false};  // one of its connections is reading a header without end
};

// Watches the servers with requests waiting for their headers (HeaderWatch.h) on a thread of
// its own, so that a busy user interface thread cannot let a header without end grow: a server
// found sending one is told through `endless`, for the check to fail its requests; if the check
// has not done so a moment later, the connections still reading are shut down under Qt
// (ServerSockets.h) from here.
class HeaderGuard : public QObject {
    Q_OBJECT

public:
    HeaderGuard(qint64 limitBytes, int lookMs, QObject* parent = nullptr);
    ~HeaderGuard() override;

    // Watches server `key`'s connections to `addresses` at `port` while its `traffic` has
    // requests awaiting headers; a call for a known key updates what it knows.
    void watch(const QString& key, std::shared_ptr<ServerTraffic> traffic,
               const QList<QHostAddress>& addresses, quint16 port);
    void forget(const QString& key);

signals:
    // Server `key` sends a header without end (emitted from the guard's thread).
    void endless(const QString& key);

private:
    struct Server {
        std::shared_ptr<ServerTraffic> traffic;
        QList<QHostAddress> addresses;
        quint16 port = 0;
    };
    void run();

    const qint64 limit_;
    const int lookMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ending_ = false;
    QHash<QString, Server> servers_;
    std::thread thread_;
};

}  // namespace lomtrak::ui
