#pragma once

#include "Form.h"

class PictureButton;
class PinnedWindow;
class QAction;
class QPushButton;

// The launcher bar: a narrow fixed window at the screen's top-left corner whose picture buttons start the
// system programs and whose push buttons and menu open the program's other windows. Closing it closes every
// other window, saves the shared state and so ends the program.
class frmMain : public Form {
    Q_OBJECT
public:
    explicit frmMain(QObject* parent = nullptr);
    ~frmMain() override;

    void FD_Click();
    void HD_Click();
    void CD_Click();
    void Control_Click();
    void Systeminfo_Click();
    void Dos_Click();
    void lock_Click();
    void Telnet_Click();
    void paintbrush_Click();
    void Exit_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void mnuViewBrowser_Click();
    void mnuHelpAbout_Click();

    QAction* mnuViewBrowser = nullptr;
    QAction* mnuHelpAbout = nullptr;
    PictureButton* FD = nullptr;
    PictureButton* HD = nullptr;
    PictureButton* CD = nullptr;
    PictureButton* Control = nullptr;
    PictureButton* systeminfo = nullptr;
    PictureButton* Dos = nullptr;
    PictureButton* lock = nullptr;
    PictureButton* telnet = nullptr;
    PictureButton* paintbrush = nullptr;
    PictureButton* exit = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

protected:
    QWidget* CreateWindow() override;
    void ForgetControls() override;
    void form_load() override;
    void Form_Unload() override;
    // Pinned to the screen's top-left corner.
    bool PlacesItself() const override { return true; }

private:
    void CreateMenu(QWidget* window);
    void CreatePictures(QWidget* client);
    void CreateButtons(QWidget* client);

    PinnedWindow* place_ = nullptr;
    // Below 1 where the bar is shrunk to fit the work area.
    double scale_ = 1.0;
};

namespace Module1 {
// The bar made at start-up, held for the whole run.
extern frmMain* MainWindow;
} // namespace Module1
