#include "frmAbout.h"

#include "Autostart.h"
#include "CommandRunner.h"
#include "Decoration.h"
#include "InstallationSettings.h"
#include "InstalledRegistry.h"
#include "MessageService.h"
#include "OrdinaryFile.h"
#include "Placement.h"
#include "ProgramVersion.h"
#include "Services.h"
#include "TextFit.h"
#include "Twips.h"
#include "WindowKinds.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
const QString SysInfoKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
const QString SysInfoValue = QStringLiteral("PATH");
const QString SysInfoLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");
const QString SysInfoLocationValue = QStringLiteral("MSINFO");
const QString SysInfoProgramName = QStringLiteral("MSINFO32.EXE");

const QColor LightGrey(192, 192, 192);
const QColor Grey(128, 128, 128);

// The window itself: Esc presses the cancel button instead of merely hiding the dialog, and each showing
// centres it over its owner and keeps it wholly on the screen. QDialog's own placement lets a window near the
// screen's right or bottom edge hang over it by its frame.
class AboutDialog : public QDialog {
public:
    QPointer<QPushButton> cancelButton;

    void reject() override
    {
        if (cancelButton)
            cancelButton->click();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        if (event->spontaneous())
            return;
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        QScreen* onScreen = owner ? owner->screen() : screen();
        if (!onScreen)
            return;
        // Before its first showing the window's frame is unknown; the owner's is the best guess.
        const QWidget* framed = frameGeometry().size() != size() || !owner ? this : owner;
        const QSize frame = framed->frameGeometry().size() - framed->size();
        move(CentredOnScreen(owner ? owner->frameGeometry() : QRect(), size() + frame,
                             onScreen->availableGeometry()));
    }
};

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& twips)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(twips);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

QFrame* MakeLine(QWidget* parent, const char* name, const QRect& twips, const QColor& colour)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setGeometry(twips);
    line->setAutoFillBackground(true);
    SetColour(line, QPalette::Window, colour);
    return line;
}

// The smallest font a caption is shrunk to; below it the text would no longer be read easily.
constexpr qreal SmallestCaptionPoints = 6;
constexpr qreal CaptionShrinkStep = 0.5;

// The width a caption may take: a push button's inside its margins, a check box's beside its indicator.
int CaptionRoom(const QAbstractButton* button)
{
    if (qobject_cast<const QCheckBox*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
    }
    return button->width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
}

// The design's button widths were made for a narrower font than most desktops use; a caption that would touch
// the button's edges gets a smaller font instead. A translation too long even then is cut with an ellipsis,
// and the whole caption becomes the button's tooltip and the name a screen reader says; its access key stays.
void FitCaption(QAbstractButton* button)
{
    const int room = CaptionRoom(button);
    const QString caption = button->text();
    const QString plain = QString(caption).remove(QLatin1Char('&'));
    QFont font = button->font();
    while (font.pointSizeF() > SmallestCaptionPoints && QFontMetrics(font).horizontalAdvance(plain) > room)
        font.setPointSizeF(font.pointSizeF() - CaptionShrinkStep);
    if (font != button->font())
        button->setFont(font);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(plain) <= room)
        return;
    button->setToolTip(plain);
    button->setAccessibleName(plain);
    button->setText(metrics.elidedText(caption, Qt::ElideRight, room, Qt::TextShowMnemonic));
    button->setShortcut(QKeySequence::mnemonic(caption));
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& twips)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(twips);
    FitCaption(button);
    return button;
}
} // namespace

QWidget* frmAbout::CreateWindow()
{
    auto* window = new AboutDialog;
    window->setObjectName(QStringLiteral("frmAbout"));
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setWindowTitle(tr("About Orvane"));
    window->setWindowIcon(ApplicationIcon());
    window->setFixedSize(Twips::Size(5655, 3645));

    picIcon = MakeLabel(window, "picIcon", QString(), Twips::Rect(255, 240, 540, 540));
    picIcon->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    picIcon->setAlignment(Qt::AlignCenter);
    picIcon->setAutoFillBackground(true);
    SetColour(picIcon, QPalette::Window, LightGrey);
    picIcon->setPixmap(ApplicationIcon().pixmap(32, 32));
    Decoration::Mark(picIcon);

    lblAppTitle =
        MakeLabel(window, "lblAppTitle", QStringLiteral("Orvane"), Twips::Rect(975, 240, 3885, 480));
    QFont titleFont = lblAppTitle->font();
    if (titleFont.pointSizeF() > 0)
        titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    lblAppTitle->setFont(titleFont);
    SetColour(lblAppTitle, QPalette::WindowText, Qt::black);

    //: %1 is the program's major and minor version number, such as 3.0.
    Label1 = MakeLabel(window, "Label1", tr("Version %1").arg(QLatin1String(ProgramVersion::MajorMinor)),
                       Twips::Rect(975, 720, 4095, 375));

    lblDescription = MakeLabel(window, "lblDescription", tr("A Simple little Windows 95 Helper bar"),
                               Twips::Rect(1065, 1125, 3885, 1170));
    lblDescription->setWordWrap(true);
    SetColour(lblDescription, QPalette::WindowText, Qt::black);

    // An etched rule: a grey line with a white one just below it.
    Line1[1] = MakeLine(window, "Line1_1", Twips::Rect(240, 2430, 5465 - 240, 15), Grey);
    Line1[0] = MakeLine(window, "Line1_0", Twips::Rect(255, 2445, 5465 - 255, 30), Qt::white);
    for (QFrame* line : Line1)
        Decoration::Mark(line);

    cmdOK = MakeButton(window, "cmdOK", tr("OK"), Twips::Rect(4260, 2625, 1260, 345));
    cmdOK->setDefault(true);
    window->cancelButton = cmdOK;
    cmdSysInfo = MakeButton(window, "cmdSysInfo", tr("&System Info..."), Twips::Rect(4275, 3075, 1245, 345));

    // Beside the buttons, below the rule: the session's start, then the licence.
    const QString autostartCaption = tr("Start Orvane when I &log in");
    chkAutostart = new QCheckBox(autostartCaption, window);
    chkAutostart->setObjectName(QStringLiteral("chkAutostart"));
    chkAutostart->setGeometry(Twips::Rect(255, 2625, 3855, 345));
    chkAutostart->setAccessibleName(QString(autostartCaption).remove(QLatin1Char('&')));
    chkAutostart->setChecked(Autostart::IsOn());
    FitCaption(chkAutostart);
    lblLicence = MakeLabel(window, "lblLicence", tr("Free software: GNU GPL, version 3 or later"),
                           Twips::Rect(255, 3075, 3855, 345));
    lblLicence->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A longer translation takes a second line, in a smaller font if it must.
    lblLicence->setWordWrap(true);
    TextFit::FitText(lblLicence);

    QWidget::setTabOrder(cmdOK, cmdSysInfo);
    QWidget::setTabOrder(cmdSysInfo, chkAutostart);
    cmdOK->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdSysInfo, &QPushButton::clicked, this, [this] { cmdSysInfo_Click(); });
    // Only what the user does writes: showing the state on opening does not.
    connect(chkAutostart, &QCheckBox::clicked, this, [this] { chkAutostart_Click(); });
    return window;
}

void frmAbout::ForgetControls()
{
    picIcon = nullptr;
    lblAppTitle = nullptr;
    Label1 = nullptr;
    lblDescription = nullptr;
    Line1 = {};
    cmdOK = nullptr;
    cmdSysInfo = nullptr;
    chkAutostart = nullptr;
    lblLicence = nullptr;
}

void frmAbout::cmdOK_Click()
{
    Unload();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::chkAutostart_Click()
{
    if (!chkAutostart)
        return;
    const bool wanted = chkAutostart->isChecked();
    const Autostart::Change change = Autostart::Set(wanted);
    if (!change.made) {
        const QString path = QDir::toNativeSeparators(Autostart::EntryPath());
        if (wanted)
            //: %1 is the file in the desktop's autostart folder, %2 the system's reason.
            ShowMessage(MessageKind::Warning,
                        tr("Orvane cannot be set to start when you log in: %1 could not be written (%2).")
                            .arg(path, change.reason));
        else
            //: %1 is the file in the desktop's autostart folder, %2 the system's reason.
            ShowMessage(MessageKind::Warning,
                        tr("Orvane will still start when you log in: %1 could not be removed (%2).")
                            .arg(path, change.reason));
    }
    // The window may have gone while the message was up.
    if (chkAutostart)
        chkAutostart->setChecked(Autostart::IsOn());
}

QStringList frmAbout::SysInfoProgramsLookedFor()
{
    // Where the system has no registry, the installation's table names the programs that stand in for the
    // value the first key holds; on Windows the second key leads to the program file itself.
    QStringList programs;
    const InstallationSettings& installation = Services::Installation();
    const int rows = installation.Value(QStringLiteral("Registry/size")).value_or(QString()).toInt();
    for (int row = 1; row <= rows; ++row) {
        const auto field = [&](const char* name) {
            return installation.Value(QStringLiteral("Registry/%1/%2").arg(row).arg(QLatin1String(name)))
                .value_or(QString());
        };
        if (!field("key").endsWith(QLatin1Char('\\') + SysInfoKey, Qt::CaseInsensitive) ||
            field("value").compare(SysInfoValue, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& candidate : field("candidates").split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            if (!programs.contains(candidate.trimmed()))
                programs << candidate.trimmed();
        }
    }
    if (programs.isEmpty())
        programs << SysInfoProgramName;
    return programs;
}

QString frmAbout::UnavailableMessage()
{
    //: %1 lists the system information programs looked for, separated by commas.
    return tr("No system information program was found; looked for: %1.")
        .arg(SysInfoProgramsLookedFor().join(QStringLiteral(", ")));
}

void frmAbout::StartSysInfo()
{
    if (!TryStartSysInfo())
        ShowMessage(MessageKind::Warning, UnavailableMessage());
}

bool frmAbout::TryStartSysInfo()
{
    const auto start = [](const QString& commandLine) {
        return Services::Runner().RunCommand(commandLine, WindowStyle::NormalFocus).has_value();
    };
    QString SysInfoPath;
    switch (GetKeyValue(Registry::LocalMachine, SysInfoKey, SysInfoValue, SysInfoPath)) {
    case KeyLookup::Read:
        // The program the registry names is the one to run; a failure to start it is final.
        return start(SysInfoPath);
    case KeyLookup::Failed:
        return false;
    case KeyLookup::NotRead:
        break;
    }
    if (GetKeyValue(Registry::LocalMachine, SysInfoLocationKey, SysInfoLocationValue, SysInfoPath) !=
        KeyLookup::Read)
        return false;
    SysInfoPath += QLatin1Char('\\') + SysInfoProgramName;
    return OrdinaryFileExists(SysInfoPath) && start(SysInfoPath);
}

frmAbout::KeyLookup frmAbout::GetKeyValue(Registry::Handle KeyRoot, const QString& KeyName,
                                          const QString& SubKeyRef, QString& KeyVal)
{
    const Registry::ValueText value =
        Registry::ReadValueText(Registry::Installed(), KeyRoot, KeyName.toLocal8Bit().constData(),
                                SubKeyRef.toLocal8Bit().constData());
    switch (value.lookup) {
    case KeyLookup::Read:
        if (value.text)
            KeyVal = QString::fromLocal8Bit(value.text->data(), qsizetype(value.text->size()));
        break;
    case KeyLookup::NotRead:
        KeyVal.clear();
        break;
    case KeyLookup::Failed:
        break;
    }
    return value.lookup;
}
