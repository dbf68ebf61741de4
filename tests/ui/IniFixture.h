#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringEncoder>
#include <QStringList>
#include <initializer_list>

namespace lomtrak::ui::test {

struct Entry {
    QString name;
    QString path;
    QString cam;
    QString format;
};

// Writes a data file with the given entries: CP1250 and CR LF like the Windows program, or
// UTF-8 behind a byte-order mark.
inline QString WriteIni(const QString& path, const QList<Entry>& entries, bool utf8Bom = false) {
    QString text = QStringLiteral("[Main]\r\n");
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const QString n = QString::number(i + 1);
        text += n + "N=" + e.name + "\r\n" + n + "C=" + e.path + "\r\n";
        if (!e.cam.isEmpty()) text += n + "T=" + e.cam + "\r\n";
        if (!e.format.isEmpty()) text += n + "F=" + e.format + "\r\n";
    }
    QStringEncoder encoder(utf8Bom ? "UTF-8" : "windows-1250");
    QByteArray bytes = encoder.encode(text);
    if (utf8Bom) bytes.prepend("\xEF\xBB\xBF");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return path;
}

// The bytes of the file at `path`; nothing when it cannot be read.
inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

// Writes `bytes` as the whole file at `path`, making its folder; false when that fails.
inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace lomtrak::ui::test
