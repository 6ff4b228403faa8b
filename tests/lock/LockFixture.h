#pragma once

#include "Fakes.h"
#include "Form.h"
#include "Module1.h"

#include <QLineEdit>
#include <QTest>

// One test's world: recording services, fresh default windows and shared state, and a lock password hashed
// cheaply so the tests stay quick.
struct LockFixture {
    static inline const QString Password = QStringLiteral("lanterns");

    LockFixture()
    {
        Module1::Reset();
        Module1::HashIterations = 1000;
        Module1::SetPassword(Password);
    }
    ~LockFixture()
    {
        Module1::HashIterations = savedIterations;
        Module1::Reset();
    }

    const int savedIterations = Module1::HashIterations;
    FakeServices services;
    DefaultForms forms;
};

// Types into a box as the user would, replacing what it held.
inline void Type(QLineEdit* box, const QString& text)
{
    box->clear();
    QTest::keyClicks(box, text);
}
