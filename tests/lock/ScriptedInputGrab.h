#pragma once

#include "InputGrab.h"

// A grab that answers as told: held by another program for the first `refusals` tries, then ours. Counts what
// the lock asked of it.
class ScriptedInputGrab : public Lock::InputGrab {
public:
    Result Take(QWidget*) override
    {
        ++takes;
        if (refusals > 0) {
            --refusals;
            return refusal;
        }
        held = true;
        return Result::Held;
    }
    void Release() override
    {
        ++releases;
        held = false;
    }

    int refusals = 0;
    Result refusal = Result::KeyboardTaken;
    int takes = 0;
    int releases = 0;
    bool held = false;
};
