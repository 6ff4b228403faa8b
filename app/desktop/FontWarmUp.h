#pragma once

#include <thread>

// Loads the system's font configuration on a second thread while the first claims the program's one copy and
// starts Qt. The first text a window lays out would otherwise wait for it: parsing the configuration and
// reading the font caches is the largest single step before the first window. Qt's own load later finds it
// done (fontconfig's set-up is safe to run from two threads; whichever finishes first is kept).
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread thread_;
};
