// A message's text broken into lines for its box: between words only, a path after its '/'s, a word too wide
// for any line shortened in its middle.
#include "MessageLines.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

#include <algorithm>

class TestMessageLines : public QObject {
    Q_OBJECT
private slots:
    void brokenBetweenWords_data();
    void brokenBetweenWords();
    void aWordWiderThanALineKeepsBothEnds_data();
    void aWordWiderThanALineKeepsBothEnds();
};

namespace {
// A line as wide as this many of the font's digits.
int Width(int digits)
{
    return QFontMetrics(QApplication::font()).horizontalAdvance(QString(digits, QLatin1Char('0')));
}
} // namespace

void TestMessageLines::brokenBetweenWords_data()
{
    // The text; the line width, in the font's digits, which are as wide as its widest letters or wider; the
    // least number of lines; the names that must each stand whole on one line.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("leastLines");
    QTest::addColumn<QStringList>("whole");

    QTest::newRow("ShortTextAsItIs") << QStringLiteral("Too Many Icons on desktop") << 40 << 1
                                     << QStringList{QStringLiteral("Too Many Icons on desktop")};
    QTest::newRow("AtSpaces") << QStringLiteral("No paint program was found; looked for: pinta, gimp.") << 12
                              << 3 << QStringList{QStringLiteral("program"), QStringLiteral("pinta,")};
    QTest::newRow("HyphenatedNamesWhole")
        << QStringLiteral("looked for: xfce4-settings-manager, lxqt-config, mate-control-center.") << 24 << 3
        << QStringList{QStringLiteral("xfce4-settings-manager,"), QStringLiteral("lxqt-config,"),
                       QStringLiteral("mate-control-center.")};
    QTest::newRow("PathAfterItsSlashes")
        << QStringLiteral("Cannot start /usr/local/lib/orvane-tools/another-folder/xfce4-settings-manager")
        << 26 << 3
        << QStringList{QStringLiteral("orvane-tools/"), QStringLiteral("another-folder/"),
                       QStringLiteral("xfce4-settings-manager")};
    QTest::newRow("PathNeverAfterItsFirstSlash")
        << QStringLiteral("looked for: /orvane-tools-folder/another-folder/xfce4-settings-manager") << 24 << 3
        << QStringList{QStringLiteral("/orvane-tools-folder/")};
    QTest::newRow("OwnLineBreaksKept") << QStringLiteral("First.\n\nSecond.") << 40 << 3
                                       << QStringList{QStringLiteral("First."), QStringLiteral("Second.")};
}

void TestMessageLines::brokenBetweenWords()
{
    QFETCH(QString, text);
    QFETCH(int, digits);
    QFETCH(int, leastLines);
    QFETCH(QStringList, whole);

    const QFontMetrics metrics(QApplication::font());
    const QStringList lines = MessageLines::Broken(text, metrics, Width(digits)).split(QLatin1Char('\n'));
    QVERIFY2(lines.size() >= leastLines, qPrintable(lines.join(QLatin1Char('|'))));
    // Every line fits; put together again where they were broken, at a space or after a '/', they are the
    // text; and no name is split.
    QString joined;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY2(metrics.horizontalAdvance(lines[i]) <= Width(digits), qPrintable(lines[i]));
        if (i > 0 && !text.contains(joined + QLatin1Char('\n')))
            joined += lines[i - 1].endsWith(QLatin1Char('/')) ? QString() : QStringLiteral(" ");
        else if (i > 0)
            joined += QLatin1Char('\n');
        joined += lines[i];
    }
    QCOMPARE(joined, text);
    for (const QString& name : whole) {
        QVERIFY2(
            std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(name); }),
            qPrintable(name + QStringLiteral(" in ") + lines.join(QLatin1Char('|'))));
    }
}

void TestMessageLines::aWordWiderThanALineKeepsBothEnds_data()
{
    // What comes before the word, and the lines before the one that holds it.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("AfterOtherWords") << QStringLiteral("Cannot start ")
                                     << QStringList{QStringLiteral("Cannot start")};
    QTest::newRow("First") << QString() << QStringList{};
}

void TestMessageLines::aWordWiderThanALineKeepsBothEnds()
{
    QFETCH(QString, before);
    QFETCH(QStringList, lines);

    const QFontMetrics metrics(QApplication::font());
    const QString name = QStringLiteral("orvane-an-uncommonly-long-name-of-a-program-without-any-slash");
    const QStringList broken =
        MessageLines::Broken(before + name, metrics, Width(20)).split(QLatin1Char('\n'));
    QCOMPARE(broken.mid(0, broken.size() - 1), lines);
    const QString shortened = broken.back();
    QVERIFY2(shortened.startsWith(QStringLiteral("orvane")) && shortened.endsWith(QStringLiteral("slash")) &&
                 shortened.contains(QChar(0x2026)),
             qPrintable(shortened));
    QVERIFY(metrics.horizontalAdvance(shortened) <= Width(20));
}

QTEST_MAIN(TestMessageLines)
#include "tst_message_lines.moc"
