#pragma once

#include <QHostAddress>
#include <QList>
#include <QSet>
#include <vector>

namespace lomtrak::ui {

// This process's TCP connections, at the system's level, for ending those Qt cannot end. Qt
// reads an answer's header from an unbuffered socket a byte at a time for as long as bytes
// arrive, so a server sending a header line without end holds its HTTP thread in that loop,
// where neither an abort nor the end of the thread is ever seen (and deleting its network
// manager waits for that thread). A connection shut down under it ends the loop at once.
// Linux (/proc); elsewhere there are none.
struct Connection {
    QHostAddress peer;
    quint16 port = 0;
    bool unread = false;  // holds bytes the process has not read, as a stuck reader's does
    qint64 read = 0;      // bytes the process has read from it since it opened (-1: unknown)
    quint64 inode = 0;
};

// Whether `connection` goes to one of `addresses` at `port`.
bool Reaches(const Connection& connection, const QList<QHostAddress>& addresses, quint16 port);

// This process's connections as the system lists them now: read once for many questions.
std::vector<Connection> OwnConnections();

// Those of `connections` to one of `addresses` at `port`, by inode; with `unreadOnly`, only
// those holding unread bytes.
QSet<quint64> ConnectionsTo(const std::vector<Connection>& connections,
                            const QList<QHostAddress>& addresses, quint16 port,
                            bool unreadOnly = false);
inline QSet<quint64> ConnectionsTo(const QList<QHostAddress>& addresses, quint16 port,
                                   bool unreadOnly = false) {
    return addresses.isEmpty() ? QSet<quint64>()
                               : ConnectionsTo(OwnConnections(), addresses, port, unreadOnly);
}

// Shuts down those of `connections` still open; gives how many.
int ShutDown(const QSet<quint64>& connections);
// Whether this process still holds one of `connections`.
bool AnyOpen(const QSet<quint64>& connections);

}  // namespace lomtrak::ui
