/*
 * Filters the window's drag events and answers each from the first local file in the dragged data.
 * Enter and move events only accept or refuse, while the drop also queues the callback with the
 * path.
 */
#include "FileDropTarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {
QString FirstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    }
    return {};
}
} // namespace

FileDropTarget::FileDropTarget(QWidget* window, std::function<void(const QString& path)> dropped)
    : QObject(window), dropped_(std::move(dropped))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (FirstLocalFile(drag->mimeData()).isEmpty()) {
            drag->ignore();
        } else {
            // Copy is set whatever the source proposed, so that a move is not reported back and
            // the source does not delete its file.
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // The path is taken out now and captured by value, because the mime data need not outlive
        // the event. Queued on this object, the call is dropped if the object is destroyed first.
        const QString path = FirstLocalFile(drop->mimeData());
        if (path.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // After the drop has ended, so a message box it may bring up does not hold the dragging program.
        QMetaObject::invokeMethod(
            this, [this, path] { dropped_(path); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
