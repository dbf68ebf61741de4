#include "cameras/ServerSockets.h"

#include <QFile>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <string_view>

#ifdef Q_OS_LINUX
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace lomtrak::ui {

namespace {

// This process's sockets: descriptor by inode, from the links of /proc/self/fd
// ("socket:[12345]").
QHash<quint64, int> OwnSockets() {
    QHash<quint64, int> sockets;
#ifdef Q_OS_LINUX
    DIR* folder = ::opendir("/proc/self/fd");
    if (folder == nullptr) return sockets;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char link[64];
        const ssize_t size = ::readlinkat(own, entry->d_name, link, sizeof link - 1);
        if (size <= 9 || std::string_view(link, 8) != "socket:[") continue;
        quint64 inode = 0;
        std::from_chars(link + 8, link + size - 1, inode);
        int descriptor = 0;
        const std::string_view name(entry->d_name);
        std::from_chars(name.data(), name.data() + name.size(), descriptor);
        if (inode != 0 && descriptor != own) sockets.insert(inode, descriptor);
    }
    ::closedir(folder);
#endif
    return sockets;
}

// "0100007F:1F90" (IPv4) or 32 hex digits of four words (IPv6), each printed as the machine's
// own integer of bytes in network order, then the port.
bool Parse(const QByteArray& field, QHostAddress* address, quint16* port) {
    const qsizetype colon = field.indexOf(':');
    if (colon < 0) return false;
    *port = static_cast<quint16>(field.mid(colon + 1).toUInt(nullptr, 16));
    const QByteArray hex = field.left(colon);
    if (hex.size() == 8) {
        *address = QHostAddress(qFromBigEndian<quint32>(hex.toUInt(nullptr, 16)));
        return true;
    }
    if (hex.size() != 32) return false;
    Q_IPV6ADDR bytes;
    for (int word = 0; word < 4; ++word) {
        const quint32 value = hex.mid(word * 8, 8).toUInt(nullptr, 16);
        for (int i = 0; i < 4; ++i) bytes[word * 4 + i] = static_cast<quint8>(value >> (8 * i));
    }
    *address = QHostAddress(bytes);
    return true;
}

}  // namespace

std::vector<Connection> OwnConnections() {
    std::vector<Connection> connections;
#ifdef Q_OS_LINUX
    const QHash<quint64, int> own = OwnSockets();
    if (own.isEmpty()) return connections;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        // The tables list the whole network namespace, closed connections too: a line is
        // looked at further only when its inode is one of this process's.
        const QByteArray text = file.readAll();
        std::string_view rest(text.constData(), static_cast<std::size_t>(text.size()));
        rest.remove_prefix(std::min(rest.size(), rest.find('\n') + 1));  // the headings
        while (!rest.empty()) {
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            std::string_view line = rest.substr(0, end);
            rest.remove_prefix(std::min(rest.size(), end + 1));
            std::string_view fields[10];
            int count = 0;
            while (count < 10) {
                const std::size_t start = line.find_first_not_of(' ');
                if (start == std::string_view::npos) break;
                line.remove_prefix(start);
                const std::size_t stop = std::min(line.find(' '), line.size());
                fields[count++] = line.substr(0, stop);
                line.remove_prefix(stop);
            }
            if (count < 10) continue;
            quint64 inode = 0;
            std::from_chars(fields[9].data(), fields[9].data() + fields[9].size(), inode);
            if (inode == 0 || !own.contains(inode)) continue;
            Connection connection;
            connection.inode = inode;
            const QByteArray peer(fields[2].data(), static_cast<qsizetype>(fields[2].size()));
            if (!Parse(peer, &connection.peer, &connection.port)) continue;
            // "tx_queue:rx_queue" in hex.
            const std::string_view queues = fields[4];
            const std::string_view unread =
                queues.substr(std::min(queues.size(), queues.find(':') + 1));
            connection.unread = unread.find_first_not_of('0') != std::string_view::npos;
            connections.push_back(std::move(connection));
        }
    }
#endif
    return connections;
}

QSet<quint64> ConnectionsTo(const std::vector<Connection>& connections,
                            const QList<QHostAddress>& addresses, quint16 port, bool unreadOnly) {
    QSet<quint64> inodes;
    for (const Connection& connection : connections) {
        if (connection.port != port || (unreadOnly && !connection.unread)) continue;
        for (const QHostAddress& address : addresses) {
            if (connection.peer.isEqual(address, QHostAddress::TolerantConversion)) {
                inodes.insert(connection.inode);
                break;
            }
        }
    }
    return inodes;
}

int ShutDown(const QSet<quint64>& connections) {
    int shut = 0;
#ifdef Q_OS_LINUX
    if (connections.isEmpty()) return 0;
    const QHash<quint64, int> own = OwnSockets();
    for (const quint64 inode : connections) {
        const auto it = own.constFind(inode);
        if (it != own.cend() && ::shutdown(*it, SHUT_RDWR) == 0) ++shut;
    }
#else
    Q_UNUSED(connections);
#endif
    return shut;
}

}  // namespace lomtrak::ui
