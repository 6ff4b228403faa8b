#include "frmSplash.h"

#include "AppInfo.h"
#include "ProgramVersion.h"

#include "Decoration.h"
#include "Twips.h"
#include "WindowKinds.h"
#include "X11WindowHints.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, qreal points, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    label->setFont(font);
    label->adjustSize();
    label->move(Twips::Point(left, top));
    return label;
}
} // namespace

QWidget* frmSplash::CreateWindow()
{
    // No title bar and no task bar entry; the raised panel stands for the fixed dialog border.
    auto* window = new QFrame(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    KeepOffTaskBar(window);
    window->setObjectName(QStringLiteral("frmSplash"));
    window->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    const int border = window->frameWidth();
    const QSize clientSize = Twips::Size(3825, 1575);
    window->setFixedSize(clientSize.grownBy(QMargins(border, border, border, border)));
    auto* client = new QWidget(window);
    client->setGeometry(QRect(QPoint(border, border), clientSize));

    Frame1 = new QWidget(client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(Twips::Rect(45, -15, 3780, 1470));

    Picture1 = new QLabel(Frame1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setGeometry(Twips::Rect(120, 480, 765, 705));
    Picture1->setPixmap(ApplicationIcon().pixmap(QSize(32, 32)));
    Decoration::Mark(Picture1);

    loading = new QProgressBar(Frame1);
    loading->setObjectName(QStringLiteral("loading"));
    loading->setGeometry(Twips::Rect(1080, 1080, 2535, 255));
    loading->setRange(0, 1000);
    loading->setValue(0);
    loading->setTextVisible(false);

    Label6 = MakeLabel(Frame1, "Label6", AppInfo::Maker, 18, 960, 0);
    Label7 = MakeLabel(Frame1, "Label7", QStringLiteral("Orvane"), 15.75, 960, 360);
    //: %1 is the program's major and minor version number, such as 3.0.
    Label4 = MakeLabel(Frame1, "Label4", tr("Version %1").arg(QLatin1String(ProgramVersion::MajorMinor)), 12,
                       1080, 720);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label7->raise();
    // It shows no text of its own: this is what a screen reader calls it. Named last: the first accessibility
    // event waits for Qt's connection to the session bus, which is made meanwhile (SessionBusWarmUp).
    loading->setAccessibleName(tr("Loading"));
    paintedFill_ = 0;
    sincePaint_.invalidate();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->geometry().center() - window->rect().center());
    return window;
}

void frmSplash::ForgetControls()
{
    Frame1 = nullptr;
    Picture1 = nullptr;
    loading = nullptr;
    Label6 = nullptr;
    Label7 = nullptr;
    Label4 = nullptr;
}

void frmSplash::WaitUntilOnScreen()
{
    QWidget* window = Window();
    if (!window || !window->isVisible())
        return;
    // A window system that never shows the window must not hold up start-up for long.
    const QDeadlineTimer deadline(2000);
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    window->repaint();
    sincePaint_.start();
    // QProgressBar repaints itself at once whenever its fill grows by a pixel; from here on ShowProgress
    // decides when it is painted.
    if (loading)
        loading->setUpdatesEnabled(false);
}

void frmSplash::ShowProgress(int value)
{
    if (!loading)
        return;
    const qint64 range = std::max(1, loading->maximum() - loading->minimum());
    const int fill = int(loading->width() * qint64(value - loading->minimum()) / range);
    const bool full = value >= loading->maximum();
    const bool paint =
        fill != paintedFill_ && (full || !sincePaint_.isValid() || sincePaint_.elapsed() >= FrameMs());
    if (paint || full)
        loading->setValue(value);
    if (!paint)
        return;
    paintedFill_ = fill;
    loading->setUpdatesEnabled(true);
    loading->repaint();
    // Once full it paints itself again, as every widget does.
    loading->setUpdatesEnabled(full);
    sincePaint_.start();
}

int frmSplash::FrameMs() const
{
    // A paint more often than the screen shows a new picture would never be seen.
    constexpr qreal FallbackRefreshRate = 60;
    const QScreen* screen = Window() ? Window()->screen() : nullptr;
    const qreal rate = screen && screen->refreshRate() > 1 ? screen->refreshRate() : FallbackRefreshRate;
    return int(1000 / rate);
}
