#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

namespace {
const QByteArray ActivateRequest = "activate\n";
const QByteArray ActivateReply = "ok\n";
// How long to wait between tries while the running copy is still starting to listen or is ending.
constexpr std::chrono::milliseconds RetryPause(50);

QString BaseName(const QString& key)
{
    QString safe = key;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QStringLiteral("orvane-") + safe;
}
} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& key, QObject* parent)
    : QObject(parent), folder_(folder),
      socketPath_(QDir(folder).filePath(BaseName(key) + QStringLiteral(".socket"))),
      lock_(QDir(folder).filePath(BaseName(key) + QStringLiteral(".lock")))
{
    // Only a dead owner makes the lock stale; a copy that has run for days still holds it.
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
}

SingleInstance::~SingleInstance()
{
    server_.close();
    if (lock_.isLocked())
        lock_.unlock();
}

QString SingleInstance::UserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::DisplayKey()
{
    // ":0" and ":0.0" are the same display, whose screens one bar serves.
    static const QRegularExpression screenNumber(QStringLiteral("(:\\d+)\\.\\d+$"));
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value.replace(screenNumber, QStringLiteral("\\1"));
    }
    return QStringLiteral("default");
}

bool SingleInstance::TakeLock()
{
    if (!lock_.tryLock(0))
        return false;
    Serve();
    return true;
}

SingleInstance::Outcome SingleInstance::Claim(std::chrono::milliseconds answerTimeout)
{
    // Where no lock can be kept at all, running unguarded beats not running.
    if (!QDir().mkpath(folder_))
        return Outcome::First;
    const QDeadlineTimer deadline(answerTimeout);
    while (true) {
        if (TakeLock())
            return Outcome::First;
        if (lock_.error() != QLockFile::LockFailedError)
            return Outcome::First;
        // Another copy holds the lock. It may not listen yet (just started) or any more (ending): try again.
        QLocalSocket socket;
        socket.connectToServer(socketPath_);
        if (socket.waitForConnected(int(deadline.remainingTime()))) {
            socket.write(ActivateRequest);
            while (!socket.canReadLine()) {
                if (!socket.waitForReadyRead(int(deadline.remainingTime())))
                    return Outcome::NotAnswering;
            }
            return socket.readLine() == ActivateReply ? Outcome::HandedOver : Outcome::NotAnswering;
        }
        if (deadline.hasExpired())
            return Outcome::NotAnswering;
        QThread::msleep(RetryPause.count());
    }
}

void SingleInstance::Serve()
{
    // A socket left by a copy that crashed would keep the name taken.
    QLocalServer::removeServer(socketPath_);
    if (!server_.listen(socketPath_))
        qWarning("Orvane: later starts cannot reach this copy: %s", qPrintable(server_.errorString()));
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_.nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] { Answer(client); });
            Answer(client);
        }
    });
}

void SingleInstance::Answer(QLocalSocket* client)
{
    if (!client->canReadLine())
        return;
    if (client->readLine() == ActivateRequest) {
        emit ActivationRequested();
        client->write(ActivateReply);
        client->flush();
    }
    client->disconnectFromServer();
}
