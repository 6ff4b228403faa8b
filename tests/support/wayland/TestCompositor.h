#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Runs orvane_test_compositor for a test: a private XDG_RUNTIME_DIR (also set in this process, so a Wayland
// client made here finds the socket), a socket name of its own, the control socket and the log inside it.
class TestCompositor {
public:
    TestCompositor();
    ~TestCompositor();
    TestCompositor(const TestCompositor&) = delete;
    TestCompositor& operator=(const TestCompositor&) = delete;

    // Starts it and waits for its `ready`; false with the reason in errorString() otherwise.
    bool start(const QStringList& extraArguments = {});
    // One control command, one answer line (without its newline); "" when the channel fails or times out.
    QString command(const QString& line);
    QStringList logLines() const;
    // Sends `quit`, or the signal, and waits for the end; the exit code, or -1 on a crash or timeout.
    int stop(int signal = 0);

    QString socketName() const { return socketName_; }
    QString controlPath() const;
    QString errorString() const { return error_; }
    QProcess& process() { return process_; }

private:
    QTemporaryDir runtimeDir_;
    QByteArray oldRuntimeDir_;
    QString socketName_;
    QProcess process_;
    QString error_;
};
