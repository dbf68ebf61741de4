/*
 * Finds the process's own connected TCP sockets and lets a caller shut chosen ones down. A
 * snapshot of the connections is filtered by peer and port into a set of inodes, which the
 * shutdown and the still-open check take. No state is kept between calls: each of these looks the
 * sockets up afresh, so an inode whose socket has been closed is simply not found. Outside Linux
 * the lookups are empty.
 */
#include "cameras/ServerSockets.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <dirent.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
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
        // readlinkat gives -1 for entries that are not links, such as "." and "..", and the size
        // test drops these too.
        if (size <= 9 || std::string_view(link, 8) != "socket:[") continue;
        quint64 inode = 0;
        // The link text has no terminating NUL, so its length bounds the number: "socket:[12345]"
        // is 14 bytes, and bytes 8 to 12 are parsed.
        std::from_chars(link + 8, link + size - 1, inode);
        int descriptor = 0;
        const std::string_view name(entry->d_name);
        std::from_chars(name.data(), name.data() + name.size(), descriptor);
        // Duplicated descriptors share one inode and the last one listed is kept; any of them
        // reaches the same socket.
        if (inode != 0 && descriptor != own) sockets.insert(inode, descriptor);
    }
    ::closedir(folder);
#endif
    return sockets;
}

}  // namespace

std::vector<Connection> OwnConnections() {
    std::vector<Connection> connections;
#ifdef Q_OS_LINUX
    // Asked of each socket itself: the system's own tables list the whole network namespace,
    // closed connections too, and take long to read when it holds many.
    const QHash<quint64, int> own = OwnSockets();
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        int type = 0;
        socklen_t typeSize = sizeof type;
        // Unix stream sockets pass this test too; the address family below drops them.
        if (::getsockopt(*it, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_STREAM) {
            continue;
        }
        sockaddr_storage peer{};
        socklen_t peerSize = sizeof peer;
        // Fails for a listening or unconnected socket, which has no peer.
        if (::getpeername(*it, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) continue;
        Connection connection;
        connection.inode = it.key();
        if (peer.ss_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(&peer);
            connection.peer = QHostAddress(qFromBigEndian<quint32>(address->sin_addr.s_addr));
            connection.port = qFromBigEndian<quint16>(address->sin_port);
        } else if (peer.ss_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(&peer);
            connection.peer = QHostAddress(address->sin6_addr.s6_addr);
            connection.port = qFromBigEndian<quint16>(address->sin6_port);
        } else {
            continue;
        }
        int unread = 0;
        const bool unreadKnown = ::ioctl(*it, FIONREAD, &unread) == 0;
        connection.unread = unreadKnown && unread > 0;
        // What arrived less what still waits in the system's buffer: what the reader has taken.
        tcp_info info{};
        socklen_t infoSize = sizeof info;
        connection.read = -1;
        // A kernel with a shorter tcp_info fills in less and lowers infoSize; the count is used
        // only when it was filled in whole, otherwise read stays -1.
        if (unreadKnown && ::getsockopt(*it, IPPROTO_TCP, TCP_INFO, &info, &infoSize) == 0 &&
            infoSize >= offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
            // With 5000 bytes received and 1200 unread, the process has read 3800.
            connection.read = static_cast<qint64>(info.tcpi_bytes_received) - unread;
        }
        connections.push_back(std::move(connection));
    }
#endif
    return connections;
}

bool Reaches(const Connection& connection, const QList<QHostAddress>& addresses, quint16 port) {
    return connection.port == port &&
           std::any_of(addresses.cbegin(), addresses.cend(), [&](const QHostAddress& address) {
               // Tolerant, so that an IPv4 peer seen through an IPv6 socket as a mapped address
               // still matches its plain IPv4 form.
               return connection.peer.isEqual(address, QHostAddress::TolerantConversion);
           });
}

QSet<quint64> ConnectionsTo(const std::vector<Connection>& connections,
                            const QList<QHostAddress>& addresses, quint16 port, bool unreadOnly) {
    QSet<quint64> inodes;
    for (const Connection& connection : connections) {
        if ((!unreadOnly || connection.unread) && Reaches(connection, addresses, port))
            inodes.insert(connection.inode);
    }
    return inodes;
}

int ShutDown(const QSet<quint64>& connections) {
    int shut = 0;
#ifdef Q_OS_LINUX
    if (connections.isEmpty()) return 0;
    // Descriptor numbers are reused after a close, so they are looked up again by inode.
    const QHash<quint64, int> own = OwnSockets();
    for (const quint64 inode : connections) {
        const auto it = own.constFind(inode);
        // Shutting down leaves the descriptor open for its owner to close, so AnyOpen can still
        // find the socket afterwards.
        if (it != own.cend() && ::shutdown(*it, SHUT_RDWR) == 0) ++shut;
    }
#else
    Q_UNUSED(connections);
#endif
    return shut;
}

bool AnyOpen(const QSet<quint64>& connections) {
    if (connections.isEmpty()) return false;
    const QHash<quint64, int> own = OwnSockets();
    return std::any_of(connections.cbegin(), connections.cend(),
                       [&own](quint64 inode) { return own.contains(inode); });
}

}  // namespace lomtrak::ui
