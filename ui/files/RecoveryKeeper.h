#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/record_writer.h"
#include "core/recovery_record.h"
#include "core/recovery_recorder.h"

class QLockFile;
class QTimer;
class QWidget;

namespace lomtrak::ui {

class Dialogs;
class FileSession;

// Keeps the main window's unsaved work in a recovery record (core/recovery_record.h) in the
// folder RecordFolder(), and offers the record of a Lomtrak that ended without saving when its
// file is opened again.
//
// The recorder follows the table by itself; the file session tells about the text view's edits,
// a new list and a close, and says what file and text the work is on when a batch is written.
// Batches are handed to a writer thread at most every kBatchMs, so a change is on the disk within a
// second and the window never waits for the disk. Each running Lomtrak writes records of its own
// and holds a lock file (QLockFile) while it runs: a record whose lock is held belongs to a running
// program and is never offered.
class RecoveryKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchMs = 800;

    // `session` is read when a batch is written: its file, its stamp, its text view's mode and
    // text (read only when changed); the cells' encoding is the table's.
    RecoveryKeeper(EntryTable& table, Dialogs* dialogs, QWidget* window,
                   const FileSession& session);
    ~RecoveryKeeper() override;

    // AppLocalDataLocation + "/obnova".
    static QString RecordFolder();

    // Asks about each record of `file` left by a Lomtrak that is gone, the latest first. The
    // one the user takes is returned (and removed once this program's own record holds the
    // work); a refused one is removed.
    std::optional<RecordedWork> offer(const QString& file);

    // The text view's text changed.
    void textEdited();
    // The list was replaced by a new one with the user's consent: the old record goes.
    void restart();
    // The window closes without saving: the record goes, and nothing more is written.
    void discard();
    // Hands what is pending to the writer now instead of at the end of the batch.
    void flush();

    // This program's record for the present file (for tests).
    QString recordPath() const;

private:
    void schedule(bool urgent);
    // The writer, started by the first work handed to it: a start that has nothing to keep
    // starts no thread.
    RecordWriter& writer();
    // The records taken over go: their work is in this program's record, saved, or let go.
    void dropAdopted();
    bool holdOwnLock();

    EntryTable& table_;
    RecoveryRecorder recorder_;
    Dialogs* dialogs_;
    QWidget* window_;
    const FileSession& session_;
    QString owner_;
    std::unique_ptr<QLockFile> lock_;
    std::string recordPath_;  // where this program's record is being kept
    QTimer* timer_;
    QStringList adopted_;  // records taken over, removed once this program's own one is written
    bool textDirty_ = false;
    bool discarded_ = false;
    // Last, so that it is the first to go: it finishes its work before the rest is taken down.
    std::unique_ptr<RecordWriter> writer_;
};

}  // namespace lomtrak::ui
