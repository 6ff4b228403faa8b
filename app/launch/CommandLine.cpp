/*
 * Turns a command line into a program and its arguments, and writes words back into a line.
 * SplitCommandLine first tries the whole text as one program file, then leaves it to SplitWords, a
 * single pass over the characters that tracks the open quote. QuoteWord and DoubleQuoted undo that
 * pass, so a change to what SplitWords unescapes or expands must be matched in them.
 */
#include "CommandLine.h"

#include <QDir>
#include <QFileInfo>

namespace {
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r');
}

// What a backslash escapes outside quotes. Kept this small so that Windows paths, whose backslashes stand
// before names, keep every backslash.
bool EscapableUnquoted(QChar c)
{
    // QuoteWord uses this same list to decide which words need quotes.
    return IsBlank(c) || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\');
}

// What a backslash escapes inside double quotes, as in a shell.
bool EscapableInDoubleQuotes(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('$') || c == QLatin1Char('`');
}

// "~" alone or "~/..." at the start of a word; "~user" is left as written.
bool StartsHome(const QString& line, qsizetype at)
{
    const qsizetype next = at + 1;
    return line[at] == QLatin1Char('~') &&
           (next == line.size() || line[next] == QLatin1Char('/') || IsBlank(line[next]));
}

QString ExpandHome(const QString& path)
{
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}
} // namespace

QStringList SplitWords(const QString& line)
{
    enum class Quote { None, Single, Double };
    QStringList words;
    QString word;
    // Kept apart from the word's text so that an empty pair of quotes still counts: a "" b gives
    // three words, the second empty.
    bool inWord = false;
    Quote quote = Quote::None;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        const bool hasNext = i + 1 < line.size();
        if (quote == Quote::Single) {
            if (c == QLatin1Char('\''))
                quote = Quote::None;
            else
                word += c;
        } else if (quote == Quote::Double) {
            if (c == QLatin1Char('"'))
                quote = Quote::None;
            else if (c == QLatin1Char('\\') && hasNext && EscapableInDoubleQuotes(line[i + 1]))
                word += line[++i];
            else
                word += c;
        } else if (IsBlank(c)) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            // Taken before the flag is set, since a "~" is expanded only as a word's very first
            // character; in a~ or ""~ it stays as written.
            const bool startsWord = !inWord;
            inWord = true;
            if (c == QLatin1Char('\''))
                quote = Quote::Single;
            else if (c == QLatin1Char('"'))
                quote = Quote::Double;
            else if (c == QLatin1Char('\\') && hasNext && EscapableUnquoted(line[i + 1]))
                word += line[++i];
            else if (startsWord && StartsHome(line, i))
                word += QDir::homePath();
            else
                word += c;
        }
    }
    if (inWord)
        words << word;
    return words;
}

std::optional<ProgramCall> SplitCommandLine(const QString& commandLine)
{
    const QString whole = ExpandHome(commandLine.trimmed());
    // Without a slash the text is not tested as a file, so a bare program name is not mistaken for
    // a file in the current folder. With one, "/opt/My App/run" can be a program as a whole
    // instead of "/opt/My" with an argument.
    if (whole.contains(QLatin1Char('/'))) {
        const QFileInfo file(whole);
        if (file.isFile() && file.isExecutable())
            return ProgramCall{file.absoluteFilePath(), {}};
    }
    // Splits the line as given, not the expanded one: a home folder with a blank in its path would
    // otherwise fall into two words.
    QStringList words = SplitWords(commandLine);
    if (words.isEmpty() || words.first().isEmpty())
        return std::nullopt;
    const QString program = words.takeFirst();
    return ProgramCall{program, words};
}

QString QuoteWord(const QString& word)
{
    // An empty word would vanish without quotes, and a leading "~" could turn into the home
    // folder.
    const bool plain = !word.isEmpty() && !word.startsWith(QLatin1Char('~')) &&
                       std::none_of(word.begin(), word.end(), [](QChar c) { return EscapableUnquoted(c); });
    return plain ? word : DoubleQuoted(word);
}

QString DoubleQuoted(const QString& word)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : word) {
        // "$" and "`" can stay bare: each backslash of the word is doubled, so none is left over
        // to escape them. The word \$ is written "\\$" and reads back as \$.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString JoinWords(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted << QuoteWord(word);
    return quoted.join(QLatin1Char(' '));
}
