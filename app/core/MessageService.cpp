/*
 * Shows messages through the installed service, or queues them while a hold is on. Begin starts
 * the hold and closes what is registered as open; End lifts it and replays the queue from the
 * event loop. The state is plain globals without locking, so calls belong on one thread.
 */
#include "MessageService.h"

#include "Services.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// Enough for a few failed starts in a row; more of the same tells nothing new.
constexpr size_t MostHeld = 20;

struct Held {
    MessageKind kind;
    QString text;
    QString title;
    bool operator==(const Held&) const = default;
};

bool holding = false;
// A count rather than a flag, so that Passing scopes can nest.
int passing = 0;
std::vector<Held> held;
// Points at the close_ member inside each live Closable; the address identifies the registration.
std::vector<const std::function<void()>*> closables;
} // namespace

namespace MessageHold {
void Begin()
{
    holding = true;
    // A copy: closing may end another's modal loop, which unregisters it.
    const auto open = closables;
    for (const auto* close : open) {
        if (std::find(closables.begin(), closables.end(), close) != closables.end())
            (*close)();
    }
}

void End()
{
    holding = false;
    if (held.empty() || !QCoreApplication::instance())
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        // Emptied before the first box opens: if a new hold begins while one is showing, the rest
        // pass through ShowMessage and are queued afresh.
        const std::vector<Held> waiting = std::exchange(held, {});
        for (const Held& message : waiting)
            ShowMessage(message.kind, message.text, message.title);
    });
}

bool Holding()
{
    return holding && passing == 0;
}

Passing::Passing()
{
    ++passing;
}

Passing::~Passing()
{
    --passing;
}

Closable::Closable(std::function<void()> close) : close_(std::move(close))
{
    if (passing == 0)
        closables.push_back(&close_);
}

Closable::~Closable()
{
    // Removes nothing if the object was made inside a Passing scope and so never registered.
    std::erase(closables, &close_);
}
} // namespace MessageHold

void ShowMessage(const QString& text, const QString& title)
{
    ShowMessage(MessageKind::Information, text, title);
}

void ShowMessage(MessageKind kind, const QString& text, const QString& title)
{
    if (MessageHold::Holding()) {
        const Held message{kind, text, title};
        // A message equal in kind, text and title to a waiting one is dropped, and so is a 21st
        // different one.
        if (held.size() < MostHeld && std::find(held.begin(), held.end(), message) == held.end())
            held.push_back(message);
        return;
    }
    if (kind == MessageKind::Information)
        Services::Messages().ShowMessage(text, title);
    else
        Services::Messages().ShowMessageOfKind(kind, text, title);
}

int MessageService::Ask(const QString& text, const QString& title, const QStringList& choices)
{
    // This is the class's own method, not the free function, so the hold is not consulted here.
    // Three choices give 2; an empty list gives -1.
    ShowMessage(text, title);
    return int(choices.size()) - 1;
}

int AskMessage(const QString& text, const QStringList& choices, const QString& title)
{
    return Services::Messages().Ask(text, title, choices);
}
