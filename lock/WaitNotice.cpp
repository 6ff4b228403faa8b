/*
 * Shows what is left of the shared refusal delay and holds at most one password try until it ends.
 * Each Changed signal from RefusalDelay rewrites the text, and the one that finds the wait over
 * also runs the held try.
 */
#include "WaitNotice.h"

#include "RefusalDelay.h"
#include "TextFit.h"

#include <QCoreApplication>

#include <utility>

namespace Lock {
namespace {
// English shows untranslated, so one second has a text of its own; each translation gives its language's
// plural forms for the rest.
QString WaitText(int seconds)
{
    if (seconds == 0)
        return {};
    if (seconds == 1)
        return QCoreApplication::translate("WaitNotice", "Wait 1 second before the next try.");
    return QCoreApplication::translate("WaitNotice", "Wait %n seconds before the next try.", nullptr,
                                       seconds);
}

QString HeldText(int seconds)
{
    if (seconds == 0)
        return {};
    if (seconds == 1)
        return QCoreApplication::translate("WaitNotice", "The password is checked in 1 second.");
    return QCoreApplication::translate("WaitNotice", "The password is checked in %n seconds.", nullptr,
                                       seconds);
}
} // namespace

WaitNotice::WaitNotice(QWidget* dialog, const QRect& place) : QLabel(dialog)
{
    setObjectName(QStringLiteral("lblWait"));
    setGeometry(place);
    connect(&RefusalDelay::Instance(), &RefusalDelay::Changed, this, [this] {
        Update();
        if (RefusalDelay::Instance().Waiting() || !held_)
            return;
        // Taken out of held_ before it runs: a refusal inside the attempt emits Changed again, and
        // the same try must not run twice.
        const std::function<void()> attempt = std::exchange(held_, nullptr);
        // A dialog closed meanwhile has nothing left to check.
        if (window()->isVisible())
            attempt();
    });
    Update();
}

void WaitNotice::TryAfterWait(std::function<void()> attempt)
{
    if (!RefusalDelay::Instance().Waiting()) {
        // The deadline can pass shortly before the tick that reports it; an older try still held
        // then would run as well.
        held_ = nullptr;
        attempt();
        return;
    }
    held_ = std::move(attempt);
    Update();
}

void WaitNotice::Forget()
{
    held_ = nullptr;
    Update();
}

void WaitNotice::Update()
{
    // Rounded up: with steps of 1000 ms, 1200 ms left shows as 2. At 0 the line is empty, even
    // with a try held.
    const int seconds = RefusalDelay::Instance().StepsLeft();
    setText(held_ ? HeldText(seconds) : WaitText(seconds));
    TextFit::FitText(this);
}
} // namespace Lock
