#include "ui/files/RecoveryKeeper.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "core/atomic_file.h"
#include "core/whole_file.h"
#include "ui/program/Dialogs.h"

namespace lomtrak::ui {

namespace {
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string AbsolutePath(const QString& file) { return Bytes(QFileInfo(file).absoluteFilePath()); }

void Complain(const QString& path, const std::string& problem) {
    std::fprintf(stderr, "Lomtrak: %s: %s\n", QFile::encodeName(path).constData(), problem.c_str());
}

// A lock file that stays put however long its owner runs: only a dead owner's lock is stale.
std::unique_ptr<QLockFile> LockOf(const QString& folder, const QString& owner) {
    auto lock =
        std::make_unique<QLockFile>(folder + QStringLiteral("/") + owner + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    return lock;
}
}  // namespace

RecoveryKeeper::RecoveryKeeper(EntryTable& table, Dialogs* dialogs, QWidget* window, Source source)
    : QObject(window),
      recorder_(table),
      dialogs_(dialogs),
      window_(window),
      source_(std::move(source)),
      owner_(QStringLiteral("%1-%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))),
      timer_(new QTimer(this)),
      writer_([](const std::string& problem) {
          std::fprintf(stderr, "Lomtrak: recovery record: %s\n", problem.c_str());
      }) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &RecoveryKeeper::flush);
    recorder_.onWork = [this](bool urgent) { schedule(urgent); };
}

RecoveryKeeper::~RecoveryKeeper() {
    // An orderly end: whatever was unsaved, the user let it go. Only a program that is killed
    // leaves its record behind.
    writer_.Submit(recordPath_, RecordWork{RecordWork::Kind::kRemove, {}});
    dropAdopted();
}

QString RecoveryKeeper::RecordFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/obnova");
}

QString RecoveryKeeper::recordPath() const {
    return RecordFolder() + QStringLiteral("/") +
           QFile::decodeName(
               RecordFileName(AbsolutePath(source_.file()), owner_.toStdString()).c_str());
}

void RecoveryKeeper::schedule(bool urgent) {
    if (urgent) {
        timer_->start(0);
    } else if (!timer_->isActive()) {
        timer_->start(kBatchMs);
    }
}

void RecoveryKeeper::textEdited() {
    textDirty_ = true;
    schedule(false);
}

void RecoveryKeeper::restart() {
    recorder_.Restart();
    schedule(true);
}

void RecoveryKeeper::discard() {
    discarded_ = true;
    timer_->stop();
    writer_.Submit(recordPath_, RecordWork{RecordWork::Kind::kRemove, {}});
    dropAdopted();
}

bool RecoveryKeeper::holdOwnLock() {
    if (lock_) return true;
    if (!QDir().mkpath(RecordFolder())) return false;
    auto lock = LockOf(RecordFolder(), owner_);
    if (!lock->tryLock(0)) return false;
    lock_ = std::move(lock);
    return true;
}

void RecoveryKeeper::flush() {
    timer_->stop();
    if (discarded_) return;
    const bool textMode = source_.textMode();
    recorder_.SetTextMode(textMode);
    if (textMode && source_.textModified()) {
        if (textDirty_) recorder_.HoldText(source_.text());
    } else {
        recorder_.DropText();
    }
    textDirty_ = false;

    // A write that failed leaves the record behind the recorder: the next batch starts anew.
    if (writer_.TakeFailure()) recorder_.Restart();
    // The record follows CurrentFile (Uložit jako, Otevřít).
    const std::string path = Bytes(recordPath());
    if (path != recordPath_) {
        writer_.Submit(recordPath_, RecordWork{RecordWork::Kind::kRemove, {}});
        recordPath_ = path;
        recorder_.Restart();
    }
    RecordBase base;
    base.filePath = AbsolutePath(source_.file());
    base.fileStamp = source_.fileStamp();
    base.cellsUtf8 = source_.cellsUtf8();
    base.timeMs = QDateTime::currentMSecsSinceEpoch();
    RecordWork work = recorder_.TakeWork(base);
    if (work.kind == RecordWork::Kind::kNone) {
        if (!recorder_.HasRecord()) dropAdopted();  // nothing is unsaved
        return;
    }
    // The lock comes before the record, so no other Lomtrak ever takes the record for a dead one's.
    if (work.kind != RecordWork::Kind::kRemove && !holdOwnLock()) {
        Complain(RecordFolder(), "cannot keep a recovery record there");
        recorder_.Restart();
        return;
    }
    const bool appended = work.kind == RecordWork::Kind::kAppend;
    writer_.Submit(path, std::move(work));
    // Taken-over records go once this program's own record holds their work, or once nothing
    // is unsaved any more.
    if (!appended) dropAdopted();
}

void RecoveryKeeper::dropAdopted() {
    for (const QString& old : std::as_const(adopted_)) writer_.Delete(Bytes(old));
    adopted_.clear();
}

namespace {

// A record of another Lomtrak, with the lock of its owner, held: the owner is gone.
struct LeftRecord {
    QString path;
    RecordedWork work;
    std::unique_ptr<QLockFile> ownerLock;
};

// The record `name` in `folder` when it holds work on the file `absolute` (whose records are
// named after `stem`) left by a Lomtrak that no longer runs; says on stderr why a file there
// is passed over when it is no record or cannot be read.
std::optional<LeftRecord> ReadLeftRecord(const QDir& folder, const QString& name,
                                         const std::string& stem, const std::string& absolute,
                                         const QString& owner) {
    const QString path = folder.filePath(name);
    const auto parsed = ParseRecordFileName(name.toStdString());
    if (!parsed) {
        if (!name.endsWith(QStringLiteral(".lock")))
            Complain(path, "not a recovery record, ignored");
        return std::nullopt;
    }
    if (parsed->stem != stem || QString::fromStdString(parsed->owner) == owner) return std::nullopt;
    auto ownerLock = LockOf(folder.path(), QString::fromStdString(parsed->owner));
    if (!ownerLock->tryLock(0)) return std::nullopt;  // its Lomtrak is still running
    const FileContent content = ReadWholeFile(Bytes(path));
    if (content.status != FileContent::Status::kRead) {
        Complain(path, "cannot be read, ignored");
        return std::nullopt;
    }
    RecordReading reading = ReadRecord(content.bytes);
    if (reading.status == RecordReading::Status::kForeign) {
        Complain(path, reading.problem + ", ignored");
        return std::nullopt;
    }
    if (reading.status == RecordReading::Status::kTornTail) {
        Complain(path, reading.problem + "; the changes before it are offered");
    }
    if (reading.work.filePath != absolute) return std::nullopt;  // another file, same hash
    return LeftRecord{path, std::move(reading.work), std::move(ownerLock)};
}

// The records of the file `absolute` that ended runs left in `folder`, the newest change first.
std::vector<LeftRecord> LeftRecords(const QDir& folder, const std::string& absolute,
                                    const QString& owner) {
    const std::string stem = RecordStem(absolute);
    std::vector<LeftRecord> records;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        if (auto record = ReadLeftRecord(folder, name, stem, absolute, owner))
            records.push_back(std::move(*record));
    }
    std::sort(records.begin(), records.end(), [](const LeftRecord& a, const LeftRecord& b) {
        return a.work.lastChangeMs > b.work.lastChangeMs;
    });
    return records;
}

QString RecoveryQuestion(const QString& file, const std::string& absolute,
                         const RecordedWork& work) {
    const QString when =
        QLocale().toString(QDateTime::fromMSecsSinceEpoch(work.lastChangeMs), QLocale::ShortFormat);
    QString question = QStringLiteral(
                           "Lomtrak byl ukončen bez uložení změn souboru %1 (poslední změna %2). "
                           "Obnovit neuložené změny?")
                           .arg(QDir::toNativeSeparators(file), when);
    if (StampOf(absolute) != work.fileStamp)
        question += QStringLiteral("\nSoubor se mezitím změnil.");
    return question;
}

}  // namespace

std::optional<RecordedWork> RecoveryKeeper::offer(const QString& file) {
    const QDir folder(RecordFolder());
    if (!folder.exists()) return std::nullopt;
    const std::string absolute = AbsolutePath(file);
    for (LeftRecord& record : LeftRecords(folder, absolute, owner_)) {
        if (dialogs_->Message(window_, Dialogs::Kind::Confirmation,
                              RecoveryQuestion(file, absolute, record.work),
                              Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes) {
            // Kept until this program's own record holds the work.
            adopted_.append(record.path);
            schedule(true);
            return std::move(record.work);
        }
        QFile::remove(record.path);
    }
    return std::nullopt;
}

}  // namespace lomtrak::ui
