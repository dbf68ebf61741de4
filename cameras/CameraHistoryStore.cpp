/*
 * Keeps the camera history in one SQLite file: single checks, their hourly sums, one row of
 * running figures for each camera, and the marked placeholder pictures. open() connects, sets a
 * damaged file aside, migrates the schema, loads the camera rows into entries_ and prepares the
 * statements that write() reuses. Changes to the history run in a transaction, and after a
 * rollback the memory is read from the file again so that the two agree. Times come in as
 * milliseconds, are stored as whole seconds, and go out as milliseconds. One connection and the
 * shared maps serve all calls, with no locking here.
 */
#include "cameras/CameraHistoryStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QVariant>
#include <atomic>

namespace lomtrak::ui {

namespace {

// SQLite's result codes for a file that is no database or a damaged one.
constexpr int kSqliteCorrupt = 11;
// These two codes alone let open() rename the file; a locked or unreadable one stays where it is.
constexpr int kSqliteNotADatabase = 26;

// Checks keep a prefix of the picture's hash: it tells pictures apart as well as the whole
// hash does in one camera's 48 hours, and the checks are most of the file.
constexpr int kCheckHashBytes = 6;

// Checks and hours are keyed by their time (or hour) and then their entry in one integer, the
// table's rowid: new rows are appended to full pages, old ones go as one range, and no index
// is needed. Entry ids stay below 2^24.
constexpr int kEntryBits = 24;
// The low 24 bits, 16777215: the same mask takes the entry id back out of a key, in C++ and in the
// SQL.
constexpr qint64 kEntryMask = (qint64{1} << kEntryBits) - 1;
// Time 1000 and entry 5 give 1000 * 16777216 + 5 = 16777216005; shifting right by 24 gives 1000
// again and the mask gives 5. With entry 0 the result is the lowest key of that time, so it serves
// as the bound of a range over all entries. Negative times count as 0.
qint64 KeyOf(qint64 timeOrHour, qint64 entry) {
    return (std::max<qint64>(timeOrHour, 0) << kEntryBits) | (entry & kEntryMask);
}

// The schema, a step per version; step n takes version n-1 to n. Never change a step that
// has shipped: add one.
const char* const kMigrations[][8] = {
    {
        "CREATE TABLE entries(id INTEGER PRIMARY KEY, address TEXT NOT NULL UNIQUE,"
        " checks INTEGER NOT NULL DEFAULT 0, last_ok INTEGER, picture_hash BLOB,"
        " first_seen INTEGER, changed INTEGER, same_count INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE checks(key INTEGER PRIMARY KEY, state INTEGER NOT NULL, reason TEXT,"
        " http_status INTEGER, ms INTEGER, bytes INTEGER, picture BLOB, etag BLOB,"
        " last_modified_age INTEGER)",
        "CREATE TABLE hours(key INTEGER PRIMARY KEY, checks INTEGER NOT NULL,"
        " fresh INTEGER NOT NULL, worst INTEGER NOT NULL, last_fresh INTEGER, last_hash BLOB)",
        nullptr,
    },
    {
        "CREATE TABLE placeholders(hash BLOB PRIMARY KEY, marked INTEGER NOT NULL)"
        " WITHOUT ROWID",
        "ALTER TABLE entries ADD COLUMN etag BLOB",
        "ALTER TABLE entries ADD COLUMN last_modified INTEGER",
        nullptr,
    },
};
// migrate() indexes the table by version, so a new schema version needs its step here and the
// constant raised together.
static_assert(std::size(kMigrations) == CameraHistoryStore::kSchemaVersion);

QVariant Int(std::int64_t value) { return QVariant(static_cast<qint64>(value)); }

// Rounds down below zero too: -1 ms becomes second -1 and -1000 ms also -1, where plain division
// would turn -1 into 0.
qint64 Seconds(qint64 ms) { return ms >= 0 ? ms / 1000 : (ms - 999) / 1000; }

// The null carries its type, so the bound column receives NULL and not an empty value.
QVariant Optional(const std::optional<std::int64_t>& value) {
    return value ? Int(*value) : QVariant(QMetaType(QMetaType::LongLong));
}
// Zero stands for an unknown value. It is stored as NULL, and toLongLong() turns that back into 0
// on loading.
QVariant NullIfZero(qint64 value) {
    return value != 0 ? QVariant(value) : QVariant(QMetaType(QMetaType::LongLong));
}
// An empty hash or etag is stored as NULL and loads as empty bytes again.
QVariant BlobOrNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(bytes);
}
std::optional<qint64> OptionalOf(const QVariant& value) {
    if (value.isNull()) return std::nullopt;
    return value.toLongLong();
}

std::string Bytes(const QByteArray& bytes) { return bytes.toStdString(); }
QByteArray BytesOf(const std::string& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A native code that is no number converts to 0 and so does not count as damage.
bool IsDamage(const QSqlError& error) {
    const int code = error.nativeErrorCode().toInt();
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

void Warn(const QString& what, const QString& file, const QSqlError& error) {
    // The file's path and SQLite's words only: never an address.
    qWarning("Camera history %s: %s: %s", qPrintable(what), qPrintable(file),
             qPrintable(error.text()));
}

}  // namespace

// The message is shown to people, so the path gets the platform's own separators.
QString DamagedHistoryMessage(const QString& asideFile) {
    return QStringLiteral(
               "Historie kamer byla poškozená: soubor byl přejmenován na %1 a "
               "začíná nová.")
        .arg(QDir::toNativeSeparators(asideFile));
}

QString UnwritableHistoryMessage(const QString& folder) {
    return QStringLiteral(
               "Historii kamer nelze ukládat do složky %1: kamery se kontrolují "
               "bez historie.")
        .arg(QDir::toNativeSeparators(folder));
}

QString NewerHistoryMessage(const QString& file) {
    return QStringLiteral(
               "Historii kamer v souboru %1 zapsala novější verze programu: kamery "
               "se kontrolují bez historie.")
        .arg(QDir::toNativeSeparators(file));
}

// Renames the database to a free name with the local time in it and returns that name, or an empty
// string when the rename fails. The connection has to be closed first, since Windows does not
// rename a file SQLite holds open.
QString SetAside(const QString& file, qint64 nowMs) {
    const QString stamp =
        QDateTime::fromMSecsSinceEpoch(nowMs).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = file + QStringLiteral(".poskozeny-") + stamp;
    // A second file set aside within the same second gets "-2" at its end, the next "-3".
    for (int n = 2; QFileInfo::exists(aside); ++n) {
        aside =
            file + QStringLiteral(".poskozeny-") + stamp + QLatin1Char('-') + QString::number(n);
    }
    if (!QFile::rename(file, aside)) return {};
    // The journal files follow under the new name. Left behind, they would lie beside the new
    // database that is created at the old path.
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString beside = file + QLatin1String(suffix);
        if (QFileInfo::exists(beside)) QFile::rename(beside, aside + QLatin1String(suffix));
    }
    return aside;
}

// Qt keeps connections in one table by name, so each store needs a name of its own; a shared one
// would replace the other store's connection.
CameraHistoryStore::CameraHistoryStore() {
    static std::atomic<int> counter{0};
    connection_ = QStringLiteral("lomtrak-camera-history-%1").arg(++counter);
}

CameraHistoryStore::~CameraHistoryStore() { close(); }

// Can be called in any state: open() starts with it, and a store that was never opened has no
// valid db_ to remove.
void CameraHistoryStore::close() {
    // The prepared statements hold on to the connection, so they go before it is closed.
    insertCheck_.reset();
    saveHour_.reset();
    saveEntry_.reset();
    loadHour_.reset();
    insertEntry_.reset();
    entries_.clear();
    addressOf_.clear();
    open_ = false;
    if (db_.isValid()) {
        db_.close();
        // The member is a handle to the connection as well; it has to let go before
        // removeDatabase(), which otherwise finds the connection still in use.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
}

// For statements without a result to read. A failure is logged here, so callers only pass it on.
bool CameraHistoryStore::exec(const QString& sql) {
    QSqlQuery q(db_);
    if (q.exec(sql)) return true;
    Warn(QStringLiteral("statement failed"), file_, q.lastError());
    return false;
}

QSqlQuery CameraHistoryStore::query() { return QSqlQuery(db_); }

// Opens the connection and reads the file's header; `damaged` tells a file that is not
// Lomtrak's history (or no database at all) from one that cannot be opened or written.
bool CameraHistoryStore::connect(QString* error, bool* damaged) {
    *damaged = false;
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(file_);
    if (!db_.open()) {
        *error = db_.lastError().text();
        return false;
    }
    QSqlQuery q(db_);
    // SQLite opens a file without reading it, so this is the first statement that can find out
    // that it is no database.
    if (!q.exec(QStringLiteral("PRAGMA application_id")) || !q.next()) {
        *damaged = IsDamage(q.lastError());
        *error = q.lastError().text();
        return false;
    }
    const qint64 applicationId = q.value(0).toLongLong();
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
        *damaged = IsDamage(q.lastError());
        *error = q.lastError().text();
        return false;
    }
    // A file just created has neither our id nor a table and is accepted; migrate() then writes
    // the id.
    const bool empty = q.value(0).toLongLong() == 0;
    // Some other program's tables are handled as damage: the file is renamed and kept, and not
    // written to.
    if (applicationId != kApplicationId && !empty) {
        *damaged = true;
        *error = QStringLiteral("another program's database");
        return false;
    }
    return true;
}

// Besides giving the text, sets the flag by which CameraHistoryLog limits this message to once a
// run.
QString CameraHistoryStore::unwritable(const QString& folder) {
    unwritable_ = true;
    return UnwritableHistoryMessage(folder);
}

// True does not mean that message stayed empty: after a damaged file was set aside and a new one
// started, the store is open and message tells of the rename. On false the store is closed and
// message holds the reason.
bool CameraHistoryStore::open(const QString& folder, qint64 nowMs, QString* message, int version) {
    close();
    unwritable_ = false;
    folder_ = folder;
    file_ = QDir(folder).filePath(FileName());
    if (!QDir().mkpath(folder)) {
        qWarning("Camera history: cannot make the folder %s", qPrintable(folder));
        *message = unwritable(folder);
        return false;
    }
    QString error;
    bool damaged = false;
    if (!connect(&error, &damaged)) {
        // Also lets go of the file, which setAside() is about to rename.
        close();
        if (!damaged) {
            qWarning("Camera history: cannot open %s: %s", qPrintable(file_), qPrintable(error));
            *message = unwritable(folder);
            return false;
        }
        if (!setAside(nowMs, message)) return false;
        // The old path is free now, so this connects to a new, empty file. A second failure is no
        // longer put down to the contents.
        if (!connect(&error, &damaged)) {
            close();
            *message = unwritable(folder);
            return false;
        }
    }
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        close();
        *message = unwritable(folder);
        return false;
    }
    const int stored = q.value(0).toInt();
    // SQLite does not switch to WAL while another statement is still reading.
    q.finish();
    // Tested before the journal mode and the migration, so a newer file is left unchanged.
    if (stored > kSchemaVersion) {
        qWarning("Camera history: %s is of a newer Lomtrak", qPrintable(file_));
        close();
        *message = NewerHistoryMessage(file_);
        return false;
    }
    // WAL: a commit is one append, and a process killed at any moment leaves the file whole.
    // NORMAL synchronisation loses nothing to a killed process, only to a machine that stops.
    const bool wal = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next() &&
                     q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    q.finish();
    // A place where WAL cannot be had counts as unwritable; there is no fallback to another
    // journal mode. The size limit is 4 MiB.
    const bool tuned = wal && exec(QStringLiteral("PRAGMA synchronous=NORMAL")) &&
                       exec(QStringLiteral("PRAGMA journal_size_limit=4194304"));
    if (!tuned || !migrate(version, &error) || !loadEntries()) {
        qWarning("Camera history: cannot set up %s: %s %s", qPrintable(file_), qPrintable(error),
                 qPrintable(q.lastError().text()));
        close();
        *message = unwritable(folder);
        return false;
    }
    // Prepared only now because the tables have to exist. REPLACE matters: two checks of one
    // camera in the same second share a key, and the later row takes the place of the earlier one,
    // while the counters count both.
    insertCheck_.emplace(db_);
    insertCheck_->prepare(QStringLiteral(
        "INSERT OR REPLACE INTO checks(key, state, reason, http_status, ms, bytes, picture,"
        " etag, last_modified_age) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    saveHour_.emplace(db_);
    saveHour_->prepare(QStringLiteral(
        "INSERT OR REPLACE INTO hours(key, checks, fresh, worst, last_fresh, last_hash)"
        " VALUES(?, ?, ?, ?, ?, ?)"));
    loadHour_.emplace(db_);
    loadHour_->prepare(QStringLiteral(
        "SELECT checks, fresh, worst, last_fresh, last_hash FROM hours WHERE key = ?"));
    insertEntry_.emplace(db_);
    insertEntry_->prepare(QStringLiteral("INSERT INTO entries(address) VALUES(?)"));
    saveEntry_.emplace(db_);
    // The etag and last_modified columns arrive with step 2, so at version 1 this statement could
    // not be prepared.
    if (version >= 2) {
        saveEntry_->prepare(QStringLiteral(
            "UPDATE entries SET checks = ?, last_ok = ?, picture_hash = ?, first_seen = ?,"
            " changed = ?, same_count = ?, etag = ?, last_modified = ? WHERE id = ?"));
    }
    open_ = true;
    return true;
}

// Brings the file up to `version`, one step at a time: a file at version 1 runs kMigrations[1] and
// becomes 2. A file already at or above `version` is left alone.
bool CameraHistoryStore::migrate(int version, QString* error) {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) return false;
    const int current = q.value(0).toInt();
    q.finish();
    for (int from = current; from < version; ++from) {
        // Each step has its own transaction, and the version number is written inside it, so an
        // interrupted step leaves the previous version whole and is run again at the next opening.
        if (!db_.transaction()) return false;
        bool ok = from > 0 || exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId));
        // A nullptr ends the statements of a step, so every step has to keep one within its eight
        // slots.
        for (const char* const* step = kMigrations[from]; ok && *step != nullptr; ++step) {
            ok = exec(QString::fromLatin1(*step));
        }
        ok = ok && exec(QStringLiteral("PRAGMA user_version=%1").arg(from + 1));
        if (!ok || !db_.commit()) {
            *error = db_.lastError().text();
            db_.rollback();
            return false;
        }
    }
    return true;
}

// Fills message on both outcomes: with the new name when the file was renamed, or with the
// unwritable text when it was not.
bool CameraHistoryStore::setAside(qint64 nowMs, QString* message) {
    const QString aside = SetAside(file_, nowMs);
    if (aside.isEmpty()) {
        qWarning("Camera history: cannot rename the damaged %s", qPrintable(file_));
        *message = unwritable(folder_);
        return false;
    }
    qWarning("Camera history: %s was damaged; renamed to %s", qPrintable(file_), qPrintable(aside));
    *message = DamagedHistoryMessage(aside);
    return true;
}

// True only for a file found whole. After a false from an open store, the history was either
// started anew or left closed, and message says which; marks read earlier are then out of date.
bool CameraHistoryStore::verify(qint64 nowMs, QString* message) {
    if (!open_) return false;
    QSqlQuery q(db_);
    const bool whole = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() &&
                       q.value(0).toString() == QLatin1String("ok");
    if (whole) return true;
    // The query would otherwise still hold the connection that close() removes.
    q = QSqlQuery();
    const QString folder = folder_;
    close();
    QString opened;
    if (!setAside(nowMs, message)) return false;
    // The text about the rename stays unless the new file cannot be opened; then the reason for
    // that replaces it.
    if (!open(folder, nowMs, &opened)) *message = opened;
    return false;
}

// Fills both maps from the file. The current hour of an entry is not read here; write() loads it
// when it first needs it.
bool CameraHistoryStore::loadEntries() {
    entries_.clear();
    addressOf_.clear();
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // The placeholders table comes from the same step as the etag columns, so its presence tells
    // whether they can be selected.
    const bool v2 = db_.tables().contains(QStringLiteral("placeholders"));
    if (!q.exec(v2 ? QStringLiteral("SELECT id, address, checks, last_ok, picture_hash,"
                                    " first_seen, changed, same_count, etag, last_modified"
                                    " FROM entries")
                   : QStringLiteral("SELECT id, address, checks, last_ok, picture_hash,"
                                    " first_seen, changed, same_count FROM entries"))) {
        return false;
    }
    while (q.next()) {
        Entry entry;
        entry.id = q.value(0).toLongLong();
        entry.checks = q.value(2).toLongLong();
        entry.lastOk = OptionalOf(q.value(3));
        entry.run = {Bytes(q.value(4).toByteArray()), q.value(5).toLongLong(),
                     q.value(6).toLongLong(), q.value(7).toInt()};
        if (v2) {
            entry.etag = q.value(8).toByteArray();
            entry.lastModified = q.value(9).toLongLong();
        }
        const QString address = q.value(1).toString();
        addressOf_.insert(entry.id, address);
        entries_.emplace(address, entry);
    }
    return true;
}

// Finds the camera by its HistoryAddress form, or inserts a row and takes its id from SQLite. Call
// it inside a transaction: a rollback then removes the row and the reload removes it from memory.
// write() keeps these pointers while it adds more cameras, so the map must not move its elements.
CameraHistoryStore::Entry* CameraHistoryStore::entryFor(const QString& key) {
    auto found = entries_.find(key);
    if (found != entries_.end()) return &found->second;
    insertEntry_->addBindValue(key);
    if (!insertEntry_->exec()) {
        Warn(QStringLiteral("insert failed"), file_, insertEntry_->lastError());
        return nullptr;
    }
    Entry entry;
    entry.id = insertEntry_->lastInsertId().toLongLong();
    addressOf_.insert(entry.id, key);
    return &entries_.emplace(key, entry).first->second;
}

// Makes `hour` the entry's current one. When the file has no row for it, the summary starts empty,
// which is not an error.
bool CameraHistoryStore::loadHour(Entry& entry, qint64 hour) {
    entry.hour = HourSummary{};
    entry.hour.hour = hour;
    loadHour_->addBindValue(KeyOf(hour, entry.id));
    if (!loadHour_->exec()) return false;
    if (loadHour_->next()) {
        entry.hour.checks = loadHour_->value(0).toInt();
        entry.hour.fresh = loadHour_->value(1).toInt();
        // A state code this program does not know is read as kSkipped.
        entry.hour.worst =
            StateOfCode(loadHour_->value(2).toLongLong()).value_or(CameraHistoryState::kSkipped);
        entry.hour.lastFresh = OptionalOf(loadHour_->value(3));
        entry.hour.lastHash = Bytes(loadHour_->value(4).toByteArray());
    }
    // The statement is reused, and left active it would keep a read open past the end of this
    // call.
    loadHour_->finish();
    return true;
}

// Values are bound by position, so their order has to match the saveHour_ statement in open().
void CameraHistoryStore::bindHour(const Entry& entry) {
    saveHour_->addBindValue(KeyOf(entry.hour.hour, entry.id));
    saveHour_->addBindValue(entry.hour.checks);
    saveHour_->addBindValue(entry.hour.fresh);
    saveHour_->addBindValue(static_cast<int>(entry.hour.worst));
    saveHour_->addBindValue(Optional(entry.hour.lastFresh));
    saveHour_->addBindValue(BlobOrNull(BytesOf(entry.hour.lastHash)));
}

// Same order as the saveEntry_ statement, with the id last for its WHERE.
void CameraHistoryStore::bindEntry(const Entry& entry) {
    saveEntry_->addBindValue(entry.checks);
    saveEntry_->addBindValue(Optional(entry.lastOk));
    saveEntry_->addBindValue(BlobOrNull(BytesOf(entry.run.hash)));
    saveEntry_->addBindValue(Int(entry.run.firstSeen));
    saveEntry_->addBindValue(Int(entry.run.changed));
    saveEntry_->addBindValue(entry.run.sameCount);
    saveEntry_->addBindValue(BlobOrNull(entry.etag));
    saveEntry_->addBindValue(NullIfZero(entry.lastModified));
    saveEntry_->addBindValue(entry.id);
}

// A failed commit is rolled back here, so callers just return false.
bool CameraHistoryStore::commit() {
    if (db_.commit()) return true;
    Warn(QStringLiteral("commit failed"), file_, db_.lastError());
    rollback();
    return false;
}

// The entries' counters ran ahead of what was rolled back: read them again.
void CameraHistoryStore::rollback() {
    // The reload destroys the old entries: an Entry pointer taken before this call must not be
    // used after it. The loaded hours go too and are read from the file again.
    db_.rollback();
    loadEntries();
}

// Stores the whole batch or nothing. For each record it adds the check, then brings the camera's
// hour and running figures up to date in memory; these are saved once at the end, however many
// records the camera had. An empty batch succeeds if the store is open.
bool CameraHistoryStore::write(std::span<const CameraHistoryRecord> records,
                               const std::function<void(int count)>& began) {
    if (!open_ || records.empty()) return open_;
    if (!db_.transaction()) {
        Warn(QStringLiteral("cannot begin"), file_, db_.lastError());
        return false;
    }
    if (began) began(static_cast<int>(records.size()));
    std::vector<Entry*> touched;
    for (const CameraHistoryRecord& record : records) {
        // The raw address is kept beside the key because ScrubPasswords() needs it for the reason
        // and the etag.
        const std::string raw = record.address.toStdString();
        Entry* entry = entryFor(QString::fromStdString(HistoryAddress(raw)));
        if (entry == nullptr) {
            rollback();
            return false;
        }
        const qint64 time = Seconds(record.timeMs);
        const std::string hash = Bytes(record.pictureHash);
        const HistoryCheck check{time, record.state, hash, record.notModified};
        const QByteArray etag = BytesOf(ScrubPasswords(Bytes(record.etag), raw));
        insertCheck_->addBindValue(KeyOf(time, entry->id));
        insertCheck_->addBindValue(static_cast<int>(record.state));
        insertCheck_->addBindValue(record.reason.isEmpty()
                                       ? QVariant(QMetaType(QMetaType::QString))
                                       : QVariant(QString::fromStdString(
                                             ScrubPasswords(record.reason.toStdString(), raw))));
        insertCheck_->addBindValue(NullIfZero(record.httpStatus));
        insertCheck_->addBindValue(record.milliseconds);
        insertCheck_->addBindValue(record.bytes);
        // Only the prefix goes into the check; the entry's run keeps the whole hash.
        insertCheck_->addBindValue(BlobOrNull(record.pictureHash.left(kCheckHashBytes)));
        insertCheck_->addBindValue(BlobOrNull(etag));
        // The picture's age is a smaller number than its time.
        insertCheck_->addBindValue(record.lastModifiedMs != 0
                                       ? Int(time - Seconds(record.lastModifiedMs))
                                       : QVariant(QMetaType(QMetaType::LongLong)));
        if (!insertCheck_->exec()) {
            Warn(QStringLiteral("insert failed"), file_, insertCheck_->lastError());
            rollback();
            return false;
        }

        const qint64 hour = HourOf(time);
        // A count of 0 also covers an entry whose hour was not loaded yet. Otherwise the hour
        // stays in memory between batches and is not read again.
        if (entry->hour.hour != hour || entry->hour.checks == 0) {
            // dirty means that this batch added to the hour. For records in hours 10, 10 and 11,
            // hour 10 is saved at the third record and hour 11 after the loop. An hour that is not
            // dirty was saved by an earlier batch.
            if (entry->dirty && entry->hour.checks > 0) {
                // The batch crosses an hour: the earlier one is written as it stands.
                bindHour(*entry);
                if (!saveHour_->exec()) {
                    rollback();
                    return false;
                }
            }
            if (!loadHour(*entry, hour)) {
                rollback();
                return false;
            }
        }
        // The hour gets the same short prefix as the checks, while NextRun() below compares whole
        // hashes.
        HistoryCheck rolled = check;
        rolled.pictureHash = hash.substr(0, kCheckHashBytes);
        AddToHour(entry->hour, rolled);
        ++entry->checks;
        // Only moves forward, so a record with an earlier time does not set the last good check
        // back.
        if (IsFresh(record.state) && (!entry->lastOk || *entry->lastOk <= time)) {
            entry->lastOk = time;
        }
        // A run that comes with the record is taken over, its times turned from milliseconds into
        // seconds; otherwise the next run follows from the stored one.
        if (record.run) {
            entry->run = *record.run;
            entry->run.firstSeen = Seconds(entry->run.firstSeen);
            entry->run.changed = Seconds(entry->run.changed);
        } else {
            entry->run = NextRun(entry->run, check);
        }
        // A reply of "not modified", or one with neither picture, etag nor date, leaves the stored
        // pair alone. Otherwise both are replaced, even by empty values, so an old etag does not
        // stay with a new picture.
        if (!record.notModified && (!record.etag.isEmpty() || record.lastModifiedMs != 0 ||
                                    !record.pictureHash.isEmpty())) {
            entry->etag = etag;
            entry->lastModified = Seconds(record.lastModifiedMs);
        }
        // The flag puts each camera on the list once.
        if (!entry->dirty) {
            entry->dirty = true;
            touched.push_back(entry);
        }
    }
    for (Entry* entry : touched) {
        entry->dirty = false;
        bindHour(*entry);
        bindEntry(*entry);
        if (!saveHour_->exec() || !saveEntry_->exec()) {
            Warn(QStringLiteral("update failed"), file_, saveEntry_->lastError());
            // Has to come before rollback(), which destroys the entries these pointers lead to.
            for (Entry* other : touched) other->dirty = false;
            rollback();
            return false;
        }
    }
    return commit();
}

// Deletes old checks and old hours and lowers each camera's total by the checks of its dropped
// hours. A camera with 500 checks that loses hours holding 120 keeps 380; one that loses all 500
// is removed.
bool CameraHistoryStore::retain(qint64 nowMs) {
    if (!open_) return false;
    const RetentionCutoffs cut = RetentionAt(Seconds(nowMs));
    if (!db_.transaction()) return false;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("DELETE FROM checks WHERE key < ?"));
    q.addBindValue(KeyOf(cut.checksBefore, 0));
    bool ok = q.exec();
    QSqlQuery gone(db_);
    gone.setForwardOnly(true);
    // Masking the key groups the hours by entry. The sums have to be read before the next DELETE,
    // since the rows they come from are gone after it.
    gone.prepare(QStringLiteral("SELECT key & %1, sum(checks) FROM hours WHERE key < ? GROUP BY 1")
                     .arg(kEntryMask));
    gone.addBindValue(KeyOf(cut.hoursBefore, 0));
    ok = ok && gone.exec();
    std::vector<std::pair<qint64, qint64>> dropped;
    while (ok && gone.next())
        dropped.emplace_back(gone.value(0).toLongLong(), gone.value(1).toLongLong());
    // Ends the read on hours before rows are deleted from it.
    gone.finish();
    q.prepare(QStringLiteral("DELETE FROM hours WHERE key < ?"));
    q.addBindValue(KeyOf(cut.hoursBefore, 0));
    ok = ok && q.exec();
    QSqlQuery update(db_);
    update.prepare(QStringLiteral("UPDATE entries SET checks = ? WHERE id = ?"));
    QSqlQuery remove(db_);
    remove.prepare(QStringLiteral("DELETE FROM entries WHERE id = ?"));
    std::vector<QString> emptied;
    for (const auto& [id, checks] : dropped) {
        if (!ok) break;
        const QString address = addressOf_.value(id);
        auto entry = entries_.find(address);
        // Hours without a known entry are deleted but have no total to lower.
        if (entry == entries_.end()) continue;
        // The total in memory equals the one in the file here, because writes finish their
        // transaction before they return.
        const qint64 left = entry->second.checks - checks;
        if (left > 0) {
            update.addBindValue(left);
            update.addBindValue(id);
            ok = update.exec();
        } else {
            remove.addBindValue(id);
            // Its last hour went above.
            ok = remove.exec();
            emptied.push_back(address);
        }
    }
    if (!ok) {
        Warn(QStringLiteral("retention failed"), file_, q.lastError());
        rollback();
        return false;
    }
    // Memory changes only after the commit, so a failure leaves no totals lowered twice.
    if (!commit()) return false;
    for (const auto& [id, checks] : dropped) {
        auto entry = entries_.find(addressOf_.value(id));
        if (entry != entries_.end()) entry->second.checks -= checks;
    }
    for (const QString& address : emptied) {
        // The id is read from the entry, so this has to come before the erase.
        addressOf_.remove(entries_.at(address).id);
        entries_.erase(address);
    }
    return true;
}

// Gives one row for each address, in the same order; an address without history keeps an empty
// row, and a closed store returns only such rows. The running figures come from memory and the
// availability and strip from the hours table.
QList<CameraHistoryRow> CameraHistoryStore::read(const QStringList& addresses, qint64 nowMs) {
    QList<CameraHistoryRow> rows(addresses.size());
    if (!open_) return rows;
    const qint64 now = Seconds(nowMs);
    // Where each entry's figures go: an address may stand on several rows.
    QHash<qint64, QList<int>> rowsOf;
    for (int i = 0; i < addresses.size(); ++i) {
        // The same mapping as in write(), or the camera would not be found.
        const auto found =
            entries_.find(QString::fromStdString(HistoryAddress(addresses[i].toStdString())));
        if (found == entries_.end()) continue;
        const Entry* entry = &found->second;
        rowsOf[entry->id].append(i);
        CameraHistoryRow& row = rows[i];
        // The part below a second was dropped on writing: 1234567 ms comes back as 1234000.
        if (entry->lastOk) row.lastOkMs = *entry->lastOk * 1000;
        row.checks = entry->checks;
        row.pictureHash = BytesOf(entry->run.hash);
        row.firstSeenMs = entry->run.firstSeen * 1000;
        row.changedMs = entry->run.changed * 1000;
        row.sameCount = entry->run.sameCount;
        row.etag = entry->etag;
        row.lastModifiedMs = entry->lastModified * 1000;
    }
    if (rowsOf.isEmpty()) return rows;

    // One query sums the hours of all cameras, and rows of cameras that were not asked for are
    // skipped.
    QSqlQuery week(db_);
    week.setForwardOnly(true);
    week.prepare(
        QStringLiteral(
            "SELECT key & %1, sum(checks), sum(fresh) FROM hours WHERE key >= ? GROUP BY 1")
            .arg(kEntryMask));
    week.addBindValue(KeyOf(FirstHourOf(now, kWeekHours), 0));
    if (week.exec()) {
        while (week.next()) {
            const auto target = rowsOf.constFind(week.value(0).toLongLong());
            if (target == rowsOf.cend()) continue;
            const auto percent =
                AvailabilityPercent(week.value(1).toLongLong(), week.value(2).toLongLong());
            for (int i : *target) rows[i].availability7d = percent;
        }
    }
    QSqlQuery day(db_);
    day.setForwardOnly(true);
    day.prepare(
        QStringLiteral("SELECT key, checks, fresh, worst FROM hours WHERE key >= ? AND "
                       "key < ?"));
    day.addBindValue(KeyOf(FirstHourOf(now, kDayHours), 0));
    // The first key of the next hour: the current hour is included for every entry, and hours
    // ahead of the clock stay out.
    day.addBindValue(KeyOf(HourOf(now) + 1, 0));
    // The day's availability comes from summed checks, not from an average of hours: 10 fresh of
    // 10 and 0 of 50 are passed on as 10 of 60.
    QHash<qint64, std::pair<qint64, qint64>> daySums;
    if (day.exec()) {
        while (day.next()) {
            const qint64 key = day.value(0).toLongLong();
            const qint64 id = key & kEntryMask;
            const auto target = rowsOf.constFind(id);
            if (target == rowsOf.cend()) continue;
            const auto state = StateOfCode(day.value(3).toLongLong());
            auto& sums = daySums[id];
            sums.first += day.value(1).toLongLong();
            sums.second += day.value(2).toLongLong();
            // An hour with an unknown state still counts in the sums but is not drawn in the
            // strip.
            if (!state) continue;
            for (int i : *target) MarkStrip(rows[i].strip, now, key >> kEntryBits, *state);
        }
    }
    for (auto sums = daySums.cbegin(); sums != daySums.cend(); ++sums) {
        const auto percent = AvailabilityPercent(sums->first, sums->second);
        for (int i : rowsOf.value(sums.key())) rows[i].availability24h = percent;
    }
    return rows;
}

// A closed store and a failed query both give an empty set.
QSet<QByteArray> CameraHistoryStore::placeholders() {
    QSet<QByteArray> marks;
    if (!open_) return marks;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral("SELECT hash FROM placeholders"))) {
        while (q.next()) marks.insert(q.value(0).toByteArray());
    }
    return marks;
}

// Marking a picture again only renews the time of the mark, and removing a mark that is not there
// succeeds.
bool CameraHistoryStore::setPlaceholder(const QByteArray& pictureHash, bool marked, qint64 nowMs) {
    if (!open_ || pictureHash.isEmpty()) return false;
    QSqlQuery q(db_);
    if (marked) {
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO placeholders(hash, marked) VALUES(?, ?)"));
        q.addBindValue(pictureHash);
        q.addBindValue(Seconds(nowMs));
    } else {
        q.prepare(QStringLiteral("DELETE FROM placeholders WHERE hash = ?"));
        q.addBindValue(pictureHash);
    }
    if (q.exec()) return true;
    Warn(QStringLiteral("mark failed"), file_, q.lastError());
    return false;
}

// Removes checks, hours and cameras but keeps the placeholder marks. Ids are handed out anew
// afterwards, so both maps have to be emptied with the tables.
bool CameraHistoryStore::clear() {
    if (!open_) return false;
    if (!db_.transaction()) return false;
    const bool ok = exec(QStringLiteral("DELETE FROM checks")) &&
                    exec(QStringLiteral("DELETE FROM hours")) &&
                    exec(QStringLiteral("DELETE FROM entries"));
    if (!ok) {
        rollback();
        return false;
    }
    if (!commit()) return false;
    entries_.clear();
    addressOf_.clear();
    // The cleared pages leave the file and its journal, not only the tables.
    exec(QStringLiteral("VACUUM"));
    // VACUUM writes through the journal in WAL mode, so the journal is emptied after it. Neither
    // can run inside the transaction, and a failure here is only logged, as the history is already
    // cleared.
    exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return true;
}

// Writes finished hours without any single checks and adds their counts to the camera's total, so
// that retain() can later take them off again. An hour already stored for the camera is replaced.
bool CameraHistoryStore::importHours(const QString& address, std::span<const HourSummary> hours) {
    if (!open_ || !db_.transaction()) return false;
    Entry* entry = entryFor(QString::fromStdString(HistoryAddress(address.toStdString())));
    bool ok = entry != nullptr;
    for (const HourSummary& hour : hours) {
        if (!ok) break;
        saveHour_->addBindValue(KeyOf(hour.hour, entry->id));
        saveHour_->addBindValue(hour.checks);
        saveHour_->addBindValue(hour.fresh);
        saveHour_->addBindValue(static_cast<int>(hour.worst));
        saveHour_->addBindValue(Optional(hour.lastFresh));
        saveHour_->addBindValue(BlobOrNull(BytesOf(hour.lastHash)));
        ok = saveHour_->exec();
        entry->checks += hour.checks;
        // As in write(), the time of the last good check only moves forward.
        if (hour.lastFresh && (!entry->lastOk || *entry->lastOk < *hour.lastFresh)) {
            entry->lastOk = hour.lastFresh;
        }
    }
    if (ok) {
        // The total and the last good check are saved in the same transaction as the hours they
        // were derived from.
        bindEntry(*entry);
        ok = saveEntry_->exec();
    }
    if (!ok) {
        rollback();
        return false;
    }
    return commit();
}

}  // namespace lomtrak::ui
