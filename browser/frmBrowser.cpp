#include "frmBrowser.h"

#include "MessageService.h"
#include "SharpPictures.h"
#include "Twips.h"
#include "WebView.h"
#include "WebViewFactory.h"
#include "WindowKinds.h"

#include <QAction>
#include <QBitmap>
#include <QComboBox>
#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <functional>

namespace {
// The window, in twips: client area and its designed top-left corner on the screen, where a new window opens
// unless another browser window is there already.
constexpr int FormLeft = 2175;
constexpr int FormTop = 1950;
constexpr int ClientWidth = 5235;
constexpr int ClientHeight = 5145;

constexpr int ToolBarHeight = 540;
constexpr int AddressAreaTop = 540;
constexpr int AddressAreaHeight = 675;
constexpr QRect LabelTwips{45, 60, 3075, 255};
constexpr QRect AddressBoxTwips{45, 300, 3795, 315};
// Where the load moves the address box: this left, and this far under the label.
constexpr int AddressBoxLeft = 50;
constexpr int AddressBoxGap = 15;
constexpr QRect WebViewTwips{0, 1320, 5175, 3855};
// What the resize rule leaves free right of the address box and the view, and under the view.
constexpr int ResizeMargin = 100;
constexpr int TimerInterval = 5;

// Toolbar buttons are sized in hundredths of a millimetre, 2540 to the inch.
constexpr int HimetricToTwips(int himetric)
{
    return (himetric * 1440 + 1270) / 2540;
}
constexpr int ButtonWidthHimetric = 820;
constexpr int ButtonHeightHimetric = 794;
constexpr int PictureSize = 24;
const QColor MaskColor(192, 192, 192);

struct ToolButton {
    const char* key; // also the tooltip, translated
    QString picture;
    // The key that does what the button does, from anywhere in the window; none where empty.
    QKeySequence shortcut;
};
const std::array<ToolButton, 6> ToolButtons{{
    {QT_TRANSLATE_NOOP("frmBrowser", "Back"), QStringLiteral(":/pictures/back.bmp"),
     QKeySequence(Qt::ALT | Qt::Key_Left)},
    {QT_TRANSLATE_NOOP("frmBrowser", "Forward"), QStringLiteral(":/pictures/forward.bmp"),
     QKeySequence(Qt::ALT | Qt::Key_Right)},
    {QT_TRANSLATE_NOOP("frmBrowser", "Stop"), QStringLiteral(":/pictures/stop.bmp"), QKeySequence()},
    {QT_TRANSLATE_NOOP("frmBrowser", "Refresh"), QStringLiteral(":/pictures/refresh.bmp"),
     QKeySequence(Qt::Key_F5)},
    {QT_TRANSLATE_NOOP("frmBrowser", "Home"), QStringLiteral(":/pictures/home.bmp"), QKeySequence()},
    {QT_TRANSLATE_NOOP("frmBrowser", "Search"), QStringLiteral(":/pictures/search.bmp"), QKeySequence()},
}};
// The window's own keys: close it, and go to the address box with its text selected.
const QKeySequence CloseKey(Qt::CTRL | Qt::Key_W);
const QKeySequence AddressKey(Qt::CTRL | Qt::Key_L);

// Draws the style's focus frame over a widget that has the keyboard focus, after the widget has drawn itself:
// a tool bar's flat button shows its focus hardly at all, so Tab would seem to go nowhere.
class FocusOutline : public QObject {
public:
    explicit FocusOutline(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || !widget || !widget->hasFocus())
            return QObject::eventFilter(watched, event);
        // The widget's own drawing first, then the frame over it, within the same paint.
        static_cast<QObject*>(widget)->event(event);
        QStyleOptionFocusRect frame;
        frame.initFrom(widget);
        // Styles draw the frame only for a focus the keyboard moved; here it is drawn whichever way it came.
        frame.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
        frame.backgroundColor = widget->palette().color(QPalette::Button);
        QPainter painter(widget);
        widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, widget);
        return true;
    }
};

QRect Rect(const QRect& twips)
{
    return Twips::Rect(twips.x(), twips.y(), twips.width(), twips.height());
}
} // namespace

frmBrowser* frmBrowser::OpenNew(const QString& address)
{
    auto* browser = new frmBrowser;
    browser->SetDeleteOnUnload(true);
    browser->StartingAddress = address;
    browser->Show();
    // A window that could not be made has unloaded itself and is on its way out.
    return browser->IsLoaded() ? browser : nullptr;
}

QWidget* frmBrowser::CreateWindow()
{
    auto* window = NewOffTaskBarWindow();
    window->setWindowTitle(tr("Browse the Web"));
    window->resize(Twips::Size(ClientWidth, ClientHeight));
    window->move(CascadePosition(Twips::Point(FormLeft, FormTop), OpenWindowPositions(),
                                 window->style()->pixelMetric(QStyle::PM_TitleBarHeight)));

    CreateToolBar(window);
    CreateAddressArea(window);
    CreateWindowKeys(window);

    viewError_.clear();
    brwWebBrowser = WebViews::Factory().Create(window, &viewError_);
    if (brwWebBrowser) {
        QWidget* view = brwWebBrowser->Widget();
        view->setGeometry(Rect(WebViewTwips));
        // The view may outlive this form by a moment while the window is being deleted.
        const QPointer<frmBrowser> self(this);
        brwWebBrowser->SetEvents({[self](const QString& URL) {
                                      if (self)
                                          self->brwWebBrowser_NavigateComplete(URL);
                                  },
                                  [self] {
                                      if (self)
                                          self->brwWebBrowser_DownloadComplete();
                                  }});
        // First in the tab order, so it has the focus when the window opens; the address box comes next.
        QWidget::setTabOrder(view, cboAddress);
        view->setFocus();
    }

    timTimer = new QTimer(window);
    timTimer->setInterval(TimerInterval);
    connect(timTimer, &QTimer::timeout, this, [this] { timTimer_Timer(); });
    return window;
}

void frmBrowser::CreateToolBar(QWidget* window)
{
    tbToolBar = new QToolBar(window);
    tbToolBar->setGeometry(Twips::Rect(0, 0, ClientWidth, ToolBarHeight));
    tbToolBar->setMovable(false);
    tbToolBar->setFloatable(false);
    tbToolBar->setIconSize(QSize(PictureSize, PictureSize));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    imlIcons.clear();
    auto* outline = new FocusOutline(tbToolBar);
    for (const ToolButton& button : ToolButtons) {
        const QPixmap picture = ListPicture(QPixmap(button.picture));
        imlIcons.append(picture);

        const QString caption = tr(button.key);
        QAction* action = tbToolBar->addAction(ToolIcon(picture, button.picture), QString());
        // The key picks what the button does in every language.
        action->setData(QLatin1String(button.key));
        // The window's context: the key works wherever in the window the focus is, the page included.
        action->setShortcut(button.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(caption);
        // Without its picture a button would be an empty square; show its caption instead.
        if (picture.isNull())
            action->setText(caption);
        if (auto* widget = qobject_cast<QToolButton*>(tbToolBar->widgetForAction(action))) {
            widget->setFixedSize(
                Twips::Size(HimetricToTwips(ButtonWidthHimetric), HimetricToTwips(ButtonHeightHimetric)));
            if (picture.isNull())
                widget->setToolButtonStyle(Qt::ToolButtonTextOnly);
            // A picture says nothing to a screen reader: the button is called what its tooltip says. The tool
            // bar keeps its buttons out of the focus chain; Tab reaches them here, a click still leaves the
            // focus where it was.
            widget->setAccessibleName(caption);
            widget->setFocusPolicy(Qt::TabFocus);
            widget->installEventFilter(outline);
        }
    }
    connect(tbToolBar, &QToolBar::actionTriggered, this,
            [this](QAction* Button) { tbToolBar_ButtonClick(Button); });
}

void frmBrowser::CreateWindowKeys(QWidget* window)
{
    const auto addKey = [this, window](const QKeySequence& key, const std::function<void()>& run) {
        auto* action = new QAction(window);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        connect(action, &QAction::triggered, this, run);
    };
    // As the title bar's close box does.
    addKey(CloseKey, [this] {
        if (Window())
            Window()->close();
    });
    addKey(AddressKey, [this] {
        if (!cboAddress)
            return;
        cboAddress->setFocus(Qt::ShortcutFocusReason);
        cboAddress->lineEdit()->selectAll();
    });
}

QPoint frmBrowser::CascadePosition(QPoint designed, const QList<QPoint>& taken, int step)
{
    QPoint position = designed;
    // Each window taken moves the new one on at most once, so this ends.
    for (qsizetype round = 0; round < taken.size() && taken.contains(position); ++round)
        position += QPoint(step, step);
    return position;
}

QList<QPoint> frmBrowser::OpenWindowPositions() const
{
    QList<QPoint> positions;
    for (int i = 0; i < Forms::Count(); ++i) {
        const auto* browser = qobject_cast<const frmBrowser*>(Forms::At(i));
        if (browser && browser != this && browser->Window())
            positions << browser->Window()->pos();
    }
    return positions;
}

QIcon frmBrowser::ToolIcon(const QPixmap& picture, const QString& path)
{
    QIcon icon(picture);
    // The same picture drawn at twice the size, for screens of two device pixels to a pixel, where the 1x
    // picture would be blown up and blurred.
    QPixmap doubled = ListPicture(QPixmap(DoubleSizePath(path)));
    if (!doubled.isNull()) {
        doubled.setDevicePixelRatio(2);
        icon.addPixmap(doubled);
    }
    return icon;
}

QPixmap frmBrowser::ListPicture(QPixmap picture)
{
    if (!picture.isNull())
        picture.setMask(picture.createMaskFromColor(MaskColor, Qt::MaskInColor));
    return picture;
}

void frmBrowser::CreateAddressArea(QWidget* window)
{
    picAddress = new QWidget(window);
    picAddress->setGeometry(Twips::Rect(0, AddressAreaTop, ClientWidth, AddressAreaHeight));

    lblAddress = new QLabel(tr("&Address:"), picAddress);
    lblAddress->setGeometry(Rect(LabelTwips));

    cboAddress = new QComboBox(picAddress);
    cboAddress->setEditable(true);
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    // Addresses are taken exactly as typed: no completion from the list.
    cboAddress->setCompleter(nullptr);
    // Qt would pick a list entry that equals the typed text when typing ends (Enter or leaving the box) and
    // report it as chosen; here only a pick from the list or Enter navigates.
    disconnect(cboAddress->lineEdit(), &QLineEdit::editingFinished, cboAddress, nullptr);
    cboAddress->setGeometry(Rect(AddressBoxTwips));
    cboAddress->setEditText(tr("Loading"));
    lblAddress->setBuddy(cboAddress);
    // The box's text field, where the typing goes, is called what its label says; the box itself is labelled
    // through the buddy.
    cboAddress->lineEdit()->setAccessibleName(QString(lblAddress->text()).remove(QLatin1Char('&')));
    connect(cboAddress, &QComboBox::activated, this, [this] { cboAddress_Click(); });
    // Enter and keypad Enter reach the line edit by Qt's routing or through the box, which hands keys on by a
    // direct call no event filter sees; returnPressed comes either way. The box's own answer to it would pick
    // a list entry that matches the text but for letter case.
    disconnect(cboAddress->lineEdit(), &QLineEdit::returnPressed, cboAddress, nullptr);
    connect(cboAddress->lineEdit(), &QLineEdit::returnPressed, this, [this] { cboAddress_KeyPress(13); });
}

void frmBrowser::ForgetControls()
{
    // The widgets go with the window; nothing of them is touched here, as they may already be gone.
    tbToolBar = nullptr;
    picAddress = nullptr;
    lblAddress = nullptr;
    cboAddress = nullptr;
    brwWebBrowser = nullptr;
    timTimer = nullptr;
    imlIcons.clear();
    SuppressNavigate = false;
}

void frmBrowser::form_load()
{
    if (!brwWebBrowser) {
        ShowMessage(tr("The web browser cannot be opened, because its web engine could not be loaded.\n\n%1")
                        .arg(viewError_));
        Unload();
        return;
    }
    Show();
    tbToolBar->repaint();
    Form_Resize();
    cboAddress->move(Twips::Point(AddressBoxLeft,
                                  Twips::FromPixels(lblAddress->y() + lblAddress->height()) + AddressBoxGap));
    if (StartingAddress.isEmpty())
        return;
    cboAddress->setEditText(StartingAddress);
    cboAddress->addItem(cboAddress->currentText());
    timTimer->start();
    brwWebBrowser->Navigate(StartingAddress);
}

bool frmBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Window() && event->type() == QEvent::Resize) {
        // The toolbar and the address area are aligned to the top: they span the client width.
        const int width = Window()->width();
        tbToolBar->resize(width, tbToolBar->height());
        picAddress->resize(width, picAddress->height());
        Form_Resize();
    }
    return Form::eventFilter(watched, event);
}

void frmBrowser::Form_Resize()
{
    if (!Window() || !cboAddress)
        return;
    const int scaleWidth = Twips::FromPixels(Window()->width());
    const int scaleHeight = Twips::FromPixels(Window()->height());
    // In a window too small for the rule a size would fall below zero; it becomes zero instead.
    const int width = std::max(0, scaleWidth - ResizeMargin);
    cboAddress->resize(Twips::ToPixels(width), cboAddress->height());
    if (!brwWebBrowser)
        return;
    const int addressBottom = Twips::FromPixels(picAddress->y() + picAddress->height());
    const int height = std::max(0, scaleHeight - addressBottom - ResizeMargin);
    brwWebBrowser->Widget()->resize(Twips::ToPixels(width), Twips::ToPixels(height));
}

void frmBrowser::brwWebBrowser_NavigateComplete(const QString& URL)
{
    Q_UNUSED(URL); // the view's own address is what counts
    if (!brwWebBrowser)
        return;
    SetCaption(brwWebBrowser->LocationName());
    const QString location = brwWebBrowser->LocationURL();
    const int found = cboAddress->findText(location, Qt::MatchExactly | Qt::MatchCaseSensitive);
    SuppressNavigate = true;
    if (found >= 0)
        cboAddress->removeItem(found);
    cboAddress->insertItem(0, location);
    SelectEntry(0);
    SuppressNavigate = false;
}

void frmBrowser::brwWebBrowser_DownloadComplete()
{
    if (brwWebBrowser)
        SetCaption(brwWebBrowser->LocationName());
}

void frmBrowser::cboAddress_Click()
{
    if (SuppressNavigate || !brwWebBrowser)
        return;
    timTimer->start();
    brwWebBrowser->Navigate(cboAddress->currentText());
}

void frmBrowser::cboAddress_KeyPress(int KeyAscii)
{
    if (KeyAscii == 13)
        cboAddress_Click();
}

void frmBrowser::timTimer_Timer()
{
    if (!brwWebBrowser)
        return;
    if (brwWebBrowser->Busy()) {
        SetCaption(tr("Working..."));
    } else {
        timTimer->stop();
        SetCaption(brwWebBrowser->LocationName());
    }
}

void frmBrowser::tbToolBar_ButtonClick(QAction* Button)
{
    if (!brwWebBrowser || !Button)
        return;
    timTimer->start();
    const QString key = Button->data().toString();
    if (key == QLatin1String("Back")) {
        brwWebBrowser->GoBack();
    } else if (key == QLatin1String("Forward")) {
        brwWebBrowser->GoForward();
    } else if (key == QLatin1String("Refresh")) {
        brwWebBrowser->Refresh();
    } else if (key == QLatin1String("Home")) {
        // The view's own home page, not the address the Web menu opens.
        brwWebBrowser->GoHome();
    } else if (key == QLatin1String("Search")) {
        brwWebBrowser->GoSearch();
    } else if (key == QLatin1String("Stop")) {
        timTimer->stop();
        brwWebBrowser->Stop();
        SetCaption(brwWebBrowser->LocationName());
    }
}

void frmBrowser::SelectEntry(int index)
{
    cboAddress->setCurrentIndex(index);
    cboAddress->setEditText(cboAddress->itemText(index));
    // Qt reports only the user's picks; a selection made here raises the event all the same.
    cboAddress_Click();
}

void frmBrowser::SetCaption(const QString& caption)
{
    if (Window())
        Window()->setWindowTitle(caption);
}
