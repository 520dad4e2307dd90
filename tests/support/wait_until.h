#pragma once
// The one way a test waits for something that arrives through the event loop (a stream, a
// provider, a reply, a screen settling): run the loop until a condition holds.

#include <gtest/gtest.h>

#include <functional>

namespace kestrune::test {

// How long a condition may take before the wait fails. It is a guard against a hang, not a
// measure: long enough for the slowest wait of the suite (a workspace sync of a dozen
// repositories) under the sanitizers on a loaded two-core machine, short enough that a broken
// wait fails well inside a test binary's time limit.
inline constexpr int kWaitDeadlineMs = 30'000;

// Runs the event loop, deferred deletions included, until `done` holds; a failure naming the
// deadline when it does not within kWaitDeadlineMs. Returns at once when `done` already holds.
::testing::AssertionResult waitUntil(const std::function<bool()>& done);

}  // namespace kestrune::test
