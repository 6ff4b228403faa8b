#pragma once

#include "Form.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QProcess;

// The bar's end of the channel to the browser process, which hosts every browser window.
class BrowserLink : public QObject {
    Q_OBJECT
public:
    // Starts the browser process; Ended() follows if it cannot be started.
    virtual void Start() = 0;
    virtual void Send(const QByteArray& line) = 0;
    // Asks nothing more: the browser process closes whatever windows it still has and ends.
    virtual void Finish() = 0;

signals:
    void Received(const QByteArray& line);
    // The browser process is gone; failed when it could not start, crashed or was killed, and why then says
    // so in words for the user.
    void Ended(bool failed, const QString& why);
};

// The browser process as a child of the bar: the program itself, started with BrowserProcessOption, talking
// over its standard input and output, which nothing but the two processes can reach.
class ProcessBrowserLink : public BrowserLink {
    Q_OBJECT
public:
    // Runs `program` (tests give a stand-in), by default this program itself.
    explicit ProcessBrowserLink(const QString& program = QString());
    // A process still running is given a moment to close its windows, then killed.
    ~ProcessBrowserLink() override;

    void Start() override;
    void Send(const QByteArray& line) override;
    void Finish() override;
    qint64 ProcessId() const;

private:
    void ReadLines();
    void End(bool failed, const QString& why);

    QProcess* process_;
    QString program_;
    bool ended_ = false;
};

// The option that makes the program a browser process instead of the bar.
inline constexpr char BrowserProcessOption[] = "--browser-process";

class BrowserStandIn;

// The bar's browser windows. Each lives in the browser process and is represented in the bar's list of open
// windows by a stand-in form: unloading the stand-in closes the window, and a window the user closes unloads
// its stand-in. The first window starts the browser process; when the last one closes, the process ends and
// gives its memory back. A browser process that dies takes only its windows with it.
class BrowserWindows : public QObject {
    Q_OBJECT
public:
    using LinkFactory = std::function<std::unique_ptr<BrowserLink>()>;

    static BrowserWindows& Instance();

    // A new browser window on address, shown without an owner.
    void Open(const QString& address);
    // The browser process running now, if any.
    BrowserLink* Link() const { return link_; }

    // Tests link the bar to a scripted browser process; an empty factory puts the real one back.
    static void SetLinkFactory(LinkFactory factory);

private:
    friend class BrowserStandIn;
    void StandInUnloaded(int id, bool closedByBrowser);
    void Received(BrowserLink* link, const QByteArray& line);
    void Ended(BrowserLink* link, bool failed, const QString& why);
    // The current process asks for nothing more; it ends on its own and is deleted then.
    void LetGo();

    BrowserLink* link_ = nullptr;
    std::map<int, QPointer<BrowserStandIn>> standIns_;
    int nextId_ = 0;
};

// A browser window's place in the bar's list of open windows: a window that is never shown.
class BrowserStandIn : public Form {
    Q_OBJECT
public:
    explicit BrowserStandIn(int id) : id_(id) {}
    int Id() const { return id_; }
    // The browser process closed the window (or died): unloading asks nothing of it.
    void UnloadClosed();

protected:
    QWidget* CreateWindow() override;
    void Form_Unload() override;

private:
    int id_;
    bool closedByBrowser_ = false;
};
