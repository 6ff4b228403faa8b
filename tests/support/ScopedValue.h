#pragma once

#include <type_traits>
#include <utility>

// Gives a program-wide setting (a hash's rounds, a delay) a test's value for one scope and puts back what it
// held when the scope ends, also when a failed check returns from the test early.
template <typename T> class ScopedValue {
public:
    // The value's type follows the setting's, so `ScopedValue(deadline, 200ms)` keeps a seconds setting
    // whole.
    ScopedValue(T& setting, std::type_identity_t<T> value)
        : setting_(setting), saved_(std::exchange(setting, std::move(value)))
    {}
    ~ScopedValue() { setting_ = std::move(saved_); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& setting_;
    T saved_;
};
