/*
 * Reads this process's memory map and returns each matching path once; an unreadable map yields a
 * one-line message instead, so it cannot pass for "no matches".
 */
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace lomtrak::ui::test {

// The files of this process's memory map whose names contain `part`.
inline QStringList MappedFiles(const QString& part) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return {QStringLiteral("(no /proc/self/maps)")};
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        // Anonymous memory and entries such as [heap] have no path.
        if (slash < 0) continue;
        const QString file = QString::fromLocal8Bit(line.mid(slash));
        if (file.contains(part) && !found.contains(file)) found.append(file);
    }
    return found;
}

}  // namespace lomtrak::ui::test
