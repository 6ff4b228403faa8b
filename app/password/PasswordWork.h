#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// Hashing the lock password takes about a second and maps libcrypto, which then stays mapped for good (it
// pins itself). So the program hashes in a short-lived child process of its own, started with `ChildOption`:
// the bar never maps libcrypto and its window thread stays free. Where no program is set (tests), the same
// work runs on a thread of the process instead. A request and its answer are each one line of blank-separated
// fields, texts hex-encoded.
namespace PasswordWork {
inline constexpr char ChildOption[] = "--password-work";

// Overwrites the text, then empties it: a password typed or sent is not left in freed memory.
void Wipe(QByteArray& bytes);
void Wipe(QString& text);

// The program to start as the child: the running program itself; empty for a thread.
void SetProgram(const QString& program);

// Is `typed` the password `stored` records? With `initial`, the installation's password not hashed yet, that
// is checked instead and its hash comes back for keeping.
QByteArray CheckRequest(const QString& typed, const QString& stored, const std::optional<QString>& initial,
                        int iterations);
// A hash of the password.
QByteArray MakeRequest(const QString& password, int iterations);
// Whether hashing works at all here: empty when it does, else why not.
QByteArray ProbeRequest();
// Is `typed` the user's login password? Checked through PAM; the answer's `matches` says.
QByteArray LoginRequest(const QString& typed);
// Whether the login password can be checked here at all.
QByteArray LoginProbeRequest();

struct Answer {
    bool matches = false; // check
    QString hashed;       // check with an initial password, make
    QString problem;      // why the work could not be done, for the user; empty when it was
    bool stuck = false;   // the work was not done this time (stopped, too slow), not that it cannot be
};

// Does the work of one request, in whichever process it runs.
QByteArray Work(const QByteArray& request);
Answer Read(const QByteArray& reply);

// Runs the request off the window thread; `done` gets the answer on the caller's thread, unless `context` is
// gone by then. The request is wiped once sent.
void Run(QByteArray request, QObject* context, std::function<void(Answer)> done);
// Runs it and waits, with the events flowing but the user's input held; for the one quick probe before the
// screen is locked. A child that is stopped is told at once, and a second call while one waits is told so.
Answer RunAndWait(const QByteArray& request);
// How many runs have not answered yet.
int Pending();

// The child's side: one request from standard input, its answer on standard output.
int ServeChild(int argc, char* argv[]);
} // namespace PasswordWork
