#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The lines the bar and the browser process exchange, one request or report a line:
//   bar to browser: "open <id> <address>", "close <id>"; the end of its stream means "close everything";
//   browser to bar: "opened <id>", "closed <id>".
// Addresses travel percent-encoded, so no address can break a line or add a request of its own.
namespace BrowserMessages {
enum class Verb { Open, Close, Opened, Closed };

struct Message {
    Verb verb;
    int id = 0;
    QString address; // for Open only
};

QByteArray Open(int id, const QString& address);
QByteArray Close(int id);
QByteArray Opened(int id);
QByteArray Closed(int id);

// The message on one line (its line end may be there or not); nothing for a line that is not one.
std::optional<Message> Parse(QByteArray line);
} // namespace BrowserMessages
