#include "LoginManager.h"

#include "AppInfo.h"

#include <QCoreApplication>

#ifdef ORVANE_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>

#include <fcntl.h>
#include <unistd.h>

namespace {
const QString Service = QStringLiteral("org.freedesktop.login1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString LockedHintProperty = QStringLiteral("LockedHint");

QDBusConnection Bus()
{
    return QDBusConnection::systemBus();
}

QDBusMessage ManagerCall(const QString& method)
{
    return QDBusMessage::createMethodCall(Service, ManagerPath, ManagerInterface, method);
}

QString PathIn(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
}
} // namespace
#endif

LoginManager::LoginManager(QObject* parent) : QObject(parent) {}

LoginManager::~LoginManager()
{
    ReleaseSleepDelay();
}

bool LoginManager::Start()
{
#ifdef ORVANE_HAS_DBUS
    QDBusConnection bus = Bus();
    if (!bus.isConnected()) {
        EndSearch(SessionSearch::NotFound);
        return false;
    }
    bus.connect(Service, ManagerPath, ManagerInterface, QStringLiteral("PrepareForSleep"), this,
                SIGNAL(PrepareForSleep(bool)));
    FindSession();
    return true;
#else
    EndSearch(SessionSearch::NotFound);
    return false;
#endif
}

void LoginManager::EndSearch(SessionSearch result)
{
    search_ = result;
    emit SessionSearchEnded();
}

void LoginManager::Ask([[maybe_unused]] const QDBusMessage& call,
                       [[maybe_unused]] std::function<void(const QDBusMessage&)> answered)
{
#ifdef ORVANE_HAS_DBUS
    auto* watcher = new QDBusPendingCallWatcher(Bus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answered = std::move(answered)](QDBusPendingCallWatcher* done) {
                answered(done->reply());
                done->deleteLater();
            });
#endif
}

void LoginManager::FindSession()
{
#ifdef ORVANE_HAS_DBUS
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    if (id.isEmpty()) {
        FindSessionByProcess();
        return;
    }
    QDBusMessage call = ManagerCall(QStringLiteral("GetSession"));
    call << id;
    Ask(call, [this](const QDBusMessage& reply) {
        if (const QString path = PathIn(reply); !path.isEmpty())
            UseSession(path);
        else
            FindSessionByProcess();
    });
#endif
}

void LoginManager::FindSessionByProcess()
{
#ifdef ORVANE_HAS_DBUS
    QDBusMessage call = ManagerCall(QStringLiteral("GetSessionByPID"));
    call << quint32(QCoreApplication::applicationPid());
    Ask(call, [this](const QDBusMessage& reply) {
        if (const QString path = PathIn(reply); !path.isEmpty())
            UseSession(path);
        else
            EndSearch(SessionSearch::NotFound);
    });
#endif
}

void LoginManager::UseSession([[maybe_unused]] const QString& path)
{
#ifdef ORVANE_HAS_DBUS
    session_ = path;
    QDBusConnection bus = Bus();
    bus.connect(Service, path, SessionInterface, QStringLiteral("Lock"), this, SIGNAL(LockRequested()));
    bus.connect(Service, path, SessionInterface, QStringLiteral("Unlock"), this, SIGNAL(UnlockRequested()));
    // Listening first, then reading: a change made after the reading is still heard.
    bus.connect(Service, path, PropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                SLOT(OnSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    ReadSessionLocked();
    SendLockedHint();
    EndSearch(SessionSearch::Found);
#endif
}

void LoginManager::ReadSessionLocked()
{
#ifdef ORVANE_HAS_DBUS
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, session_, PropertiesInterface, QStringLiteral("Get"));
    call << SessionInterface << LockedHintProperty;
    Ask(call, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            TakeSessionLocked(qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant());
    });
#endif
}

// The login manager sends the new value with the change; it never only invalidates LockedHint.
void LoginManager::OnSessionPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                              const QStringList&)
{
    if (interface != SessionInterface)
        return;
    if (const auto value = changed.constFind(LockedHintProperty); value != changed.constEnd())
        TakeSessionLocked(*value);
}

void LoginManager::TakeSessionLocked(const QVariant& value)
{
    // Anything but a boolean is no answer.
    if (value.metaType() != QMetaType::fromType<bool>())
        return;
    const bool locked = value.toBool();
    if (sessionLocked_ == locked)
        return;
    sessionLocked_ = locked;
    emit SessionLockedChanged(locked);
}

void LoginManager::LockSession(LockRefused refused)
{
    if (session_.isEmpty()) {
        refused(QStringLiteral("org.freedesktop.login1.NoSuchSession"));
        return;
    }
#ifdef ORVANE_HAS_DBUS
    Ask(QDBusMessage::createMethodCall(Service, session_, SessionInterface, QStringLiteral("Lock")),
        [refused = std::move(refused)](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage)
                refused(reply.errorName());
        });
#endif
}

void LoginManager::SetLockedHint(bool locked)
{
    lockedHint_ = locked;
    SendLockedHint();
}

void LoginManager::SendLockedHint()
{
#ifdef ORVANE_HAS_DBUS
    if (session_.isEmpty() || !lockedHint_)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, session_, SessionInterface, QStringLiteral("SetLockedHint"));
    call << *lockedHint_;
    lockedHint_.reset();
    Bus().send(call);
#endif
}

void LoginManager::TakeSleepDelay()
{
#ifdef ORVANE_HAS_DBUS
    if (HoldsSleepDelay() || delayAsked_)
        return;
    if (!(Bus().connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing))
        return;
    QDBusMessage call = ManagerCall(QStringLiteral("Inhibit"));
    //: Why the program delays sleep, as system tools list it.
    const QString why = tr("Lock the screen before the machine sleeps");
    call << QStringLiteral("sleep") << AppInfo::Title << why << QStringLiteral("delay");
    delayAsked_ = true;
    const quint64 request = ++delayRequests_;
    Ask(call, [this, request](const QDBusMessage& reply) {
        if (request != delayRequests_)
            return; // released before it came; the reply's own copy closes with it
        delayAsked_ = false;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        const auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
        // Close-on-exec, so programs started from the bar never keep the machine from sleeping.
        if (fd.isValid())
            sleepDelay_ = fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    });
#endif
}

void LoginManager::ReleaseSleepDelay()
{
#ifdef ORVANE_HAS_DBUS
    ++delayRequests_;
    delayAsked_ = false;
    if (sleepDelay_ >= 0)
        ::close(sleepDelay_);
    sleepDelay_ = -1;
#endif
}
