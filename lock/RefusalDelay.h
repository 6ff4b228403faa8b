#pragma once

#include "AppSingleton.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

namespace Lock {
// After a refused password the next check waits, longer after each refusal in a row (1 s, 2, 4, ... up to
// 30 s), so that passwords cannot be tried quickly one after another. One for both password dialogs: they
// check the same password. An accepted password starts the count again.
class RefusalDelay : public QObject {
    Q_OBJECT
public:
    static RefusalDelay& Instance();

    // The length of one step of the delay, in milliseconds; tests make it short.
    static inline int StepMs = 1000;
    static constexpr int FirstSteps = 1;
    static constexpr int MostSteps = 30;

    void Refused();
    void Accepted();
    // Forgets every refusal; for a fresh start (tests).
    void Reset();

    bool Waiting() const;
    // Whole steps left to wait, rounded up; 0 when not waiting.
    int StepsLeft() const;
    // The wait that the next refusal brings, in steps.
    int NextSteps() const;

signals:
    // The wait began, went down by a step or ended.
    void Changed();

private:
    friend RefusalDelay& ::AppSingleton<RefusalDelay>();
    RefusalDelay();
    void Tick();

    int refusals_ = 0;
    QDeadlineTimer until_;
    int shownSteps_ = 0;
    QTimer ticker_;
};
} // namespace Lock
