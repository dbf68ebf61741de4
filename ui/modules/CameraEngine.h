#pragma once

#include <QString>
#include <QtPlugin>
#include <functional>
#include <memory>
#include <optional>

#include "ui/cameras/CameraTarget.h"
#include "ui/modules/CameraHistory.h"
#include "ui/modules/CameraOutcome.h"

namespace lomtrak::ui {

// The contract between the program and its camera module (cameras/, a Qt plug-in loaded by
// the first camera check), which holds the requests, the network stack and the picture
// decoding. Only this header and the plain types it names are shared: the module does not link
// lomtrak_ui, so everything here is a plain virtual call or a function object.

// What a camera check reports, on the GUI thread.
struct CameraCheckEvents {
    // Job `id` began: its target as requested.
    std::function<void(quint64 id, const CameraTarget& target)> started;
    std::function<void(quint64 id, const CameraOutcome& outcome)> finished;
};

// Gives the target of job `id` at the moment it starts; nothing when the job's path is no
// longer checked (with the reason).
using CameraResolve = std::function<std::optional<CameraTarget>(quint64 id, QString* reason)>;

// One running check: a queue of jobs, each a request or a file read. Destroying it aborts
// every request at once and reports nothing more.
class CameraQueue {
public:
    virtual ~CameraQueue() = default;
    // Queues job `id` (new ids only) for the server of `target` as known now.
    virtual void add(quint64 id, const CameraTarget& target) = 0;
    // Drops job `id` whether it waits or runs; nothing is told of it.
    virtual void cancel(quint64 id) = 0;
    // Drops every job at once.
    virtual void stop() = 0;
};

// The module's root object implements this.
class CameraEngine {
public:
    virtual ~CameraEngine() = default;
    virtual std::unique_ptr<CameraQueue> CreateCheck(const CameraLimits& limits,
                                                     CameraResolve resolve,
                                                     CameraCheckEvents events) = 0;
    // Opens the camera history in `options.folder` (kamery.sqlite). It always gives a history:
    // one that could not be opened keeps nothing (keeps() is false), and `options.problem`
    // says why, once. Nothing from an engine that keeps no history.
    virtual std::unique_ptr<CameraHistory> OpenHistory(CameraHistoryOptions options) {
        (void)options;
        return nullptr;
    }
};

}  // namespace lomtrak::ui

#define LOMTRAK_CAMERA_ENGINE_IID "com.example.lomtrak.CameraEngine/1"
Q_DECLARE_INTERFACE(lomtrak::ui::CameraEngine, LOMTRAK_CAMERA_ENGINE_IID)
