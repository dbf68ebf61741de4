#include "cameras/ServerSockets.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtEndian>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace lomtrak::ui {

namespace {

// The inode of the socket a descriptor link names ("socket:[12345]"), else 0.
quint64 SocketInode(const QString& descriptor) {
    const QString link = QFile::symLinkTarget(descriptor);
    const qsizetype open = link.lastIndexOf(QLatin1String("socket:["));
    return open < 0 ? 0 : link.mid(open + 8).chopped(1).toULongLong();
}

// "0100007F:1F90" (IPv4) or 32 hex digits of four little-endian words (IPv6), then the port.
bool Matches(const QByteArray& field, const QList<QHostAddress>& addresses, quint16 port) {
    const qsizetype colon = field.indexOf(':');
    if (colon < 0) return false;
    bool ok = false;
    if (field.mid(colon + 1).toUInt(&ok, 16) != port || !ok) return false;
    const QByteArray hex = field.left(colon);
    QHostAddress address;
    if (hex.size() == 8) {
        // The address's bytes in network order, printed as the machine's own integer.
        address = QHostAddress(qFromBigEndian<quint32>(hex.toUInt(nullptr, 16)));
    } else if (hex.size() == 32) {
        Q_IPV6ADDR bytes;
        for (int word = 0; word < 4; ++word) {
            const quint32 value = hex.mid(word * 8, 8).toUInt(nullptr, 16);
            for (int i = 0; i < 4; ++i) bytes[word * 4 + i] = static_cast<quint8>(value >> (8 * i));
        }
        address = QHostAddress(bytes);
    } else {
        return false;
    }
    for (const QHostAddress& wanted : addresses) {
        if (address.isEqual(wanted, QHostAddress::TolerantConversion)) return true;
    }
    return false;
}

}  // namespace

QSet<quint64> ConnectionsTo(const QList<QHostAddress>& addresses, quint16 port, bool unreadOnly) {
    QSet<quint64> inodes;
#ifdef Q_OS_LINUX
    if (addresses.isEmpty()) return inodes;
    for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) continue;
        file.readLine();  // the headings
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            if (fields.size() <= 9 || !Matches(fields[2], addresses, port)) continue;
            // "tx_queue:rx_queue" in hex.
            if (unreadOnly && fields[4].mid(fields[4].indexOf(':') + 1).toUInt(nullptr, 16) == 0) {
                continue;
            }
            inodes.insert(fields[9].toULongLong());
        }
    }
    // The tables list the whole network namespace: only this process's own are kept.
    QSet<quint64> own;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& name : descriptors.entryList(QDir::Files | QDir::System)) {
        const quint64 inode = SocketInode(descriptors.filePath(name));
        if (inodes.contains(inode)) own.insert(inode);
    }
    return own;
#else
    Q_UNUSED(addresses);
    Q_UNUSED(port);
    Q_UNUSED(unreadOnly);
    return inodes;
#endif
}

int ShutDown(const QSet<quint64>& connections) {
    int shut = 0;
#ifdef Q_OS_LINUX
    if (connections.isEmpty()) return 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& name : descriptors.entryList(QDir::Files | QDir::System)) {
        if (connections.contains(SocketInode(descriptors.filePath(name))) &&
            ::shutdown(name.toInt(), SHUT_RDWR) == 0) {
            ++shut;
        }
    }
#else
    Q_UNUSED(connections);
#endif
    return shut;
}

}  // namespace lomtrak::ui
