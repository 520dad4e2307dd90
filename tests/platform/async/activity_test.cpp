/*
 * Checks when the task from idle() becomes ready as Run objects come and go. Destroying the last
 * live Run resumes the waiters before reset() returns, so the results are read at once, without an
 * event loop.
 */
#include "platform/async/activity.h"

#include <gtest/gtest.h>

#include <optional>

using kestrune::async::Activity;

namespace {

TEST(Activity, IdleIsAtOnceWithoutARunAndElseAfterTheLastOfOverlappingRuns)
{
    Activity activity;
    QCoro::Task<> atOnce = activity.idle();
    EXPECT_TRUE(atOnce.isReady());

    std::optional<Activity::Run> first;
    std::optional<Activity::Run> second;
    first.emplace(activity.begin());
    second.emplace(activity.begin());
    QCoro::Task<> idle = activity.idle();
    EXPECT_FALSE(activity.isIdle());

    first.reset();
    EXPECT_FALSE(idle.isReady());
    second.reset();
    EXPECT_TRUE(idle.isReady());
    EXPECT_TRUE(activity.isIdle());
}

TEST(Activity, ARunBegunByAWaiterResumedFirstIsWaitedForToo)
{
    Activity activity;
    std::optional<Activity::Run> run;
    run.emplace(activity.begin());
    std::optional<Activity::Run> next;
    const auto beginAnotherOnceIdle = [&]() -> QCoro::Task<> {
        co_await activity.idle();
        next.emplace(activity.begin());
    };
    // A QCoro task runs at once up to its first suspension, so starter is already waiting when
    // later asks. It is resumed first and begins a new run.
    QCoro::Task<> starter = beginAnotherOnceIdle();
    QCoro::Task<> later = activity.idle();

    run.reset();
    EXPECT_TRUE(starter.isReady());
    EXPECT_FALSE(later.isReady());
    next.reset();
    EXPECT_TRUE(later.isReady());
}

}  // namespace
