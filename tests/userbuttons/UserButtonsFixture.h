#pragma once

#include "Fakes.h"
#include "Form.h"
#include "Module1.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// One test's world: recording services, the default windows, and a table of `count` buttons that is also in
// the store, so a test can tell what a save wrote and what it left alone.
struct UserButtonsFixture {
    explicit UserButtonsFixture(int count = 0)
    {
        Module1::Reset();
        for (int i = 0; i < count; ++i) {
            Module1::ButtonCommands[size_t(i)] = Command(i);
            Module1::ButtonCaptions[size_t(i)] = Caption(i);
            services.settings.Put(QString::number(2 * i), Command(i));
            services.settings.Put(QString::number(2 * i + 1), Caption(i));
        }
        Module1::ButtonCount = qint16(count);
        services.settings.Put(QStringLiteral("ind"), QString::number(count));
    }
    ~UserButtonsFixture() { Module1::Reset(); }

    static QString Command(int i) { return QStringLiteral("program%1 --option %1").arg(i); }
    static QString Caption(int i) { return QStringLiteral("Button %1").arg(i); }

    // The stored table, read back the way the program reads it at start-up.
    QStringList StoredCaptions() const
    {
        QStringList captions;
        const int count = services.settings.Get(QStringLiteral("ind")).value_or(QStringLiteral("0")).toInt();
        for (int i = 0; i < count; ++i)
            captions
                << services.settings.Get(QString::number(2 * i + 1)).value_or(QStringLiteral("<absent>"));
        return captions;
    }
    QStringList StoredCommands() const
    {
        QStringList commands;
        const int count = services.settings.Get(QStringLiteral("ind")).value_or(QStringLiteral("0")).toInt();
        for (int i = 0; i < count; ++i)
            commands << services.settings.Get(QString::number(2 * i)).value_or(QStringLiteral("<absent>"));
        return commands;
    }
    static QStringList TableCaptions()
    {
        QStringList captions;
        for (int i = 0; i < Module1::ButtonCount; ++i)
            captions << Module1::ButtonCaptions[size_t(i)];
        return captions;
    }
    static QStringList TableCommands()
    {
        QStringList commands;
        for (int i = 0; i < Module1::ButtonCount; ++i)
            commands << Module1::ButtonCommands[size_t(i)];
        return commands;
    }

    FakeServices services;
    DefaultForms forms; // after the services: windows unload while the fakes still exist
};

// Writes a file for a test to pick or drop, marked executable when asked; false when it cannot be written.
inline bool WriteTestFile(const QString& path, const QByteArray& contents, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}
