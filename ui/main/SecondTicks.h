#pragma once

#include <QObject>

class QTimer;

namespace lomtrak::ui {

// Wakes what shows a clock's time when that clock begins a new second. It goes with the clock:
// the real clock's ticks come from a timer, and a test that sets a clock of its own gives the
// ticks of that clock itself, so what the window shows never waits for real time.
class SecondTicks : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The clock's next second begins `ms` milliseconds from now: `tick` is due then. Replaces
    // a tick still pending.
    virtual void expectAfter(int ms) = 0;

signals:
    void tick();
};

// The ticks of the real clock: a precise single-shot timer.
class TimerTicks : public SecondTicks {
    Q_OBJECT
public:
    explicit TimerTicks(QObject* parent = nullptr);
    void expectAfter(int ms) override;

private:
    QTimer* timer_;
};

}  // namespace lomtrak::ui
