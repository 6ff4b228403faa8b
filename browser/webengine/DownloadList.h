#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWebEngineDownloadRequest;

// A small window listing a browser window's downloads, one line each: its progress while it runs, then how it
// ended (saved where, failed and why, cancelled). It only reports: nothing downloaded is opened or run.
class DownloadList : public QWidget {
    Q_OBJECT
public:
    explicit DownloadList(QWidget* owner);

    // Lists a download that has been accepted, and shows the list.
    void Add(QWebEngineDownloadRequest* download);
    // The line of the download at index, as shown.
    QString LineText(int index) const;
    int LineCount() const;

private:
    struct Line {
        QPointer<QWebEngineDownloadRequest> download;
        QLabel* text;
        QPushButton* cancel;
    };
    void Update(const Line& line);

    QVBoxLayout* lines_;
    QList<Line> entries_;
};

// Where a download is offered to be saved: in the user's download folder (made if missing), under the
// server's file name, numbered when a file of that name is there already.
QString OfferedSavePath(const QString& downloadFolder, const QString& suggestedFileName);
