#include "AppSingleton.h"

#include <QTest>

// The objects made once a run and parented to the application. Each test has a class of its own, so that no
// test meets another's object.
class TestAppSingleton : public QObject {
    Q_OBJECT
private slots:
    void oneObjectParentedToTheApplication();
    void goesWithTheApplication();
    void madeBeforeTheApplication();
};

namespace {
class First : public QObject {};
class Second : public QObject {};
class Third : public QObject {};

// An application for one scope of a test.
struct Application {
    int argc = 1;
    char name[18] = "tst_app_singleton";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};
} // namespace

void TestAppSingleton::oneObjectParentedToTheApplication()
{
    Application application;
    First& first = AppSingleton<First>();
    QCOMPARE(first.parent(), &application.app);
    QCOMPARE(&AppSingleton<First>(), &first);
}

void TestAppSingleton::goesWithTheApplication()
{
    QPointer<Second> first;
    {
        Application application;
        first = &AppSingleton<Second>();
    }
    QVERIFY(first.isNull());
    Application later;
    QCOMPARE(AppSingleton<Second>().parent(), &later.app);
}

void TestAppSingleton::madeBeforeTheApplication()
{
    QPointer<Third> early = &AppSingleton<Third>();
    QCOMPARE(early->parent(), nullptr);
    {
        Application application;
        QCOMPARE(&AppSingleton<Third>(), early.data());
        QCOMPARE(early->parent(), &application.app);
    }
    QVERIFY(early.isNull());
}

QTEST_APPLESS_MAIN(TestAppSingleton)
#include "tst_app_singleton.moc"
