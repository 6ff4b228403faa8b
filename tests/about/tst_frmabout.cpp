// The About window: its controls as designed, its keys, closing and reopening, the modal show over its owner,
// "&System Info..." leaving it open, the check box that writes and removes the autostart entry, what
// assistive technology is told of it, and its texts in a longer language.
#include "AccessibleChecks.h"
#include "Autostart.h"
#include "Decoration.h"
#include "Fakes.h"
#include "InstalledRegistry.h"
#include "LongerTranslation.h"
#include "Placement.h"
#include "ProgramVersion.h"
#include "ScopedVariable.h"
#include "ScriptedRegistry.h"
#include "Twips.h"
#include "frmAbout.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Members are built in the order they are declared and destroyed in reverse. The temporary folder
// must therefore come before the variable that points at it, and the registry before the scope
// that takes it; `about` comes last, so the form is first asked for when its surroundings are in
// place.
struct Fixture {
    // The user's configuration folder, where the autostart folder lies; empty, so the entry is not there.
    QTemporaryDir config;
    ScopedVariable configHome{"XDG_CONFIG_HOME", config.path().toLocal8Bit()};
    FakeServices services;
    DefaultForms forms;
    ScriptedRegistry registry; // empty: system information is unavailable
    ScopedRegistry scope{registry};
    frmAbout& about = DefaultForms::Get<frmAbout>();
};

// A window to own the About window, such as the narrow bar at the screen's left edge.
class OwnerForm : public Form {
public:
    // Only remembers the rectangle; no widget exists until CreateWindow() runs.
    explicit OwnerForm(const QRect& geometry) : geometry_(geometry) {}

protected:
    QWidget* CreateWindow() override
    {
        auto* owner = new QWidget;
        owner->setGeometry(geometry_);
        return owner;
    }

private:
    QRect geometry_;
};

// Where a window's frame lies along one axis of the screen.
QString Along(int start, int length, int ownerCentre, int screenStart, int screenLength)
{
    // The edges are tested before the centre, so a window that touches an edge is reported there
    // even if it is also centred on its owner.
    if (start == screenStart)
        return QStringLiteral("first edge");
    if (start + length == screenStart + screenLength)
        return QStringLiteral("last edge");
    // One pixel of tolerance covers integer halving: for a range starting at 0 and 60 long,
    // QRect::center() gives 29, while start + length / 2 gives 30.
    if (qAbs(start + length / 2 - ownerCentre) <= 1)
        return QStringLiteral("centred");
    return QStringLiteral("elsewhere");
}

// False when the window does not become active in time. Callers check the result before they send
// keys, because QApplication::focusWidget() is null while no window of the program has the focus.
bool ShowActive(frmAbout& about)
{
    about.Show();
    return QTest::qWaitForWindowActive(about.Window());
}

// The width a button's caption may take without touching its edges, or a check box's beside its indicator.
int CaptionRoom(const QAbstractButton* button)
{
    // A check box is a QAbstractButton too, so it has to be picked out first. The style computes
    // its contents rectangle from the option, which initFrom() fills with the widget's size and
    // state.
    if (qobject_cast<const QCheckBox*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        return button->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, button).width();
    }
    // The margin is taken off at both sides: a button 100 wide with a margin of 6 leaves 88 for
    // the caption.
    return button->width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
}

// The entry a desktop runs at login, as the About window must write it.
const QByteArray ExpectedEntry = "[Desktop Entry]\n"
                                 "Type=Application\n"
                                 "Name=Orvane\n"
                                 "Comment=Starts the Orvane launcher bar when you log in\n"
                                 "Exec=orvane\n"
                                 "Icon=orvane\n"
                                 "Terminal=false\n";

QString EntryIn(const QTemporaryDir& config)
{
    return config.filePath(QStringLiteral("autostart/orvane.desktop"));
}

// Creates the missing parent folders first, since opening a file does not. The chain stops at the
// first failure, and a short write counts as one. The file is closed when the function returns, so
// its text is there for whoever reads it next.
bool WriteFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(text) == text.size();
}
} // namespace

// Qt Test calls a slot once for each row that the slot of the same name ending in _data adds, or
// once if there is none. Tests that need the window build their own Fixture, so no row sees a
// window, entry or message left by another.
class TestFrmAbout : public QObject {
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void window();
    void tabOrder();
    void autostartShownOnOpen_data();
    void autostartShownOnOpen();
    void autostartTickedAndUnticked_data();
    void autostartTickedAndUnticked();
    void autostartFailureTold_data();
    void autostartFailureTold();
    void autostartFolder_data();
    void autostartFolder();
    void autostartForAssistiveTechnology();
    void closing_data();
    void closing();
    void sysInfoLeavesWindowOpen_data();
    void sysInfoLeavesWindowOpen();
    void modalShowOverOwnerReturnsWhenClosed_data();
    void modalShowOverOwnerReturnsWhenClosed();
    void placement_data();
    void placement();
    void buttonsForAssistiveTechnology_data();
    void buttonsForAssistiveTechnology();
    void decorationsSkipped_data();
    void decorationsSkipped();
    void longerTranslationFits_data();
    void longerTranslationFits();
};

void TestFrmAbout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("fill"); // invalid: the window's own
    QTest::addColumn<QColor>("textColour");

    // A default-constructed QColor is invalid, which makes controls() skip the colour check for
    // that row.
    const QColor none;
    const QColor black(0, 0, 0);
    QTest::newRow("picIcon") << "picIcon" << QRect(255, 240, 540, 540) << "" << QColor(192, 192, 192) << none;
    QTest::newRow("lblAppTitle") << "lblAppTitle" << QRect(975, 240, 3885, 480) << "Orvane" << none << black;
    // Built from the program's version constant, so the row need not change with each release.
    QTest::newRow("Label1") << "Label1" << QRect(975, 720, 4095, 375)
                            << QString(QStringLiteral("Version ") + QLatin1String(ProgramVersion::MajorMinor))
                            << none << none;
    QTest::newRow("lblDescription") << "lblDescription" << QRect(1065, 1125, 3885, 1170)
                                    << "A Simple little Windows 95 Helper bar" << none << black;
    // The row's tag is only a label in the test output; the object name to look up is the first
    // value, Line1_1.
    QTest::newRow("Line1(1)") << "Line1_1" << QRect(240, 2430, 5225, 15) << "" << QColor(128, 128, 128)
                              << none;
    QTest::newRow("Line1(0)") << "Line1_0" << QRect(255, 2445, 5210, 30) << "" << QColor(255, 255, 255)
                              << none;
    QTest::newRow("cmdOK") << "cmdOK" << QRect(4260, 2625, 1260, 345) << "OK" << none << none;
    QTest::newRow("cmdSysInfo") << "cmdSysInfo" << QRect(4275, 3075, 1245, 345) << "&System Info..." << none
                                << none;
    QTest::newRow("chkAutostart") << "chkAutostart" << QRect(255, 2625, 3855, 345)
                                  << "Start Orvane when I &log in" << none << none;
    QTest::newRow("lblLicence") << "lblLicence" << QRect(255, 3075, 3855, 345)
                                << "Free software: GNU GPL, version 3 or later" << none << none;
}

void TestFrmAbout::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(QColor, fill);
    QFETCH(QColor, textColour);

    Fixture f;
    f.about.Load();
    // findChild() goes by object name alone. Looking the result up in this list shows that the
    // widget found is also one of those the form's members point to.
    const QList<QWidget*> controls{f.about.picIcon,        f.about.lblAppTitle, f.about.Label1,
                                   f.about.lblDescription, f.about.Line1[1],    f.about.Line1[0],
                                   f.about.cmdOK,          f.about.cmdSysInfo,  f.about.chkAutostart,
                                   f.about.lblLicence};
    // Null when no child has that name; the check below ends the test before the pointer is used.
    auto* control = f.about.Window()->findChild<QWidget*>(name);
    QVERIFY(control);
    QVERIFY(controls.contains(control));
    QCOMPARE(control->geometry(), Twips::Rect(twips.x(), twips.y(), twips.width(), twips.height()));
    if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), text);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        QCOMPARE(button->text(), text);
    // The palette colour alone is not enough: a child widget paints its background with it only if
    // autoFillBackground is on.
    if (fill.isValid()) {
        QVERIFY(control->autoFillBackground());
        QCOMPARE(control->palette().color(QPalette::Window), fill);
    }
    if (textColour.isValid())
        QCOMPARE(control->palette().color(QPalette::WindowText), textColour);
}

void TestFrmAbout::window()
{
    Fixture f;
    f.about.Load();
    QWidget* window = f.about.Window();
    QCOMPARE(window->windowTitle(), QStringLiteral("About Orvane"));
    QCOMPARE(window->size(), Twips::Size(5655, 3645));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    // The whole type is compared because Qt::Dialog includes the bit of Qt::Window; testing with a
    // plain & would also accept other kinds of window.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(f.about.picIcon->pixmap().size(), QSize(32, 32));
    QVERIFY(f.about.cmdOK->isDefault());
    QVERIFY(!f.about.cmdSysInfo->isDefault());
    // Load() builds the window without showing it, so everything above is checked on a hidden
    // window.
    QVERIFY(!window->isVisible());
}

void TestFrmAbout::tabOrder()
{
    Fixture f;
    QVERIFY(ShowActive(f.about));
    QCOMPARE(QApplication::focusWidget(), f.about.cmdOK);
    // The steps build on each other, each key going to the widget the last one reached. The third
    // Tab returns to cmdOK, which shows that the three controls form a closed ring, and the two
    // Backtabs walk it the other way.
    const std::vector<std::pair<Qt::Key, QWidget*>> steps{{Qt::Key_Tab, f.about.cmdSysInfo},
                                                          {Qt::Key_Tab, f.about.chkAutostart},
                                                          {Qt::Key_Tab, f.about.cmdOK},
                                                          {Qt::Key_Backtab, f.about.chkAutostart},
                                                          {Qt::Key_Backtab, f.about.cmdSysInfo}};
    for (const auto& [key, next] : steps) {
        QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void TestFrmAbout::autostartShownOnOpen_data()
{
    QTest::addColumn<QByteArray>("entry"); // null: none
    QTest::addColumn<bool>("ticked");
    QTest::newRow("NoEntry") << QByteArray() << false;
    QTest::newRow("Entry") << ExpectedEntry << true;
    // The box tells whether an entry is there, not whether it is the one this program writes: a
    // different Exec line still counts as ticked.
    QTest::newRow("EntryOfAnotherHand")
        << QByteArray("[Desktop Entry]\nType=Application\nExec=orvane --lock\n") << true;
    // Spaces around the equals sign must not hide the setting from the reader, and a hidden entry
    // counts as not starting.
    QTest::newRow("HiddenEntry") << QByteArray(ExpectedEntry + "Hidden = true\n") << false;
    // Hidden counts only in the [Desktop Entry] group; here it stands in a later group, so the box
    // stays ticked.
    QTest::newRow("HiddenElsewhere") << QByteArray(ExpectedEntry + "[Desktop Action x]\nHidden=true\n")
                                     << true;
}

void TestFrmAbout::autostartShownOnOpen()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, ticked);

    Fixture f;
    // Tests for null, not empty, since null is the mark for no file. The entry has to be on disk
    // before Load(), which is when the box gets its state.
    if (!entry.isNull())
        QVERIFY(WriteFile(EntryIn(f.config), entry));
    f.about.Load();
    QCOMPARE(f.about.chkAutostart->isChecked(), ticked);
    // Showing the state changes nothing.
    QCOMPARE(QFileInfo::exists(EntryIn(f.config)), !entry.isNull());
}

void TestFrmAbout::autostartTickedAndUnticked_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Click") << "click";
    QTest::newRow("Space") << "space";
    QTest::newRow("AltL") << "alt+l";
}

void TestFrmAbout::autostartTickedAndUnticked()
{
    QFETCH(QString, action);

    Fixture f;
    QVERIFY(ShowActive(f.about));
    QCheckBox* box = f.about.chkAutostart;
    QVERIFY(!box->isChecked());
    // The same action is used twice, first to tick the box and then to untick it.
    const auto press = [&] {
        if (action == QLatin1String("click")) {
            // Aims near the left end, at the indicator. The default target is the centre of the
            // widget, which in a wide check box may lie beyond the caption, where a click does
            // nothing.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        } else if (action == QLatin1String("space")) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
        } else {
            // Sent to whatever has the focus, not to the box, so that the access key has to find
            // the box by itself.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
        }
    };
    const QString path = EntryIn(f.config);
    press();
    // Polls instead of checking once, because a press by access key takes effect only after events
    // have been processed.
    QTRY_VERIFY(QFileInfo::exists(path));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), ExpectedEntry);
    QVERIFY(box->isChecked());
    // Nothing but the entry is left in the folder: it was written under another name and renamed.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QStringLiteral("orvane.desktop")});

    // The box is ticked now, so the same press has to remove the entry again.
    press();
    QTRY_VERIFY(!QFileInfo::exists(path));
    QVERIFY(!box->isChecked());
    QVERIFY(f.services.messages.shown.empty());
    QVERIFY(f.about.IsVisible());
}

void TestFrmAbout::autostartFailureTold_data()
{
    // What stands in the way (also for root, whom no folder's mode stops), and what the box shows afterwards.
    QTest::addColumn<bool>("ticking");
    QTest::addColumn<QString>("told");
    // Ticking has to create the entry in a folder named autostart, which cannot be made where a
    // file of that name stands.
    QTest::newRow("AutostartIsAFile")
        << true << "Orvane cannot be set to start when you log in: %1 could not be written";
    QTest::newRow("EntryIsAFolder") << false
                                    << "Orvane will still start when you log in: %1 could not be removed";
}

void TestFrmAbout::autostartFailureTold()
{
    QFETCH(bool, ticking);
    // Still holds %1, which is replaced by the entry's path only when the message is compared.
    QFETCH(QString, told);

    Fixture f;
    const QString path = EntryIn(f.config);
    // To tick, a plain file takes the folder's place. To untick, a file is written below the
    // entry's own path, which turns orvane.desktop into a folder: it exists, so the box opens
    // ticked, and it is not empty, so removing it fails.
    if (ticking)
        QVERIFY(WriteFile(f.config.filePath(QStringLiteral("autostart")), "not a folder"));
    else
        QVERIFY(WriteFile(path + QStringLiteral("/inside"), "a folder that cannot simply be removed"));
    QVERIFY(ShowActive(f.about));
    // The start is the opposite of what is asked: unticked when the click is to tick, ticked when
    // it is to untick. The same comparison at the end shows that the box went back.
    QCOMPARE(f.about.chkAutostart->isChecked(), !ticking);
    QTest::mouseClick(f.about.chkAutostart, Qt::LeftButton, {},
                      QPoint(8, f.about.chkAutostart->height() / 2));

    QTRY_COMPARE(int(f.services.messages.shown.size()), 1);
    const auto& message = f.services.messages.shown.back();
    QCOMPARE(message.title, QStringLiteral("Orvane"));
    // Only the start is compared, up to the opening parenthesis, because the reason that follows
    // comes from the system and may differ.
    QVERIFY2(message.text.startsWith(told.arg(QDir::toNativeSeparators(path)) + QStringLiteral(" (")),
             qPrintable(message.text));
    // The reason is there, not only the parentheses.
    QVERIFY2(!message.text.endsWith(QStringLiteral("().")), qPrintable(message.text));
    // The box shows what is so, not what was asked.
    QCOMPARE(f.about.chkAutostart->isChecked(), !ticking);
}

void TestFrmAbout::autostartFolder_data()
{
    QTest::addColumn<QByteArray>("configHome"); // null: unset
    QTest::addColumn<QString>("entry");
    const QString home = QDir::homePath();
    // Only the path is worked out, so the folder need not exist.
    QTest::newRow("Given") << QByteArray("/somewhere/config") << "/somewhere/config/autostart/orvane.desktop";
    QTest::newRow("Unset") << QByteArray() << home + QStringLiteral("/.config/autostart/orvane.desktop");
    // QByteArray("") is empty but not null, so the variable is set to nothing here, unlike in the
    // row above, where it is unset.
    QTest::newRow("Empty") << QByteArray("") << home + QStringLiteral("/.config/autostart/orvane.desktop");
    // The base directory rules ignore a relative path.
    QTest::newRow("Relative") << QByteArray("config")
                              << home + QStringLiteral("/.config/autostart/orvane.desktop");
}

void TestFrmAbout::autostartFolder()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QString, entry);
    // Null becomes nullopt, which stands for an unset variable. There is no Fixture here, because
    // that would point the variable at its own temporary folder.
    const ScopedVariable variable("XDG_CONFIG_HOME",
                                  configHome.isNull() ? std::nullopt : std::optional(configHome));
    QCOMPARE(Autostart::EntryPath(), entry);
}

void TestFrmAbout::autostartForAssistiveTechnology()
{
    Fixture f;
    QVERIFY(ShowActive(f.about));
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(f.about.chkAutostart);
    QVERIFY(seen);
    QCOMPARE(seen->role(), QAccessible::CheckBox);
    // The ampersand of "&log in" marks the access key and must not turn up in the spoken name.
    QCOMPARE(seen->text(QAccessible::Name), QStringLiteral("Start Orvane when I log in"));
    QVERIFY(seen->state().focusable);
    QVERIFY(!seen->state().checked);
    QVERIFY(ReachedByTab(f.about.Window(), f.about.chkAutostart));
}

void TestFrmAbout::closing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("OkClicked") << "click";
    QTest::newRow("EnterOnOk") << "enter";
    QTest::newRow("Escape") << "escape";
    // Two steps, separated by a space: Tab moves the focus off cmdOK, then Escape has to close the
    // window from there as well.
    QTest::newRow("EscapeWithFocusOnSysInfo") << "tab escape";
    QTest::newRow("CloseBox") << "close";
}

void TestFrmAbout::closing()
{
    QFETCH(QString, action);

    Fixture f;
    QVERIFY(ShowActive(f.about));
    // A QPointer turns null when its widget is deleted, which a plain pointer would not show.
    QPointer<QWidget> window = f.about.Window();
    for (const QString& step : action.split(QLatin1Char(' '))) {
        // Asked for afresh at each step, since a Tab in the step before has moved the focus.
        QWidget* focus = QApplication::focusWidget();
        if (step == QLatin1String("click"))
            QTest::mouseClick(f.about.cmdOK, Qt::LeftButton);
        else if (step == QLatin1String("enter"))
            QTest::keyClick(focus, Qt::Key_Return);
        else if (step == QLatin1String("escape"))
            QTest::keyClick(focus, Qt::Key_Escape);
        else if (step == QLatin1String("tab"))
            QTest::keyClick(focus, Qt::Key_Tab);
        else if (step == QLatin1String("close"))
            window->close();
    }
    QVERIFY(!f.about.IsLoaded());
    QCOMPARE(Forms::Count(), 0);
    QVERIFY(f.services.messages.shown.empty());
    // The form counts as unloaded at once, but its widget may be deleted only when the event loop
    // runs, so this waits.
    QTRY_VERIFY(window.isNull());

    // The next opening builds it anew.
    QVERIFY(ShowActive(f.about));
    QVERIFY(f.about.cmdOK);
    // Also after the row that left the focus on cmdSysInfo: the new window starts on cmdOK again.
    QCOMPARE(QApplication::focusWidget(), f.about.cmdOK);
    QCOMPARE(Forms::Count(), 1);
}

void TestFrmAbout::sysInfoLeavesWindowOpen_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Click") << "click";
    QTest::newRow("AltS") << "alt+s";
    QTest::newRow("EnterWithFocusOnSysInfo") << "enter";
}

void TestFrmAbout::sysInfoLeavesWindowOpen()
{
    QFETCH(QString, action);

    Fixture f;
    QVERIFY(ShowActive(f.about));
    int visibleWhileShown = 0;
    // Adds one for each message during which the About window is visible, so the count has to keep
    // step with the attempts: 1 after the first, 2 after the second.
    f.services.messages.whileShown = [&] { visibleWhileShown += f.about.IsVisible() ? 1 : 0; };
    // The second round shows that the button still works after its message has been closed.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        if (action == QLatin1String("click")) {
            QTest::mouseClick(f.about.cmdSysInfo, Qt::LeftButton);
        } else if (action == QLatin1String("alt+s")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        } else {
            // Return has to press the focused button. If it went to the default button, cmdOK, the
            // window would close and no message would come.
            f.about.cmdSysInfo->setFocus();
            QTest::keyClick(f.about.cmdSysInfo, Qt::Key_Return);
        }
        // An access key presses its button the way a click does, after the button has shown itself pressed.
        QTRY_COMPARE(int(f.services.messages.shown.size()), attempt);
        QCOMPARE(f.services.messages.shown.back().text, frmAbout::UnavailableMessage());
        QCOMPARE(visibleWhileShown, attempt);
        QVERIFY(f.about.IsVisible());
    }
    // Each attempt looked for the program afresh in both places.
    QCOMPARE(f.registry.opens.size(), size_t(4));
}

void TestFrmAbout::modalShowOverOwnerReturnsWhenClosed_data()
{
    // The owner's geometry as a share of the screen's, in per cent; where the About window's frame then lies.
    QTest::addColumn<QRect>("ownerPerCent");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("vertical");

    // On a screen 1000 wide the owner is 50 wide with its centre near 25. A frame 381 wide centred
    // there would start about 165 pixels left of the screen, so it is expected at the first edge.
    QTest::newRow("BarAtLeftEdge") << QRect(0, 0, 5, 70) << "first edge"
                                   << "centred";
    QTest::newRow("OwnerMidScreen") << QRect(30, 30, 40, 40) << "centred"
                                    << "centred";
    // On a screen 1000 wide the owner's centre is near 950, so a centred frame 381 wide would end
    // near 1140. It is expected to be moved back until it ends at 1000.
    QTest::newRow("OwnerAtBottomRight") << QRect(90, 90, 10, 10) << "last edge"
                                        << "last edge";
}

void TestFrmAbout::modalShowOverOwnerReturnsWhenClosed()
{
    QFETCH(QRect, ownerPerCent);
    QFETCH(QString, horizontal);
    QFETCH(QString, vertical);

    Fixture f;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Multiplies before dividing: 800 * 5 / 100 is 40, while 5 / 100 on its own would be 0 in
    // integers.
    const auto share = [](int length, int perCent) { return length * perCent / 100; };
    OwnerForm owner(QRect(screen.x() + share(screen.width(), ownerPerCent.x()),
                          screen.y() + share(screen.height(), ownerPerCent.y()),
                          share(screen.width(), ownerPerCent.width()),
                          share(screen.height(), ownerPerCent.height())));
    owner.Show();
    QVERIFY(QTest::qWaitForWindowExposed(owner.Window()));

    QRect frame;
    QWidget* modal = nullptr;
    // Must be queued before ShowModal(), which does not return until the window closes; the timer
    // fires in the event loop that runs meanwhile. The frame and the modal widget are noted here
    // because the window is gone afterwards, and the Escape is what lets the call return.
    QTimer::singleShot(0, &owner, [&] {
        frame = f.about.Window()->frameGeometry();
        modal = QApplication::activeModalWidget();
        QTest::keyClick(f.about.Window(), Qt::Key_Escape);
    });
    f.about.Load();
    // Kept for comparing addresses only; the widget must not be used after ShowModal() returns.
    QWidget* window = f.about.Window();
    f.about.ShowModal(&owner);

    // The show returned because the window was closed, and it was modal while it was up.
    QCOMPARE(modal, window);
    QVERIFY(!f.about.IsLoaded());
    // The one form still loaded is the owner.
    QCOMPARE(Forms::Count(), 1);
    QVERIFY2(screen.contains(frame), "the About window lies wholly on the screen");
    const QRect ownerFrame = owner.Window()->frameGeometry();
    QCOMPARE(Along(frame.x(), frame.width(), ownerFrame.center().x(), screen.x(), screen.width()),
             horizontal);
    QCOMPARE(Along(frame.y(), frame.height(), ownerFrame.center().y(), screen.y(), screen.height()),
             vertical);
    owner.Unload();
}

void TestFrmAbout::placement_data()
{
    // What a single offscreen screen cannot show: a panel's share of the screen, a second screen, a window
    // larger than the screen.
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("topLeft");

    const QSize about(381, 247);
    // Centred on the owner, the frame would start at negative coordinates both ways; it is held to
    // the screen's usable area, which starts at 40 below the panel.
    QTest::newRow("BelowAPanel") << QRect(0, 0, 60, 60) << about << QRect(0, 40, 1280, 984) << QPoint(0, 40);
    // Down the screen, the owner's centre is 349, and 349 - 247 / 2 gives 226. Across, centring
    // would give 1119, which lies on the first screen, so the result is held to 1280.
    QTest::newRow("SecondScreen") << QRect(1280, 0, 60, 700) << about << QRect(1280, 0, 1024, 768)
                                  << QPoint(1280, 226);
    // An empty rectangle stands for no owner. The screen's centre is (639, 511), and taking off
    // half the frame, 190 and 123, gives (449, 388).
    QTest::newRow("NoOwnerCentresOnScreen")
        << QRect() << about << QRect(0, 0, 1280, 1024) << QPoint(449, 388);
    // The frame cannot fit, and the top left corner wins: lining up the right edges instead would
    // put its start at 1280 - 1400 = -120.
    QTest::newRow("LargerThanScreenTopLeft")
        << QRect(0, 0, 60, 60) << QSize(1400, 1100) << QRect(0, 0, 1280, 1024) << QPoint(0, 0);
}

void TestFrmAbout::placement()
{
    QFETCH(QRect, owner);
    QFETCH(QSize, frame);
    QFETCH(QRect, screen);
    QFETCH(QPoint, topLeft);
    QCOMPARE(CentredOnScreen(owner, frame, screen), topLeft);
}

void TestFrmAbout::buttonsForAssistiveTechnology_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("cmdOK") << "cmdOK"
                           << "OK";
    QTest::newRow("cmdSysInfo") << "cmdSysInfo"
                                << "System Info...";
}

void TestFrmAbout::buttonsForAssistiveTechnology()
{
    QFETCH(QString, name);
    QFETCH(QString, spoken);

    Fixture f;
    QVERIFY(ShowActive(f.about));
    // Asking for a QPushButton also makes the lookup fail if the control of that name is of
    // another type.
    auto* button = f.about.Window()->findChild<QPushButton*>(name);
    QVERIFY(button);
    // Returns a description of what is wrong, empty when nothing is, so that a failure can print
    // the reason.
    const QString problem = NotANamedPushButton(button, spoken);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(QAccessible::queryAccessibleInterface(button)->state().focusable);
    QVERIFY2(ReachedByTab(f.about.Window(), button), qPrintable(name));
}

void TestFrmAbout::decorationsSkipped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("picIcon") << "picIcon";
    QTest::newRow("Line1(1)") << "Line1_1";
    QTest::newRow("Line1(0)") << "Line1_0";
}

void TestFrmAbout::decorationsSkipped()
{
    QFETCH(QString, name);

    Fixture f;
    QVERIFY(ShowActive(f.about));
    auto* picture = f.about.Window()->findChild<QWidget*>(name);
    QVERIFY(picture);
    // The picture is visible to the eye while its accessible state below says invisible; together
    // they show that only assistive technology passes over it.
    QVERIFY(picture->isVisible());
    QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(picture);
    QVERIFY(seen);
    QVERIFY(seen->state().invisible);
    QVERIFY(!seen->state().focusable);
    QCOMPARE(picture->focusPolicy(), Qt::NoFocus);
}

void TestFrmAbout::longerTranslationFits_data()
{
    // How much longer than English the translation runs, in per cent, and whether the longer part comes
    // first; which text; its English.
    QTest::addColumn<int>("stretch");
    QTest::addColumn<bool>("addedBefore");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("english");

    // Each text has to match the source text exactly, with its ampersand and %1, since
    // LongerTranslation.Of() is applied to it to work out what the window should show.
    const std::vector<std::pair<const char*, QString>> texts{
        {"title", QStringLiteral("About Orvane")},
        {"Label1", QStringLiteral("Version %1")},
        {"lblDescription", QStringLiteral("A Simple little Windows 95 Helper bar")},
        {"cmdOK", QStringLiteral("OK")},
        {"cmdSysInfo", QStringLiteral("&System Info...")},
        {"chkAutostart", QStringLiteral("Start Orvane when I &log in")},
        {"lblLicence", QStringLiteral("Free software: GNU GPL, version 3 or later")},
        {"message", QStringLiteral("No system information program was found; looked for: %1.")},
    };
    // At 50 per cent "OK" gains one letter after it; at 200 it gains four in front. The long word
    // in front pushes the access key towards the end of the caption, where shortening may cut it
    // off.
    const std::vector<std::pair<int, bool>> languages{{LongerTranslation::GermanStretch, false}, {200, true}};
    // Two languages by eight texts make 16 rows.
    for (const auto& [stretch, before] : languages) {
        for (const auto& [what, english] : texts)
            QTest::addRow("%s longer by %d%%%s", what, stretch, before ? " in front" : "")
                << stretch << before << QString::fromLatin1(what) << english;
    }
}

void TestFrmAbout::longerTranslationFits()
{
    QFETCH(int, stretch);
    QFETCH(bool, addedBefore);
    QFETCH(QString, what);
    QFETCH(QString, english);

    // Installed before the window is built, so that its texts are asked for in this language.
    // Being declared before the Fixture, it is also removed only after the Fixture is gone.
    const LongerTranslation language(stretch, addedBefore ? LongerTranslation::Added::Before
                                                          : LongerTranslation::Added::After);
    // Without the extracted texts everything would stay English, so the test stops here with the
    // reason.
    QVERIFY2(LongerTranslation::Problem().isEmpty(), qPrintable(LongerTranslation::Problem()));
    Fixture f;
    // The version, or the programs looked for, are filled in after translation.
    const QString filledIn = what == QLatin1String("message")
                                 ? frmAbout::SysInfoProgramsLookedFor().join(QStringLiteral(", "))
                                 : QLatin1String(ProgramVersion::MajorMinor);
    // The stretch is measured on the text with its placeholder: "Version %1" has 10 characters and
    // gains 5 letters at 50 per cent, whatever the version is. Texts without %1 skip arg(), which
    // would warn about a missing placeholder.
    const QString translated =
        english.contains(QStringLiteral("%1")) ? language.Of(english).arg(filledIn) : language.Of(english);
    QVERIFY(ShowActive(f.about));
    QWidget* window = f.about.Window();
    if (what == QLatin1String("title")) {
        QCOMPARE(window->windowTitle(), translated);
    } else if (what == QLatin1String("message")) {
        QTest::mouseClick(f.about.cmdSysInfo, Qt::LeftButton);
        QTRY_COMPARE(int(f.services.messages.shown.size()), 1);
        QCOMPARE(f.services.messages.shown.back().text, translated);
    } else if (auto* label = window->findChild<QLabel*>(what)) {
        QCOMPARE(label->text(), translated);
        // A wrapping label takes more lines when its text grows, so its height is the limit; a
        // single-line label can only run out of width.
        if (label->wordWrap())
            QVERIFY(label->heightForWidth(label->width()) <= label->height());
        else
            QVERIFY(label->sizeHint().width() <= label->width());
    } else {
        auto* button = window->findChild<QAbstractButton*>(what);
        QVERIFY(button);
        // What is shown stays inside the button; what is cut off is in the tooltip, and a screen reader says
        // it all. The access key still presses the button.
        QVERIFY2(button->fontMetrics().horizontalAdvance(WithoutAccessKey(button->text())) <=
                     CaptionRoom(button),
                 qPrintable(button->text()));
        // Compared with the whole translation, not with button->text(), which may have been
        // shortened to fit.
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                 WithoutAccessKey(translated));
        // The tooltip is required only where the caption was shortened.
        if (button->text() != translated)
            QCOMPARE(button->toolTip(), WithoutAccessKey(translated));
        // Taken from the full translation, because a shortened caption may have lost its
        // ampersand. For "OK", which has none, both sides are empty.
        QCOMPARE(button->shortcut(), QKeySequence::mnemonic(translated));
    }
}

// Supplies main() with the application object that widgets need. The moc output is included below
// because a class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestFrmAbout)
#include "tst_frmabout.moc"
