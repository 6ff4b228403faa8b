#pragma once

// The lines the bar and its lock guard (orvane-lock-guard) send each other over the guard's socket, one a
// line, ending in '\n'. Plain C++, shared by the bar and the guard, which links no Qt.
namespace GuardChannel {
// Bar to guard: "lock PATIENCE_MS WINDOW", serve me: take the keyboard and the pointer (trying for up to
// PATIENCE_MS while another program holds them) and hand their input to my windows, WINDOW being one of them.
inline constexpr char Lock[] = "lock";
// Bar to guard: be ready for my next lock, holding nothing yet; this connection is mine, and "lock" on it
// later takes the grabs at once, the guard being up and on the display already. Its end before a lock ends
// the guard.
inline constexpr char Standby[] = "standby";
// Bar to guard, once served: "window WINDOW", the lock window the input is for from now on.
inline constexpr char Window[] = "window";
// Bar to guard: the lock has ended with the password; let go of everything and end.
inline constexpr char Unlocked[] = "unlocked";
// Guard to bar: "held COVER", both grabs are taken and the guard's cover, the window COVER, is on the screen.
inline constexpr char Held[] = "held";
// Guard to bar, then it ends: another program holds the keyboard or the pointer.
inline constexpr char FailedKeyboard[] = "failed keyboard";
inline constexpr char FailedPointer[] = "failed pointer";
// Guard to a second bar while one is served.
inline constexpr char Busy[] = "busy";
// No line either side sends is longer; a peer that sends more is not one of ours.
inline constexpr int LongestLine = 64;
// The guard never waits longer than this for the grabs, whatever the bar asks.
inline constexpr int MostPatienceMs = 10000;
// The guard's name, beside the program or in ../lib/orvane.
inline constexpr char ProgramName[] = "orvane-lock-guard";
} // namespace GuardChannel
