#include "screenlock.h"

#include "GraphicalButton.h"
#include "LockGuard.h"
#include "LockScreen.h"
#include "Module1.h"
#include "SharpPictures.h"
#include "Twips.h"
#include "X11WindowHints.h"
#include "frmchngpass.h"
#include "frmcode.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {
Lock::GraphicalButton* NewButton(const QString& picture, const QString& caption, QWidget* parent,
                                 const QRect& place)
{
    auto* button = new Lock::GraphicalButton(SharpIcon(picture), caption, parent);
    button->setGeometry(place);
    return button;
}
} // namespace

screenlock::screenlock() = default;
screenlock::~screenlock() = default;

QWidget* screenlock::CreateWindow()
{
    // No title bar and no task bar entry, and out of the window manager's hands: it cannot be moved,
    // minimized, closed or left behind on another desktop, and no panel lies over it.
    auto* form = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                          Qt::WindowStaysOnTopHint);
    form->setWindowIcon(SharpIcon(QStringLiteral(":/pictures/lock.ico")));
    KeepOffTaskBar(form);
    primaryArea_ = new QWidget(form);
    FitToScreens();
    FollowScreens(form);

    Picture1 = new QLabel(primaryArea_);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(Twips::Rect(-120, -120, 11895, 9015));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(
        SharpPixmap(QStringLiteral(":/pictures/lockscreen.bmp"), Picture1->devicePixelRatioF()));
    Picture1->setFocusPolicy(Qt::StrongFocus);

    QFont small = form->font();
    small.setPointSize(8);
    nopas = NewButton(QStringLiteral(":/pictures/padlock_closed.ico"), QStringLiteral("Relock"), Picture1,
                      Twips::Rect(3240, 7440, 735, 855));
    nopas->setObjectName(QStringLiteral("nopas"));
    pas = NewButton(QStringLiteral(":/pictures/padlock_open.ico"), QStringLiteral("Unlock"), Picture1,
                    Twips::Rect(4080, 7440, 615, 855));
    pas->setObjectName(QStringLiteral("pas"));
    chnpas = NewButton(QStringLiteral(":/pictures/key.ico"), QStringLiteral("change Password"), Picture1,
                       Twips::Rect(4800, 7440, 855, 855));
    chnpas->setObjectName(QStringLiteral("chnpas"));
    for (Lock::GraphicalButton* button : {nopas, pas, chnpas})
        button->setFont(small);

    // As designed, Tab runs from right to left.
    QWidget::setTabOrder(Picture1, chnpas);
    QWidget::setTabOrder(chnpas, pas);
    QWidget::setTabOrder(pas, nopas);
    Picture1->setFocus();

    connect(nopas, &Lock::GraphicalButton::clicked, this, [this] { nopas_Click(); });
    connect(pas, &Lock::GraphicalButton::clicked, this, [this] { pas_Click(); });
    connect(chnpas, &Lock::GraphicalButton::clicked, this, [this] { chnpas_Click(); });
    return form;
}

// Every screen is covered; the picture lies at the primary screen's top-left corner, where the dialogs open.
void screenlock::FitToScreens()
{
    QWidget* form = primaryArea_->parentWidget();
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens())
        all |= screen->geometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (all.isEmpty() || !primary)
        return;
    form->setGeometry(all);
    form->setWindowState(Qt::WindowMaximized);
    primaryArea_->setGeometry(
        QRect(primary->geometry().topLeft() - all.topLeft(), primary->geometry().size()));
}

void screenlock::FollowScreens(QWidget* form)
{
    const auto follow = [this, form](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, form, [this] { FitToScreens(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        follow(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, form, [this, follow](QScreen* screen) {
        follow(screen);
        FitToScreens();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, form, [this] { FitToScreens(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, form, [this] { FitToScreens(); });
}

void screenlock::ForgetControls()
{
    primaryArea_ = nullptr;
    Picture1 = nullptr;
    nopas = nullptr;
    pas = nullptr;
    chnpas = nullptr;
}

void screenlock::form_load()
{
    guard_ = std::make_unique<Lock::LockGuard>(Window(), [this](const Form* form) {
        return form == this || form == DefaultForms::Find<frmcode>() ||
               form == DefaultForms::Find<frmchngpass>();
    });
    nopas_Click();
}

void screenlock::Form_Unload()
{
    guard_.reset();
    // Told once the window is off the list, so that whoever hears it finds the lock gone.
    QTimer::singleShot(0, &Lock::LockEvents::Instance(), [] { emit Lock::LockEvents::Instance().Ended(); });
}

void screenlock::nopas_Click()
{
    Module1::Unlocked = false;
}

void screenlock::pas_Click()
{
    if (Module1::Unlocked) {
        Unload();
        return;
    }
    DefaultForms::Get<frmcode>().Show();
}

void screenlock::chnpas_Click()
{
    DefaultForms::Get<frmchngpass>().Show();
}

// The lock window has no close box; a request to close it (Alt+F4, the window manager) would open the desktop
// without the password, so it is refused. "Unlock" and the bar's unload close it.
void screenlock::CloseBox() {}
