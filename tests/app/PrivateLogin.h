#pragma once

#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

// A system bus of the test's own (a dbus-daemon it starts) with python3-dbusmock's logind on it, and the
// stand-in for the desktop's locker, so nothing ever reaches the machine's own login manager.
class PrivateLogin {
public:
    static inline const QString Service = QStringLiteral("org.freedesktop.login1");
    static inline const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
    static inline const QString SessionId = QStringLiteral("c1");
    static inline const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");

    ~PrivateLogin();

    // Starts the bus and makes it this process's system bus; must come before anything uses the system bus.
    // Each gives what went wrong, empty when all went well.
    QString StartBus();
    // Starts the mock logind with this program's session (XDG_SESSION_ID) on it.
    QString StartManager();
    void StopManager();
    // The stand-in locker for the session, with its options (--delay SECONDS, --never).
    QString StartLocker(const QStringList& options);
    // How often the stand-in has set the hint.
    int LockerAnswers();

    // A call to the mock, waited for.
    QDBusMessage Call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
    // Replaces a method of an object of the mock with Python code.
    QString ReplaceMethod(const QString& path, const QString& interface, const QString& method,
                          const QString& inSignature, const QString& outSignature, const QString& code);
    // How often a method of an object of the mock was called, or -1 where the mock cannot say.
    int CallsOf(const QString& path, const QString& method);
    // The inhibitors the mock holds, or -1 where it cannot say.
    int Inhibitors();
    // The session's LockedHint as the mock keeps it.
    QVariant LockedHint();

private:
    QString FindPython();
    static void Stop(std::unique_ptr<QProcess>& process);

    QTemporaryDir work_;
    QString python_;
    std::unique_ptr<QProcess> bus_;
    std::unique_ptr<QProcess> manager_;
    std::unique_ptr<QProcess> locker_;
    QByteArray lockerOutput_;
};
