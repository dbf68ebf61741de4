/*
 * Keeps one count of bytes for many holders: take() books bytes or parks the holder's wake, and
 * release() gives back all the holder had and posts every parked wake.
 */
#include "cameras/AnswerBytes.h"

#include <QMetaObject>
#include <algorithm>

namespace lomtrak::ui {

bool AnswerBytes::take(QObject* holder, qint64 bytes, std::function<void()> wake) {
    qint64& held = held_[holder];
    // Ties count, so a lone holder passes even beyond the limit.
    const bool largest =
        std::all_of(held_.cbegin(), held_.cend(), [held](qint64 other) { return other <= held; });
    if (used_ + bytes > limit_ && !largest) {
        waiting_.insert(holder, std::move(wake));
        return false;
    }
    held += bytes;
    used_ += bytes;
    return true;
}

void AnswerBytes::release(QObject* holder) {
    waiting_.remove(holder);
    const auto it = held_.find(holder);
    if (it == held_.end()) return;
    used_ -= *it;
    held_.erase(it);
    // Emptied here, so each parked wake is posted only once.
    const auto woken = std::exchange(waiting_, {});
    for (auto waiter = woken.cbegin(); waiter != woken.cend(); ++waiter) {
        QMetaObject::invokeMethod(
            waiter.key(), [wake = waiter.value()] { wake(); }, Qt::QueuedConnection);
    }
}

}  // namespace lomtrak::ui
