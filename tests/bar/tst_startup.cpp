/*
 * Runs the program's start-up against a prepared settings store and checks the splash window by
 * itself. For the start-up tests, Module1::Main() does the work while a StartupWatch, created
 * beforehand, notes events as they pass through the application, because the splash is gone again
 * when Main() returns. The remaining tests fetch the splash form directly and load or show it,
 * comparing its layout, labels, accessible names and translated texts with fixed expectations.
 * Each test has a fresh BarFixture.
 */
#include "../about/LongerTranslation.h"
#include "BarFixture.h"
#include "ProgramVersion.h"
#include "Startup.h"
#include "Twips.h"
#include "frmSplash.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Watches every widget while start-up runs: when the splash and the bar appear and disappear, what the
// splash's progress bar shows each time it is painted, and what the shared state holds when the bar appears.
class StartupWatch : public QObject {
public:
    StartupWatch()
    {
        clock_.start();
        // A filter on the application sees events before the widgets they are meant for, including
        // widgets created later. That is why the watch can exist before the splash does.
        qApp->installEventFilter(this);
    }
    ~StartupWatch() override { qApp->removeEventFilter(this); }

    QStringList steps;
    std::vector<int> paintedValues;
    // When each of paintedValues was painted, in milliseconds from the watch's start.
    std::vector<qint64> paintedAt;
    // The value -1 means the bar never appeared, which differs from a bar shown with 0 buttons.
    int buttonsWhenBarShown = -1;
    bool passwordWhenBarShown = false;
    int formsWhenBarShown = -1;
    // How many values the splash's progress bar took after it was shown.
    int valuesTaken = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Widgets are known here only by object name. If one were renamed, its events would pass
        // unrecorded and the expectations on steps or paints would fail.
        const QString name = watched->objectName();
        if (event->type() == QEvent::Paint && name == u"loading"_s) {
            // The filter runs before the progress bar handles the event, so this is the value it
            // is about to draw.
            paintedValues.push_back(static_cast<QProgressBar*>(watched)->value());
            paintedAt.push_back(clock_.elapsed());
        } else if (event->type() == QEvent::Show && name == u"frmSplash"_s) {
            steps << u"splash shown at %1"_s.arg(Splash()->loading->value());
            // Connected only when the splash is shown, so values set while the form was being
            // loaded are not counted.
            connect(Splash()->loading, &QProgressBar::valueChanged, this, [this] { ++valuesTaken; });
        } else if (event->type() == QEvent::Hide && name == u"frmSplash"_s) {
            // If the progress bar is already gone, the step reads -1 and the comparison fails with
            // a readable text instead of a crash.
            steps << u"splash hidden at %1"_s.arg(Splash()->loading ? Splash()->loading->value() : -1);
        } else if (event->type() == QEvent::Show && name == u"frmMain"_s) {
            steps << u"bar shown"_s;
            // Copied at this moment because the test can look only after Main() has returned, when
            // it could no longer tell whether the data was ready before the bar appeared.
            buttonsWhenBarShown = Module1::ButtonCount;
            passwordWhenBarShown = Module1::PasswordMatches(u"secret"_s);
            formsWhenBarShown = Forms::Count();
        }
        // The base class lets the event through, so watching does not change what start-up does.
        return QObject::eventFilter(watched, event);
    }

private:
    static frmSplash* Splash() { return DefaultForms::Find<frmSplash>(); }
    QElapsedTimer clock_;
};

// Looks the label up by object name inside Frame1 and gives null if there is none.
QLabel* Label(const frmSplash& splash, const char* name)
{
    return splash.Frame1->findChild<QLabel*>(QLatin1String(name));
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void init() { world_.emplace(); }
    void cleanup() { world_.reset(); }

    void splashFillsBeforeTheLoadedBarShows();
    void emptyStoreStartsWithNoButtons();
    void splashAsDesigned();
    void splashLabels_data();
    void splashLabels();
    void splashForAssistiveTechnology();
    void splashInLongerTranslation();

private:
    std::optional<BarFixture> world_;
};

void TestStartup::splashFillsBeforeTheLoadedBarShows()
{
    auto& store = world_->services.settings;
    // The key ind holds the number of buttons. Button i has its command under 2i and its caption
    // under 2i+1, so button 1 reads xclock from 2 and Clock from 3.
    store.Put(u"ind"_s, u"2"_s);
    store.Put(u"0"_s, u"xterm"_s);
    store.Put(u"1"_s, u"Terminal"_s);
    store.Put(u"2"_s, u"xclock"_s);
    store.Put(u"3"_s, u"Clock"_s);
    // Must exist before Main() runs, or the splash's first events are missed.
    StartupWatch watch;

    Module1::Main();

    QCOMPARE(watch.steps, (QStringList{u"splash shown at 0"_s, u"splash hidden at 1000"_s, u"bar shown"_s}));
    QCOMPARE(watch.buttonsWhenBarShown, 2);
    QVERIFY(watch.passwordWhenBarShown);
    // Only the bar is loaded when it appears, so the splash was unloaded by then and not merely
    // hidden.
    QCOMPARE(watch.formsWhenBarShown, 1);
    QCOMPARE(Module1::ButtonCaptions[1], u"Clock"_s);
    QCOMPARE(Forms::At(0), Module1::MainWindow);
    QVERIFY(Module1::MainWindow->IsVisible());
    QVERIFY(!DefaultForms::Find<frmSplash>()->IsLoaded());

    // Seen on screen, and full before it goes; while it fills, painted at most once a screen frame (60 Hz
    // here), not at each of the 1000 steps nor at each pixel of fill.
    QVERIFY(!watch.paintedValues.empty());
    QCOMPARE(watch.paintedValues.back(), 1000);
    // Equal neighbours pass, so painting the same value twice is allowed; only a drop fails.
    QVERIFY2(std::is_sorted(watch.paintedValues.begin(), watch.paintedValues.end()),
             "the fill never shrinks");
    // It takes a value only to paint it, and its last: working out its fill anew at each of the 1000 steps
    // cost more than the pause between them.
    QVERIFY2(watch.valuesTaken <= int(watch.paintedValues.size()) + 1,
             qPrintable(
                 u"%1 values taken for %2 paints"_s.arg(watch.valuesTaken).arg(watch.paintedValues.size())));
    // A frame at 60 Hz lasts about 16.7 ms. The clock gives whole milliseconds, so the difference
    // between two readings one frame apart can be as low as 16.
    constexpr qint64 FrameMs = 16;
    for (size_t i = 1; i < watch.paintedValues.size(); ++i) {
        // Paints of the empty and the full bar may come at any time. One in between must keep its
        // distance from the paint before it: 340 painted at 50 ms passes if the previous paint was
        // at 34 ms or earlier.
        if (watch.paintedValues[i] > 0 && watch.paintedValues[i] < 1000)
            QVERIFY2(watch.paintedAt[i] - watch.paintedAt[i - 1] >= FrameMs,
                     qPrintable(u"painted at %1 ms filled to %2, and again at %3 ms filled to %4"_s
                                    .arg(watch.paintedAt[i - 1])
                                    .arg(watch.paintedValues[i - 1])
                                    .arg(watch.paintedAt[i])
                                    .arg(watch.paintedValues[i])));
    }
}

void TestStartup::emptyStoreStartsWithNoButtons()
{
    // Leaves five buttons in the shared table, so a count of 0 afterwards shows that start-up
    // replaced the old contents and did not just find them empty.
    BarFixture::FillTable(5);
    Module1::Main();

    QCOMPARE(Module1::ButtonCount, qint16(0));
    // This test puts no password in the store, yet the initial one must already work.
    QVERIFY(Module1::PasswordMatches(u"secret"_s));
    QVERIFY(Module1::MainWindow && Module1::MainWindow->IsVisible());
    QCOMPARE(Forms::Count(), 1);
    QVERIFY(world_->services.messages.shown.empty());
    // Nothing is written until something changes or the bar closes.
    QVERIFY(world_->services.settings.writes.empty());
}

void TestStartup::splashAsDesigned()
{
    frmSplash& splash = DefaultForms::Get<frmSplash>();
    splash.Show();
    QWidget* window = splash.Window();
    // Position and size are compared only once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // No title bar and no task bar entry.
    QCOMPARE(window->windowType(), Qt::SplashScreen);
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    // Design sizes are in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, which
    // makes this 255 by 105 pixels.
    QCOMPARE(window->contentsRect().size(), Twips::Size(3825, 1575));
    // Equal limits mean the window cannot be resized.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    const QRect screen = window->screen()->geometry();
    // QRect::center() rounds to whole pixels, so a window that is centred can still be off by one.
    QVERIFY(qAbs(window->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(window->frameGeometry().center().y() - screen.center().y()) <= 1);

    QCOMPARE(splash.Frame1->geometry(), Twips::Rect(45, -15, 3780, 1470));
    QCOMPARE(splash.Picture1->geometry(), Twips::Rect(120, 480, 765, 705));
    QCOMPARE(splash.Picture1->frameShadow(), QFrame::Sunken);
    QCOMPARE(splash.Picture1->pixmap().size(), QSize(32, 32));
    QCOMPARE(splash.loading->geometry(), Twips::Rect(1080, 1080, 2535, 255));
    QCOMPARE(splash.loading->minimum(), 0);
    QCOMPARE(splash.loading->maximum(), 1000);
    QCOMPARE(splash.loading->value(), 0);
    // Label7 lies above Label6 where they overlap.
    const QObjectList stack = splash.Frame1->children();
    QVERIFY(stack.indexOf(splash.Label7) > stack.indexOf(splash.Label6));
}

void TestStartup::splashLabels_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<QPoint>("twips");
    QTest::newRow("Label6") << u"Label6"_s << u"Harlowe"_s << 18.0 << QPoint(960, 0);
    QTest::newRow("Label7") << u"Label7"_s << u"Orvane"_s << 15.75 << QPoint(960, 360);
    // Takes the number from ProgramVersion, so a new version needs no change in this row.
    QTest::newRow("Label4") << u"Label4"_s
                            << QString(u"Version "_s + QLatin1String(ProgramVersion::MajorMinor)) << 12.0
                            << QPoint(1080, 720);
}

void TestStartup::splashLabels()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(qreal, points);
    QFETCH(QPoint, twips);

    frmSplash& splash = DefaultForms::Get<frmSplash>();
    // Loading is enough for texts, fonts and positions; the window need not be on screen.
    splash.Load();
    const QLabel* box = Label(splash, label.toLatin1().constData());
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    // This is the family asked for, not the one the system substitutes, so the check holds on a
    // machine without Arial.
    QCOMPARE(box->font().family(), u"Arial"_s);
    QCOMPARE(box->font().pointSizeF(), points);
    QVERIFY(box->font().bold());
    QCOMPARE(box->pos(), Twips::Point(twips.x(), twips.y()));
    // Sized to its text.
    QCOMPARE(box->size(), box->sizeHint());
}

void TestStartup::splashForAssistiveTechnology()
{
    frmSplash& splash = DefaultForms::Get<frmSplash>();
    splash.Show();
    QVERIFY(QTest::qWaitForWindowExposed(splash.Window()));
    // The picture only decorates; the progress bar, shown without a text, says what it is.
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(splash.Picture1);
    QVERIFY(picture);
    // The invisible state concerns assistive technology only; the picture still shows on the
    // splash.
    QVERIFY(picture->state().invisible);
    QVERIFY(!picture->state().focusable);
    QCOMPARE(splash.Picture1->focusPolicy(), Qt::NoFocus);
    QAccessibleInterface* progress = QAccessible::queryAccessibleInterface(splash.loading);
    QVERIFY(progress);
    QCOMPARE(progress->role(), QAccessible::ProgressBar);
    QCOMPARE(progress->text(QAccessible::Name), u"Loading"_s);
}

void TestStartup::splashInLongerTranslation()
{
    // Has to be in place before the splash is loaded and to live until the end of the test, since
    // the expected texts are asked of it too.
    const LongerTranslation language;
    // Checked first, so a translation that could not be set up is reported as such and not as a
    // wrong label.
    QVERIFY2(LongerTranslation::Problem().isEmpty(), qPrintable(LongerTranslation::Problem()));
    frmSplash& splash = DefaultForms::Get<frmSplash>();
    splash.Load();
    // The text is translated with its %1 still in it and the version is put in afterwards, so a
    // translation must keep the placeholder.
    QCOMPARE(Label(splash, "Label4")->text(),
             language.Of(u"Version %1"_s).arg(QLatin1String(ProgramVersion::MajorMinor)));
    // The label grows with its text, so a longer language could push it past the frame's edge,
    // where it would be cut off.
    QVERIFY(splash.Frame1->rect().contains(Label(splash, "Label4")->geometry()));
    QCOMPARE(QAccessible::queryAccessibleInterface(splash.loading)->text(QAccessible::Name),
             language.Of(u"Loading"_s));
    // Names stay as they are.
    QCOMPARE(Label(splash, "Label6")->text(), u"Harlowe"_s);
    QCOMPARE(Label(splash, "Label7")->text(), u"Orvane"_s);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
