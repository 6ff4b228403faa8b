#include "Form.h"

#include "AppSingleton.h"
#include "WindowRoles.h"
#include "WorkAreaFit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>

Form::Form(QObject* parent) : QObject(parent) {}

Form::~Form()
{
    EndModal();
    if (window_) {
        Forms::Instance().list_.erase(
            std::remove(Forms::Instance().list_.begin(), Forms::Instance().list_.end(), this),
            Forms::Instance().list_.end());
        delete window_.data();
    }
}

void Form::Load()
{
    if (window_)
        return;
    // Before the first window exists: Qt keeps the interface it first made for a window.
    WindowRoles::Install();
    window_ = CreateWindow();
    window_->installEventFilter(this);
    if (!PlacesItself())
        WorkAreaFit::Keep(window_);
    // A window destroyed from outside (with an owner it was parented to) is no longer loaded.
    connect(window_, &QObject::destroyed, this, [this] {
        ForgetControls();
        Forms::Instance().Remove(this);
        EndModal();
    });
    Forms::Instance().Add(this);
    form_load();
}

void Form::Show()
{
    Load();
    if (!window_)
        return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void Form::ShowModal(Form* owner)
{
    Load();
    if (!window_)
        return;
    if (owner && owner->Window() && window_->parentWidget() != owner->Window()) {
        // Parenting keeps the window in front of its owner; setParent() resets the flags, so keep them.
        const Qt::WindowFlags flags = window_->windowFlags();
        window_->setParent(owner->Window(), flags);
    }
    window_->setWindowModality(Qt::ApplicationModal);
    Show();
    if (!IsVisible())
        return;
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
}

void Form::Hide()
{
    if (window_)
        window_->hide();
    EndModal();
}

void Form::Refresh()
{
    if (window_)
        window_->repaint();
}

void Form::Unload()
{
    if (!window_)
        return;
    Form_Unload();
    if (!window_)
        return;
    QWidget* window = window_;
    window_ = nullptr;
    disconnect(window, &QObject::destroyed, this, nullptr);
    window->removeEventFilter(this);
    window->hide();
    window->deleteLater();
    ForgetControls();
    EndModal();
    if (deleteOnUnload_)
        deleteLater();
    Forms::Instance().Remove(this);
}

void Form::EndModal()
{
    if (modalLoop_)
        modalLoop_->quit();
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (event->type() == QEvent::Close) {
            event->ignore();
            CloseBox();
            return true;
        }
        // A minimized window gets a spontaneous hide; only a real hide ends a modal show.
        if (event->type() == QEvent::Hide && !event->spontaneous())
            EndModal();
    }
    return QObject::eventFilter(watched, event);
}

Forms& Forms::Instance()
{
    return AppSingleton<Forms>();
}

int Forms::Count()
{
    return int(Instance().list_.size());
}

Form* Forms::At(int index)
{
    const auto& list = Instance().list_;
    return index >= 0 && index < int(list.size()) ? list[size_t(index)] : nullptr;
}

void Forms::Add(Form* form)
{
    list_.push_back(form);
}

void Forms::Remove(Form* form)
{
    const auto it = std::find(list_.begin(), list_.end(), form);
    if (it == list_.end())
        return;
    list_.erase(it);
    if (list_.empty())
        emit LastUnloaded();
}

namespace {
DefaultForms* current = nullptr;
}

DefaultForms::DefaultForms()
{
    Q_ASSERT(!current);
    current = this;
}

DefaultForms::~DefaultForms()
{
    // Unload first, so every Form_Unload runs while all other instances still exist.
    for (auto& [type, form] : instances_)
        form->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    instances_.clear();
    current = nullptr;
}

DefaultForms& DefaultForms::Current()
{
    if (!current)
        qFatal("Orvane: a window was used with no DefaultForms alive");
    return *current;
}
