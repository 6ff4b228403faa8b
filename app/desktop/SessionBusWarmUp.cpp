/*
 * Starts the session bus connection on a thread of its own and discards the result, since Qt keeps
 * the connection.
 */
#include "SessionBusWarmUp.h"

#include <QGuiApplication>

#ifdef ORVANE_HAS_DBUS
#include <QDBusConnection>
#endif

SessionBusWarmUp::SessionBusWarmUp()
{
#ifdef ORVANE_HAS_DBUS
    if (!qGuiApp)
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        thread_ = std::thread([] { QDBusConnection::sessionBus(); });
#endif
}

SessionBusWarmUp::~SessionBusWarmUp()
{
    // Destroying a std::thread that is still joinable would terminate the program.
    if (thread_.joinable())
        thread_.join();
}
