#include "ui/main/SecondTicks.h"

#include <QTimer>

namespace lomtrak::ui {

TimerTicks::TimerTicks(QObject* parent) : SecondTicks(parent), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    // A coarse timer may fire up to 5 % late, which would show a second's change late.
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &SecondTicks::tick);
}

void TimerTicks::expectAfter(int ms) { timer_->start(ms); }

}  // namespace lomtrak::ui
