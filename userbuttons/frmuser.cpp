#include "frmuser.h"

#include "ButtonTable.h"
#include "CommandRunner.h"
#include "FileDropTarget.h"
#include "SharpPictures.h"
#include "Twips.h"
#include "WindowKinds.h"
#include "frmcust.h"
#include "frmmod.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {
const QSize PictureSize(32, 32);
const QSize HeldPictureSize(16, 16);

QString ModeText(qint16 mode)
{
    switch (mode) {
    case frmuser::DeleteMode:
        return frmuser::tr("Delete");
    case frmuser::ModifyMode:
        return frmuser::tr("Modify");
    default:
        return frmuser::tr("Run");
    }
}

QPushButton* PictureButton(QWidget* parent, const QRect& twips, const QString& picture, const QString& tip)
{
    auto* button = new QPushButton(parent);
    button->setGeometry(twips);
    button->setIcon(SharpIcon(picture));
    button->setIconSize(PictureSize);
    button->setToolTip(tip);
    // With no caption, a screen reader would otherwise name it after the frame around it.
    button->setAccessibleName(tip);
    return button;
}
} // namespace

QRect frmuser::GridRectTwips(int index)
{
    const int column = index / 15;
    const int row = index % 15;
    return {1320 * column, 240 + 480 * row, 1215, 375};
}

QWidget* frmuser::CreateWindow()
{
    auto* window = NewOffTaskBarWindow();
    window->setWindowTitle(tr("User ToolBar"));
    window->setGeometry(Twips::Rect(1005, 555, 9630, 7605));

    for (int i = 0; i < Module1::MaxButtons; ++i) {
        const QRect at = GridRectTwips(i);
        auto* button = new QPushButton(i % 10 == 0 ? tr("User &Button") : tr("User Button"), window);
        button->setGeometry(Twips::Rect(at.x(), at.y(), at.width(), at.height()));
        button->hide();
        connect(button, &QPushButton::clicked, this, [this, i] { usic_Click(qint16(i)); });
        usic[size_t(i)] = button;
    }
    CreateCommandFrame(window);
    new FileDropTarget(window, [this](const QString& path) { Form_FileDropped(path); });

    for (int i = 0; i + 1 < Module1::MaxButtons; ++i)
        QWidget::setTabOrder(usic[size_t(i)], usic[size_t(i) + 1]);
    QWidget* previous = usic.back();
    for (QWidget* next : std::initializer_list<QWidget*>{cmddel, cmdmodif, cmdrun, addbutton, cmdrel}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    return window;
}

void frmuser::CreateCommandFrame(QWidget* window)
{
    framcmnd = new QGroupBox(tr("Commands"), window);
    framcmnd->setGeometry(Twips::Rect(7920, 4920, 1455, 2655));

    cmdmodif = PictureButton(framcmnd, Twips::Rect(120, 240, 495, 495), QStringLiteral(":/pictures/eye.ico"),
                             tr("Modify A User Costum Button"));
    cmddel = PictureButton(framcmnd, Twips::Rect(120, 840, 495, 495),
                           QStringLiteral(":/pictures/wastebin.ico"), tr("Delete Button"));
    cmdrel = PictureButton(framcmnd, Twips::Rect(120, 1440, 495, 495), QStringLiteral(":/pictures/bulb.ico"),
                           tr("Re Load"));
    cmdrun = PictureButton(framcmnd, Twips::Rect(720, 240, 495, 975),
                           QStringLiteral(":/pictures/shuttle.ico"), tr("Run Button"));
    addbutton = PictureButton(framcmnd, Twips::Rect(720, 1320, 615, 615),
                              QStringLiteral(":/pictures/addplus.ico"), tr("Add Button"));

    lblmodti = new QLabel(tr("Mode:"), framcmnd);
    lblmodti->setGeometry(Twips::Rect(120, 2040, 1095, 255));
    lblmode = new QLabel(ModeText(RunMode), framcmnd);
    lblmode->setGeometry(Twips::Rect(120, 2280, 735, 255));

    // The run button shows a second picture while it is held down. That one is small and is shown at its own
    // size: asked for at the larger size, a screen of a higher ratio would get its double-size drawing
    // enlarged to the larger size instead.
    connect(cmdrun, &QPushButton::pressed, this, [this] {
        cmdrun->setIcon(SharpIcon(QStringLiteral(":/pictures/bars16.ico")));
        cmdrun->setIconSize(HeldPictureSize);
    });
    connect(cmdrun, &QPushButton::released, this, [this] {
        cmdrun->setIcon(SharpIcon(QStringLiteral(":/pictures/shuttle.ico")));
        cmdrun->setIconSize(PictureSize);
    });

    connect(cmdmodif, &QPushButton::clicked, this, [this] { cmdmodif_Click(); });
    connect(cmddel, &QPushButton::clicked, this, [this] { cmddel_Click(); });
    connect(cmdrel, &QPushButton::clicked, this, [this] { cmdrel_Click(); });
    connect(cmdrun, &QPushButton::clicked, this, [this] { cmdrun_Click(); });
    connect(addbutton, &QPushButton::clicked, this, [this] { addbutton_Click(); });
}

void frmuser::ForgetControls()
{
    usic.fill(nullptr);
    framcmnd = nullptr;
    cmdmodif = nullptr;
    cmddel = nullptr;
    cmdrel = nullptr;
    cmdrun = nullptr;
    addbutton = nullptr;
    lblmodti = nullptr;
    lblmode = nullptr;
}

void frmuser::form_load()
{
    RefreshButtons();
    ClickMode = RunMode;
    if (Module1::ButtonCount > 0)
        usic[0]->setFocus();
    else
        cmddel->setFocus();
}

void frmuser::RefreshButtons()
{
    for (QPushButton* button : usic)
        button->hide();
    for (int i = 0; i < Module1::ButtonCount; ++i) {
        QPushButton* button = usic[size_t(i)];
        button->setText(Module1::ButtonCaptions[size_t(i)]);
        // Kept in step with the table, so a tooltip never names another button's command. A screen reader
        // hears the caption as the name and the tooltip, the command, as what the button does.
        button->setToolTip(Module1::ButtonCommands[size_t(i)]);
        button->show();
    }
}

void frmuser::usic_Click(qint16 Index)
{
    // Only buttons of the table are visible; a click that arrives for another one is stale.
    if (!ButtonTable::InUse(Index))
        return;
    switch (ClickMode) {
    case DeleteMode:
        ButtonTable::RemoveAt(Index);
        RefreshButtons();
        Module1::SaveButtonTable();
        break;
    case ModifyMode:
        Module1::EditIndex = Index;
        DefaultForms::Get<frmmod>().Show();
        Module1::SaveButtonTable();
        break;
    default:
        // A command that cannot be started is reported with its name; the window stays, so the user can put
        // the button right.
        if (RunCommandOrTell(Module1::ButtonCommands[size_t(Index)], WindowStyle::NormalFocus))
            Unload();
        else if (IsLoaded())
            RefreshButtons();
        return;
    }
    AfterClick(Index);
}

void frmuser::AfterClick(qint16 Index)
{
    // A message box about the store may have been up; the window can have been closed meanwhile.
    if (!IsLoaded())
        return;
    SetMode(RunMode);
    usic[size_t(Index)]->setText(Module1::ButtonCaptions[size_t(Index)]);
    RefreshButtons();
}

void frmuser::SetMode(qint16 mode)
{
    ClickMode = mode;
    lblmode->setText(ModeText(mode));
}

void frmuser::cmdrun_Click()
{
    SetMode(RunMode);
}

void frmuser::cmddel_Click()
{
    SetMode(DeleteMode);
}

void frmuser::cmdmodif_Click()
{
    SetMode(ModifyMode);
}

void frmuser::cmdrel_Click()
{
    RefreshButtons();
}

void frmuser::addbutton_Click()
{
    // The dialog is modeless: its "&Ok" shows the addition here.
    DefaultForms::Get<frmcust>().Show();
}

void frmuser::Form_FileDropped(const QString& path)
{
    frmcust& add = DefaultForms::Get<frmcust>();
    add.Show();
    add.FillFromFile(path);
}
