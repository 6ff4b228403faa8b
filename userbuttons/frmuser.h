#pragma once

#include "Form.h"
#include "Module1.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

// "User ToolBar": the grid of user buttons. A click runs, deletes or modifies the clicked button, as chosen
// beforehand with the buttons of the command frame; delete and modify hold for one click.
class frmuser : public Form {
    Q_OBJECT
public:
    static constexpr qint16 RunMode = 1;
    static constexpr qint16 DeleteMode = 2;
    static constexpr qint16 ModifyMode = 3;

    std::array<QPushButton*, Module1::MaxButtons> usic{};
    QGroupBox* framcmnd = nullptr;
    QPushButton* cmdmodif = nullptr;
    QPushButton* cmddel = nullptr;
    QPushButton* cmdrel = nullptr;
    QPushButton* cmdrun = nullptr;
    QPushButton* addbutton = nullptr;
    QLabel* lblmodti = nullptr;
    QLabel* lblmode = nullptr;

    // What the next click on a user button does.
    qint16 ClickMode = RunMode;

    // Shows the first ButtonCount buttons with the captions and commands of the table.
    void RefreshButtons();

    void usic_Click(qint16 Index);
    void cmdrun_Click();
    void cmddel_Click();
    void cmdmodif_Click();
    void cmdrel_Click();
    void addbutton_Click();
    // A file dropped onto the window: the add dialog opens, filled from it, for the user to confirm.
    void Form_FileDropped(const QString& path);

    // The button's place on the grid, in twips: columns of 15 from the top-left corner.
    static QRect GridRectTwips(int index);

protected:
    QWidget* CreateWindow() override;
    void ForgetControls() override;
    void form_load() override;

private:
    void CreateCommandFrame(QWidget* window);
    void SetMode(qint16 mode);
    void AfterClick(qint16 Index);
};
