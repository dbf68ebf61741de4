#include "cameras/CameraCheck.h"

#include <QNetworkAccessManager>

#include "cameras/CameraProbe.h"
#include "cameras/PictureDecoder.h"
#include "core/camera_status.h"

namespace lomtrak::ui {

CameraCheck::CameraCheck(const CameraLimits& limits, Resolve resolve, QObject* parent)
    : QObject(parent),
      limits_(limits),
      resolve_(std::move(resolve)),
      manager_(new QNetworkAccessManager(this)),
      decoders_(new PictureDecoders(DecodeLimits{limits.thumbnail, limits.maxBytes,
                                                 limits.maxPixels, limits.allocationLimitMb},
                                    this)) {}

CameraCheck::~CameraCheck() { stop(); }

QString CameraCheck::HostKey(const CameraTarget& target) {
    if (target.file.size() > 0 || !target.url.isValid()) return {};
    return target.url.host().toLower() + QLatin1Char(':') +
           QString::number(
               target.url.port(target.url.scheme() == QLatin1String("https") ? 443 : 80));
}

// Local files strain no camera server: they share only the limit of the whole check.
int CameraCheck::limitFor(const QString& host) const {
    return host.isEmpty() ? limits_.maxRunning : limits_.maxPerHost;
}

void CameraCheck::add(quint64 id, const CameraTarget& target) {
    const QString host = HostKey(target);
    jobs_.insert(id, Job{host, nullptr});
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
        if (it->running == 0) hosts_.erase(it);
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
        markReady(host);
        startJob(id);
    }
}

void CameraCheck::startJob(quint64 id) {
    Job& job = jobs_[id];
    QString reason;
    const std::optional<CameraTarget> target = resolve_(id, &reason);
    CameraProbe* probe = nullptr;
    if (target && !target->file.isEmpty()) {
        probe = CameraProbe::LocalFile(decoders_, target->file, limits_, this);
    } else if (target) {
        probe = CameraProbe::Web(manager_, decoders_, target->url, limits_, this);
    }
    if (probe == nullptr) {
        const QString host = job.host;
        jobs_.remove(id);
        --running_;
        --hosts_[host].running;
        markReady(host);
        const CameraOutcome skipped =
            CameraOutcome::Of(CameraOutcome::State::Skipped,
                              QString::fromStdString(CameraSkippedStatus(reason.toStdString())));
        // Told after this round of starts, as a probe's end would be.
        QMetaObject::invokeMethod(
            this, [this, id, skipped] { emit finished(id, skipped); }, Qt::QueuedConnection);
        return;
    }
    job.probe = probe;
    connect(probe, &CameraProbe::finished, this,
            [this, id](const CameraOutcome& outcome) { jobFinished(id, outcome); });
    emit started(id, *target);
    probe->start();
}

void CameraCheck::jobFinished(quint64 id, const CameraOutcome& outcome) {
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    const QString host = it->host;
    if (it->probe != nullptr) it->probe->deleteLater();
    jobs_.erase(it);
    --running_;
    --hosts_[host].running;
    markReady(host);
    emit finished(id, outcome);
    schedule();
}

void CameraCheck::cancel(quint64 id) {
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    const QString host = it->host;
    CameraProbe* probe = it->probe;
    jobs_.erase(it);
    if (probe == nullptr) return;  // a waiting job: dropped when it comes to the front
    delete probe;
    --running_;
    --hosts_[host].running;
    markReady(host);
    schedule();
}

void CameraCheck::stop() {
    for (const Job& job : std::as_const(jobs_)) delete job.probe;
    jobs_.clear();
    hosts_.clear();
    ready_.clear();
    running_ = 0;
}

}  // namespace lomtrak::ui
