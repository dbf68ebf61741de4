#include "cameras/CameraCheck.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "cameras/CameraProbe.h"
#include "cameras/PictureDecoder.h"
#include "cameras/ServerSockets.h"
#include "core/camera_status.h"

namespace lomtrak::ui {

namespace {

constexpr int kMaxRedirects = 5;
// How long a thread that is not stuck may take to close a connection it was told to.
constexpr int kStuckMs = 200;
// How long a manager whose connections were shut down waits for its thread to close them.
constexpr qint64 kClosingMs = 500;
// A healthy server's manager waits this long for the server's next request before it goes.
constexpr qint64 kIdleManagerMs = 5000;
// More header than this, and the server's headers have no end: no camera sends a thousandth.
constexpr qint64 kHeaderBytes = 1024 * 1024;
// How often the connections of servers still sending headers are looked at: a fast server
// fills a few megabytes in that while.
constexpr int kHeaderLookMs = 250;

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

CameraOutcome Unreachable(std::string_view reason) {
    return CameraOutcome::Of(CameraOutcome::State::Unreachable,
                             Text(CameraUnreachableStatus(reason)));
}

bool SameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port() == b.port();
}

// Deletes `manager` once its thread has closed the `connections` that were shut down under it,
// or after kClosingMs: deleting a manager waits for its thread to end, and a thread still in
// the read it was stuck in would hold the user interface thread for tens of milliseconds.
void DeleteWhenClosed(QNetworkAccessManager* manager, const QSet<quint64>& connections) {
    auto* poll = new QTimer(manager);
    poll->setInterval(5);
    QElapsedTimer since;
    since.start();
    QObject::connect(poll, &QTimer::timeout, manager, [manager, poll, connections, since] {
        if (AnyOpen(connections) && !since.hasExpired(kClosingMs)) return;
        poll->stop();
        manager->deleteLater();
    });
    poll->start();
}

// What the check does runs inside Qt's event loop, which must never see an exception.
template <typename Work>
void Guarded(Work work) {
    try {
        work();
    } catch (const std::exception& error) {
        qWarning("Kontrola kamer: %s", error.what());
    }
}

}  // namespace

CameraCheck::CameraCheck(const CameraLimits& limits, Resolve resolve, QObject* parent)
    : QObject(parent),
      limits_(limits),
      resolve_(std::move(resolve)),
      decoders_(new PictureDecoders(DecodeLimits{limits.thumbnail, limits.maxBytes,
                                                 limits.maxPixels, limits.allocationLimitMb},
                                    this)),
      // Four answers at the cap, plus the one that may always go on: 100 MiB at most.
      budget_(4 * limits.maxBytes),
      idleTimer_(new QTimer(this)),
      headerGuard_(new HeaderGuard(kHeaderBytes, kHeaderLookMs, this)) {
    idleTimer_->setInterval(1000);
    connect(idleTimer_, &QTimer::timeout, this, [this] { endIdleManagers(false); });
    connect(headerGuard_, &HeaderGuard::endless, this,
            [this](const QString& key) { Guarded([&] { endHeaders(key); }); });
}

CameraCheck::~CameraCheck() {
    stop();
    // Probes whose end was told are deleted later; they give their bytes back to budget_, so
    // they go now, before the members do.
    qDeleteAll(findChildren<CameraProbe*>(Qt::FindDirectChildrenOnly));
    // A manager's end waits for its thread: none may be left stuck.
    for (const auto& [manager, connections] : retiring_) {
        ShutDown(connections);
        DeleteWhenClosed(manager, connections);
    }
    // Every manager is on its way out (stop()); each goes as an event of its own, so that the
    // waits for their threads do not add up into one stall of the window that closes.
    for (QNetworkAccessManager* manager :
         findChildren<QNetworkAccessManager*>(Qt::FindDirectChildrenOnly)) {
        manager->setParent(nullptr);
    }
}

QString CameraCheck::HostKey(const QUrl& url) {
    const QString host = url.host().toLower();
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    return (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host) +
           QLatin1Char(':') + QString::number(port);
}

int CameraCheck::servers() const {
    return static_cast<int>(std::count_if(
        hosts_.cbegin(), hosts_.cend(), [](const Host& host) { return host.manager != nullptr; }));
}

// Local files strain no camera server: they share only the limit of the whole check.
int CameraCheck::limitFor(const QString& host) const {
    return host.isEmpty() ? limits_.maxRunning : limits_.maxPerHost;
}

void CameraCheck::add(quint64 id, const CameraTarget& target) {
    const QString host =
        target.file.isEmpty() && target.url.isValid() ? HostKey(target.url) : QString();
    Job job;
    job.host = host;
    jobs_.insert(id, std::move(job));
    const auto known = hosts_.constFind(host);
    if (known != hosts_.cend() && known->silent) {
        CameraOutcome outcome = Unreachable(ServerSilentReason(host.toStdString()));
        outcome.connectFailed = true;
        tellLater(id, outcome);
        return;
    }
    hosts_[host].waiting.push_back(id);
    markReady(host);
    schedule();
}

void CameraCheck::markReady(const QString& host) {
    const auto it = hosts_.find(host);
    if (it == hosts_.end() || it->ready) return;
    // Jobs cancelled while they waited are dropped from the front here.
    while (!it->waiting.empty() && !jobs_.contains(it->waiting.front())) it->waiting.pop_front();
    if (it->waiting.empty()) {
        if (it->running == 0) {
            retire(it.key(), *it);
            headerGuard_->forget(it.key());
            hosts_.erase(it);
        }
        return;
    }
    if (it->running >= limitFor(host)) return;
    it->ready = true;
    ready_.emplace(it->waiting.front(), host);
}

void CameraCheck::schedule() {
    while (running_ < limits_.maxRunning && !ready_.empty()) {
        const auto first = ready_.begin();
        const QString host = first->second;
        ready_.erase(first);
        Host& entry = hosts_[host];
        entry.ready = false;
        while (!entry.waiting.empty() && !jobs_.contains(entry.waiting.front())) {
            entry.waiting.pop_front();
        }
        if (entry.waiting.empty()) {
            markReady(host);
            continue;
        }
        const quint64 id = entry.waiting.front();
        entry.waiting.pop_front();
        ++entry.running;
        ++running_;
        // Needs `ready` cleared and the count raised first: the server is then listed again, under
        // its next job, only if it has room for one more.
        markReady(host);
        startJob(id);
    }
}

void CameraCheck::startJob(quint64 id) {
    Job& job = jobs_[id];
    if (!job.target) {
        QString reason;
        std::optional<CameraTarget> target = resolve_(id, &reason);
        if (!target) {
            const QString host = job.host;
            job.probe = nullptr;
            --running_;
            --hosts_[host].running;
            markReady(host);
            // Told after this round of starts, as a probe's end would be.
            tellLater(id, CameraOutcome::Of(CameraOutcome::State::Skipped,
                                            Text(CameraSkippedStatus(reason.toStdString()))));
            return;
        }
        job.target = std::move(target);
        job.clock.start();
        emit started(id, *job.target);
        // A handler of `started` may have cancelled the job.
        if (!jobs_.contains(id)) return;
    }
    startProbe(id, jobs_[id]);
}

void CameraCheck::startProbe(quint64 id, Job& job) {
    CameraProbe* probe = nullptr;
    if (!job.target->file.isEmpty()) {
        probe = CameraProbe::LocalFile(decoders_, job.target->file, limits_, this);
    } else {
        Host& host = hosts_[job.host];
        if (host.manager == nullptr) {
            host.manager = managerFor(job.host);
            host.port = static_cast<quint16>(job.target->url.port(
                job.target->url.scheme() == QLatin1String("https") ? 443 : 80));
            const QString name = job.target->url.host();
            const QHostAddress literal(name);
            if (!literal.isNull()) {
                host.addresses = {literal};
            } else if (host.addresses.isEmpty()) {
                QHostInfo::lookupHost(name, this, [this, key = job.host](const QHostInfo& info) {
                    const auto it = hosts_.find(key);
                    if (it == hosts_.end()) return;
                    it->addresses = info.addresses();
                    headerGuard_->watch(key, it->traffic, it->addresses, it->port);
                });
            }
        }
        probe = CameraProbe::Web(host.manager, decoders_, &budget_, host.traffic, *job.target,
                                 limits_, job.clock.elapsed(), this);
        webJobs_.insert(id);
        headerGuard_->watch(job.host, host.traffic, host.addresses, host.port);
    }
    job.probe = probe;
    connect(probe, &CameraProbe::finished, this, [this, id](const CameraOutcome& outcome) {
        Guarded([&] { jobFinished(id, outcome); });
    });
    connect(probe, &CameraProbe::redirected, this, [this, id](const QUrl& next, int status) {
        Guarded([&] { jobRedirected(id, next, status); });
    });
    probe->start();
}

void CameraCheck::release(quint64 id, Job& job) {
    webJobs_.remove(id);
    if (job.probe == nullptr) return;
    // Its own signal may be what brought the check here.
    std::exchange(job.probe, nullptr)->deleteLater();
    --running_;
    Host& host = hosts_[job.host];
    if (--host.running == 0) retire(job.host, host);
}

void CameraCheck::jobFinished(quint64 id, const CameraOutcome& outcome) {
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    const QString host = it->host;
    // A request that timed out may have left its server's thread stuck (ServerSockets.h).
    if (it->probe != nullptr && it->probe->timedOut()) {
        const auto server = hosts_.find(host);
        if (server != hosts_.end() && server->manager != nullptr) {
            server->mayBeStuck = true;
            endIfStuck(*server);
        }
    }
    release(id, *it);
    jobs_.erase(it);
    if (!host.isEmpty()) countConnect(host, outcome.connectFailed);
    markReady(host);
    emit finished(id, outcome);
    scheduleLater();
}

void CameraCheck::jobRedirected(quint64 id, const QUrl& next, int httpStatus) {
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    Job& job = *it;
    const QString from = job.host;
    const QUrl current = job.target->url;
    release(id, job);
    countConnect(from, false);
    std::string_view refusal;
    if (next.scheme() != QLatin1String("http") && next.scheme() != QLatin1String("https")) {
        refusal = kReasonOtherSchemeRedirect;
    } else if (current.scheme() == QLatin1String("https") &&
               next.scheme() == QLatin1String("http")) {
        refusal = kReasonInsecureRedirect;
    } else if (job.redirects >= kMaxRedirects) {
        refusal = kReasonTooManyRedirects;
    }
    if (!refusal.empty()) {
        CameraOutcome outcome = Unreachable(refusal);
        outcome.httpStatus = httpStatus;
        outcome.milliseconds = job.clock.elapsed();
        jobs_.erase(it);
        markReady(from);
        emit finished(id, outcome);
        scheduleLater();
        return;
    }
    ++job.redirects;
    QUrl url = next;
    // The address's credentials answer its own server's challenge, never another's.
    if (url.userInfo().isEmpty() && SameOrigin(url, current)) url.setUserInfo(current.userInfo());
    job.target->url = url;
    job.host = HostKey(url);
    Host& to = hosts_[job.host];
    if (to.silent) {
        CameraOutcome outcome = Unreachable(ServerSilentReason(job.host.toStdString()));
        outcome.connectFailed = true;
        tellLater(id, outcome);
    } else {
        // In the order of the jobs, so that an entry already under way is not sent to the back.
        to.waiting.insert(std::upper_bound(to.waiting.begin(), to.waiting.end(), id), id);
        if (to.ready && to.waiting.front() == id) {
            // It goes before the job the server was listed with.
            ready_.erase(to.waiting[1]);
            to.ready = false;
        }
    }
    const QString target = job.host;
    markReady(from);
    markReady(target);
    scheduleLater();
}

void CameraCheck::countConnect(const QString& host, bool failed) {
    const auto it = hosts_.find(host);
    if (it == hosts_.end()) return;
    if (!failed) {
        it->connectFailures = 0;
        return;
    }
    if (++it->connectFailures < limits_.connectFailuresToGiveUp || it->silent) return;
    it->silent = true;
    giveUp(host);
}

void CameraCheck::giveUp(const QString& host) {
    Host& entry = hosts_[host];
    if (entry.ready) {
        ready_.erase(entry.waiting.front());
        entry.ready = false;
    }
    CameraOutcome outcome = Unreachable(ServerSilentReason(host.toStdString()));
    outcome.connectFailed = true;
    for (const quint64 id : entry.waiting) {
        if (jobs_.contains(id)) tellLater(id, outcome);
    }
    entry.waiting.clear();
}

QNetworkAccessManager* CameraCheck::managerFor(const QString& key) {
    const auto kept = idle_.find(key);
    if (kept == idle_.end()) return new QNetworkAccessManager(this);
    QNetworkAccessManager* manager = kept->manager;
    idle_.erase(kept);
    return manager;
}

void CameraCheck::endIdleManagers(bool all) {
    for (auto it = idle_.begin(); it != idle_.end();) {
        if (all || it->since.hasExpired(kIdleManagerMs)) {
            it->manager->deleteLater();
            it = idle_.erase(it);
        } else {
            ++it;
        }
    }
    if (idle_.isEmpty()) idleTimer_->stop();
}

void CameraCheck::retire(const QString& key, Host& host, const std::vector<Connection>* table) {
    if (host.manager == nullptr) return;
    QNetworkAccessManager* manager = std::exchange(host.manager, nullptr);
    if (!host.mayBeStuck) {
        IdleManager& kept = idle_[key];
        if (kept.manager != nullptr) kept.manager->deleteLater();
        kept.manager = manager;
        kept.since.start();
        if (!idleTimer_->isActive()) idleTimer_->start();
        return;
    }
    QSet<quint64> connections;
    if (std::exchange(host.mayBeStuck, false)) {
        connections = table != nullptr ? ConnectionsTo(*table, host.addresses, host.port)
                                       : ConnectionsTo(host.addresses, host.port);
    }
    if (connections.isEmpty()) {
        manager->deleteLater();
        return;
    }
    // Its thread may be stuck in a header without end: what it has not closed a moment later
    // is shut down under it before the manager goes.
    retiring_.emplace_back(manager, connections);
    QTimer::singleShot(kStuckMs, this, [this, manager] {
        const auto it =
            std::find_if(retiring_.begin(), retiring_.end(),
                         [manager](const auto& entry) { return entry.first == manager; });
        if (it == retiring_.end()) return;
        ShutDown(it->second);
        DeleteWhenClosed(it->first, it->second);
        retiring_.erase(it);
    });
}

void CameraCheck::endIfStuck(const Host& host) {
    const QSet<quint64> connections = ConnectionsTo(host.addresses, host.port);
    if (connections.isEmpty()) return;
    QTimer::singleShot(kStuckMs, this, [connections, addresses = host.addresses, port = host.port] {
        ShutDown(connections & ConnectionsTo(addresses, port, true));
    });
}

void CameraCheck::endHeaders(const QString& key) {
    QList<quint64> awaiting;
    for (const quint64 id : std::as_const(webJobs_)) {
        const auto job = jobs_.constFind(id);
        if (job != jobs_.cend() && job->host == key && job->probe != nullptr &&
            job->probe->awaitingHeaders()) {
            awaiting.push_back(id);
        }
    }
    // Each failure is told at once, and its handlers may drop other jobs.
    for (const quint64 id : awaiting) {
        const auto job = jobs_.constFind(id);
        if (job != jobs_.cend() && job->probe != nullptr) job->probe->endlessHeader();
    }
}

void CameraCheck::scheduleLater() {
    if (scheduled_) return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scheduled_ = false;
            Guarded([this] { schedule(); });
        },
        Qt::QueuedConnection);
}

void CameraCheck::tellLater(quint64 id, const CameraOutcome& outcome) {
    jobs_[id].told = true;
    QMetaObject::invokeMethod(
        this,
        [this, id, outcome] {
            Guarded([&] {
                const auto it = jobs_.find(id);
                if (it == jobs_.end() || !it->told) return;
                jobs_.erase(it);
                emit finished(id, outcome);
            });
        },
        Qt::QueuedConnection);
}

void CameraCheck::cancel(quint64 id) {
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    const QString host = it->host;
    CameraProbe* probe = it->probe;
    jobs_.erase(it);
    webJobs_.remove(id);
    if (probe == nullptr) return;  // a waiting job: dropped when it comes to the front
    delete probe;
    --running_;
    Host& server = hosts_[host];
    server.mayBeStuck = true;
    if (--server.running == 0) retire(host, server);
    markReady(host);
    schedule();
}

void CameraCheck::stop() {
    for (const Job& job : std::as_const(jobs_)) delete job.probe;
    jobs_.clear();
    webJobs_.clear();
    // One look at the system's table for every server.
    const std::vector<Connection> table =
        hosts_.isEmpty() ? std::vector<Connection>() : OwnConnections();
    for (auto it = hosts_.begin(); it != hosts_.end(); ++it) {
        it->mayBeStuck = true;
        retire(it.key(), *it, &table);
        headerGuard_->forget(it.key());
    }
    hosts_.clear();
    endIdleManagers(true);
    ready_.clear();
    running_ = 0;
}

}  // namespace lomtrak::ui
