#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cameras/AnswerBytes.h"
#include "cameras/HeaderGuard.h"
#include "cameras/ServerSockets.h"
#include "ui/cameras/CameraTarget.h"
#include "ui/modules/CameraOutcome.h"

class QNetworkAccessManager;

namespace lomtrak::ui {

class CameraProbe;
class PictureDecoders;

// The queue of one camera check: runs each job's probe, at most `maxRunning` at once and at
// most `maxPerHost` to one server, jobs of a server in the order they were added, servers
// taking turns by their oldest job. Destroying the check (or stop()) aborts every request at
// once.
//
// Servers are kept apart: each has a network manager of its own, and so (in Qt 6) an HTTP
// thread and connections of its own, which live while the server has requests running and a
// few seconds after, for its next request. One server's endless header or body keeps only its
// own thread busy; a request that timed out takes its manager with it at once, and stop()
// leaves no socket open. A redirect is a new request queued for the server it leads to, under
// that server's limits.
//
// A pass of a server lasts while it has jobs waiting or running. When `connectFailuresToGiveUp`
// jobs of a server in a row failed to reach it, its other jobs of the pass are told at once
// that it does not answer.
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
    // Servers with requests running on their network managers.
    int servers() const;

    // "127.0.0.1:8080": the server an address's requests go to; empty for a local file.
    static QString HostKey(const QUrl& url);

signals:
    // Job `id` began: its target as requested.
    void started(quint64 id, const lomtrak::ui::CameraTarget& target);
    void finished(quint64 id, const lomtrak::ui::CameraOutcome& outcome);

private:
    struct Host {
        std::deque<quint64> waiting;  // by id, oldest first
        int running = 0;
        bool ready = false;  // listed in ready_
        // While the server has requests running: then its thread ends and its connections
        // close, so that a check of many servers holds threads only for those it asks now.
        QNetworkAccessManager* manager = nullptr;
        bool mayBeStuck = false;        // a request of its manager timed out or was dropped
        QList<QHostAddress> addresses;  // what its name stands for, once known
        quint16 port = 0;
        int connectFailures = 0;  // consecutive jobs that did not reach the server
        bool silent = false;      // given up on for the rest of the pass
        // What its requests were given, for the header guard.
        std::shared_ptr<ServerTraffic> traffic = std::make_shared<ServerTraffic>();
    };
    struct Job {
        QString host;
        CameraProbe* probe = nullptr;        // while it runs
        int slot = -1;                       // its server\'s manager while it runs
        std::optional<CameraTarget> target;  // once resolved; a redirect changes its address
        int redirects = 0;
        QElapsedTimer clock;  // since it first started
        bool told = false;    // its outcome is on the way (tellLater)
    };

    int limitFor(const QString& host) const;
    // Lists `host` in ready_ when it has a live waiting job and room for another request;
    // forgets a server without jobs.
    void markReady(const QString& host);
    void schedule();
    void startJob(quint64 id);
    void startProbe(quint64 id, Job& job);
    // Ends a running job's request and frees its place at its server.
    void release(quint64 id, Job& job);
    void jobFinished(quint64 id, const CameraOutcome& outcome);
    void jobRedirected(quint64 id, const QUrl& next, int httpStatus);
    void countConnect(const QString& host, bool failed);
    // The server `key` has no request running. A manager that may be stuck goes at once with
    // its thread and connections; a healthy one waits a while for the server's next request
    // (the watch asks each server again and again, and a manager is a thread to start), then
    // goes. `table` is the system's list of connections when the caller has it
    // (ServerSockets.h).
    void retire(const QString& key, Host& host, const std::vector<Connection>* table = nullptr);
    // The manager `retire` kept for server `key`, or a new one.
    QNetworkAccessManager* managerFor(const QString& key);
    // Ends the managers kept longer than their while.
    void endIdleManagers(bool all);
    // A request of `host` timed out: if its connection still holds unread bytes a moment
    // later, its reader is stuck, and the connection is shut down under it (ServerSockets.h).
    // The moment lets a thread that is not stuck close it first, as it would, instead of
    // seeing it closed and sending the request again.
    void endIfStuck(const Host& host);
    // The next round of starts comes after the events already posted: Qt tells a reply's end
    // before it posts the abort that closes its connection, and a request started at once on
    // that manager would open a third connection to the server beside the closing one.
    void scheduleLater();
    // Fails the requests still waiting for their headers on server `key`, found sending a
    // header without end.
    void endHeaders(const QString& key);
    // Tells every waiting job of a silent server that it does not answer, later.
    void giveUp(const QString& host);
    // Tells job `id` its outcome after the current round of starts, unless it is cancelled.
    void tellLater(quint64 id, const CameraOutcome& outcome);

    CameraLimits limits_;
    Resolve resolve_;
    PictureDecoders* decoders_;
    AnswerBytes budget_;
    QHash<quint64, Job> jobs_;
    QHash<QString, Host> hosts_;
    std::map<quint64, QString> ready_;  // the oldest waiting job of each server that may start
    int running_ = 0;
    bool scheduled_ = false;
    // Healthy managers of servers without a request now, and since when.
    struct IdleManager {
        QNetworkAccessManager* manager = nullptr;
        QElapsedTimer since;
    };
    QHash<QString, IdleManager> idle_;
    QTimer* idleTimer_;
    QSet<quint64> webJobs_;  // jobs whose web request runs now
    HeaderGuard* headerGuard_;
    // Managers going, and the connections they had when they went.
    std::vector<std::pair<QNetworkAccessManager*, QSet<quint64>>> retiring_;
};

}  // namespace lomtrak::ui
