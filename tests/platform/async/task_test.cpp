/*
 * Checks time limits, errors and detached runs against real timers. Those timers fire through the
 * event loop, so waitFor() has to keep events moving while it waits for a task.
 */
#include "platform/async/task.h"
#include "support/log_capture.h"

#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kestrune::async::TimeoutError;

namespace {
QCoro::Task<int> valueAfter(std::chrono::milliseconds delay, int value)
{
    // The timer lives in the coroutine's frame and so survives the suspension until it fires.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    co_return value;
}

QCoro::Task<int> failAfter(std::chrono::milliseconds delay)
{
    // Suspending first makes the error arrive through the task later, not while the caller is
    // still starting it.
    co_await valueAfter(delay, 0);
    throw std::runtime_error("failed late");
}
}  // namespace

TEST(WithTimeout, PassesOnAResultThatArrivesInTime)
{
    auto task = kestrune::async::withTimeout(valueAfter(5ms, 42), 2s, "too slow");
    EXPECT_EQ(kestrune::async::waitFor(std::move(task)), 42);
}

TEST(WithTimeout, FailsWithTheGivenMessageWhenTheTaskIsTooSlow)
{
    try {
        kestrune::async::waitFor(kestrune::async::withTimeout(valueAfter(100ms, 1), 20ms, "too slow"));
        ADD_FAILURE() << "expected a time-out";
    } catch (const TimeoutError& e) {
        EXPECT_STREQ(e.what(), "too slow");
    }
    // Let the abandoned task finish, so its late result is dropped while the test still runs.
    kestrune::async::waitFor(valueAfter(150ms, 0));
}

TEST(WithTimeout, PassesOnTheTasksOwnError)
{
    EXPECT_THROW(kestrune::async::waitFor(kestrune::async::withTimeout(failAfter(5ms), 2s, "slow")),
                 std::runtime_error);
}

TEST(WaitFor, RethrowsTheTasksError)
{
    EXPECT_THROW(kestrune::async::waitFor(failAfter(1ms)), std::runtime_error);
}

TEST(StartDetached, RunsToTheEndAndLogsAnException)
{
    kestrune::test::LogCapture capture;
    kestrune::async::startDetached(failAfter(5ms), "background work");
    // Nothing is returned to wait on, so 50 ms of event handling gives the 5 ms task time to fail
    // while capture is still alive.
    kestrune::async::waitFor(valueAfter(50ms, 0));
    EXPECT_TRUE(capture.contains("background work: failed late"));
}
