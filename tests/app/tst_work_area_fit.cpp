#include "WorkAreaFit.h"

#include <QTest>

// Where a framed window goes to lie inside the work area: moved in as little as it takes, shrunk only where
// it is larger than the area.
class TestWorkAreaFit : public QObject {
    Q_OBJECT
private slots:
    void fitted_data();
    void fitted();
};

void TestWorkAreaFit::fitted_data()
{
    QTest::addColumn<QRect>("client");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("expected");
    // A work area below a 30-pixel panel, 1280 x 994; frames of 4 pixels with a 20-pixel title bar.
    const QRect area(0, 30, 1280, 994);
    const QMargins frame(4, 20, 4, 4);
    QTest::newRow("inside already") << QRect(100, 100, 300, 200) << frame << area
                                    << QRect(100, 100, 300, 200);
    QTest::newRow("under the panel") << QRect(100, 10, 300, 200) << frame << area << QRect(100, 50, 300, 200);
    QTest::newRow("off the right edge")
        << QRect(1100, 100, 300, 200) << frame << area << QRect(976, 100, 300, 200);
    QTest::newRow("off the bottom") << QRect(100, 900, 300, 200) << frame << area
                                    << QRect(100, 820, 300, 200);
    QTest::newRow("left of the screen")
        << QRect(-50, 100, 300, 200) << frame << area << QRect(4, 100, 300, 200);
    QTest::newRow("wider than the area")
        << QRect(200, 100, 1400, 200) << frame << area << QRect(4, 100, 1272, 200);
    QTest::newRow("taller than the area")
        << QRect(100, 300, 300, 1200) << frame << area << QRect(100, 50, 300, 970);
    QTest::newRow("larger both ways, off to the left")
        << QRect(-300, -300, 2000, 2000) << frame << area << QRect(4, 50, 1272, 970);
    QTest::newRow("a second monitor's area") << QRect(1200, 100, 300, 200) << QMargins()
                                             << QRect(1280, 0, 1024, 768) << QRect(1280, 100, 300, 200);
}

void TestWorkAreaFit::fitted()
{
    QFETCH(QRect, client);
    QFETCH(QMargins, frame);
    QFETCH(QRect, area);
    QFETCH(QRect, expected);
    const QRect fitted = WorkAreaFit::Fitted(client, frame, area);
    QCOMPARE(fitted, expected);
    QVERIFY(area.contains(fitted.marginsAdded(frame)));
}

QTEST_GUILESS_MAIN(TestWorkAreaFit)
#include "tst_work_area_fit.moc"
