#include "LoginManager.h"

#include "AppInfo.h"

#include <QCoreApplication>
#include <QTimer>

#ifdef ORVANE_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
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
// How long a session that does not answer yet is asked again: a few seconds.
constexpr int UnansweredRetryMs = 200;
constexpr int MostUnanswered = 25;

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
    WatchManager();
    FindSession();
    return true;
#else
    EndSearch(SessionSearch::NotFound);
    return false;
#endif
}

void LoginManager::WatchManager()
{
#ifdef ORVANE_HAS_DBUS
    // Signals matched by the service's name follow its new owner; what the old owner held does not. Every
    // change of owner counts, a direct hand-over from an old manager to a new one too.
    auto* watcher = new QDBusServiceWatcher(Service, Bus(), QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                if (!oldOwner.isEmpty())
                    OnManagerGone();
                if (!newOwner.isEmpty())
                    OnManagerAppeared();
            });
#endif
}

void LoginManager::OnManagerGone()
{
    // The inhibitor died with the manager; a new one is taken when it comes back.
    ReleaseSleepDelay();
}

void LoginManager::OnManagerAppeared()
{
    search_ = SessionSearch::Looking;
    FindSession();
    emit ManagerAppeared();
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
    // Found again after the login manager came back: listen once, to the session it names now.
    if (path != session_) {
        ListenToSession(session_, false);
        session_ = path;
        ListenToSession(session_, true);
    }
    unanswered_ = 0;
    // Told first, then read: the reading then never brings back a value from before the telling.
    SendLockedHint();
    ReadSessionLocked();
    EndSearch(SessionSearch::Found);
#endif
}

void LoginManager::ListenToSession([[maybe_unused]] const QString& path, [[maybe_unused]] bool listen)
{
#ifdef ORVANE_HAS_DBUS
    if (path.isEmpty())
        return;
    QDBusConnection bus = Bus();
    const auto hook = [&](const QString& interface, const QString& name, const char* member) {
        if (listen)
            bus.connect(Service, path, interface, name, this, member);
        else
            bus.disconnect(Service, path, interface, name, this, member);
    };
    hook(SessionInterface, QStringLiteral("Lock"), SIGNAL(LockRequested()));
    hook(SessionInterface, QStringLiteral("Unlock"), SIGNAL(UnlockRequested()));
    // Listening first, then reading: a change made after the reading is still heard.
    hook(PropertiesInterface, QStringLiteral("PropertiesChanged"),
         SLOT(OnSessionPropertiesChanged(QString, QVariantMap, QStringList)));
#endif
}

void LoginManager::ReadSessionLocked()
{
#ifdef ORVANE_HAS_DBUS
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, session_, PropertiesInterface, QStringLiteral("Get"));
    call << SessionInterface << LockedHintProperty;
    Ask(call, [this, asked = session_](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            TakeSessionLocked(qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant());
            return;
        }
        // A login manager just come may name the session before it can answer for it, and so miss the
        // hint: both again shortly, for a while.
        if (asked != session_ || ++unanswered_ > MostUnanswered)
            return;
        QTimer::singleShot(UnansweredRetryMs, this, [this, asked] {
            if (asked != session_)
                return;
            SendLockedHint();
            ReadSessionLocked();
        });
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
