#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A program and the arguments it is given.
struct ProgramCall {
    QString program;
    QStringList arguments;
};

// Splits a command line into words the way a shell does, but without a shell: blanks separate words; double
// and single quotes group them; a backslash escapes a following blank, quote or backslash (and, inside double
// quotes, a double quote, backslash, "$" or "`"); a word that starts with an unquoted "~" or "~/" starts in
// the home folder. Variables, globs, pipes and redirections are plain text. A backslash before anything else
// is an ordinary character, so "explorer a:\" and "c:\tools\x.exe" keep their backslashes. An unclosed quote
// runs to the end of the line.
QStringList SplitWords(const QString& commandLine);

// The call a command line names: its first word is the program, the others its arguments. A line that as a
// whole names an existing program file (a path with blanks or quotes, as a file picker gives it) is that
// program with no arguments. Empty when the line names nothing.
std::optional<ProgramCall> SplitCommandLine(const QString& commandLine);

// A word written so that SplitWords gives it back unchanged: as it is when nothing in it is special, else in
// double quotes.
QString QuoteWord(const QString& word);
// A word in double quotes, its double quotes and backslashes escaped; SplitWords gives it back unchanged.
QString DoubleQuoted(const QString& word);
// Words joined into one command line that SplitWords splits back into the same words.
QString JoinWords(const QStringList& words);
