#include "MessageLines.h"

#include <QFontMetrics>
#include <QStringList>

namespace {
const QLatin1Char Space(' ');
const QLatin1Char Slash('/');

// The pieces a word may be broken into: after each '/' that has more of the word behind it, but not the one
// that starts a path, which alone at a line's end would read as nothing.
QStringList Pieces(const QString& word)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype at = word.indexOf(Slash, 1); at >= 0 && at + 1 < word.size();
         at = word.indexOf(Slash, at + 1)) {
        pieces << word.mid(start, at + 1 - start);
        start = at + 1;
    }
    pieces << word.mid(start);
    return pieces;
}

QString BrokenParagraph(const QString& paragraph, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    const auto add = [&](const QString& piece, const QString& joint) {
        if (line.isEmpty()) {
            line = fits(piece) ? piece : metrics.elidedText(piece, Qt::ElideMiddle, width);
            return;
        }
        if (fits(line + joint + piece)) {
            line += joint + piece;
            return;
        }
        lines << line;
        line.clear();
        line = fits(piece) ? piece : metrics.elidedText(piece, Qt::ElideMiddle, width);
    };
    for (const QString& word : paragraph.split(Space, Qt::SkipEmptyParts)) {
        if (line.isEmpty() || fits(line + Space + word) || fits(word)) {
            add(word, QString(Space));
            continue;
        }
        // Wider than what is left of the line and than a line of its own: a path goes on after its '/'s.
        const QStringList pieces = Pieces(word);
        add(pieces.first(), QString(Space));
        for (qsizetype i = 1; i < pieces.size(); ++i)
            add(pieces[i], QString());
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines.join(QLatin1Char('\n'));
}
} // namespace

namespace MessageLines {
QString Broken(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString& paragraph : paragraphs)
        paragraph = BrokenParagraph(paragraph, metrics, width);
    return paragraphs.join(QLatin1Char('\n'));
}
} // namespace MessageLines
