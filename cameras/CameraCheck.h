#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>

#include "ui/cameras/CameraTarget.h"
#include "ui/modules/CameraOutcome.h"

class QNetworkAccessManager;

namespace lomtrak::ui {

class CameraProbe;
class PictureDecoders;

// The queue of one camera check: runs each job's probe, at most `maxRunning` at once and at
// most `maxPerHost` to one server, jobs of a server in the order they were added, servers
// taking turns by their oldest job. One network manager per check; destroying the check (or
// stop()) aborts every request at once.
class CameraCheck : public QObject {
    Q_OBJECT

public:
    // Gives the target of job `id` at the moment it starts (its "§t" expanded then); nothing
    // when the job's path is no longer checked (with the reason).
    using Resolve = std::function<std::optional<CameraTarget>(quint64 id, QString* reason)>;

    CameraCheck(const CameraLimits& limits, Resolve resolve, QObject* parent = nullptr);
    ~CameraCheck() override;

    // Queues job `id` (new ids only) for the server of `target` as known now.
    void add(quint64 id, const CameraTarget& target);
    // Drops job `id` whether it waits or runs; nothing is told of it.
    void cancel(quint64 id);
    // Drops every job at once.
    void stop();
    int running() const { return running_; }

signals:
    // Job `id` began: its target as requested.
    void started(quint64 id, const lomtrak::ui::CameraTarget& target);
    void finished(quint64 id, const lomtrak::ui::CameraOutcome& outcome);

private:
    struct Host {
        std::deque<quint64> waiting;
        int running = 0;
        bool ready = false;  // listed in ready_
    };
    struct Job {
        QString host;
        CameraProbe* probe = nullptr;  // while it runs
    };

    static QString HostKey(const CameraTarget& target);
    int limitFor(const QString& host) const;
    // Lists `host` in ready_ when it has a live waiting job and room for another request.
    void markReady(const QString& host);
    void schedule();
    void startJob(quint64 id);
    void jobFinished(quint64 id, const CameraOutcome& outcome);

    CameraLimits limits_;
    Resolve resolve_;
    QNetworkAccessManager* manager_;
    PictureDecoders* decoders_;
    QHash<quint64, Job> jobs_;
    QHash<QString, Host> hosts_;
    std::map<quint64, QString> ready_;  // the oldest waiting job of each server that may start
    int running_ = 0;
};

}  // namespace lomtrak::ui
