#pragma once

#include "ButtonTable.h"
#include "Form.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The layout and behaviour the add and modify dialogs share: a command box with "&Browse", a caption box,
// "&Ok" and "&Cancel". Each dialog gives its title and place and decides what "&Ok" does.
class ButtonDialog : public Form {
    Q_OBJECT
public:
    QLabel* lblrun = nullptr;
    QLineEdit* txtrun = nullptr;
    QLabel* lblcaption = nullptr;
    QLineEdit* txtcaption = nullptr;
    QPushButton* btnbrowse = nullptr;
    QPushButton* btncancel = nullptr;
    QPushButton* btnok = nullptr;

    // The file picker of the design's dlgCommonDialog is the installed file dialog service.
    void btnbrowse_Click();
    void btncancel_Click();
    virtual void btnok_Click() = 0;

    // The filters "&Browse" offers: on platforms where programs carry no ".exe", programs (executable files
    // and desktop entries) first, then ".exe" files and every file.
    static QStringList BrowseFilters();
    // Where "&Browse" opens: where the last pick was, at first the folder of installed applications.
    static QString BrowseFolder();

    // Fills the boxes from a picked or dropped file as CommandForFile says: the command box always, the
    // caption box only while it is empty; a file that names nothing to start is told and changes nothing.
    void FillFromFile(const QString& path);

protected:
    // The client area's top-left corner on the screen, in twips.
    ButtonDialog(const QString& title, int leftTwips, int topTwips);

    QWidget* CreateWindow() override;
    void ForgetControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What is kept as the caption: the caption box, or the command when that box is empty.
    QString CaptionToStore() const;
    // What is kept as the icon: the icon of the desktop entry the command box was filled from, the icon the
    // button had while its command is unchanged, or what the command's program finds.
    QString IconToStore(const ButtonTable::Entry& before) const;

private:
    static inline QString lastBrowseFolder_;
    // The command a picked or dropped file filled in, and the icon that came with it.
    QString filledCommand_;
    QString filledIcon_;
    QString title_;
    int leftTwips_;
    int topTwips_;
};
