// The camera module's root: checks made of CameraCheck, reporting through the events the
// program gave.
#include <QObject>

#include "cameras/CameraCheck.h"
#include "cameras/CameraHistoryLog.h"
#include "ui/modules/CameraEngine.h"

namespace lomtrak {
namespace {

// Turns CameraCheck's Qt signals into calls of the plain callbacks in CameraCheckEvents, and
// passes the CameraQueue calls straight on to the check, so that the user of a queue needs no
// signal connections of its own.
class CheckQueue final : public ui::CameraQueue {
public:
    CheckQueue(const ui::CameraLimits& limits, ui::CameraResolve resolve,
               ui::CameraCheckEvents events)
        : check_(limits, std::move(resolve)), events_(std::move(events)) {
        // The check is its own context object, as this class is no QObject: the connections end
        // with check_, a member, so the captured `this` does not outlive them.
        QObject::connect(&check_, &ui::CameraCheck::started, &check_,
                         [this](quint64 id, const ui::CameraTarget& target) {
                             // A callback left empty is skipped, and the check goes on without it.
                             if (events_.started) events_.started(id, target);
                         });
        QObject::connect(&check_, &ui::CameraCheck::finished, &check_,
                         [this](quint64 id, const ui::CameraOutcome& outcome) {
                             if (events_.finished) events_.finished(id, outcome);
                         });
    }

    void add(quint64 id, const ui::CameraTarget& target) override { check_.add(id, target); }
    void cancel(quint64 id) override { check_.cancel(id); }
    void stop() override { check_.stop(); }

private:
    ui::CameraCheck check_;
    ui::CameraCheckEvents events_;
};

// The object Qt's plugin loader creates; Q_INTERFACES is what lets qobject_cast find CameraEngine
// in it.
class CameraModule final : public QObject, public ui::CameraEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID LOMTRAK_CAMERA_ENGINE_IID)
    Q_INTERFACES(lomtrak::ui::CameraEngine)

public:
    std::unique_ptr<ui::CameraQueue> CreateCheck(const ui::CameraLimits& limits,
                                                 ui::CameraResolve resolve,
                                                 ui::CameraCheckEvents events) override {
        // Each call makes a separate queue, which the caller owns; the module keeps no pointer to
        // it.
        return std::make_unique<CheckQueue>(limits, std::move(resolve), std::move(events));
    }

    std::unique_ptr<ui::CameraHistory> OpenHistory(ui::CameraHistoryOptions options) override {
        return std::make_unique<ui::CameraHistoryLog>(std::move(options));
    }
};

}  // namespace
}  // namespace lomtrak

#include "CameraModule.moc"
