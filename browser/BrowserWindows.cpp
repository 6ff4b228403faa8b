#include "BrowserWindows.h"

#include "AppSingleton.h"
#include "BrowserMessages.h"
#include "MessageService.h"

#include <QCoreApplication>
#include <QProcess>

#include <vector>

namespace {
// How long a browser process that was asked for nothing more may take to close its windows at the bar's end.
constexpr int EndWaitMs = 3000;

QString EndedUnexpectedly()
{
    return QCoreApplication::translate("BrowserWindows",
                                       "The web browser has ended unexpectedly, and its windows have closed. "
                                       "Choose Web to open a new one.");
}

BrowserWindows::LinkFactory& InstalledFactory()
{
    static BrowserWindows::LinkFactory factory;
    return factory;
}
} // namespace

ProcessBrowserLink::ProcessBrowserLink(const QString& program)
    : process_(new QProcess(this)),
      program_(program.isEmpty() ? QCoreApplication::applicationFilePath() : program)
{
    // What the browser process writes to its error stream is the bar's to show.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process_, &QProcess::readyReadStandardOutput, this, [this] { ReadLines(); });
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            End(true, QCoreApplication::translate("BrowserWindows",
                                                  "The web browser cannot be opened, because its process "
                                                  "could not be started.\n\n%1")
                          .arg(process_->errorString()));
    });
    connect(process_, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        ReadLines();
        const bool failed = status == QProcess::CrashExit || exitCode != 0;
        End(failed, failed ? EndedUnexpectedly() : QString());
    });
}

ProcessBrowserLink::~ProcessBrowserLink()
{
    if (process_->state() == QProcess::NotRunning)
        return;
    disconnect(process_, nullptr, this, nullptr);
    process_->closeWriteChannel();
    if (!process_->waitForFinished(EndWaitMs)) {
        process_->kill();
        process_->waitForFinished(EndWaitMs);
    }
}

void ProcessBrowserLink::Start()
{
    process_->start(program_, {QString::fromLatin1(BrowserProcessOption)});
}

void ProcessBrowserLink::Send(const QByteArray& line)
{
    if (process_->state() != QProcess::NotRunning)
        process_->write(line);
}

void ProcessBrowserLink::Finish()
{
    process_->closeWriteChannel();
}

qint64 ProcessBrowserLink::ProcessId() const
{
    return process_->processId();
}

void ProcessBrowserLink::ReadLines()
{
    while (process_->canReadLine())
        emit Received(process_->readLine());
}

void ProcessBrowserLink::End(bool failed, const QString& why)
{
    if (ended_)
        return;
    ended_ = true;
    emit Ended(failed, why);
}

BrowserWindows& BrowserWindows::Instance()
{
    // It goes (and ends its browser process) with the application.
    return AppSingleton<BrowserWindows>();
}

void BrowserWindows::SetLinkFactory(LinkFactory factory)
{
    InstalledFactory() = std::move(factory);
}

void BrowserWindows::Open(const QString& address)
{
    bool starting = false;
    if (!link_) {
        const LinkFactory& factory = InstalledFactory();
        std::unique_ptr<BrowserLink> link = factory ? factory() : std::make_unique<ProcessBrowserLink>();
        link_ = link.release();
        link_->setParent(this);
        BrowserLink* link_now = link_;
        connect(link_now, &BrowserLink::Received, this,
                [this, link_now](const QByteArray& line) { Received(link_now, line); });
        connect(link_now, &BrowserLink::Ended, this,
                [this, link_now](bool failed, const QString& why) { Ended(link_now, failed, why); });
        starting = true;
    }
    const int id = ++nextId_;
    auto* standIn = new BrowserStandIn(id);
    standIn->SetDeleteOnUnload(true);
    standIns_[id] = standIn;
    standIn->Load();
    if (starting)
        link_->Start();
    // A process that could not start has ended and unloaded the stand-in by now.
    if (link_ && standIns_.count(id))
        link_->Send(BrowserMessages::Open(id, address));
}

void BrowserWindows::StandInUnloaded(int id, bool closedByBrowser)
{
    if (!standIns_.erase(id))
        return;
    if (link_ && !closedByBrowser)
        link_->Send(BrowserMessages::Close(id));
    if (standIns_.empty() && link_)
        LetGo();
}

void BrowserWindows::LetGo()
{
    BrowserLink* link = link_;
    link_ = nullptr;
    link->Finish();
}

void BrowserWindows::Received(BrowserLink* link, const QByteArray& line)
{
    const auto message = BrowserMessages::Parse(line);
    if (link != link_ || !message || message->verb != BrowserMessages::Verb::Closed)
        return;
    const auto found = standIns_.find(message->id);
    if (found != standIns_.end() && found->second)
        found->second->UnloadClosed();
}

void BrowserWindows::Ended(BrowserLink* link, bool failed, const QString& why)
{
    link->deleteLater();
    if (link != link_)
        return; // asked for nothing more, it ended as it should
    link_ = nullptr;
    const bool hadWindows = !standIns_.empty();
    // Newest first, as the bar closes its windows.
    std::vector<QPointer<BrowserStandIn>> standIns;
    for (auto it = standIns_.rbegin(); it != standIns_.rend(); ++it)
        standIns.push_back(it->second);
    for (const auto& standIn : standIns) {
        if (standIn)
            standIn->UnloadClosed();
    }
    standIns_.clear();
    // Windows the bar did not let go of are gone: the user hears of it even from a process that ended
    // cleanly.
    if (hadWindows)
        ShowMessage(failed && !why.isEmpty() ? why : EndedUnexpectedly());
}

void BrowserStandIn::UnloadClosed()
{
    closedByBrowser_ = true;
    Unload();
}

QWidget* BrowserStandIn::CreateWindow()
{
    // The real window is the browser process's; this one is never shown.
    return new QWidget;
}

void BrowserStandIn::Form_Unload()
{
    BrowserWindows::Instance().StandInUnloaded(id_, closedByBrowser_);
}
