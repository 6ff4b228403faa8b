#include "ButtonDialog.h"

#include "ButtonTable.h"
#include "CommandForFile.h"
#include "FileDialogService.h"
#include "InstallationSettings.h"
#include "MessageService.h"
#include "ProgramIcons.h"
#include "Services.h"
#include "Twips.h"
#include "WindowKinds.h"
#include "WindowRoles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace {
// The designed client area, in twips.
constexpr int DesignedWidth = 3705, DesignedHeight = 1635;
// A window manager draws the title in a font of its own, commonly bold and larger than the body text, and
// sets boxes beside it: the icon and its menu, minimize, maximize and close, and as many again in some (icewm
// adds full screen, roll-up and layer boxes). The title is only read whole when the title bar leaves it room
// after all of them.
constexpr qreal TitleFontGrowth = 1.25;
constexpr int TitleBarBoxes = 7;
// Each box about as wide as the title bar is high: the title's line and a margin above and below it.
constexpr int TitleBarBoxMargin = 2;

// How wide the window must be for its title bar to show the whole title.
int WidthForTitle(const QString& title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * TitleFontGrowth);
    const QFontMetrics metrics(font);
    const int box = metrics.height() + 2 * TitleBarBoxMargin;
    return metrics.horizontalAdvance(title) + TitleBarBoxes * box;
}
} // namespace

ButtonDialog::ButtonDialog(const QString& title, int leftTwips, int topTwips)
    : title_(title), leftTwips_(leftTwips), topTwips_(topTwips)
{}

QWidget* ButtonDialog::CreateWindow()
{
    auto* window = NewOffTaskBarWindow();
    WindowRoles::MarkDialog(window);
    window->setWindowTitle(title_);
    // The controls keep their designed places; only the window grows, on its right, to show its title whole,
    // though never wider than the screen's room.
    QRect place = Twips::Rect(leftTwips_, topTwips_, DesignedWidth, DesignedHeight);
    const QScreen* screen = window->screen();
    const int room = screen ? screen->availableGeometry().width() : std::numeric_limits<int>::max();
    place.setWidth(std::max(place.width(), std::min(WidthForTitle(title_), room)));
    window->setGeometry(place);

    lblrun = new QLabel(tr("Run"), window);
    lblrun->setGeometry(Twips::Rect(0, 120, 1575, 375));
    lblrun->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtrun = new QLineEdit(window);
    txtrun->setGeometry(Twips::Rect(0, 360, 1935, 285));
    lblcaption = new QLabel(tr("Caption"), window);
    lblcaption->setGeometry(Twips::Rect(0, 720, 1935, 375));
    lblcaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtcaption = new QLineEdit(window);
    txtcaption->setGeometry(Twips::Rect(0, 960, 2055, 285));
    // A command line or caption may be of any length.
    txtrun->setMaxLength(std::numeric_limits<int>::max());
    txtcaption->setMaxLength(std::numeric_limits<int>::max());

    btnbrowse = new QPushButton(tr("&Browse"), window);
    btnbrowse->setGeometry(Twips::Rect(2280, 120, 1335, 375));
    btncancel = new QPushButton(tr("&Cancel"), window);
    btncancel->setGeometry(Twips::Rect(2280, 600, 1335, 255));
    btnok = new QPushButton(tr("&Ok"), window);
    btnok->setGeometry(Twips::Rect(2280, 960, 1335, 375));
    // A screen reader names each box after its label.
    lblrun->setBuddy(txtrun);
    lblcaption->setBuddy(txtcaption);
    // Enter on a focused button presses that button only; in a text box it is "&Ok", and Escape anywhere is
    // "&Cancel".
    for (QPushButton* button : {btnbrowse, btncancel, btnok}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(txtrun, &QLineEdit::returnPressed, this, [this] { btnok_Click(); });
    connect(txtcaption, &QLineEdit::returnPressed, this, [this] { btnok_Click(); });

    // Typing starts in the command box, so a blank typed first never opens the file picker.
    QWidget::setTabOrder(txtrun, txtcaption);
    QWidget::setTabOrder(txtcaption, btnbrowse);
    QWidget::setTabOrder(btnbrowse, btncancel);
    QWidget::setTabOrder(btncancel, btnok);
    txtrun->setFocus();

    connect(btnbrowse, &QPushButton::clicked, this, [this] { btnbrowse_Click(); });
    connect(btncancel, &QPushButton::clicked, this, [this] { btncancel_Click(); });
    connect(btnok, &QPushButton::clicked, this, [this] { btnok_Click(); });
    return window;
}

bool ButtonDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Escape reaches the window when the focused control has no use for it.
    if (watched == Window() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        btncancel_Click();
        return true;
    }
    return Form::eventFilter(watched, event);
}

void ButtonDialog::ForgetControls()
{
    filledCommand_.clear();
    filledIcon_.clear();
    lblrun = nullptr;
    txtrun = nullptr;
    lblcaption = nullptr;
    txtcaption = nullptr;
    btnbrowse = nullptr;
    btncancel = nullptr;
    btnok = nullptr;
}

QStringList ButtonDialog::BrowseFilters()
{
#ifdef Q_OS_WIN
    return {tr("Application(*.exe)") + QStringLiteral(" (*.exe)")};
#else
    return {FileDialogService::ProgramsFilter, tr("Application(*.exe)") + QStringLiteral(" (*.exe)"),
            tr("All files") + QStringLiteral(" (*)")};
#endif
}

QString ButtonDialog::BrowseFolder()
{
    if (!lastBrowseFolder_.isEmpty() && QFileInfo(lastBrowseFolder_).isDir())
        return lastBrowseFolder_;
#ifndef Q_OS_WIN
    // Where the system keeps its installed applications' desktop entries.
    const QString applications = QStringLiteral("/usr/share/applications");
    if (QFileInfo(applications).isDir())
        return applications;
#endif
    return QDir::homePath();
}

void ButtonDialog::btnbrowse_Click()
{
    const auto picked = Services::Files().OpenFile(Window(), tr("Browse"), BrowseFilters(), BrowseFolder());
    if (!picked)
        return;
    lastBrowseFolder_ = QFileInfo(*picked).absolutePath();
    // The dialog may have been closed while the picker was up.
    if (txtrun)
        FillFromFile(*picked);
}

void ButtonDialog::FillFromFile(const QString& path)
{
    const ButtonFill fill = CommandForFile(path, Services::Installation().TerminalCandidates());
    if (!fill.problem.isEmpty()) {
        ShowMessage(MessageKind::Warning, fill.problem);
        return;
    }
    txtrun->setText(fill.command);
    filledCommand_ = fill.command;
    filledIcon_ = fill.icon;
    if (txtcaption->text().isEmpty())
        txtcaption->setText(fill.caption);
}

void ButtonDialog::btncancel_Click()
{
    Unload();
}

QString ButtonDialog::CaptionToStore() const
{
    return ButtonTable::CaptionFor(txtcaption->text(), txtrun->text());
}

QString ButtonDialog::IconToStore(const ButtonTable::Entry& before) const
{
    const QString command = txtrun->text();
    if (!filledCommand_.isEmpty() && command == filledCommand_)
        return ProgramIcons::ChoiceFor(filledIcon_, command);
    if (command == before.command)
        return before.icon;
    return ProgramIcons::ChoiceFor(QString(), command);
}
