#pragma once
// Waits for a condition that another thread brings about. The limit only stops a broken build
// from hanging; a passing test never waits for it.
#include <chrono>
#include <thread>

namespace vantrel::testing {

template <class F>
bool eventually(F&& condition, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

} // namespace vantrel::testing
