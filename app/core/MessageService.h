#pragma once

#include "AppInfo.h"

#include <QString>
#include <QStringList>

#include <functional>

// What a message is: its box shows the standard icon of its kind.
enum class MessageKind { Information, Warning, Critical, Question };

// A modal box with a text, a title and one OK button.
class MessageService {
public:
    virtual ~MessageService() = default;
    // A box of information.
    virtual void ShowMessage(const QString& text, const QString& title) = 0;
    // A box of the given kind. A service that tells no kinds apart shows it as it shows any other.
    virtual void ShowMessageOfKind([[maybe_unused]] MessageKind kind, const QString& text,
                                   const QString& title)
    {
        ShowMessage(text, title);
    }

    // A modal box that asks, with a button per choice, the first the default; returns the index of the one
    // pressed.
    // Closing the box picks the first, so only a deliberate press takes another. A service that cannot offer
    // choices shows the text and takes the last one.
    virtual int Ask(const QString& text, const QString& title, const QStringList& choices);
};

// While the screen is locked, messages of everything but the lock wait until it goes: a box over the lock
// would show what was going on behind it and take the keyboard from the password. The lock's own messages
// are shown inside a Passing scope.
namespace MessageHold {
void Begin();
// Shows what was held, in order, once the caller's handler has returned.
void End();
bool Holding();
// Lets messages through while it lives (the lock's own).
class Passing {
public:
    Passing();
    ~Passing();
    Passing(const Passing&) = delete;
    Passing& operator=(const Passing&) = delete;
};
// Something modal of the program's own that is open (a message box, a menu, a dialog): its modal loop would
// keep the lock's buttons from answering, so the hold closes it as it begins. One opened inside a Passing
// scope is the lock's own and stays.
class Closable {
public:
    explicit Closable(std::function<void()> close);
    ~Closable();
    Closable(const Closable&) = delete;
    Closable& operator=(const Closable&) = delete;

private:
    std::function<void()> close_;
};
} // namespace MessageHold

// Shows the box through the installed service; the title defaults to the application's. Without a kind the
// message is information.
void ShowMessage(const QString& text, const QString& title = AppInfo::Title);
void ShowMessage(MessageKind kind, const QString& text, const QString& title = AppInfo::Title);
int AskMessage(const QString& text, const QStringList& choices, const QString& title = AppInfo::Title);
