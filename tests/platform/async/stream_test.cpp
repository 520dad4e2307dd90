#include "platform/async/stream.h"

#include <gtest/gtest.h>

#include <stdexcept>

using kestrune::StreamSource;
using kestrune::Subscription;

TEST(Stream, DeliversDataAndErrorsAndStaysOpenAfterAnError)
{
    auto source = StreamSource<int>::create();
    std::vector<int> seen;
    int errors = 0;
    Subscription sub =
        source->stream().listen([&](const int& v) { seen.push_back(v); }, [&](std::exception_ptr) { ++errors; });
    source->add(1);
    source->addError(std::make_exception_ptr(std::runtime_error("boom")));
    source->add(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(errors, 1);
}

TEST(Stream, SubscriptionEndsDeliveryAndReportsTheLastListener)
{
    auto source = StreamSource<int>::create();
    int first = 0, last = 0, count = 0;
    source->onFirstListener([&] { ++first; });
    source->onLastListenerGone([&] { ++last; });
    {
        Subscription a = source->stream().listen([&](const int&) { ++count; });
        Subscription b = source->stream().listen([&](const int&) { ++count; });
        source->add(1);
        EXPECT_EQ(count, 2);
        a.cancel();
        EXPECT_EQ(last, 0);
    }
    source->add(2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 1);
}

TEST(Stream, ReplayLastGivesANewListenerTheLatestValueAtOnce)
{
    auto source = StreamSource<int>::create(true);
    source->add(7);
    int got = 0;
    Subscription sub = source->stream().listen([&](const int& v) { got = v; });
    EXPECT_EQ(got, 7);
}

TEST(Stream, AListenerMayCancelItselfWhileBeingCalled)
{
    auto source = StreamSource<int>::create();
    Subscription sub;
    int calls = 0;
    sub = source->stream().listen([&](const int&) {
        ++calls;
        sub.cancel();
    });
    source->add(1);
    source->add(2);
    EXPECT_EQ(calls, 1);
}

TEST(Stream, SubscriptionOutlivingItsSourceIsHarmless)
{
    Subscription sub;
    {
        auto source = StreamSource<int>::create();
        sub = source->stream().listen([](const int&) {});
    }
    sub.cancel();
    EXPECT_FALSE(sub.active());
}
