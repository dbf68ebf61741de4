#pragma once

#include <QHash>
#include <QObject>
#include <QtGlobal>
#include <functional>

namespace lomtrak::ui {

// The bytes of answers one check holds at once, bounded whatever its servers send: each
// request may hold up to the picture cap, but eight requests at the cap at once would hold
// 160 MiB. A request asking for more than is left waits, reading nothing, until another lets
// its bytes go; the request holding most may always go on, so that one of them always reaches
// its end or its cap and no set of them waits for ever. The bound is `limit` plus one cap.
class AnswerBytes {
public:
    explicit AnswerBytes(qint64 limit) : limit_(limit) {}

    // Whether `holder` may hold `bytes` more; when not, `wake` is called (queued, unless
    // `holder` is gone by then) once bytes are let go.
    bool take(QObject* holder, qint64 bytes, std::function<void()> wake);
    // `holder` holds nothing from now on.
    void release(QObject* holder);
    qint64 used() const { return used_; }

private:
    qint64 limit_;
    qint64 used_ = 0;
    QHash<QObject*, qint64> held_;
    QHash<QObject*, std::function<void()>> waiting_;
};

}  // namespace lomtrak::ui
