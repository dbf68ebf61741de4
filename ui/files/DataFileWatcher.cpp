#include "ui/files/DataFileWatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace lomtrak::ui {

namespace {
// Other programs write a file in several steps (truncate, write, rename, ...); the file is
// looked at only once this long has passed without a new event.
constexpr int kSettleMs = 200;
}  // namespace

DataFileWatcher::DataFileWatcher(QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), settle_(new QTimer(this)) {
    settle_->setObjectName(QStringLiteral("SettleTimer"));
    settle_->setSingleShot(true);
    settle_->setInterval(kSettleMs);
    connect(settle_, &QTimer::timeout, this, &DataFileWatcher::check);
    // Any event restarts the wait; what happened is read from the file itself afterwards.
    const auto restart = [this] { settle_->start(); };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, restart);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, restart);
}

void DataFileWatcher::track(const QString& path, std::optional<FileStamp> stamp) {
    if (path != path_) {
        if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
        if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
        path_ = path;
    }
    tracked_ = stamp ? *stamp : stampNow();
    seen_ = tracked_;
    rewatch();
}

void DataFileWatcher::acknowledge() { seen_ = stampNow(); }

void DataFileWatcher::retryLater() { settle_->start(); }

bool DataFileWatcher::changedSinceTracked(const QString& path) const {
    return !path_.isEmpty() && path == path_ && stampNow() != tracked_;
}

bool DataFileWatcher::fileExists() const { return QFileInfo::exists(path_); }

// A file replaced by rename or deleted drops out of the watch, and a file created anew is not
// in it yet; the folder's watch tells of both, and the file is added back whenever it exists.
void DataFileWatcher::rewatch() {
    if (path_.isEmpty()) return;
    const QFileInfo file(path_);
    const QString folder = file.absolutePath();
    if (!watcher_->directories().contains(folder) && QFileInfo(folder).isDir()) {
        watcher_->addPath(folder);
    }
    if (!watcher_->files().contains(path_) && file.exists()) watcher_->addPath(path_);
}

void DataFileWatcher::check() {
    rewatch();
    if (path_.isEmpty() || stampNow() == seen_) return;
    emit changed();
}

FileStamp DataFileWatcher::stampNow() const {
    return StampOf(QFile::encodeName(path_).toStdString());
}

}  // namespace lomtrak::ui
