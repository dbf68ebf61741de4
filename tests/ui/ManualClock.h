#pragma once

#include <QPointer>
#include <memory>

#include "core/format_tool.h"
#include "ui/main/SecondTicks.h"
#include "ui/main/Unit1.h"

namespace lomtrak::ui::test {

// A clock that stands still until the test moves it. On a window, each move is a new second
// there at once, as the real clock's timer makes one; no test waits for real time.
class ManualClock {
public:
    explicit ManualClock(const Moment& start) : now_(std::make_shared<Moment>(start)) {}

    // The window reads this clock from now on, even after the test's clock object is gone.
    void setOn(TMain& window) {
        auto ticks = std::make_unique<Ticks>();
        ticks_ = ticks.get();
        window.setClock([now = now_] { return *now; }, std::move(ticks));
    }

    // The clock shows `moment` from now on, and the window hears of the new second.
    void moveTo(const Moment& moment) {
        *now_ = moment;
        if (ticks_) emit ticks_->tick();
    }

private:
    // Ticks that only the moves give.
    class Ticks : public SecondTicks {
    public:
        void expectAfter(int) override {}
    };

    std::shared_ptr<Moment> now_;
    QPointer<SecondTicks> ticks_;
};

}  // namespace lomtrak::ui::test
