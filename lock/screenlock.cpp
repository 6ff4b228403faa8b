#include "screenlock.h"

#include "Decoration.h"
#include "GraphicalButton.h"
#include "LockEvents.h"
#include "LockGuard.h"
#include "MessageService.h"
#include "Module1.h"
#include "PictureSurround.h"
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

#include <algorithm>

namespace {
const QRect PicturePlace = Twips::Rect(-120, -120, 11895, 9015);
const QRect NopasPlace = Twips::Rect(3240, 7440, 735, 855);
const QRect PasPlace = Twips::Rect(4080, 7440, 615, 855);
const QRect ChnpasPlace = Twips::Rect(4800, 7440, 855, 855);
// Below the buttons, across the picture: what the lock says once the password has been accepted.
const QRect AcceptedNotePlace = Twips::Rect(240, 8325, 11415, 630);
// Light on the picture's dark ground.
const QColor AcceptedNoteColour(255, 244, 214);
const QString LockPicture = QStringLiteral(":/pictures/lockscreen.bmp");
// The part of the picture that must show whole: where it lies on the screen, with its buttons.
const QSize PictureShown(800, 600);

Lock::GraphicalButton* NewButton(const QString& picture, const QString& caption, QWidget* parent)
{
    return new Lock::GraphicalButton(SharpIcon(picture), caption, parent);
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
    // What a screen reader says as the lock comes up; the window has no title to say it.
    form->setAccessibleName(tr("The screen is locked"));
    surround_ = new Lock::PictureSurround(form);
    primaryArea_ = new QWidget(form);
    FollowScreens(form);

    // The picture only decorates. The buttons lie on it but are not its children, so that assistive
    // technology, which skips the picture, still finds them.
    Picture1 = new QLabel(primaryArea_);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Decoration::Mark(Picture1);

    nopas = NewButton(QStringLiteral(":/pictures/padlock_closed.ico"), tr("Relock"), primaryArea_);
    nopas->setObjectName(QStringLiteral("nopas"));
    pas = NewButton(QStringLiteral(":/pictures/padlock_open.ico"), tr("Unlock"), primaryArea_);
    pas->setObjectName(QStringLiteral("pas"));
    chnpas = NewButton(QStringLiteral(":/pictures/key.ico"), tr("change Password"), primaryArea_);
    chnpas->setObjectName(QStringLiteral("chnpas"));
    acceptedNote_ = new QLabel(primaryArea_);
    acceptedNote_->setObjectName(QStringLiteral("acceptedNote"));
    acceptedNote_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    acceptedNote_->setWordWrap(true);
    QPalette light = acceptedNote_->palette();
    light.setColor(QPalette::WindowText, AcceptedNoteColour);
    acceptedNote_->setPalette(light);
    acceptedNote_->hide();
    FitToScreens();
    surround_->Follow(Picture1);

    // As designed, Tab runs from right to left. The keyboard starts on Unlock, the way out for whoever comes
    // to the lock.
    QWidget::setTabOrder(chnpas, pas);
    QWidget::setTabOrder(pas, nopas);
    pas->setFocus();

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
    surround_->setGeometry(QRect(QPoint(0, 0), all.size()));
    primaryArea_->setGeometry(
        QRect(primary->geometry().topLeft() - all.topLeft(), primary->geometry().size()));
    FitPicture(primary->geometry().size());
}

// The picture and its buttons as designed, or scaled down as a whole where the primary screen is smaller (a
// small screen, or a large scale factor), so that no button is cut off.
void screenlock::FitPicture(const QSize& screen)
{
    if (!Picture1)
        return;
    const qreal scale = std::min(
        {1.0, qreal(screen.width()) / PictureShown.width(), qreal(screen.height()) / PictureShown.height()});
    if (scale == shownScale_ && !Picture1->pixmap().isNull())
        return;
    shownScale_ = scale;
    Picture1->setGeometry(Twips::Scaled(PicturePlace, scale));
    const qreal ratio = Picture1->devicePixelRatioF();
    QPixmap picture = SharpPixmap(LockPicture, ratio);
    if (scale < 1) {
        picture = picture.scaled((QSizeF(PictureShown) * scale * ratio).toSize(), Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
        picture.setDevicePixelRatio(ratio);
    }
    Picture1->setPixmap(picture);
    const QFont small = Twips::LayoutFont(Picture1->font(), scale);
    // The buttons' places are given within the picture.
    const QPoint picturePlace = Picture1->pos();
    nopas->setGeometry(Twips::Scaled(NopasPlace, scale).translated(picturePlace));
    pas->setGeometry(Twips::Scaled(PasPlace, scale).translated(picturePlace));
    chnpas->setGeometry(Twips::Scaled(ChnpasPlace, scale).translated(picturePlace));
    for (Lock::GraphicalButton* button : {nopas, pas, chnpas})
        button->setFont(small);
    acceptedNote_->setGeometry(Twips::Scaled(AcceptedNotePlace, scale).translated(picturePlace));
    QFont noteFont = small;
    noteFont.setBold(true);
    acceptedNote_->setFont(noteFont);
    surround_->update();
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
    shownScale_ = 0;
    primaryArea_ = nullptr;
    Picture1 = nullptr;
    nopas = nullptr;
    pas = nullptr;
    chnpas = nullptr;
    acceptedNote_ = nullptr;
    surround_ = nullptr;
}

void screenlock::form_load()
{
    if (HoldsInput)
        guard_ = std::make_unique<Lock::LockGuard>(Window(), [this](const Form* form) {
            return form == this || form == DefaultForms::Find<frmcode>() ||
                   form == DefaultForms::Find<frmchngpass>();
        });
    nopas_Click();
}

void screenlock::Form_Unload()
{
    guard_.reset();
    // Told once the window is gone, so that whoever hears it finds the lock gone.
    connect(Window(), &QObject::destroyed, &Lock::LockEvents::Instance(),
            [] { emit Lock::LockEvents::Instance().Ended(); });
}

void screenlock::nopas_Click()
{
    Module1::Unlocked = false;
    if (acceptedNote_) {
        acceptedNote_->hide();
        pas->setAccessibleDescription(QString());
    }
}

void screenlock::pas_Click()
{
    if (Module1::Unlocked) {
        Unload();
        return;
    }
    auto& code = DefaultForms::Get<frmcode>();
    connect(&code, &frmcode::Accepted, this, &screenlock::PasswordAccepted, Qt::UniqueConnection);
    code.Show();
}

void screenlock::PasswordAccepted()
{
    if (!acceptedNote_)
        return;
    QString note = tr("Password accepted. Press Unlock to return to your desktop.");
    // Said once a run: a password anyone can read in the installation file opens this lock too.
    if (Module1::UnlockedWithInstalledPassword() && !initialPasswordTold_) {
        initialPasswordTold_ = true;
        note += u'\n' + tr("This is the installation's initial password, which anyone who can read its "
                           "file knows: choose a password of your own with change Password.");
    }
    acceptedNote_->setText(note);
    acceptedNote_->show();
    pas->setAccessibleDescription(note);
    pas->setFocus(Qt::OtherFocusReason);
}

void screenlock::chnpas_Click()
{
    if (Module1::UsesLoginPassword()) {
        const MessageHold::Passing lockOwn;
        ShowMessage(tr("The screen unlocks with your login password, which is changed with the system's own "
                       "tools (for instance passwd in a terminal), not here."));
        return;
    }
    DefaultForms::Get<frmchngpass>().Show();
}

// The lock window has no close box; a request to close it (Alt+F4, the window manager) would open the desktop
// without the password, so it is refused. "Unlock" and the bar's unload close it.
void screenlock::CloseBox() {}
