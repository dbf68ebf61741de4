#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "core/file_stamp.h"

class QFileSystemWatcher;
class QTimer;

namespace lomtrak::ui {

// Notices when other programs change the data file: a write in place, an atomic replace (a
// new file renamed over it), a deletion, a re-creation. It watches the file and its folder,
// lets a burst of events settle, and then compares the file's bytes with what it last knew,
// so a save of this program's own (tracked right after it) or a rewrite with the same bytes
// never counts as a change.
class DataFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit DataFileWatcher(QObject* parent = nullptr);

    // Watches `path` from now on; its present content counts as loaded or saved by the program.
    // A load passes the stamp of the bytes it read instead of having them read again.
    void track(const QString& path, std::optional<FileStamp> stamp = std::nullopt);
    // The present content counts as seen: no further signal for it, while changedSinceTracked
    // still tells that it differs from what was loaded or saved.
    void acknowledge();
    // Checks again a little later (the program could not deal with a change just now).
    void retryLater();

    // Whether `path` is the tracked file and now holds other bytes than when last tracked
    // (a deleted file counts as changed).
    bool changedSinceTracked(const QString& path) const;
    // The tracked file as it was when last loaded or saved.
    const FileStamp& trackedStamp() const { return tracked_; }
    // Whether the tracked file exists now.
    bool fileExists() const;

signals:
    // The file holds other bytes than when last tracked or acknowledged. Sent once for each
    // new content until the receiver tracks or acknowledges it.
    void changed();

private:
    void rewatch();
    void check();
    FileStamp stampNow() const;

    QFileSystemWatcher* watcher_;
    // "SettleTimer": the file is looked at when it runs out.
    QTimer* settle_;
    QString path_;
    FileStamp tracked_;
    FileStamp seen_;
};

}  // namespace lomtrak::ui
