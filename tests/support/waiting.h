// Waiting for a condition rather than for a time: the deadlines are
// generous, for a loaded machine and a sanitizer build, and a wait that gives
// up says what it waited for.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

// Polls `condition` every 10 ms until it holds or `timeout` passes.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(30));

// The same as a test's check: `what` names the awaited condition.
::testing::AssertionResult waited_for(const std::string& what,
                                      const std::function<bool()>& condition,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(30));
