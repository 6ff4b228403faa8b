#pragma once

#include "LockEvents.h"

#include <QObject>
#include <QString>

namespace Lock {
// How long the lock waits for another program to let go of the keyboard or the mouse before it gives up.
inline int GrabPatienceMs = 2000;
// How long the lock waits for the window system to show its window before it counts it as up anyway.
inline int ShowPatienceMs = 2000;

// The one way in, whatever asks for the lock (the padlock, the command line, the screen saver, the login
// manager, the key): shows the lock window, made and cleared to locked if it is not open yet, and returns
// once it covers the screens and holds the keyboard and the mouse. Empty when the lock is up (also when it
// was up already); otherwise why it is not, for the user, who has not been told yet. With no password set up
// there would be no way back, and where another program keeps the keyboard or the mouse the lock would not
// hold, so it is not shown at all.
//
// What locks depends on the session, looked at each time: on X11 the lock window covers the screens and
// holds the input; in a Wayland session (Orvane running natively or through XWayland), where a program's
// grabs and windows hold nothing, the compositor locks the session for a lock process of Orvane's where it
// offers that, and else the desktop's own locker is asked through the login manager. Never an X11 cover
// there, and never "locked" said of what is not.
QString Engage();
bool IsEngaged();
// Whether Engage() is on its way: its waits run the event loop, in which another request may come.
bool IsEngaging();
// Ends the lock without asking for the password: the session's own unlock, sent once the user has
// authenticated to the login manager. A lock held through the compositor opens only with the password.
void EndBySession();
// Whether the session's own request to lock is Orvane's to answer: not where Orvane handed the lock to the
// desktop's locker, which the request is then meant for.
bool AnswersSessionLock();

enum class Route {
    X11Cover,
    Wayland,
};
Route CurrentRoute();

} // namespace Lock

// The bar's lock button: engages the lock; a failure is told in a message.
void LockScreen();
