#include "cameras/HeaderWatch.h"

#include <algorithm>

namespace lomtrak::ui {

bool HeaderWatch::look(const QString& key, const std::vector<Connection>& table,
                       const QList<QHostAddress>& addresses, quint16 port, qint64 delivered) {
    const auto known = servers_.find(key);
    const bool first = known == servers_.end();
    Server& server = first ? servers_[key] : *known;
    QHash<quint64, qint64> read;
    qint64 grown = 0;
    for (const Connection& connection : table) {
        if (connection.read < 0 || !Reaches(connection, addresses, port)) continue;
        read.insert(connection.inode, connection.read);
        // A connection opened since the last look counts from nothing.
        grown += std::max<qint64>(0, connection.read - server.read.value(connection.inode, 0));
    }
    server.read = std::move(read);
    if (first) {
        server.delivered = delivered;
        return false;
    }
    // Bytes handed over before they were read from the socket (a lag of Qt's buffers, never
    // more) are no header: what is left never goes below nothing.
    server.unexplained =
        std::max<qint64>(0, server.unexplained + grown - (delivered - server.delivered));
    server.delivered = delivered;
    return server.unexplained > limit_;
}

void HeaderWatch::keepOnly(const QSet<QString>& keys) {
    for (auto it = servers_.begin(); it != servers_.end();) {
        it = keys.contains(it.key()) ? std::next(it) : servers_.erase(it);
    }
}

}  // namespace lomtrak::ui
