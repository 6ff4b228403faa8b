#pragma once

#include <string>

// The start gate of OneCopyChannel: an exclusive lock on a file of the user's folder, held by one start at a
// time, from before it asks the running copy until the bar it started listens.
class StartGate {
public:
    explicit StartGate(const std::string& path);
    ~StartGate();
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;

    // Waits up to waitMs for the gate; false where another start keeps it that long. Where no gate file can be
    // had at all, true at once.
    bool Enter(int waitMs);
    // The bar about to be run keeps the gate until it listens: the descriptor stays open across exec, and the
    // environment names it.
    void HandOn();
    // This process lets go of its hold; a bar it was handed on to keeps it.
    void Close();

private:
    int fd_ = -1;
};
