/*
 * Turns requests and reports into single lines of text and back. The public builders go through
 * Line(), and Parse() reads with the same word table, so both directions agree on how a verb is
 * spelled. Nothing is kept between calls.
 */
#include "BrowserMessages.h"

#include <QList>

#include <array>
#include <utility>

namespace BrowserMessages {
namespace {
const std::array<std::pair<Verb, QByteArray>, 4> Verbs{{
    {Verb::Open, QByteArrayLiteral("open")},
    {Verb::Close, QByteArrayLiteral("close")},
    {Verb::Opened, QByteArrayLiteral("opened")},
    {Verb::Closed, QByteArrayLiteral("closed")},
}};

QByteArray Line(Verb verb, int id, const QByteArray& argument = {})
{
    QByteArray line;
    for (const auto& [known, word] : Verbs) {
        if (known == verb)
            line = word;
    }
    line += ' ' + QByteArray::number(id);
    if (verb == Verb::Open)
        line += ' ' + argument;
    return line + '\n';
}
} // namespace

QByteArray Open(int id, const QString& address)
{
    // Encoding turns a space into %20 and a line feed into %0A, so the address stays one word on
    // one line.
    return Line(Verb::Open, id, address.toUtf8().toPercentEncoding());
}

QByteArray Close(int id)
{
    return Line(Verb::Close, id);
}

QByteArray Opened(int id)
{
    return Line(Verb::Opened, id);
}

QByteArray Closed(int id)
{
    return Line(Verb::Closed, id);
}

std::optional<Message> Parse(QByteArray line)
{
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const QList<QByteArray> words = line.split(' ');
    std::optional<Verb> verb;
    for (const auto& [known, word] : Verbs) {
        if (words.value(0) == word)
            verb = known;
    }
    // An empty address still counts as a word: "open 5 " splits into three, the last one empty. A
    // doubled space adds a word too, so "close  5" is refused.
    const qsizetype wordCount = verb == Verb::Open ? 3 : 2;
    if (!verb || words.size() != wordCount)
        return std::nullopt;
    bool isNumber = false;
    const int id = words[1].toInt(&isNumber);
    if (!isNumber || id <= 0)
        return std::nullopt;
    Message message{*verb, id, {}};
    if (*verb == Verb::Open)
        message.address = QString::fromUtf8(QByteArray::fromPercentEncoding(words[2]));
    return message;
}
} // namespace BrowserMessages
