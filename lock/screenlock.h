#pragma once

#include "Form.h"

#include <memory>

class QLabel;
namespace Lock {
class GraphicalButton;
class LockGuard;
class PictureSurround;
} // namespace Lock

// The lock window: a picture over every screen until the password has been given and "Unlock" pressed. While
// it is up, the keyboard and the mouse serve only the lock and its dialogs.
class screenlock : public Form {
    Q_OBJECT
public:
    screenlock();
    ~screenlock() override;

    // Whether the window itself keeps the input and stays in front (X11). Not where the compositor holds the
    // session for it (the lock process of a Wayland session), which has no grabs or stacking to enforce.
    static inline bool HoldsInput = true;

    void nopas_Click();
    void pas_Click();
    void chnpas_Click();
    // The password dialog accepted the password: the lock says that Unlock now opens it, and gives it the
    // keyboard.
    void PasswordAccepted();

    QLabel* Picture1 = nullptr;
    Lock::GraphicalButton* nopas = nullptr;
    Lock::GraphicalButton* pas = nullptr;
    Lock::GraphicalButton* chnpas = nullptr;

protected:
    QWidget* CreateWindow() override;
    void ForgetControls() override;
    void form_load() override;
    void Form_Unload() override;
    void CloseBox() override;

private:
    void FitToScreens();
    void FitPicture(const QSize& screen);
    void FollowScreens(QWidget* form);

    QWidget* primaryArea_ = nullptr;
    Lock::PictureSurround* surround_ = nullptr;
    QLabel* acceptedNote_ = nullptr;
    static inline bool initialPasswordTold_ = false;
    qreal shownScale_ = 0;
    std::unique_ptr<Lock::LockGuard> guard_;
};
