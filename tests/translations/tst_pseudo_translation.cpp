/*
 * Loads a pseudo-translation once, then gives each test fresh fake services, default forms and a
 * table of two stored buttons. One test shows a window per data row, walks its widgets and gathers
 * the texts that lack the opening mark, so a single failure lists them together. The other drives
 * frmcust into refusing a button and opening a file picker, and checks what the fakes recorded.
 * Module1 holds shared static state, which is why init() and cleanup() both reset it.
 */
#include "AppInfo.h"
#include "FakeWebView.h"
#include "Fakes.h"
#include "Form.h"
#include "LockScreen.h"
#include "Module1.h"
#include "ScopedValue.h"
#include "ScriptedInputGrab.h"
#include "UnloadAllForms.h"
#include "frmAbout.h"
#include "frmBrowser.h"
#include "frmMain.h"
#include "frmSplash.h"
#include "frmchngpass.h"
#include "frmcode.h"
#include "frmcust.h"
#include "frmmod.h"
#include "frmuser.h"
#include "screenlock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>
#include <QTranslator>

#include <optional>

using namespace Qt::StringLiterals;

// Every window shown under a pseudo-translation, in which each translated text reads ⟦text⟧: a text a user
// can see or hear without the marks never went through the translation system.
class TestPseudoTranslation : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each data row, not just each test function, so one
    // window's state does not reach the next.
    void init();
    void cleanup();
    void everyWindowShowsOnlyTranslatedTexts_data();
    void everyWindowShowsOnlyTranslatedTexts();
    void messagesAndPickerAreTranslated();

private:
    // installTranslator() does not take ownership, so the translator has to live as long as the
    // tests use it.
    QTranslator pseudo_;
    // Optional members, so that their lifetime runs from init() to cleanup() instead of spanning
    // the whole run.
    std::optional<FakeServices> services_;
    std::optional<DefaultForms> forms_;
    ScriptedInputGrab grab_;
    std::optional<Lock::ScopedInputGrab> grabScope_;
    std::optional<ScopedValue<int>> cheapHashing_;
};

namespace {
// What the user stored and the program's own name are shown as they are, in every language.
const QStringList UserCaptions = {u"Mail"_s, u"Notes & Plans"_s};
// Paired by index with the captions: init() copies entry i of both lists to button i, so the lists
// must be equally long.
const QStringList UserCommands = {u"/usr/bin/mail-client --new"_s, u"/usr/bin/editor plans.txt"_s};

// An empty text passes, and so does one with the opening mark anywhere in it, as when something
// stands before the translated part. Otherwise the text must be stored by the user or name the
// program or its maker.
bool Translated(const QString& text)
{
    if (text.isEmpty() || text.contains(u'\u27e6'))
        return true;
    // Ampersands mark shortcut keys and are doubled to show one, so both sides are compared
    // without them: "Notes & Plans" and "Notes && Plans" become the same string.
    QString stripped = text;
    stripped.remove(u'&');
    // A caption too long for its button shows its start and "…".
    const bool shortened = stripped.endsWith(u'\u2026');
    // "Notes…" becomes "Notes", which the stored caption starts with.
    if (shortened)
        stripped.chop(1);
    // Commands count as well as captions because a user button shows its command as its tooltip.
    for (const QString& stored : UserCaptions + UserCommands) {
        const QString storedStripped = QString(stored).remove(u'&');
        if (text == stored || stripped == storedStripped ||
            (shortened && storedStripped.startsWith(stripped)))
            return true;
    }
    return text == AppInfo::Title || text == AppInfo::Maker;
}

// Adds one line per leak. A QLabel named lblmode that showed a bare Run would give: QLabel
// "lblmode" text: Run. The arguments are filled in together, so a "%1" inside the text is not
// replaced.
void Check(QStringList& found, const QWidget* widget, const char* what, const QString& text)
{
    if (!Translated(text))
        found << u"%1 \"%2\" %3: %4"_s.arg(QLatin1String(widget->metaObject()->className()),
                                           widget->objectName(), QLatin1String(what), text);
}

// Everything of `window` that is seen or heard: titles, captions, labels, tooltips and what assistive
// technology says of each control.
QStringList UntranslatedTexts(QWidget* window)
{
    QStringList found;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    // findChildren() leaves out the window itself, whose title and tooltip count too.
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        // Skips what is hidden inside the window, including child windows not opened yet; the user
        // cannot see their texts.
        if (widget != window && !widget->isVisibleTo(window))
            continue;
        // Other widgets can carry a window title too, but it is not displayed.
        if (widget->isWindow())
            Check(found, widget, "title", widget->windowTitle());
        Check(found, widget, "tooltip", widget->toolTip());
        Check(found, widget, "status tip", widget->statusTip());
        if (auto* label = qobject_cast<QLabel*>(widget))
            Check(found, widget, "text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            Check(found, widget, "caption", button->text());
        if (auto* frame = qobject_cast<QGroupBox*>(widget))
            Check(found, widget, "title", frame->title());
        if (auto* box = qobject_cast<QLineEdit*>(widget))
            Check(found, widget, "placeholder", box->placeholderText());
        // Reads the commands on the bar itself, not the entries of menus opened from them.
        if (auto* menu = qobject_cast<QMenuBar*>(widget)) {
            for (const QAction* action : menu->actions())
                Check(found, widget, "menu command", action->text());
        }
        // Qt owns the interface, so it is not deleted here; it is null for a widget without
        // accessibility support.
        if (QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget)) {
            // On Linux Qt names a combo box by its value, the address typed; its label names it through the
            // "labelled by" relation instead.
            if (!qobject_cast<QComboBox*>(widget))
                Check(found, widget, "accessible name", access->text(QAccessible::Name));
            Check(found, widget, "accessible description", access->text(QAccessible::Description));
        }
    }
    return found;
}
} // namespace

void TestPseudoTranslation::initTestCase()
{
    // The path doubles as the failure message, since load() only returns false.
    QVERIFY2(pseudo_.load(QStringLiteral(ORVANE_PSEUDO_QM)), ORVANE_PSEUDO_QM);
    QVERIFY(QCoreApplication::installTranslator(&pseudo_));
    // The translation reaches the program's texts at all.
    QCOMPARE(frmuser::tr("User ToolBar"), u"\u27e6User ToolBar\u27e7"_s);
}

void TestPseudoTranslation::init()
{
    services_.emplace();
    forms_.emplace();
    grabScope_.emplace(grab_);
    Module1::Reset();
    // Lowered before SetPassword() below, so that hashing the password does not slow down each
    // data row.
    cheapHashing_.emplace(Module1::HashIterations, 1000);
    Module1::SetPassword(u"lanterns"_s);
    for (qsizetype i = 0; i < UserCaptions.size(); ++i) {
        Module1::ButtonCaptions[size_t(i)] = UserCaptions[i];
        Module1::ButtonCommands[size_t(i)] = UserCommands[i];
    }
    Module1::ButtonCount = qint16(UserCaptions.size());
    // Owned by this class: cleanup() deletes it.
    Module1::MainWindow = new frmMain;
}

// Windows go first, while the services they may call still exist; the services follow once the
// forms are gone.
void TestPseudoTranslation::cleanup()
{
    UnloadAllForms();
    delete Module1::MainWindow;
    grabScope_.reset();
    forms_.reset();
    services_.reset();
    cheapHashing_.reset();
    Module1::Reset();
}

// The window's name is also the row's tag, so a failure names the window and one window can be run
// alone.
void TestPseudoTranslation::everyWindowShowsOnlyTranslatedTexts_data()
{
    QTest::addColumn<QString>("window");
    for (const char* window : {"frmSplash", "frmMain", "frmuser", "frmcust", "frmmod", "screenlock",
                               "frmcode", "frmchngpass", "frmAbout", "frmBrowser"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void TestPseudoTranslation::everyWindowShowsOnlyTranslatedTexts()
{
    QFETCH(QString, window);
    // In place before a form is created, so that a browser window gets its view from the fake.
    FakeWebViewFactory views;
    ScopedWebViewFactory viewScope(views);
    Form* form = nullptr;
    if (window == u"frmSplash"_s) {
        form = &DefaultForms::Get<frmSplash>();
    } else if (window == u"frmMain"_s) {
        form = Module1::MainWindow;
    } else if (window == u"frmuser"_s) {
        form = &DefaultForms::Get<frmuser>();
    } else if (window == u"frmcust"_s) {
        form = &DefaultForms::Get<frmcust>();
    } else if (window == u"frmmod"_s) {
        // Set before the form is fetched; index 1 is "Notes & Plans", the caption with an
        // ampersand.
        Module1::EditIndex = 1;
        form = &DefaultForms::Get<frmmod>();
    } else if (window == u"screenlock"_s) {
        form = &DefaultForms::Get<screenlock>();
    } else if (window == u"frmcode"_s) {
        form = &DefaultForms::Get<frmcode>();
    } else if (window == u"frmchngpass"_s) {
        form = &DefaultForms::Get<frmchngpass>();
    } else if (window == u"frmAbout"_s) {
        form = &DefaultForms::Get<frmAbout>();
    } else {
        // The frmBrowser row ends here, as would a name in the data function that has no branch
        // above.
        form = frmBrowser::OpenNew(u"http://127.0.0.1:9/"_s);
    }
    QVERIFY(form);
    form->Show();
    QVERIFY(form->Window());
    QVERIFY(QTest::qWaitForWindowExposed(form->Window()));
    const QStringList untranslated = UntranslatedTexts(form->Window());
    QVERIFY2(untranslated.isEmpty(), qPrintable(u"\n"_s + untranslated.join(u'\n')));
}

void TestPseudoTranslation::messagesAndPickerAreTranslated()
{
    // A full table refuses the new button with a message; the picker's title and filters speak too.
    Module1::ButtonCount = Module1::MaxButtons;
    frmcust& add = DefaultForms::Get<frmcust>();
    add.Show();
    // The picker comes first and leaves its filters with the fake file service; Ok then meets the
    // full table and leaves its message with the fake message service.
    add.btnbrowse_Click();
    add.btnok_Click();
    const auto& shown = services_->messages.shown;
    // Exactly one message, so front() exists and is the refusal.
    QCOMPARE(shown.size(), size_t(1));
    QVERIFY2(Translated(shown.front().text), qPrintable(shown.front().text));
    QCOMPARE(services_->files.filtersSeen.size(), size_t(1));
    for (const QString& filter : services_->files.filtersSeen.front()) {
        // The programs filter is named in English and translated by the dialog service as it shows it.
        const QString shown = filter == FileDialogService::ProgramsFilter
                                  ? QCoreApplication::translate("FileDialogService", qPrintable(filter))
                                  : filter;
        QVERIFY2(Translated(shown), qPrintable(shown));
    }
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPseudoTranslation)
#include "tst_pseudo_translation.moc"
