#include "Twips.h"

#include <QTest>

// The font the twips layouts were made for, at the layout's own size and shrunk with it.
class TestLayoutFont : public QObject {
    Q_OBJECT
private slots:
    void eightPoints();
    void shrunkWithTheLayout();
};

namespace {
QFont Base()
{
    QFont font(QStringLiteral("Liberation Sans"), 12);
    font.setBold(true);
    return font;
}
} // namespace

void TestLayoutFont::eightPoints()
{
    const QFont font = Twips::LayoutFont(Base());
    QCOMPARE(font.pointSizeF(), 8.0);
    // Only the size changes.
    QCOMPARE(font.family(), Base().family());
    QVERIFY(font.bold());
}

void TestLayoutFont::shrunkWithTheLayout()
{
    QCOMPARE(Twips::LayoutFont(Base(), 0.5).pointSizeF(), 4.0);
    QCOMPARE(Twips::LayoutFont(Base(), 0.75).pointSizeF(), 6.0);
}

QTEST_MAIN(TestLayoutFont)
#include "tst_layout_font.moc"
