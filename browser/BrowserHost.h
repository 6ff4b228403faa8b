#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class frmBrowser;

// The browser process's side of the channel: opens and closes its browser windows as the bar asks, and tells
// the bar when one has closed by the user's hand.
class BrowserHost : public QObject {
    Q_OBJECT
public:
    // reply sends one line to the bar.
    explicit BrowserHost(std::function<void(const QByteArray&)> reply);

    // One line from the bar.
    void Receive(const QByteArray& line);
    // The bar asks nothing more (it has ended, or has no window left here): every window closes, newest
    // first, and Finished() follows.
    void EndOfRequests();

    int WindowCount() const { return int(windows_.size()); }

signals:
    void Finished();

private:
    void Open(int id, const QString& address);

    std::function<void(const QByteArray&)> reply_;
    std::map<int, QPointer<frmBrowser>> windows_;
};

// How the browser process draws pages.
enum class BrowserRendering {
    // Chromium draws pages in software (its GPU process is not started).
    Software,
    // Through OpenGL (a GPU, or Mesa's software OpenGL where there is none).
    OpenGL,
};

// The browser process's main: hosts browser windows for the bar that started it, over its standard input and
// output, until its input ends.
int RunBrowserProcess(int argc, char* argv[], BrowserRendering rendering);
