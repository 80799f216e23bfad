/*
 * Polls a condition on the steady clock until it holds or its deadline passes; waited_for wraps
 * the same wait as a gtest check whose failure names the condition and the timeout in seconds.
 */
#include "support/waiting.h"

#include <thread>

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition()) return true;
        // The deadline is tested after the condition, so a condition that comes true during the
        // last sleep is still seen.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

::testing::AssertionResult waited_for(const std::string& what,
                                      const std::function<bool()>& condition,
                                      std::chrono::milliseconds timeout) {
    if (eventually(condition, timeout)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "gave up after " << std::chrono::duration<double>(timeout).count()
           << " s waiting for " << what;
}
