/*
 * Drives the test compositor from outside and checks it from three sides: what its Wayland clients
 * receive, what the control channel answers, and what the log records. Each test starts a fresh
 * compositor, connects one or more clients living in the test process, and takes a lock through
 * its steps: lock, lock surface, configure, ack, commit, locked. A client's requests take effect
 * for the checks only after a roundtrip, so that call stands between a request and the state
 * compared after it. The expected answers are whole strings built by stateWith, so a change in one
 * count or in the answer's wording fails many tests at once.
 */
#include "TestCompositor.h"
#include "WaylandTestClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <time.h>

namespace {
using Client = WaylandTestClient;

// Reads the clock that the log's times are compared with. Both must use CLOCK_MONOTONIC, since a
// wall clock has another origin and can be set back between two readings.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened before the multiplication, so the product is computed in 64 bits
    // even where tv_sec is narrower. 12 s and 5 ns give 12000000005.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The clients are objects in this process, so the compositor sees this one pid for each of them.
// Where a test has two clients, a pid in an answer or a log line does not tell which of them is
// meant; the clients' own flags and event lists do.
QString pid()
{
    return QString::number(QCoreApplication::applicationPid());
}

// Builds the complete answer to the `state` command. `lock` is the phase of the lock object and
// `locked` is whether the session is locked, and the two can differ: a lock that takes over an
// abandoned session is pending with locked=1. Without an owner the pid field is 0. For example
// ("pending", 0, true, 2, 2, 1) gives "ok lock=pending locked=0 owner=PID outputs=2 surfaces=2
// buffers=1 idle=0".
QString stateWith(const QString& lock, int locked, bool owned, int outputs, int surfaces, int buffers,
                  int idle = 0)
{
    return QStringLiteral("ok lock=%1 locked=%2 owner=%3 outputs=%4 surfaces=%5 buffers=%6 idle=%7")
        .arg(lock)
        .arg(locked)
        .arg(owned ? pid() : QStringLiteral("0"))
        .arg(outputs)
        .arg(surfaces)
        .arg(buffers)
        .arg(idle);
}

// The log's events, without their times.
QStringList events(const TestCompositor& compositor)
{
    // A line starts with its time and a space, so taking the fields from index 1 on keeps the rest
    // whole: "123 locked pid=7" becomes "locked pid=7". Tests can then compare an event exactly
    // without knowing when it happened.
    QStringList result;
    for (const QString& line : compositor.logLines())
        result << line.section(QLatin1Char(' '), 1);
    return result;
}

// A buffer of one colour, for tests where just its size or presence matters. The default has full
// alpha. The tests keep the returned pointer without deleting it.
Client::Buffer* solidBuffer(Client& client, int width, int height, uint32_t colour = 0xff102030)
{
    return client.buffer(width, height, WL_SHM_FORMAT_ARGB8888, [colour](int, int) { return colour; });
}

// Each value picks the steps that break one rule in brokenRuleIsAProtocolError. A new value needs
// a data row and its own steps there; without steps it runs into the switch's default and fails
// the test.
enum class Misstep {
    DuplicateOutput,
    SurfaceWithRole,
    SurfaceWithBuffer,
    UnlockBeforeLocked,
    DestroyWhileLocked,
    CommitBeforeAck,
    CommitWithoutBuffer,
    BufferOfWrongSize,
    BufferAtWrongScale,
    AckOfUnsentSerial,
    AckTwice,
    HugeBuffer,
};
} // namespace
// Lets QTest::addColumn and QFETCH carry the enum in a data table. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Misstep)

// The compositor the Wayland lock's tests run against keeps the session lock's rules, and its control channel
// and log tell what it saw.
class TestTestCompositor : public QObject {
    Q_OBJECT
private slots:
    void lockedOnlyOnceEveryOutputHasItsBuffer();
    // Qt Test pairs slots by name: the one ending in _data fills a table, and the slot without the
    // suffix then runs once for each row. Renaming one of a pair without the other breaks the
    // link.
    void secondLockIsFinished_data();
    void secondLockIsFinished();
    void brokenRuleIsAProtocolError_data();
    void brokenRuleIsAProtocolError();
    void killedLockClientLeavesTheSessionLocked_data();
    void killedLockClientLeavesTheSessionLocked();
    void addedOutputAsksForALockSurface();
    void pixelReadsBackTheLastCommittedPicture_data();
    void pixelReadsBackTheLastCommittedPicture();
    void keysArriveAsTheirKeysyms_data();
    void keysArriveAsTheirKeysyms();
    void keysReachNothingWhileUnlocked();
    void clickReachesTheLockSurfaceOfItsOutput_data();
    void clickReachesTheLockSurfaceOfItsOutput();
    void idleAndResumeReachTheNotification();
    void hostileControlPeerIsDropped_data();
    void hostileControlPeerIsDropped();
    void endsCleanly_data();
    void endsCleanly();
};

// Gives the two outputs their buffers one at a time and checks the lock after each, so a
// compositor that reports locked after the first buffer fails here.
void TestTestCompositor::lockedOnlyOnceEveryOutputHasItsBuffer()
{
    TestCompositor compositor;
    QVERIFY2(compositor.start(), qPrintable(compositor.errorString()));
    Client client;
    QVERIFY(client.connect(compositor.socketName().toStdString()));
    QCOMPARE(client.outputs.size(), size_t(2));

    Client::Lock* lock = client.lock();
    QVERIFY(client.roundtrip());
    QVERIFY(!lock->locked && !lock->finished);
    // The lock has an owner from the moment it is requested, although the session is not locked
    // yet and no surface exists.
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("pending"), 0, true, 2, 0, 0));

    Client::LockSurface* first = client.lockSurface(lock, client.outputs[0].get());
    Client::LockSurface* second = client.lockSurface(lock, client.outputs[1].get());
    QVERIFY(client.roundtrip());
    QCOMPARE(std::pair(first->width, first->height), std::pair(1024u, 768u));
    QCOMPARE(std::pair(second->width, second->height), std::pair(800u, 600u));

    // The ack has to come before the commit: a first commit without it is a protocol error that
    // ends the connection.
    client.ack(first);
    client.commit(first, solidBuffer(client, 1024, 768));
    QVERIFY(client.roundtrip());
    // One of two outputs has its buffer, which the state below shows as surfaces=2 and buffers=1,
    // so the lock must still wait.
    QVERIFY(!lock->locked);
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("pending"), 0, true, 2, 2, 1));

    // Read before the second commit is sent, and once more after the roundtrip that follows it.
    // The moment of locking lies between the two readings, which is what the check on the logged
    // time relies on.
    const qint64 before = monotonicNs();
    client.ack(second);
    client.commit(second, solidBuffer(client, 800, 600));
    QVERIFY(client.roundtrip());
    const qint64 after = monotonicNs();
    QVERIFY(lock->locked);
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("locked"), 1, true, 2, 2, 2));

    // The log's clock is the caller's CLOCK_MONOTONIC, so a benchmark can time `locked` against its own.
    const QStringList lines = compositor.logLines();
    const auto locked = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.section(QLatin1Char(' '), 1) == QStringLiteral("locked pid=") + pid();
    });
    // Guards the dereference below: QVERIFY returns from the test when the line was not found.
    QVERIFY(locked != lines.end());
    const qint64 lockedAt = locked->section(QLatin1Char(' '), 0, 0).toLongLong();
    QVERIFY2(before <= lockedAt && lockedAt <= after, qPrintable(*locked));
    const QStringList seen = events(compositor);
    QVERIFY(seen.indexOf(QStringLiteral("commit output=1 buffer=800x600")) <
            seen.indexOf(QStringLiteral("locked pid=") + pid()));
    QVERIFY(seen.contains(QStringLiteral("configure output=0 1024x768 serial=%1").arg(first->serial)));
    QVERIFY(seen.contains(QStringLiteral("ack output=1 serial=%1").arg(second->serial)));

    // The client stays connected after this, so the zero counts checked next come from the unlock
    // and not from a disconnect.
    client.unlockAndDestroy(lock);
    QVERIFY(client.roundtrip());
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("none"), 0, false, 2, 0, 0));
    QVERIFY(events(compositor).contains(QStringLiteral("unlock pid=") + pid()));
}

void TestTestCompositor::secondLockIsFinished_data()
{
    QTest::addColumn<bool>("firstLocked");
    QTest::newRow("while the first is pending") << false;
    QTest::newRow("while the first is locked") << true;
}

// The second lock has to be refused without disturbing the first, whether that one is still
// pending or already locked. Both clients have the same pid, so the `finished` and `locked` flags
// of the two lock objects show which one was refused.
void TestTestCompositor::secondLockIsFinished()
{
    QFETCH(bool, firstLocked);
    TestCompositor compositor;
    QVERIFY2(compositor.start(), qPrintable(compositor.errorString()));
    Client first;
    Client second;
    QVERIFY(first.connect(compositor.socketName().toStdString()));
    QVERIFY(second.connect(compositor.socketName().toStdString()));
    Client::Lock* held = nullptr;
    if (firstLocked) {
        QVERIFY(first.lockEveryOutput(held));
    } else {
        held = first.lock();
        // The two clients have separate connections, with no order between their requests. This
        // roundtrip makes sure the compositor has handled the first lock before the second is
        // asked for.
        QVERIFY(first.roundtrip());
    }

    Client::Lock* refused = second.lock();
    QVERIFY(second.roundtrip());
    QVERIFY(refused->finished);
    QVERIFY(!refused->locked);
    QVERIFY(!held->finished);
    // A finished lock that never locked may simply be destroyed.
    second.destroy(refused);
    QVERIFY(second.roundtrip());
    // The state has to be just what the first client left: two surfaces with two buffers if it was
    // locked, or a pending lock with none.
    QCOMPARE(compositor.command(QStringLiteral("state")),
             firstLocked ? stateWith(QStringLiteral("locked"), 1, true, 2, 2, 2)
                         : stateWith(QStringLiteral("pending"), 0, true, 2, 0, 0));
    QVERIFY(events(compositor).contains(QStringLiteral("finished pid=") + pid()));
}

// Each error is written as interface, code and name, which is how the log gives it after the pid.
// The broken rule costs the client its connection, so the last column is the state once it is
// gone: a pending lock vanishes with its client, a locked one does not.
void TestTestCompositor::brokenRuleIsAProtocolError_data()
{
    QTest::addColumn<Misstep>("misstep");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("stateAfter");
    const QString lock = QStringLiteral("ext_session_lock_v1 ");
    const QString surface = QStringLiteral("ext_session_lock_surface_v1 ");
    const QString unlocked = stateWith(QStringLiteral("none"), 0, false, 2, 0, 0);
    QTest::newRow("second lock surface for one output")
        << Misstep::DuplicateOutput << lock + QStringLiteral("3 duplicate_output") << unlocked;
    QTest::newRow("surface that already has the role")
        << Misstep::SurfaceWithRole << lock + QStringLiteral("2 role") << unlocked;
    QTest::newRow("surface with a buffer attached")
        << Misstep::SurfaceWithBuffer << lock + QStringLiteral("4 already_constructed") << unlocked;
    QTest::newRow("unlock before locked")
        << Misstep::UnlockBeforeLocked << lock + QStringLiteral("1 invalid_unlock") << unlocked;
    // Destroying a locked lock is no way out: the session stays locked without an owner.
    QTest::newRow("destroy while locked")
        << Misstep::DestroyWhileLocked << lock + QStringLiteral("0 invalid_destroy")
        << stateWith(QStringLiteral("abandoned"), 1, false, 2, 0, 0);
    QTest::newRow("commit before the first ack")
        << Misstep::CommitBeforeAck << surface + QStringLiteral("0 commit_before_first_ack") << unlocked;
    QTest::newRow("commit without a buffer")
        << Misstep::CommitWithoutBuffer << surface + QStringLiteral("1 null_buffer") << unlocked;
    QTest::newRow("buffer a pixel short")
        << Misstep::BufferOfWrongSize << surface + QStringLiteral("2 dimensions_mismatch") << unlocked;
    QTest::newRow("buffer of twice the size at scale 1")
        << Misstep::BufferAtWrongScale << surface + QStringLiteral("2 dimensions_mismatch") << unlocked;
    QTest::newRow("ack of a serial never sent")
        << Misstep::AckOfUnsentSerial << surface + QStringLiteral("3 invalid_serial") << unlocked;
    // 16385x1 does not match the 1024x768 output either, yet the expected error belongs to
    // wl_surface and not to the lock surface. The size therefore has to be refused ahead of the
    // comparison with the output.
    QTest::newRow("buffer wider than any output")
        << Misstep::HugeBuffer << QStringLiteral("wl_surface 2 invalid_size") << unlocked;
    QTest::newRow("second ack of one configure")
        << Misstep::AckTwice << surface + QStringLiteral("3 invalid_serial") << unlocked;
}

// Brings the lock to the point where just one rule is left to break, breaks it, and checks the
// error from the client's side and in the log. Two missteps need another start than the rest: one
// a session already locked, the other a surface that has a buffer before it gets its role.
void TestTestCompositor::brokenRuleIsAProtocolError()
{
    QFETCH(Misstep, misstep);
    QFETCH(QString, error);
    QFETCH(QString, stateAfter);
    TestCompositor compositor;
    QVERIFY2(compositor.start(), qPrintable(compositor.errorString()));
    Client client;
    QVERIFY(client.connect(compositor.socketName().toStdString()));
    Client::Output* output = client.outputs[0].get();

    Client::Lock* lock = nullptr;
    if (misstep == Misstep::DestroyWhileLocked) {
        QVERIFY(client.lockEveryOutput(lock));
        client.destroy(lock);
    } else if (misstep == Misstep::SurfaceWithBuffer) {
        lock = client.lock();
        wl_surface* surface = client.surface();
        // The buffer is attached but not committed, and the lock surface is requested straight
        // after. A pending attachment must already count as a buffer.
        wl_surface_attach(surface, solidBuffer(client, 1024, 768)->buffer, 0, 0);
        client.lockSurface(lock, output, surface);
    } else {
        lock = client.lock();
        Client::LockSurface* lockSurface = client.lockSurface(lock, output);
        // Brings the configure with its size and serial. The steps below need it, because ack has
        // to name a serial that was sent.
        QVERIFY(client.roundtrip());
        switch (misstep) {
        case Misstep::DuplicateOutput:
            // No surface is passed, unlike in the next case, so what repeats here is the output.
            client.lockSurface(lock, output);
            break;
        case Misstep::SurfaceWithRole:
            // The reverse of the case above: the other output is still free, but the surface
            // already serves as a lock surface.
            client.lockSurface(lock, client.outputs[1].get(), lockSurface->surface);
            break;
        case Misstep::UnlockBeforeLocked:
            client.unlockAndDestroy(lock);
            break;
        case Misstep::CommitBeforeAck:
            client.commit(lockSurface, solidBuffer(client, 1024, 768));
            break;
        case Misstep::CommitWithoutBuffer:
            client.ack(lockSurface);
            // The ack is done, so the missing buffer is the one rule left to break.
            wl_surface_commit(lockSurface->surface);
            break;
        case Misstep::BufferOfWrongSize:
            client.ack(lockSurface);
            // One row short of 768, which shows that the size must match exactly.
            client.commit(lockSurface, solidBuffer(client, 1024, 767));
            break;
        case Misstep::BufferAtWrongScale:
            client.ack(lockSurface);
            // 2048x1536 would fit the 1024x768 surface at scale 2, but no scale is given here, so
            // the size in surface coordinates is twice what was configured.
            client.commit(lockSurface, solidBuffer(client, 2048, 1536));
            break;
        case Misstep::AckOfUnsentSerial:
            // Calls the protocol function directly, to send a serial other than the one the
            // configure carried.
            ext_session_lock_surface_v1_ack_configure(lockSurface->lockSurface, lockSurface->serial + 1);
            break;
        case Misstep::HugeBuffer:
            client.ack(lockSurface);
            client.commit(lockSurface, solidBuffer(client, 16385, 1));
            break;
        case Misstep::AckTwice:
            client.ack(lockSurface);
            // A serial is used up by its first ack, so repeating it counts as invalid.
            client.ack(lockSurface);
            break;
        default:
            QFAIL("a misstep without its steps");
        }
    }
    // A protocol error ends the connection, so the roundtrip has to fail. Were it to succeed, the
    // compositor would have let the misstep pass.
    QVERIFY(!client.roundtrip());
    // The client knows the code; the interface only while its proxy lives, which a destructor request ends.
    QCOMPARE(QString::fromStdString(client.protocolError()).section(QLatin1Char(' '), 1),
             error.section(QLatin1Char(' '), 1, 1));
    QVERIFY(events(compositor).contains(QStringLiteral("protocol-error pid=%1 %2").arg(pid(), error)));
    // Polled rather than read once, because the client's removal may come after the error has been
    // logged.
    QTRY_COMPARE(compositor.command(QStringLiteral("state")), stateAfter);
}

void TestTestCompositor::killedLockClientLeavesTheSessionLocked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("kill");
    QTest::addColumn<QString>("killed");
    QTest::addColumn<bool>("takenOver");
    QTest::newRow("a new lock takes over")
        << QStringList{} << QStringLiteral("kill-lock-client") << QStringLiteral("ok ") + pid() << true;
    // The pid given is that of the test process itself, and the test goes on afterwards, so the
    // command has to drop the client's connection and not signal the process. Its answer is a bare
    // ok, while kill-lock-client also names the pid it found.
    QTest::newRow("killed by its pid")
        << QStringList{} << QStringLiteral("kill-client ") + pid() << QStringLiteral("ok") << true;
    QTest::newRow("with --no-relock a new lock is finished")
        << QStringList{QStringLiteral("--no-relock")} << QStringLiteral("kill-lock-client")
        << QStringLiteral("ok ") + pid() << false;
}

// Kills a client whose lock is locked, checks that the session stays locked without an owner, then
// lets a second client ask for a lock. With takeover the heir goes through the whole handshake and
// unlocks; with --no-relock its lock is finished at once and the session stays abandoned.
void TestTestCompositor::killedLockClientLeavesTheSessionLocked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, kill);
    QFETCH(QString, killed);
    QFETCH(bool, takenOver);
    TestCompositor compositor;
    QVERIFY2(compositor.start(arguments), qPrintable(compositor.errorString()));
    const QString abandoned = stateWith(QStringLiteral("abandoned"), 1, false, 2, 0, 0);
    {
        // The block ends this client before the heir connects. From then on, an owner pid in the
        // state can mean just the heir.
        Client dying;
        QVERIFY(dying.connect(compositor.socketName().toStdString()));
        // With the keyboard and pointer on its surfaces when it goes.
        dying.bindKeyboard();
        dying.bindPointer();
        Client::Lock* lock = nullptr;
        QVERIFY(dying.lockEveryOutput(lock));
        // Moves the keyboard from the first output's surface, its default place, to the second's,
        // so the client goes while both input focuses are on one of its surfaces.
        QCOMPARE(compositor.command(QStringLiteral("click 1 3 4")), QStringLiteral("ok"));
        QVERIFY(dying.roundtrip());
        QCOMPARE(dying.keyboardFocus, dying.lockSurfaces[1]->surface);
        QCOMPARE(compositor.command(kill), killed);
        QVERIFY(!dying.roundtrip());
        QCOMPARE(compositor.command(QStringLiteral("state")), abandoned);
        // An abandoned lock has no client, so a second kill finds nobody.
        QCOMPARE(compositor.command(QStringLiteral("kill-lock-client")),
                 QStringLiteral("error no-lock-client"));
    }

    Client heir;
    QVERIFY(heir.connect(compositor.socketName().toStdString()));
    Client::Lock* lock = heir.lock();
    QVERIFY(heir.roundtrip());
    QCOMPARE(lock->finished, !takenOver);
    if (!takenOver) {
        QCOMPARE(compositor.command(QStringLiteral("state")), abandoned);
        return;
    }
    QVERIFY(!lock->locked);
    // Pending with locked=1, unlike a first lock's pending with locked=0: the session stays locked
    // while the heir still has no surfaces.
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("pending"), 1, true, 2, 0, 0));
    // Nobody has the keyboard until the heir's lock is locked.
    QCOMPARE(compositor.command(QStringLiteral("key a")), QStringLiteral("ok focus=none"));
    Client::LockSurface* first = heir.lockSurface(lock, heir.outputs[0].get());
    Client::LockSurface* second = heir.lockSurface(lock, heir.outputs[1].get());
    QVERIFY(heir.roundtrip());
    heir.ack(first);
    heir.commit(first, solidBuffer(heir, 1024, 768));
    QVERIFY(heir.roundtrip());
    // The session is locked already, but the heir's own lock still has to wait for a buffer on
    // both outputs.
    QVERIFY(!lock->locked);
    heir.ack(second);
    heir.commit(second, solidBuffer(heir, 800, 600));
    QVERIFY(heir.roundtrip());
    QVERIFY(lock->locked);
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("locked"), 1, true, 2, 2, 2));
    // The heir's unlock also ends what the killed client left: the state goes back to none with
    // locked=0.
    heir.unlockAndDestroy(lock);
    QVERIFY(heir.roundtrip());
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("none"), 0, false, 2, 0, 0));
}

void TestTestCompositor::addedOutputAsksForALockSurface()
{
    TestCompositor compositor;
    QVERIFY2(compositor.start(), qPrintable(compositor.errorString()));
    Client client;
    QVERIFY(client.connect(compositor.socketName().toStdString()));
    Client::Lock* lock = nullptr;
    QVERIFY(client.lockEveryOutput(lock));

    // The answer carries the new output's index, which later commands and its name, TEST-2, use.
    QCOMPARE(compositor.command(QStringLiteral("add-output 1280x960@2")), QStringLiteral("ok 2"));
    QVERIFY(client.roundtrip());
    // Two roundtrips are needed: the first announces the new global, which the client then binds,
    // and the second brings the mode, scale, name and done that follow the binding.
    QVERIFY(client.roundtrip());
    QCOMPARE(client.outputs.size(), size_t(3));
    Client::Output* added = client.outputs[2].get();
    QVERIFY(added->done);
    QCOMPARE(added->name, std::string("TEST-2"));
    QCOMPARE(std::tuple(added->width, added->height, added->scale), std::tuple(1280, 960, 2));
    // The new output has no lock surface yet, 2 surfaces for 3 outputs, and the session has to
    // stay locked all the same.
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("locked"), 1, true, 3, 2, 2));
    // Outputs stand side by side, so the new one starts at x = 1024 + 800 = 1824. Its mode is
    // given in pixels, before the division by its scale.
    QCOMPARE(compositor.command(QStringLiteral("outputs")),
             QStringLiteral("ok TEST-0:1024x768@1:0,0:surface=1:buffer=1024x768 "
                            "TEST-1:800x600@1:1024,0:surface=1:buffer=800x600 "
                            "TEST-2:1280x960@2:1824,0:surface=0:buffer=none"));

    // Its lock surface is configured to the logical size and takes a buffer of twice that at scale 2.
    Client::LockSurface* lockSurface = client.lockSurface(lock, added);
    QVERIFY(client.roundtrip());
    QCOMPARE(std::pair(lockSurface->width, lockSurface->height), std::pair(640u, 480u));
    client.ack(lockSurface);
    client.commit(lockSurface, solidBuffer(client, 1280, 960), 2);
    QVERIFY(client.roundtrip());
    QVERIFY(compositor.command(QStringLiteral("outputs"))
                .endsWith(QStringLiteral("TEST-2:1280x960@2:1824,0:surface=1:buffer=1280x960")));

    QCOMPARE(compositor.command(QStringLiteral("remove-output 1")), QStringLiteral("ok"));
    QVERIFY(client.roundtrip());
    // The client keeps a removed output in its list and marks it, so the indexes of the others do
    // not move.
    QVERIFY(client.outputs[1]->removed);
    // The output takes its lock surface and buffer with it: three of each before, two of each now.
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("locked"), 1, true, 2, 2, 2));
    // Index 1 is not given to another output: two are left, yet the index is unknown.
    QCOMPARE(compositor.command(QStringLiteral("remove-output 1")), QStringLiteral("error no-output"));
    QVERIFY(events(compositor).contains(QStringLiteral("output-added output=2 1280x960@2 x=1824 y=0")));
}

void TestTestCompositor::pixelReadsBackTheLastCommittedPicture_data()
{
    QTest::addColumn<uint32_t>("format");
    QTest::addColumn<int>("scale");
    QTest::newRow("argb8888") << uint32_t(WL_SHM_FORMAT_ARGB8888) << 1;
    QTest::newRow("xrgb8888") << uint32_t(WL_SHM_FORMAT_XRGB8888) << 1;
    QTest::newRow("argb8888 at scale 2") << uint32_t(WL_SHM_FORMAT_ARGB8888) << 2;
}

// Commits a picture whose colours depend on the position and reads it back through `pixel` and
// `dump`. Positions are in buffer pixels, not logical ones, so at scale 2 they run up to 2047 and
// 1535.
void TestTestCompositor::pixelReadsBackTheLastCommittedPicture()
{
    QFETCH(uint32_t, format);
    QFETCH(int, scale);
    TestCompositor compositor;
    // The mode is in pixels, so scale 2 gives "2048x1536@2" and the logical size stays 1024x768 in
    // each row. Naming an output replaces the default pair, which is why output 1 does not exist
    // further down.
    const QString mode = QStringLiteral("%1x%2@%3").arg(1024 * scale).arg(768 * scale).arg(scale);
    QVERIFY2(compositor.start({QStringLiteral("--output"), mode}), qPrintable(compositor.errorString()));
    Client client;
    QVERIFY(client.connect(compositor.socketName().toStdString()));
    QCOMPARE(compositor.command(QStringLiteral("pixel 0 0 0")), QStringLiteral("error no-buffer"));

    Client::Lock* lock = client.lock();
    Client::LockSurface* lockSurface = client.lockSurface(lock, client.outputs[0].get());
    QVERIFY(client.roundtrip());
    const int width = 1024 * scale;
    const int height = 768 * scale;
    // Every pixel its own colour, so a row or column out of place shows; alpha is not part of the answer.
    auto pattern = [](int x, int y) {
        // Red holds the low byte of x, green that of y and blue that of their sum. Pixel (1023, 0)
        // is ff00ff and (3, 767) is 03ff02, as 770 & 0xff is 2. The alpha of 0x80 is masked off in
        // the comparisons.
        return 0x80000000u | uint32_t(x & 0xff) << 16 | uint32_t(y & 0xff) << 8 | uint32_t((x + y) & 0xff);
    };
    Client::Buffer* first = client.buffer(width, height, format, pattern);
    // A frame callback is part of the surface's pending state, so it is requested before the
    // commit that puts it into effect.
    wl_callback* frame = wl_surface_frame(lockSurface->surface);
    bool frameDone = false;
    static const wl_callback_listener frameListener = {
        [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }};
    wl_callback_add_listener(frame, &frameListener, &frameDone);
    client.ack(lockSurface);
    client.commit(lockSurface, first, scale);
    QVERIFY(client.roundtrip());
    QVERIFY(lock->locked);
    // The buffer is already released while the picture can still be read below, so the compositor
    // must have taken a copy.
    QVERIFY(first->released);
    // The frame's done event need not arrive within the roundtrip, so the client keeps dispatching
    // until it has come or the limit is reached.
    QVERIFY(client.dispatchUntil([&frameDone] { return frameDone; }, 5000));
    wl_callback_destroy(frame);

    struct Probe {
        int x;
        int y;
    };
    // The corners show an error in the stride or the last row or column. The inner point, (513,
    // 256) at scale 1, has x and y far enough apart to show the two swapped.
    for (const Probe probe : {Probe{0, 0}, Probe{width - 1, 0}, Probe{3, height - 1},
                              Probe{width - 1, height - 1}, Probe{width / 2 + 1, height / 3}}) {
        // Padded to six hex digits, because the answer keeps leading zeros: the pixel at (0, 0)
        // reads "ok 000000".
        const QString expected =
            QStringLiteral("ok %1").arg(pattern(probe.x, probe.y) & 0xffffff, 6, 16, QLatin1Char('0'));
        QCOMPARE(compositor.command(QStringLiteral("pixel 0 %1 %2").arg(probe.x).arg(probe.y)), expected);
    }
    // Columns run from 0 to width - 1, so width is the first one outside.
    QCOMPARE(compositor.command(QStringLiteral("pixel 0 %1 0").arg(width)),
             QStringLiteral("error out-of-range"));
    QCOMPARE(compositor.command(QStringLiteral("pixel 1 0 0")), QStringLiteral("error no-output"));
    // The whole picture, as a test takes it to look at.
    QTemporaryDir pictures;
    // An absolute path, since the dump command is expected to answer a relative one with
    // cannot-write, as checked below.
    const QString dumped = pictures.filePath(QStringLiteral("output.ppm"));
    QCOMPARE(compositor.command(QStringLiteral("dump 0 %1").arg(dumped)), QStringLiteral("ok"));
    QImage image(dumped);
    QCOMPARE(image.size(), QSize(width, height));
    QCOMPARE(image.pixel(width / 2 + 1, height / 3) & 0xffffff,
             pattern(width / 2 + 1, height / 3) & 0xffffff);
    QCOMPARE(compositor.command(QStringLiteral("dump 0 relative.ppm")), QStringLiteral("error cannot-write"));

    // The picture is the compositor's copy: a later commit replaces it, a change in the released buffer does
    // not.
    client.commit(lockSurface, solidBuffer(client, width, height, 0xffc0ffee), scale);
    // This second commit goes without a new ack: the one ack covers later commits as long as no
    // new configure arrives.
    QVERIFY(client.roundtrip());
    QCOMPARE(compositor.command(QStringLiteral("pixel 0 5 5")), QStringLiteral("ok c0ffee"));
}

// Each row gives control commands and the keysyms the client must report for them. The lists are
// compared whole, so a Shift or Alt pressed along the way must not appear as an entry of its own.
void TestTestCompositor::keysArriveAsTheirKeysyms_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QStringList>("keysyms");
    QTest::newRow("lower case") << QStringList{QStringLiteral("type abc")}
                                << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("capitals with shift")
        << QStringList{QStringLiteral("type AbC")}
        << QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("C")};
    QTest::newRow("digits, punctuation and space")
        << QStringList{QStringLiteral("type 1!< ?~")}
        << QStringList{QStringLiteral("1"),     QStringLiteral("exclam"),   QStringLiteral("less"),
                       QStringLiteral("space"), QStringLiteral("question"), QStringLiteral("asciitilde")};
    QTest::newRow("named keys") << QStringList{QStringLiteral("key Return"),    QStringLiteral("key Escape"),
                                               QStringLiteral("key BackSpace"), QStringLiteral("key Left"),
                                               QStringLiteral("key Tab"),       QStringLiteral("key space")}
                                << QStringList{QStringLiteral("Return"),    QStringLiteral("Escape"),
                                               QStringLiteral("BackSpace"), QStringLiteral("Left"),
                                               QStringLiteral("Tab"),       QStringLiteral("space")};
    // Both keysyms sit on the shifted level of their keys, so `key` has to hold Shift by itself to
    // produce them.
    QTest::newRow("shifted named keys")
        << QStringList{QStringLiteral("key ISO_Left_Tab"), QStringLiteral("key A")}
        << QStringList{QStringLiteral("ISO_Left_Tab"), QStringLiteral("A")};
    // The last plain `a` shows that keyup really let go of Alt; a modifier left down would give
    // "Alt+a" twice.
    QTest::newRow("held Alt") << QStringList{QStringLiteral("keydown Alt"), QStringLiteral("key a"),
                                             QStringLiteral("keyup Alt"), QStringLiteral("key a")}
                              << QStringList{QStringLiteral("Alt+a"), QStringLiteral("a")};
}

void TestTestCompositor::keysArriveAsTheirKeysyms()
{
    QFETCH(QStringList, commands);
    QFETCH(QStringList, keysyms);
    TestCompositor compositor;
    QVERIFY2(compositor.start(), qPrintable(compositor.errorString()));
    Client client;
    Client bystander;
    QVERIFY(client.connect(compositor.socketName().toStdString()));
    QVERIFY(bystander.connect(compositor.socketName().toStdString()));
    client.bindKeyboard();
    bystander.bindKeyboard();
    // Makes sure the bystander's keyboard is bound before the lock exists. Its empty list at the
    // end then means that keys were kept from it, not that it came too late.
    QVERIFY(bystander.roundtrip());
    Client::Lock* lock = nullptr;
    QVERIFY(client.lockEveryOutput(lock));
    QVERIFY(client.keymapReceived);
    // By default the first output's lock surface has the keyboard.
    QCOMPARE(client.keyboardFocus, client.lockSurfaces[0]->surface);

    // The answer names the pid that got the key. Both clients share it, so the bystander's own
    // list is checked as well.
    for (const QString& command : commands)
        QCOMPARE(compositor.command(command), QStringLiteral("ok focus=") + pid());
    QVERIFY(client.roundtrip());
    QStringList received;
    for (const std::string& keysym : client.pressedKeysyms)
        received << QString::fromStdString(keysym);
    QCOMPARE(received, keysyms);
    // Keys go to the lock client alone, never to another client that has a keyboard.
    QVERIFY(bystander.roundtrip());
    QVERIFY(bystander.keymapReceived);
    QCOMPARE(bystander.pressedKeysyms.size(), size_t(0));
}

void TestTestCompositor::keysReachNothingWhileUnlocked()
{
    TestCompositor compositor;
    QVERIFY2(compositor.start(), qPrintable(compositor.errorString()));
    Client client;
    QVERIFY(client.connect(compositor.socketName().toStdString()));
    client.bindKeyboard();
    // A lock still waiting for its buffers does not get the keyboard either.
    Client::Lock* lock = client.lock();
    client.lockSurface(lock, client.outputs[0].get());
    QVERIFY(client.roundtrip());
    // Typing without a focus is still accepted; the answer says that nobody got the keys.
    QCOMPARE(compositor.command(QStringLiteral("type secret")), QStringLiteral("ok focus=none"));
    // A name that is no keysym is an error even when nobody has the keyboard.
    QCOMPARE(compositor.command(QStringLiteral("key NoSuchKey")), QStringLiteral("error unknown-keysym"));
    QVERIFY(client.roundtrip());
    QVERIFY(client.keymapReceived);
    QCOMPARE(client.pressedKeysyms.size(), size_t(0));
    QCOMPARE(client.keyboardFocus, nullptr);
    // The output does have a lock surface, but its lock is still pending, so a click finds nothing
    // either.
    QCOMPARE(compositor.command(QStringLiteral("click 0 5 5")), QStringLiteral("error no-surface"));
}

void TestTestCompositor::clickReachesTheLockSurfaceOfItsOutput_data()
{
    QTest::addColumn<int>("output");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<uint32_t>("button");
    // The arguments name no button here, so this row also checks the default, the left one
    // (0x110).
    QTest::newRow("left button on the first output")
        << 0 << QStringLiteral("0 10 20") << 10.0 << 20.0 << 0x110u;
    // The far end of the 800x600 output. Wayland sends coordinates in steps of 1/256, which hold
    // 599.5 exactly, so the test can compare without a tolerance.
    QTest::newRow("right button on the second output")
        << 1 << QStringLiteral("1 799 599.5 0x111") << 799.0 << 599.5 << 0x111u;
}

void TestTestCompositor::clickReachesTheLockSurfaceOfItsOutput()
{
    QFETCH(int, output);
    QFETCH(QString, arguments);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(uint32_t, button);
    TestCompositor compositor;
    QVERIFY2(compositor.start(), qPrintable(compositor.errorString()));
    Client client;
    QVERIFY(client.connect(compositor.socketName().toStdString()));
    client.bindPointer();
    client.bindKeyboard();
    Client::Lock* lock = nullptr;
    QVERIFY(client.lockEveryOutput(lock));

    QCOMPARE(compositor.command(QStringLiteral("click ") + arguments), QStringLiteral("ok"));
    QVERIFY(client.roundtrip());
    wl_surface* target = client.lockSurfaces[size_t(output)]->surface;
    const auto& seen = client.pointerEvents;
    // One click is four events: enter, motion, press and release. The size is compared first
    // because a failed QCOMPARE returns, which keeps the indexes below in range.
    QCOMPARE(seen.size(), size_t(4));
    QCOMPARE(seen[0].kind, std::string("enter"));
    QCOMPARE(seen[0].surface, target);
    QCOMPARE(seen[1].kind, std::string("motion"));
    QCOMPARE(std::pair(seen[1].x, seen[1].y), std::pair(x, y));
    QCOMPARE(std::tuple(seen[2].kind, seen[2].button, seen[2].pressed),
             std::tuple(std::string("button"), button, true));
    QCOMPARE(std::tuple(seen[3].kind, seen[3].button, seen[3].pressed),
             std::tuple(std::string("button"), button, false));
    // The clicked lock surface takes the keyboard.
    QCOMPARE(client.keyboardFocus, target);
    QCOMPARE(compositor.command(QStringLiteral("click 7 1 1")), QStringLiteral("error no-output"));
}

void TestTestCompositor::idleAndResumeReachTheNotification()
{
    TestCompositor compositor;
    QVERIFY2(compositor.start(), qPrintable(compositor.errorString()));
    Client client;
    QVERIFY(client.connect(compositor.socketName().toStdString()));
    // The timeout is in milliseconds, ten minutes here. It does not run out during the test, so an
    // idled event can come just from the command.
    client.idleNotification(600000);
    QVERIFY(client.roundtrip());
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("none"), 0, false, 2, 0, 0, 1));
    QVERIFY(events(compositor).contains(QStringLiteral("idle-notification timeout=600000 pid=") + pid()));

    // The answer counts the notifications whose state changed: 1 now, 0 for a second idle, and 1
    // again for the resume.
    QCOMPARE(compositor.command(QStringLiteral("idle")), QStringLiteral("ok 1"));
    QVERIFY(client.roundtrip());
    QCOMPARE(std::pair(client.idled, client.resumed), std::pair(1, 0));
    // Idle twice is still one idled: the protocol forbids a second without a resumed between.
    QCOMPARE(compositor.command(QStringLiteral("idle")), QStringLiteral("ok 0"));
    QCOMPARE(compositor.command(QStringLiteral("resume")), QStringLiteral("ok 1"));
    QVERIFY(client.roundtrip());
    QCOMPARE(std::pair(client.idled, client.resumed), std::pair(1, 1));
}

void TestTestCompositor::hostileControlPeerIsDropped_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("droppedWithinMs");
    // Well inside the half-line deadline (5 s), so these rows show the size or the bytes alone drop the peer.
    constexpr int promptly = 2000;
    QTest::newRow("line past 4 KiB, no end") << QByteArray(5000, 'a') << promptly;
    // One byte over the limit of 4096, followed by a valid command. That command must not be
    // answered, since the peer is dropped at the long line.
    QTest::newRow("line past 4 KiB, ended") << QByteArray(4097, 'a') + "\nstate\n" << promptly;
    // The length is passed because the text holds a zero byte, at which a plain C string would
    // end: five letters, three binary bytes and the newline make 9.
    QTest::newRow("binary bytes") << QByteArray("state\0\x01\xff\n", 9) << promptly;
    QTest::newRow("escape sequence") << QByteArray("state \x1b[2J\n") << promptly;
    // Nothing here is wrong but the missing end of the line, so just the deadline can drop this
    // peer. The limit of 10 s leaves room for its 5 s.
    QTest::newRow("half a line left hanging") << QByteArray("sta") << 10000;
}

void TestTestCompositor::hostileControlPeerIsDropped()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, droppedWithinMs);
    TestCompositor compositor;
    QVERIFY2(compositor.start(), qPrintable(compositor.errorString()));
    QLocalSocket hostile;
    hostile.connectToServer(compositor.controlPath());
    QVERIFY(hostile.waitForConnected());
    hostile.write(sent);
    QVERIFY(hostile.waitForBytesWritten());
    // Polls while running the event loop, which the socket needs to notice that the other side has
    // closed.
    QTRY_COMPARE_WITH_TIMEOUT(hostile.state(), QLocalSocket::UnconnectedState, droppedWithinMs);
    // The peer gets no answer at all, neither an error text nor the reply to a valid command sent
    // after the bad bytes.
    QVERIFY(hostile.readAll().isEmpty());
    // The others are still served, and a command it does not know is an answer, not a drop.
    QCOMPARE(compositor.command(QStringLiteral("bogus")), QStringLiteral("error unknown-command"));
    QCOMPARE(compositor.command(QStringLiteral("state")),
             stateWith(QStringLiteral("none"), 0, false, 2, 0, 0));
}

void TestTestCompositor::endsCleanly_data()
{
    QTest::addColumn<int>("signal");
    // Zero is no signal number; it marks the row that ends the compositor with its own quit.
    QTest::newRow("quit") << 0;
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestTestCompositor::endsCleanly()
{
    QFETCH(int, signal);
    TestCompositor compositor;
    QVERIFY2(compositor.start(), qPrintable(compositor.errorString()));
    // With a locked client still connected, which the end must not wait for.
    Client client;
    QVERIFY(client.connect(compositor.socketName().toStdString()));
    Client::Lock* lock = nullptr;
    QVERIFY(client.lockEveryOutput(lock));
    QCOMPARE(compositor.stop(signal), 0);
    // The compositor writes "quit" after it has destroyed its clients and the display, so as the
    // last line it shows that the locked client's end was logged before it.
    QCOMPARE(events(compositor).last(), QStringLiteral("quit"));
    // Both socket files have to be gone, the control one here and the Wayland one below, since a
    // file left behind would outlive the compositor that served it.
    QVERIFY(!QFile::exists(compositor.controlPath()));
    QVERIFY(
        !QFile::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + compositor.socketName()));
}

// Runs the tests with a QCoreApplication, so they need no display or window system of their own.
// The .moc include below is needed because the test class is declared in a source file.
QTEST_GUILESS_MAIN(TestTestCompositor)
#include "tst_test_compositor.moc"
