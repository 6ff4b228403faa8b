#include "DownloadList.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>

DownloadList::DownloadList(QWidget* owner) : QWidget(owner, Qt::Tool)
{
    setWindowTitle(tr("Downloads"));
    setObjectName(QStringLiteral("Downloads"));
    // Escape closes the list wherever in it the focus is; the next download shows it again.
    auto* close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    close->setShortcutContext(Qt::WindowShortcut);
    addAction(close);
    connect(close, &QAction::triggered, this, &QWidget::close);
    lines_ = new QVBoxLayout(this);
    lines_->setSizeConstraint(QLayout::SetMinAndMaxSize);
}

void DownloadList::Add(QWebEngineDownloadRequest* download)
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    Line line{download, new QLabel(row), new QPushButton(tr("Cancel"), row)};
    line.text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Every line has a button of the same name; which download it stops is said apart.
    line.cancel->setAccessibleDescription(download->downloadFileName());
    layout->addWidget(line.text, 1);
    layout->addWidget(line.cancel);
    lines_->addWidget(row);
    entries_.append(line);

    connect(line.cancel, &QPushButton::clicked, download, &QWebEngineDownloadRequest::cancel);
    const auto update = [this, line] { Update(line); };
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, update);
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, update);
    Update(line);
    if (!isVisible()) {
        // Over its browser window, where it is seen to belong, not in a corner of the screen.
        adjustSize();
        if (parentWidget())
            move(parentWidget()->geometry().center() - rect().center());
    }
    show();
    raise();
}

int DownloadList::LineCount() const
{
    return int(entries_.size());
}

QString DownloadList::LineText(int index) const
{
    return entries_.value(index).text ? entries_.value(index).text->text() : QString();
}

void DownloadList::Update(const Line& line)
{
    if (!line.download)
        return;
    QWebEngineDownloadRequest& download = *line.download;
    const QString name = download.downloadFileName();
    const QString path = QDir(download.downloadDirectory()).filePath(name);
    const QLocale locale;
    QString text;
    switch (download.state()) {
    case QWebEngineDownloadRequest::DownloadRequested:
    case QWebEngineDownloadRequest::DownloadInProgress:
        //: %1 is the file's name, %2 how much of it has come and %3 its whole size
        text = download.totalBytes() > 0
                   ? tr("%1: %2 of %3")
                         .arg(name, locale.formattedDataSize(download.receivedBytes()),
                              locale.formattedDataSize(download.totalBytes()))
                   //: %1 is the file's name, %2 how much of it has come, when its size is not known
                   : tr("%1: %2").arg(name, locale.formattedDataSize(download.receivedBytes()));
        break;
    case QWebEngineDownloadRequest::DownloadCompleted:
        //: %1 is the file's name, %2 where it was saved
        text = tr("%1: done, saved as %2").arg(name, QDir::toNativeSeparators(path));
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        text = tr("%1: cancelled").arg(name);
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        //: %1 is the file's name, %2 Qt WebEngine's reason
        text = tr("%1: failed: %2").arg(name, download.interruptReasonString());
        break;
    }
    line.text->setText(text);
    const bool running = download.state() == QWebEngineDownloadRequest::DownloadRequested ||
                         download.state() == QWebEngineDownloadRequest::DownloadInProgress;
    line.cancel->setVisible(running);
}

QString OfferedSavePath(const QString& downloadFolder, const QString& suggestedFileName)
{
    QDir().mkpath(downloadFolder);
    const QDir folder(downloadFolder);
    // Only the name: a server's name never chooses the folder.
    const QFileInfo suggested(QFileInfo(suggestedFileName).fileName());
    QString name = suggested.fileName();
    if (name.isEmpty())
        name = QStringLiteral("download");
    // A file already there is kept: the offer is "name (2).ext" and so on.
    const QString base = suggested.completeBaseName().isEmpty() ? name : suggested.completeBaseName();
    const QString suffix = suggested.suffix().isEmpty() ? QString() : QLatin1Char('.') + suggested.suffix();
    for (int copy = 2; folder.exists(name); ++copy)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(copy).arg(suffix);
    return folder.filePath(name);
}
