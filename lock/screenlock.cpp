#include "screenlock.h"

#include "GraphicalButton.h"
#include "Module1.h"
#include "Twips.h"
#include "X11WindowHints.h"
#include "frmchngpass.h"
#include "frmcode.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace {
Lock::GraphicalButton* NewButton(const QString& picture, const QString& caption, QWidget* parent,
                                 const QRect& place)
{
    auto* button = new Lock::GraphicalButton(QIcon(picture), caption, parent);
    button->setGeometry(place);
    return button;
}
} // namespace

QWidget* screenlock::CreateWindow()
{
    // No title bar and no task bar entry.
    auto* form = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    form->setWindowIcon(QIcon(QStringLiteral(":/pictures/lock.ico")));
    // Covers the whole screen even where no window manager maximizes it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form->setGeometry(screen->geometry());
    form->setWindowState(Qt::WindowMaximized);
    KeepOffTaskBar(form);

    Picture1 = new QLabel(form);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(Twips::Rect(-120, -120, 11895, 9015));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(QPixmap(QStringLiteral(":/pictures/lockscreen.bmp")));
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

void screenlock::ForgetControls()
{
    Picture1 = nullptr;
    nopas = nullptr;
    pas = nullptr;
    chnpas = nullptr;
}

void screenlock::form_load()
{
    nopas_Click();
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
