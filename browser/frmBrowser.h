#pragma once

#include "Form.h"

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QTimer;
class QToolBar;
class WebView;

// "Browse the Web": a web view under a toolbar and an address box whose list holds the addresses visited in
// this window, most recent first. Every use of the Web menu makes a new one; windows share nothing.
class frmBrowser : public Form {
    Q_OBJECT
public:
    // The Web menu's entry: a new window on address, shown without an owner. Null when no window could open
    // (the user has been told why).
    static frmBrowser* OpenNew(const QString& address);

    // The address opened during load; read once there.
    QString StartingAddress;

    QToolBar* tbToolBar = nullptr;
    QWidget* picAddress = nullptr;
    QLabel* lblAddress = nullptr;
    QComboBox* cboAddress = nullptr;
    WebView* brwWebBrowser = nullptr;
    QTimer* timTimer = nullptr;
    // The toolbar's six pictures, in the order of its buttons.
    QList<QPixmap> imlIcons;
    // A picture as the list holds it: its pixels of the list's mask colour are transparent.
    static QPixmap ListPicture(QPixmap picture);
    // A toolbar button's icon: the list's picture, and the one drawn at twice its size where there is one.
    static QIcon ToolIcon(const QPixmap& picture, const QString& path);
    // Where a new window opens: at its designed place when no open window is there, else one step (a title
    // bar's height) down and right, as often as that place is taken too, so each window can be told apart.
    static QPoint CascadePosition(QPoint designed, const QList<QPoint>& taken, int step);

    void Form_Resize();
    void brwWebBrowser_NavigateComplete(const QString& URL);
    void brwWebBrowser_DownloadComplete();
    void cboAddress_Click();
    void cboAddress_KeyPress(int KeyAscii);
    void timTimer_Timer();
    void tbToolBar_ButtonClick(QAction* Button);

protected:
    QWidget* CreateWindow() override;
    void ForgetControls() override;
    void form_load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the other open browser windows are.
    QList<QPoint> OpenWindowPositions() const;
    void CreateToolBar(QWidget* window);
    void CreateAddressArea(QWidget* window);
    // Keys of the whole window that no button stands for.
    void CreateWindowKeys(QWidget* window);
    // Selects a list entry as the user's pick would, raising the address box's selection event.
    void SelectEntry(int index);
    void SetCaption(const QString& caption);

    bool SuppressNavigate = false;
    QString viewError_;
};
