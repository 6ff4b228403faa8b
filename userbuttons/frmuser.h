#pragma once

#include "Form.h"
#include "Module1.h"

#include <array>

class ButtonReorder;
class QGroupBox;
class QLabel;
class QPushButton;
class UserButton;

// "User ToolBar": the grid of user buttons. A click runs, deletes or modifies the clicked button, as chosen
// beforehand with the buttons of the command frame; delete and modify hold for one click. Each button also
// has a menu of its own that does the same for that button, and a button dragged onto another's place moves
// there.
class frmuser : public Form {
    Q_OBJECT
public:
    static constexpr qint16 RunMode = 1;
    static constexpr qint16 DeleteMode = 2;
    static constexpr qint16 ModifyMode = 3;

    std::array<UserButton*, Module1::MaxButtons> usic{};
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

    // Whether the buttons show their programs' icons; a benchmark measures the window without them.
    static inline bool ShowsIcons = true;

    // Shows the first ButtonCount buttons with the captions and commands of the table; done on every change
    // ButtonTable tells while the window is loaded.
    void RefreshButtons();

    void usic_Click(qint16 Index);
    // The button's own menu: Run, Modify and Delete as the modes do, and a move by one place.
    void usic_Menu(qint16 Index, const QPoint& globalPos);
    // Button `from` dragged onto the place of button `to`: it moves there and the table is saved.
    void usic_Moved(qint16 from, qint16 to);
    void cmdrun_Click();
    void cmddel_Click();
    void cmdmodif_Click();
    void cmdrel_Click();
    void addbutton_Click();
    // A file dropped onto the window: the add dialog opens, filled from it, for the user to confirm.
    void Form_FileDropped(const QString& path);

    // The button's place on the grid, in twips: columns of 15 from the top-left corner.
    static QRect GridRectTwips(int index);
    // The button's place with the gaps to its right and below: where a dragged button is dropped onto it.
    static QRect GridCellTwips(int index);
    // The user button whose place holds a point of the window; -1 for none.
    int ButtonPlaceAt(QPoint windowPoint) const;

protected:
    QWidget* CreateWindow() override;
    void ForgetControls() override;
    void form_load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateCommandFrame(QWidget* window);
    void SetMode(qint16 mode);
    // What a click in `mode` does to button Index.
    void ActOn(qint16 Index, qint16 mode);
    // Looks up a few of the icons not known yet, then lets the window paint and take input before the next.
    void FillPendingIcons();
    // Has the icons not known yet looked up once the window has painted.
    void QueueIconFill();
    void AfterClick();

    ButtonReorder* reorder_ = nullptr;
    // Buttons shown with a blank in place of an icon that is still to be looked up.
    std::array<bool, Module1::MaxButtons> iconPending_{};
    bool iconFillQueued_ = false;
    bool windowPainted_ = false;
};
