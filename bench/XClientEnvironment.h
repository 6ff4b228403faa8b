#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <string>

namespace Bench {
// The environment of a Qt program run on the benchmark's X server, with its settings, caches and data in a
// folder of its own, so no run finds what an earlier one left.
inline QProcessEnvironment XClientEnvironment(const std::string& display, const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        environment.insert(QLatin1String(folder), home);
    return environment;
}
} // namespace Bench
