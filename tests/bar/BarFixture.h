#pragma once

#include "Fakes.h"
#include "Form.h"
#include "Module1.h"
#include "ScopedValue.h"
#include "UnloadAllForms.h"
#include "frmMain.h"

#include <QCoreApplication>

// One test's world: recording services, fresh default windows and shared state, passwords hashed cheaply.
// Every window still open at the end is unloaded, and the bar made by start-up is deleted.
struct BarFixture {
    explicit BarFixture(
        const QString& installation = QStringLiteral("[Installation]\nInitialPassword=secret\n"))
        : services(installation)
    {
        Module1::Reset();
    }
    ~BarFixture()
    {
        UnloadAllForms();
        delete Module1::MainWindow;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Module1::Reset();
    }

    // The table of `count` user buttons named after their index.
    static void FillTable(int count)
    {
        Module1::ButtonCount = qint16(count);
        for (int i = 0; i < count; ++i) {
            Module1::ButtonCaptions[i] = QStringLiteral("caption %1").arg(i);
            Module1::ButtonCommands[i] = QStringLiteral("command %1").arg(i);
        }
    }

    ScopedValue<int> cheapHashing{Module1::HashIterations, 1000};
    FakeServices services;
    DefaultForms forms;
};
