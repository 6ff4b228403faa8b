#pragma once

#include "AccessibleChecks.h"
#include "Fakes.h"
#include "Form.h"
#include "LockScreen.h"
#include "Module1.h"
#include "RefusalDelay.h"
#include "ScopedValue.h"
#include "ScriptedInputGrab.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// One test's world: recording services, fresh default windows and shared state, a lock password hashed
// cheaply so the tests stay quick, a grab that no other program holds and no wait after a refused password
// (the tests of that wait give it a length).
struct LockFixture {
    static inline const QString Password = QStringLiteral("lanterns");

    LockFixture()
    {
        Module1::Reset();
        Module1::SetPassword(Password);
        Lock::RefusalDelay::Instance().Reset();
    }
    ~LockFixture()
    {
        Module1::Reset();
        Lock::RefusalDelay::Instance().Reset();
    }

    ScopedValue<int> cheapHashing{Module1::HashIterations, 1000};
    ScopedValue<int> noRefusalDelay{Lock::RefusalDelay::StepMs, 0};
    ScopedValue<int> shortGrabPatience{Lock::GrabPatienceMs, 200};
    ScriptedInputGrab grab;
    Lock::ScopedInputGrab grabScope{grab};
    FakeServices services;
    DefaultForms forms;
};

// Password checks run on a thread of their own; their answer comes through the event loop.
inline void WaitForPasswordWork()
{
    if (!QTest::qWaitFor([] { return Module1::PasswordWorkPending() == 0; }, 10000))
        qWarning("a password check is still running after 10 seconds");
}

// Types into a box as the user would, replacing what it held.
inline void Type(QLineEdit* box, const QString& text)
{
    box->clear();
    QTest::keyClicks(box, text);
}
