#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class QEventLoop;

// One window of the program, after the window conventions the program is designed around. The Form object is
// the instance; its window and controls exist only between Load() and Unload(), and every Load() builds them
// afresh from the design. State that must outlive an unload belongs to the Form, never to a widget.
class Form : public QObject {
    Q_OBJECT
public:
    explicit Form(QObject* parent = nullptr);
    ~Form() override;

    // Builds the window hidden, appends it to the list of open forms and runs form_load(); a loaded form
    // stays as it is.
    void Load();
    // Loads if needed, makes the window visible and brings it to the front; returns at once.
    void Show();
    // Loads if needed and shows the window in front of its owner, keeping input from every other window,
    // until it is hidden or unloaded.
    void ShowModal(Form* owner);
    // Makes the window invisible; it stays loaded and keeps its contents. A modal show returns.
    void Hide();
    // Repaints the window and its controls now, without handing control to the event loop.
    void Refresh();
    // Runs Form_Unload(), takes the form off the list, hides the window and destroys it. Safe from inside one
    // of the window's own handlers: the widgets are deleted once that handler has returned.
    void Unload();

    bool IsLoaded() const { return window_ != nullptr; }
    bool IsVisible() const { return window_ && window_->isVisible(); }
    QWidget* Window() const { return window_; }

    // A form made for one use (a browser window) deletes itself once unloaded.
    void SetDeleteOnUnload(bool on) { deleteOnUnload_ = on; }

protected:
    // Builds the window and its controls from the design, hidden.
    virtual QWidget* CreateWindow() = 0;
    // Clears the form's pointers to its controls; called when the window is destroyed.
    virtual void ForgetControls() {}
    virtual void form_load() {}
    virtual void Form_Unload() {}
    // The title bar's close box: unload, unless the window's rules say otherwise.
    virtual void CloseBox() { Unload(); }
    // Whether the window keeps its own place on the screen; every other framed window is kept inside the work
    // area.
    virtual bool PlacesItself() const { return false; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EndModal();

    QPointer<QWidget> window_;
    QEventLoop* modalLoop_ = nullptr;
    bool deleteOnUnload_ = false;
};

// The list of loaded forms in the order they were loaded. The program ends when it becomes empty.
class Forms : public QObject {
    Q_OBJECT
public:
    static Forms& Instance();
    static int Count();
    static Form* At(int index);

signals:
    // The last loaded form was unloaded; the application connects this to quit.
    void LastUnloaded();

private:
    friend class Form;
    void Add(Form* form);
    void Remove(Form* form);
    std::vector<Form*> list_;
};

// Owns the default instance of each window class, made on first use. The one object of this class lives in
// main() between the QApplication and its end, so no window outlives the application; tests make one per
// test.
class DefaultForms {
public:
    DefaultForms();
    ~DefaultForms();
    DefaultForms(const DefaultForms&) = delete;
    DefaultForms& operator=(const DefaultForms&) = delete;

    template <typename T> static T& Get()
    {
        auto& slot = Current().instances_[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_unique<T>();
        return static_cast<T&>(*slot);
    }
    // The default instance if it has been made, else null; asks without making one.
    template <typename T> static T* Find()
    {
        auto& all = Current().instances_;
        const auto it = all.find(std::type_index(typeid(T)));
        return it == all.end() ? nullptr : static_cast<T*>(it->second.get());
    }

private:
    static DefaultForms& Current();
    std::unordered_map<std::type_index, std::unique_ptr<Form>> instances_;
};
