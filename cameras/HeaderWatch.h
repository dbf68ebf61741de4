#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QString>
#include <vector>

#include "cameras/ServerSockets.h"

namespace lomtrak::ui {

// Tells a server that sends an answer's header without end before it costs the check more
// than a little memory. Qt holds a header in memory until its end arrives, with no limit, and
// shows none of it to the check meanwhile; a fast server fills megabytes a second. So the
// bytes are counted where they can be: what the process has read from the server's
// connections (ServerSockets.h), less what the server's answers have handed over (their
// headers and bodies). What is left is header still being read, give or take the little that
// Qt's buffers and TLS add.
class HeaderWatch {
public:
    explicit HeaderWatch(qint64 limitBytes) : limit_(limitBytes) {}

    // One look at server `key` (its connections to `addresses` at `port` in `table`), whose
    // answers have handed over `delivered` bytes so far. Whether more than the limit went into
    // headers being read since the server was first looked at; the first look only notes where
    // its connections stand.
    bool look(const QString& key, const std::vector<Connection>& table,
              const QList<QHostAddress>& addresses, quint16 port, qint64 delivered);
    // Forgets the servers not in `keys`: counted again from their next look.
    void keepOnly(const QSet<QString>& keys);
    bool empty() const { return servers_.isEmpty(); }

private:
    struct Server {
        QHash<quint64, qint64> read;  // by connection, as last seen
        qint64 delivered = 0;
        qint64 unexplained = 0;
    };
    qint64 limit_;
    QHash<QString, Server> servers_;
};

}  // namespace lomtrak::ui
