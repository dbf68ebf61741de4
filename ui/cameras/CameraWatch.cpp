#include "ui/cameras/CameraWatch.h"

#include <algorithm>

namespace lomtrak::ui {

CameraWatch::CameraWatch(QObject* parent) : QObject(parent) {
    clock_.start();
    timer_.setSingleShot(true);
    // The interval is a schedule, not a delay to be coarsened by up to 5 %.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &CameraWatch::fire);
}

void CameraWatch::setWatching(bool watching) {
    watching_ = watching;
    arm();
}

void CameraWatch::setInterval(int units) {
    units_ = std::max(units, 1);
    arm();
}

void CameraWatch::setUnitMs(int unitMs) {
    unitMs_ = std::max(unitMs, 1);
    arm();
}

void CameraWatch::began(quint64 id) {
    began_.push_back({clock_.elapsed(), id});
    if (watching_ && !timer_.isActive()) arm();
}

void CameraWatch::clear() {
    began_.clear();
    timer_.stop();
}

void CameraWatch::arm() {
    if (!watching_ || began_.empty()) {
        timer_.stop();
        return;
    }
    const qint64 wait = began_.front().atMs + intervalMs() - clock_.elapsed();
    timer_.start(static_cast<int>(std::clamp<qint64>(wait, 0, 24 * 3600 * 1000)));
}

void CameraWatch::fire() {
    // A check told as due may begin at once and be recorded behind the others.
    while (watching_ && !began_.empty() && began_.front().atMs + intervalMs() <= clock_.elapsed()) {
        const quint64 id = began_.front().id;
        began_.pop_front();
        emit due(id);
    }
    arm();
}

}  // namespace lomtrak::ui
