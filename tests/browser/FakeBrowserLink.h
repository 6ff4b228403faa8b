#pragma once

#include "BrowserWindows.h"

#include <QByteArrayList>

#include <functional>
#include <vector>

// A scripted browser process: it records what the bar sends and reports what the test says the process
// would.
class FakeBrowserLink : public BrowserLink {
public:
    void Start() override { ++starts; }
    void Send(const QByteArray& line) override { sent << line; }
    void Finish() override
    {
        finished = true;
        if (onFinish)
            onFinish();
    }

    void Report(const QByteArray& line) { emit Received(line); }
    void Die(bool failed, const QString& why) { emit Ended(failed, why); }

    int starts = 0;
    QByteArrayList sent;
    bool finished = false;
    std::function<void()> onFinish;
};

// Installs a factory of scripted browser processes for one scope; every link made is kept in links (null once
// the bar has let it go and it has been deleted).
class ScopedFakeBrowserLinks {
public:
    ScopedFakeBrowserLinks()
    {
        BrowserWindows::SetLinkFactory([this] {
            auto link = std::make_unique<FakeBrowserLink>();
            links.push_back(link.get());
            return std::unique_ptr<BrowserLink>(std::move(link));
        });
    }
    ~ScopedFakeBrowserLinks() { BrowserWindows::SetLinkFactory({}); }
    ScopedFakeBrowserLinks(const ScopedFakeBrowserLinks&) = delete;
    ScopedFakeBrowserLinks& operator=(const ScopedFakeBrowserLinks&) = delete;

    std::vector<QPointer<FakeBrowserLink>> links;
};
