#include "frmuser.h"

#include "ButtonReorder.h"
#include "ButtonTable.h"
#include "CommandRunner.h"
#include "Decoration.h"
#include "FileDropTarget.h"
#include "SharpPictures.h"
#include "ShownIcons.h"
#include "Twips.h"
#include "UserButton.h"
#include "WindowKinds.h"
#include "frmcust.h"
#include "frmmod.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace {
const QSize PictureSize(32, 32);
const QSize HeldPictureSize(16, 16);
// Lookups between two chances for the window to paint and take input.
constexpr int IconsPerPass = 10;

// Keeps an icon's room beside the caption until the icon is known, so the caption does not move twice.
QIcon BlankIcon()
{
    QPixmap blank(UserButton::IconSide, UserButton::IconSide);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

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

// The mode as a screen reader says it, title and mode together.
QString ModeHeard(qint16 mode)
{
    //: What a screen reader says for the label Mode: and the mode under it, as one text; %1 is the mode
    return frmuser::tr("Mode: %1").arg(ModeText(mode));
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

namespace Grid {
constexpr int Rows = 15;
constexpr int ColumnPitch = 1320;
constexpr int RowPitch = 480;
constexpr int Top = 240;
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 375;
} // namespace Grid

QRect frmuser::GridRectTwips(int index)
{
    const QRect cell = GridCellTwips(index);
    return {cell.topLeft(), QSize(Grid::ButtonWidth, Grid::ButtonHeight)};
}

QRect frmuser::GridCellTwips(int index)
{
    const int column = index / Grid::Rows;
    const int row = index % Grid::Rows;
    return {Grid::ColumnPitch * column, Grid::Top + Grid::RowPitch * row, Grid::ColumnPitch, Grid::RowPitch};
}

int frmuser::ButtonPlaceAt(QPoint windowPoint) const
{
    for (int i = 0; i < Module1::ButtonCount; ++i) {
        const QRect cell = GridCellTwips(i);
        if (Twips::Rect(cell.x(), cell.y(), cell.width(), cell.height()).contains(windowPoint))
            return i;
    }
    return -1;
}

QWidget* frmuser::CreateWindow()
{
    auto* window = NewOffTaskBarWindow();
    window->setWindowTitle(tr("User ToolBar"));
    window->setGeometry(Twips::Rect(1005, 555, 9630, 7605));

    reorder_ = new ButtonReorder(
        window, [this](QPoint at) { return ButtonPlaceAt(at); },
        [this](int from, int to) { usic_Moved(qint16(from), qint16(to)); });
    for (int i = 0; i < Module1::MaxButtons; ++i) {
        const QRect at = GridRectTwips(i);
        auto* button = new UserButton(i % 10 == 0 ? tr("User &Button") : tr("User Button"), window);
        button->setGeometry(Twips::Rect(at.x(), at.y(), at.width(), at.height()));
        button->hide();
        connect(button, &QPushButton::clicked, this, [this, i] { usic_Click(qint16(i)); });
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, i, button](const QPoint& at) { usic_Menu(qint16(i), button->mapToGlobal(at)); });
        reorder_->Watch(button, i);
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
    // Two labels to the eye, one text to a screen reader: the title carries "Mode: Run", the mode's own label
    // is skipped, so the mode is never heard without what it is. Marked before it has a text: a text given
    // while assistive technology listens makes Qt's own interface for the label, which it then keeps.
    lblmode = new QLabel(framcmnd);
    Decoration::Mark(lblmode);
    lblmode->setText(ModeText(RunMode));
    lblmode->setGeometry(Twips::Rect(120, 2280, 735, 255));
    lblmodti->setAccessibleName(ModeHeard(RunMode));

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
    reorder_ = nullptr;
    iconPending_.fill(false);
    iconFillQueued_ = false;
    windowPainted_ = false;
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
    // Whoever changes the table, the grid shows it at once. The window goes later than its unload, so the
    // connection ends with it and the grid is shown only while the window is loaded.
    connect(&ButtonTable::TableEvents(), &ButtonTable::Events::Changed, Window(), [this] {
        if (IsLoaded())
            RefreshButtons();
    });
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
    iconPending_.fill(false);
    for (int i = 0; i < Module1::ButtonCount; ++i) {
        UserButton* button = usic[size_t(i)];
        QIcon icon;
        if (ShowsIcons) {
            // An icon not looked up yet would hold up the window's opening: it comes once the window is up.
            const auto known =
                ShownIcons::Known(Module1::ButtonIcons[size_t(i)], Module1::ButtonCommands[size_t(i)]);
            iconPending_[size_t(i)] = !known;
            icon = known.value_or(BlankIcon());
        }
        button->SetCaption(Module1::ButtonCaptions[size_t(i)], icon);
        // Kept in step with the table, so a tooltip never names another button's command. A screen reader
        // hears the caption as the name and the tooltip, the command, as what the button does.
        button->setToolTip(Module1::ButtonCommands[size_t(i)]);
        button->show();
    }
    QueueIconFill();
}

void frmuser::QueueIconFill()
{
    if (iconFillQueued_ || !windowPainted_ ||
        std::find(iconPending_.begin(), iconPending_.end(), true) == iconPending_.end())
        return;
    iconFillQueued_ = true;
    QTimer::singleShot(0, Window(), [this] { FillPendingIcons(); });
}

bool frmuser::eventFilter(QObject* watched, QEvent* event)
{
    // The window's first paint is under way; the lookups start once it is on the screen.
    if (watched == Window() && event->type() == QEvent::Paint && !windowPainted_) {
        windowPainted_ = true;
        QueueIconFill();
    }
    return Form::eventFilter(watched, event);
}

void frmuser::FillPendingIcons()
{
    iconFillQueued_ = false;
    if (!IsLoaded())
        return;
    int looked = 0;
    for (int i = 0; i < Module1::ButtonCount && looked < IconsPerPass; ++i) {
        if (!iconPending_[size_t(i)])
            continue;
        iconPending_[size_t(i)] = false;
        usic[size_t(i)]->SetIcon(
            ShownIcons::For(Module1::ButtonIcons[size_t(i)], Module1::ButtonCommands[size_t(i)]));
        ++looked;
    }
    QueueIconFill();
}

void frmuser::usic_Click(qint16 Index)
{
    // Only buttons of the table are visible; a click that arrives for another one is stale.
    if (!ButtonTable::InUse(Index))
        return;
    ActOn(Index, ClickMode);
}

void frmuser::ActOn(qint16 Index, qint16 mode)
{
    switch (mode) {
    case DeleteMode:
        ButtonTable::RemoveAt(Index);
        Module1::SaveButtonTable();
        AfterClick();
        // The focus stays among the user buttons, on the one that took the deleted one's place.
        if (IsLoaded() && Module1::ButtonCount > 0)
            usic[size_t(std::min<int>(Index, Module1::ButtonCount - 1))]->setFocus();
        return;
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
    AfterClick();
}

void frmuser::AfterClick()
{
    // A message box about the store may have been up; the window can have been closed meanwhile.
    if (!IsLoaded())
        return;
    SetMode(RunMode);
    RefreshButtons();
}

void frmuser::usic_Menu(qint16 Index, const QPoint& globalPos)
{
    if (!ButtonTable::InUse(Index) || reorder_->IsDragging())
        return;
    auto* menu = new QMenu(Window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The table can change while the menu is up (a dialog's "&Ok"); a choice then acts on nothing.
    const ButtonTable::Entry entry = ButtonTable::At(Index);
    const auto stillThere = [Index, entry] { return ButtonTable::At(Index) == entry; };
    const auto addMode = [&](const QString& text, qint16 mode) {
        menu->addAction(text, this, [this, Index, mode, stillThere] {
            if (IsLoaded() && stillThere())
                ActOn(Index, mode);
        });
    };
    addMode(tr("&Run"), RunMode);
    addMode(tr("&Modify"), ModifyMode);
    addMode(tr("&Delete"), DeleteMode);
    menu->addSeparator();
    // The way to reorder without a mouse.
    const auto addMove = [&](const QString& text, int to) {
        QAction* action = menu->addAction(text, this, [this, Index, to, stillThere] {
            if (IsLoaded() && stillThere())
                usic_Moved(Index, qint16(to));
        });
        action->setEnabled(ButtonTable::InUse(to));
    };
    addMove(tr("Move &Up"), Index - 1);
    addMove(tr("Move Do&wn"), Index + 1);
    menu->popup(globalPos);
}

void frmuser::usic_Moved(qint16 from, qint16 to)
{
    if (!ButtonTable::Move(from, to))
        return;
    usic[size_t(to)]->setFocus();
    Module1::SaveButtonTable();
}

void frmuser::SetMode(qint16 mode)
{
    ClickMode = mode;
    lblmode->setText(ModeText(mode));
    // A new name is announced to assistive technology as a change of name.
    lblmodti->setAccessibleName(ModeHeard(mode));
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
