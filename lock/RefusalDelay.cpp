#include "RefusalDelay.h"

#include <algorithm>

namespace Lock {
namespace {
// Often enough that the seconds shown go down in time with the clock.
constexpr int TicksPerStep = 4;
} // namespace

RefusalDelay& RefusalDelay::Instance()
{
    // Its timer goes with the application.
    return AppSingleton<RefusalDelay>();
}

RefusalDelay::RefusalDelay()
{
    connect(&ticker_, &QTimer::timeout, this, [this] { Tick(); });
}

int RefusalDelay::NextSteps() const
{
    // Doubling from the first step; the shift stays small, as the cap is reached within a few refusals.
    const int doublings = std::min(refusals_, 8);
    return std::min(FirstSteps << doublings, MostSteps);
}

void RefusalDelay::Refused()
{
    const int steps = NextSteps();
    ++refusals_;
    until_ = QDeadlineTimer(qint64(steps) * StepMs);
    ticker_.start(std::max(1, StepMs / TicksPerStep));
    Tick();
}

void RefusalDelay::Accepted()
{
    Reset();
}

void RefusalDelay::Reset()
{
    const bool wasWaiting = Waiting();
    refusals_ = 0;
    until_ = QDeadlineTimer(); // expired
    ticker_.stop();
    shownSteps_ = 0;
    if (wasWaiting)
        emit Changed();
}

bool RefusalDelay::Waiting() const
{
    return !until_.hasExpired();
}

int RefusalDelay::StepsLeft() const
{
    if (!Waiting() || StepMs <= 0)
        return 0;
    const qint64 left = until_.remainingTime();
    return int((left + StepMs - 1) / StepMs);
}

void RefusalDelay::Tick()
{
    const int steps = StepsLeft();
    if (steps == 0)
        ticker_.stop();
    if (steps == shownSteps_ && steps != 0)
        return;
    shownSteps_ = steps;
    emit Changed();
}
} // namespace Lock
