#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Lets a window take a file dropped onto it, from a file manager or an application menu: the first local file
// of the drop is handed on; anything else is refused while it is dragged.
class FileDropTarget : public QObject {
    Q_OBJECT
public:
    FileDropTarget(QWidget* window, std::function<void(const QString& path)> dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QString& path)> dropped_;
};
