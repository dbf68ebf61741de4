#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "ui/modules/CameraHistory.h"

namespace lomtrak::ui {

// The camera history's database, kamery.sqlite: one SQLite connection (Qt's QSQLITE), used on
// the thread that made the store and no other. CameraHistoryLog runs it on a thread of its own.
//
// Tables: `entries` (one row per address: its counters, last fresh answer and picture run),
// `checks` (each check, kept 48 hours, keyed by time and entry so that new rows are appended
// and old ones go as one range), `hours` (the roll-up of each entry's hour, kept 90 days, keyed
// alike; it is folded as the checks arrive, so every query reads the roll-up and never the
// checks), `placeholders` (marked pictures). PRAGMA user_version is the schema's version;
// application_id tells Lomtrak's file from another program's.
class CameraHistoryStore {
public:
    static constexpr int kSchemaVersion = 2;
    static constexpr int kApplicationId = 0x4C6D4B68;  // "LmKh"
    static QString FileName() { return QStringLiteral("kamery.sqlite"); }

    CameraHistoryStore();
    ~CameraHistoryStore();
    CameraHistoryStore(const CameraHistoryStore&) = delete;
    CameraHistoryStore& operator=(const CameraHistoryStore&) = delete;

    // Opens `folder`/kamery.sqlite, making the folder and the file when missing and migrating
    // an older schema up to `version` (tests stop at an older one). A file that is no SQLite
    // database or another program's is set aside (SetAside) and a new one starts; `message`
    // then says so. False when the folder cannot be written (or the file is of a newer
    // Lomtrak): `message` says so and the store keeps nothing.
    bool open(const QString& folder, qint64 nowMs, QString* message, int version = kSchemaVersion);
    bool isOpen() const { return open_; }
    // The last open failed because the folder or the file cannot be written.
    bool unwritable() const { return unwritable_; }
    QString file() const { return file_; }
    // Reads every page (PRAGMA quick_check). A damaged database is set aside and a new one
    // starts, with `message` saying so; false then.
    bool verify(qint64 nowMs, QString* message);

    // Writes `records` in one transaction. `began` runs once the transaction is open (a test
    // kills the process there). False when the write failed: nothing of it is kept.
    bool write(std::span<const CameraHistoryRecord> records,
               const std::function<void(int count)>& began = {});
    // Drops checks and hours past their time (RetentionAt), and entries left without any.
    bool retain(qint64 nowMs);
    QList<CameraHistoryRow> read(const QStringList& addresses, qint64 nowMs);

    QSet<QByteArray> placeholders();
    bool setPlaceholder(const QByteArray& pictureHash, bool marked, qint64 nowMs);
    // Drops every check, hour and entry, and gives their pages back to the file system.
    bool clear();

    // Hours of `address` as the roll-up would have left them (the benchmark's older days).
    bool importHours(const QString& address, std::span<const HourSummary> hours);
    // A query on the store's connection (tests).
    QSqlQuery query();

private:
    struct Entry {
        qint64 id = 0;
        qint64 checks = 0;
        std::optional<qint64> lastOk;  // seconds
        PictureRun run;                // times in seconds
        QByteArray etag;
        qint64 lastModified = 0;  // seconds
        HourSummary hour;         // the hour of the last check; checks == 0 when not loaded
        bool dirty = false;
    };

    bool connect(QString* error, bool* damaged);
    QString unwritable(const QString& folder);
    bool migrate(int version, QString* error);
    bool setAside(qint64 nowMs, QString* message);
    void close();
    bool loadEntries();
    bool exec(const QString& sql);
    Entry* entryFor(const QString& key);
    bool loadHour(Entry& entry, qint64 hour);
    // The values of the prepared hour and entry updates, in their order.
    void bindHour(const Entry& entry);
    void bindEntry(const Entry& entry);
    bool commit();
    void rollback();

    QString connection_;
    QString folder_;
    QString file_;
    bool open_ = false;
    bool unwritable_ = false;
    QSqlDatabase db_;
    // Node-based, so that an entry stays where it is while others are added.
    std::unordered_map<QString, Entry> entries_;
    QHash<qint64, QString> addressOf_;
    std::optional<QSqlQuery> insertCheck_, saveHour_, saveEntry_, loadHour_, insertEntry_;
};

// Renames `file` (with its -wal and -shm beside it) to "<file>.poskozeny-<yyyymmdd-hhmmss>" by
// the local time of `nowMs`, numbered when that name is taken; the new name, or an empty one
// when the rename failed.
QString SetAside(const QString& file, qint64 nowMs);

// The user's messages.
QString DamagedHistoryMessage(const QString& asideFile);
QString UnwritableHistoryMessage(const QString& folder);
QString NewerHistoryMessage(const QString& file);

}  // namespace lomtrak::ui
