#include "cameras/HeaderGuard.h"

#include <QElapsedTimer>
#include <QSet>
#include <chrono>
#include <vector>

#include "cameras/HeaderWatch.h"
#include "cameras/ServerSockets.h"

namespace lomtrak::ui {

namespace {

// How long the check has to fail a server's requests itself, which ends their reading more
// cleanly than a connection shut down under Qt, before the guard shuts the connections down.
constexpr qint64 kCheckActsMs = 500;

}  // namespace

HeaderGuard::HeaderGuard(qint64 limitBytes, int lookMs, QObject* parent)
    : QObject(parent), limit_(limitBytes), lookMs_(lookMs), thread_([this] { run(); }) {}

HeaderGuard::~HeaderGuard() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void HeaderGuard::watch(const QString& key, std::shared_ptr<ServerTraffic> traffic,
                        const QList<QHostAddress>& addresses, quint16 port) {
    const std::lock_guard lock(mutex_);
    servers_.insert(key, Server{std::move(traffic), addresses, port});
}

void HeaderGuard::forget(const QString& key) {
    const std::lock_guard lock(mutex_);
    servers_.remove(key);
}

void HeaderGuard::run() {
    HeaderWatch watch(limit_);
    QHash<QString, QElapsedTimer> told;  // servers found, since when
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(lookMs_), [this] { return ending_; })) {
        QHash<QString, Server> awaiting;
        for (auto it = servers_.cbegin(); it != servers_.cend(); ++it) {
            if (it->traffic->awaiting.load() == 0) {
                // Its requests have been told how they ended: the next ones start afresh.
                it->traffic->endless = false;
            } else if (!it->addresses.isEmpty()) {
                awaiting.insert(it.key(), *it);
            }
        }
        lock.unlock();
        const QSet<QString> keys(awaiting.keyBegin(), awaiting.keyEnd());
        for (auto it = told.begin(); it != told.end();) {
            it = keys.contains(it.key()) ? std::next(it) : told.erase(it);
        }
        watch.keepOnly(keys);
        if (!awaiting.isEmpty()) {
            const std::vector<Connection> table = OwnConnections();
            for (auto it = awaiting.cbegin(); it != awaiting.cend(); ++it) {
                if (!watch.look(it.key(), table, it->addresses, it->port,
                                it->traffic->delivered.load())) {
                    continue;
                }
                it->traffic->endless = true;
                const auto found = told.find(it.key());
                if (found == told.end()) {
                    told[it.key()].start();
                    emit endless(it.key());
                } else if (found->hasExpired(kCheckActsMs)) {
                    ShutDown(ConnectionsTo(table, it->addresses, it->port, true));
                }
            }
        }
        lock.lock();
    }
}

}  // namespace lomtrak::ui
