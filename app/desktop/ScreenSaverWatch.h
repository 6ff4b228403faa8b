#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

// Says when the X screen saver comes on (MIT-SCREEN-SAVER), which is when the desktop's idle time, as
// "xset s" or the desktop's power settings set it, has run out.
class ScreenSaverWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit ScreenSaverWatch(QObject* parent = nullptr);
    ~ScreenSaverWatch() override;

    // False where there is nothing to watch: not X11, or a server without the extension.
    bool Start();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void Activated();

private:
    int notifyEvent_ = -1;
};
