/*
 * Gathers unsaved changes into batches for a record file, and finds the records that ended
 * programs left for a given file. Change notices arm one timer; when it fires, flush reads the
 * session's present state, asks the recorder what has to be written and submits that to the
 * writer. Offering runs the other way: it claims the locks of other owners, asks the user, and
 * keeps an accepted record listed in adopted_ until a later flush, a discard or the destructor
 * drops it.
 */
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
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "core/atomic_file.h"
#include "core/recovery_offer.h"
#include "core/whole_file.h"
#include "ui/files/FileSession.h"
#include "ui/program/Dialogs.h"

namespace lomtrak::ui {

namespace {
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Resolved against the working directory of the moment; symbolic links are not followed, so one
// file reached by two routes yields two paths.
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

// The owner name joins the process id to eight zero-padded hex digits: process 4211 with the
// random number 0x1f3a becomes "4211-00001f3a". The random half keeps a reused process id from
// matching an earlier program's records and lock.
RecoveryKeeper::RecoveryKeeper(EntryTable& table, Dialogs* dialogs, QWidget* window,
                               const FileSession& session)
    : QObject(window),
      table_(table),
      recorder_(table),
      dialogs_(dialogs),
      window_(window),
      session_(session),
      owner_(QStringLiteral("%1-%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))),
      timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &RecoveryKeeper::flush);
    recorder_.onWork = [this](bool urgent) { schedule(urgent); };
}

RecoveryKeeper::~RecoveryKeeper() {
    // An orderly end: whatever was unsaved, the user let it go. Only a program that is killed
    // leaves its record behind.
    if (writer_) writer_->Submit(recordPath_, RecordWork{RecordWork::Kind::kRemove, {}});
    // May start the writer if none ran yet; the member order then lets it finish before the rest
    // is destroyed.
    dropAdopted();
}

RecordWriter& RecoveryKeeper::writer() {
    if (!writer_) {
        writer_ = std::make_unique<RecordWriter>([](const std::string& problem) {
            std::fprintf(stderr, "Lomtrak: recovery record: %s\n", problem.c_str());
        });
    }
    return *writer_;
}

QString RecoveryKeeper::RecordFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/obnova");
}

// Depends on the session's present file, so it can differ from recordPath_, which stays at the
// path of the last flush until the next one compares the two.
QString RecoveryKeeper::recordPath() const {
    return RecordFolder() + QStringLiteral("/") +
           QFile::decodeName(
               RecordFileName(AbsolutePath(session_.currentFile()), owner_.toStdString()).c_str());
}

// A running timer is not pushed back by ordinary changes, so steady typing cannot postpone a
// write: edits at 0, 300 and 700 ms all go out at 800 ms. An urgent call restarts it at zero, to
// fire on the next pass of the event loop.
void RecoveryKeeper::schedule(bool urgent) {
    if (urgent) {
        timer_->start(0);
    } else if (!timer_->isActive()) {
        timer_->start(kBatchMs);
    }
}

// Just sets a flag, so the whole text is copied once per batch and not at every keystroke.
void RecoveryKeeper::textEdited() {
    textDirty_ = true;
    schedule(false);
}

void RecoveryKeeper::restart() {
    recorder_.Restart();
    schedule(true);
}

void RecoveryKeeper::discard() {
    // Stays set for good: a later change may still arm the timer, but flush then returns at once.
    discarded_ = true;
    timer_->stop();
    // Uses the stored path because the record lies where the last flush put it, even if the
    // session has since moved to another file.
    if (writer_) writer_->Submit(recordPath_, RecordWork{RecordWork::Kind::kRemove, {}});
    dropAdopted();
}

// The lock is stored only once it is obtained, so after a failure the next batch tries again; once
// held, it stays until this object goes.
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
    const bool textMode = session_.textMode();
    recorder_.SetTextMode(textMode);
    if (textMode && session_.textModified()) {
        // With modified but unchanged text since the last batch, the recorder keeps the text it
        // was given before.
        if (textDirty_) recorder_.HoldText(session_.recordedText());
    } else {
        recorder_.DropText();
    }
    textDirty_ = false;

    // A write that failed leaves the record behind the recorder: the next batch starts anew.
    if (writer_ && writer_->TakeFailure()) recorder_.Restart();
    // The record follows CurrentFile (Uložit jako, Otevřít); without a writer yet, nothing was
    // written under the old path.
    const std::string path = Bytes(recordPath());
    if (path != recordPath_) {
        if (writer_) writer_->Submit(recordPath_, RecordWork{RecordWork::Kind::kRemove, {}});
        recordPath_ = path;
        recorder_.Restart();
    }
    RecordBase base;
    base.filePath = AbsolutePath(session_.currentFile());
    base.fileStamp = session_.trackedStamp();
    base.cellsUtf8 = table_.Encoding().TextIsUtf8();
    base.timeMs = QDateTime::currentMSecsSinceEpoch();
    RecordWork work = recorder_.TakeWork(base);
    if (work.kind == RecordWork::Kind::kNone) {
        if (!recorder_.HasRecord()) dropAdopted();  // nothing is unsaved
        return;
    }
    // The lock comes before the record, so no other Lomtrak ever takes the record for a dead one's.
    if (work.kind != RecordWork::Kind::kRemove && !holdOwnLock()) {
        Complain(RecordFolder(), "cannot keep a recovery record there");
        // The work just taken was not written, so the recorder has to begin a new record and not
        // continue one that lacks it.
        recorder_.Restart();
        return;
    }
    // Read before the move below, after which work is not to be relied on.
    const bool appended = work.kind == RecordWork::Kind::kAppend;
    writer().Submit(path, std::move(work));
    // Taken-over records go once this program's own record holds their work, or once nothing
    // is unsaved any more.
    if (!appended) dropAdopted();
}

void RecoveryKeeper::dropAdopted() {
    for (const QString& old : std::as_const(adopted_)) writer().Delete(Bytes(old));
    adopted_.clear();
}

namespace {

QString RecoveryQuestion(const QString& file, const std::string& absolute,
                         const RecordedWork& work) {
    const QString when =
        QLocale().toString(QDateTime::fromMSecsSinceEpoch(work.lastChangeMs), QLocale::ShortFormat);
    // Both values go into a single arg call, so a file name that itself contains "%2" is not
    // filled in with the time.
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
    std::vector<std::string> names;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    const auto pathOf = [&](const std::string& name) {
        return folder.filePath(QString::fromStdString(name));
    };
    // The locks of the owners that are gone are held while their records are offered.
    std::vector<std::unique_ptr<QLockFile>> ownerLocks;
    // The first callback claims an owner, without waiting, and fails while that owner still runs;
    // the second supplies a record's bytes, or nothing when it cannot be read.
    RecordsToOffer left = ChooseRecordsToOffer(
        names, absolute, owner_.toStdString(),
        [&](const std::string& owner) {
            auto lock = LockOf(folder.path(), QString::fromStdString(owner));
            if (!lock->tryLock(0)) return false;
            ownerLocks.push_back(std::move(lock));
            return true;
        },
        [&](const std::string& name) -> std::optional<std::string> {
            FileContent content = ReadWholeFile(Bytes(pathOf(name)));
            if (content.status != FileContent::Status::kRead) return std::nullopt;
            return std::move(content.bytes);
        });
    for (const RecordNote& note : left.notes) Complain(pathOf(note.name), note.problem);
    for (RecordToOffer& record : left.offers) {
        // Asking stops at the first Yes; records further down the list stay on the disk for a
        // later offer.
        if (dialogs_->Message(window_, Dialogs::Kind::Confirmation,
                              RecoveryQuestion(file, absolute, record.work),
                              Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes) {
            // Kept until this program's own record holds the work.
            adopted_.append(pathOf(record.name));
            // The timer fires once control is back in the event loop, so the caller can put the
            // returned work in place before flush records it.
            schedule(true);
            return std::move(record.work);
        }
        QFile::remove(pathOf(record.name));
    }
    return std::nullopt;
}

}  // namespace lomtrak::ui
