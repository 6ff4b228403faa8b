#include "frmMain.h"

#include "AppInfo.h"
#include "BrowserWindows.h"
#include "CommandRunner.h"
#include "InstallationSettings.h"
#include "LockScreen.h"
#include "Module1.h"
#include "PictureButton.h"
#include "PinnedWindow.h"
#include "Services.h"
#include "Twips.h"
#include "WindowKinds.h"
#include "WrapButton.h"
#include "X11WindowHints.h"
#include "frmAbout.h"
#include "frmcust.h"
#include "frmuser.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

namespace Module1 {
frmMain* MainWindow = nullptr;
}

namespace {
// The bar's outer rectangle on the screen, frame included, whatever the window manager's frame is.
constexpr int BarLeft = 0, BarTop = 0, BarWidth = 765, BarHeight = 8650;

struct PictureControl {
    PictureButton* frmMain::*control;
    const char* name;
    const char* picture;
    int left, top, width, height;
    const char* toolTip;
    void (frmMain::*click)();
};

// The picture buttons as designed. All but `exit` take the size of their picture; `exit` keeps its box.
const PictureControl Pictures[] = {
    {&frmMain::FD, "FD", "fd.gif", 120, 0, 525, 450, QT_TRANSLATE_NOOP("frmMain", "Explore Disk Drive"),
     &frmMain::FD_Click},
    {&frmMain::HD, "HD", "hd.gif", 120, 480, 510, 255, QT_TRANSLATE_NOOP("frmMain", "Explore Hard Drive"),
     &frmMain::HD_Click},
    {&frmMain::CD, "CD", "cd.gif", 120, 840, 510, 495, QT_TRANSLATE_NOOP("frmMain", "Explore CD Drive"),
     &frmMain::CD_Click},
    {&frmMain::Control, "Control", "control.gif", 120, 1440, 525, 450,
     QT_TRANSLATE_NOOP("frmMain", "Edit Control Panel"), &frmMain::Control_Click},
    {&frmMain::systeminfo, "systeminfo", "systeminfo.gif", 120, 1920, 525, 510,
     QT_TRANSLATE_NOOP("frmMain", "System Information"), &frmMain::Systeminfo_Click},
    {&frmMain::Dos, "Dos", "dos.gif", 120, 2520, 495, 510, QT_TRANSLATE_NOOP("frmMain", "Drop to Dos"),
     &frmMain::Dos_Click},
    {&frmMain::lock, "lock", "lock.ico", 120, 3120, 480, 480, QT_TRANSLATE_NOOP("frmMain", "Lock Desktop"),
     &frmMain::lock_Click},
    {&frmMain::telnet, "telnet", "telnet.gif", 120, 3720, 600, 510, QT_TRANSLATE_NOOP("frmMain", "Telnet"),
     &frmMain::Telnet_Click},
    {&frmMain::paintbrush, "paintbrush", "paintbrush.gif", 0, 4320, 600, 555,
     QT_TRANSLATE_NOOP("frmMain", "PaintBrush"), &frmMain::paintbrush_Click},
    {&frmMain::exit, "exit", "exit.gif", 0, 4920, 615, 735, QT_TRANSLATE_NOOP("frmMain", "Exit Desktop"),
     &frmMain::Exit_Click},
};

struct ButtonControl {
    QPushButton* frmMain::*control;
    const char* name;
    const char* caption;
    int left, top, width, height;
    const char* toolTip; // null: none
    void (frmMain::*click)();
};

const ButtonControl Buttons[] = {
    {&frmMain::Command1, "Command1", QT_TRANSLATE_NOOP("frmMain", "&User Icons"), 0, 5760, 735, 495,
     QT_TRANSLATE_NOOP("frmMain", "User Customized Icons"), &frmMain::Command1_Click},
    {&frmMain::Command2, "Command2", QT_TRANSLATE_NOOP("frmMain", "&Custom Icons"), 0, 6240, 735, 495,
     nullptr, &frmMain::Command2_Click},
    {&frmMain::Command3, "Command3", QT_TRANSLATE_NOOP("frmMain", "Hide Toolbar"), 0, 6720, 735, 615,
     QT_TRANSLATE_NOOP("frmMain", "Hide Orvane"), &frmMain::Command3_Click},
};

// The bar's design is taller than the work area at a large scale factor (577 logical pixels against 527 at 2x
// on 1080 lines under a task bar). It then shrinks as a whole, pictures included, so every control stays on
// the screen.
double FitScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int designed = Twips::ToPixels(BarHeight);
    if (!screen || screen->availableGeometry().height() >= designed)
        return 1.0;
    return double(screen->availableGeometry().height()) / designed;
}
} // namespace

frmMain::frmMain(QObject* parent) : Form(parent) {}

frmMain::~frmMain()
{
    if (Module1::MainWindow == this)
        Module1::MainWindow = nullptr;
}

QWidget* frmMain::CreateWindow()
{
    // A fixed window with a title and a close box only. Not a tool window: that would lose the task bar entry
    // through which the user brings the bar back after "Hide Toolbar".
    auto* window = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setObjectName(QStringLiteral("frmMain"));
    window->setWindowTitle(AppInfo::Title);
    window->setWindowIcon(ApplicationIcon());
    scale_ = FitScale();

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    CreateMenu(window);
    auto* client = new QWidget(window);
    layout->addWidget(client, 1);
    CreatePictures(client);
    CreateButtons(client);
    // What the controls need as designed; the bar's placement never makes the client smaller than this.
    QRect controls;
    for (const PictureControl& design : Pictures)
        controls |= Twips::Scaled(Twips::Rect(design.left, design.top, design.width, design.height), scale_);
    for (const ButtonControl& design : Buttons)
        controls |= Twips::Scaled(Twips::Rect(design.left, design.top, design.width, design.height), scale_);
    client->setMinimumSize(controls.right() + 1, controls.bottom() + 1);
    return window;
}

void frmMain::CreateMenu(QWidget* window)
{
    // Far too narrow for both commands side by side, the menu bar wraps: one command to a line.
    const auto addRow = [window](const QString& caption) {
        auto* row = new QMenuBar(window);
        row->setNativeMenuBar(false);
        // With the style's wide item margins a command would not fit inside a window manager's frame and
        // would hide behind an overflow arrow.
        row->setStyleSheet(
            QStringLiteral("QMenuBar { padding: 0px; spacing: 0px; } QMenuBar::item { padding: 1px 4px; }"));
        // The controls, not the menu, set the narrowest client the bar keeps.
        row->setMinimumWidth(1);
        window->layout()->addWidget(row);
        return row->addAction(caption);
    };
    mnuViewBrowser = addRow(tr("&Web"));
    mnuViewBrowser->setObjectName(QStringLiteral("mnuViewBrowser"));
    mnuHelpAbout = addRow(tr("&About"));
    mnuHelpAbout->setObjectName(QStringLiteral("mnuHelpAbout"));
    connect(mnuViewBrowser, &QAction::triggered, this, [this] { mnuViewBrowser_Click(); });
    connect(mnuHelpAbout, &QAction::triggered, this, [this] { mnuHelpAbout_Click(); });
}

void frmMain::CreatePictures(QWidget* client)
{
    for (const PictureControl& design : Pictures) {
        auto* picture = new PictureButton(client);
        picture->setObjectName(QLatin1String(design.name));
        picture->setGeometry(
            Twips::Scaled(Twips::Rect(design.left, design.top, design.width, design.height), scale_));
        picture->SetPicture(QStringLiteral(":/pictures/") + QLatin1String(design.picture),
                            design.control != &frmMain::exit, QSize(32, 32), scale_);
        picture->SetToolTip(tr(design.toolTip));
        connect(picture, &PictureButton::clicked, this, [this, click = design.click] { (this->*click)(); });
        this->*design.control = picture;
    }
}

void frmMain::CreateButtons(QWidget* client)
{
    for (const ButtonControl& design : Buttons) {
        auto* button = new WrapButton(tr(design.caption), client);
        button->setObjectName(QLatin1String(design.name));
        button->setGeometry(
            Twips::Scaled(Twips::Rect(design.left, design.top, design.width, design.height), scale_));
        if (design.toolTip)
            button->setToolTip(tr(design.toolTip));
        connect(button, &QPushButton::clicked, this, [this, click = design.click] { (this->*click)(); });
        this->*design.control = button;
    }
}

void frmMain::ForgetControls()
{
    for (const PictureControl& design : Pictures)
        this->*design.control = nullptr;
    for (const ButtonControl& design : Buttons)
        this->*design.control = nullptr;
    mnuViewBrowser = nullptr;
    mnuHelpAbout = nullptr;
    place_ = nullptr;
}

void frmMain::form_load()
{
    const QRect designed = Twips::Rect(BarLeft, BarTop, BarWidth, BarHeight);
    place_ = new PinnedWindow(
        Window(), {designed.topLeft(), QSize(designed.width(), qRound(designed.height() * scale_))});
    place_->Apply();
    // Only now, with its place and size known, is the native window made (setting the hint makes it): a
    // window moved or resized between being made and being shown is one weston's window manager places
    // itself.
    OfferOnlyCloseAndMinimize(Window());
    Module1::LoadSettings();
}

void frmMain::Form_Unload()
{
    // Newest first, down to the bar at index 0. An unload may take other windows with it, so an index can
    // fall off the shortened list.
    const int count = Forms::Count();
    for (int i = count - 1; i >= 1; --i) {
        Form* form = Forms::At(i);
        if (form && form != this)
            form->Unload();
    }
    Module1::SaveAtExit();
}

void frmMain::FD_Click()
{
    RunCommandOrTell(QStringLiteral("explorer a:\\"), WindowStyle::NormalFocus);
}

void frmMain::HD_Click()
{
    RunCommandOrTell(QStringLiteral("explorer c:"), WindowStyle::NormalFocus);
}

void frmMain::CD_Click()
{
    RunCommandOrTell(QStringLiteral("explorer d:\\"), WindowStyle::NormalFocus);
}

void frmMain::Control_Click()
{
    RunCommandOrTell(QStringLiteral("control"), WindowStyle::NormalFocus);
}

void frmMain::Dos_Click()
{
    RunCommandOrTell(QStringLiteral("command.com"), WindowStyle::MaximizedFocus);
}

void frmMain::Telnet_Click()
{
    RunCommandOrTell(QStringLiteral("telnet"), WindowStyle::NormalFocus);
}

void frmMain::paintbrush_Click()
{
    RunCommandOrTell(QStringLiteral("pbrush"), WindowStyle::NormalFocus);
}

void frmMain::Systeminfo_Click()
{
    DefaultForms::Get<frmAbout>().StartSysInfo();
}

void frmMain::lock_Click()
{
    LockScreen();
}

void frmMain::Command1_Click()
{
    DefaultForms::Get<frmuser>().Show();
}

void frmMain::Command2_Click()
{
    DefaultForms::Get<frmcust>().Show();
}

void frmMain::mnuViewBrowser_Click()
{
    BrowserWindows::Instance().Open(Services::Installation().HomeAddress());
}

void frmMain::mnuHelpAbout_Click()
{
    DefaultForms::Get<frmAbout>().ShowModal(this);
}

void frmMain::Command3_Click()
{
    if (Window())
        Window()->showMinimized();
}

void frmMain::Exit_Click()
{
    Unload();
}
