/*
 * Pushes values through a StreamSource by hand and checks what its listeners see. add() calls the
 * listeners before it returns, so the results are read straight after it, without an event loop.
 * Delivery to a listener lasts until its Subscription is cancelled or destroyed. A source created
 * with true also remembers the latest value, which last() shares, takeLast() removes and a late
 * listener receives on joining.
 */
#include "platform/async/stream.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
        // b still listens, so the last-listener callback has to wait until b is destroyed at the
        // end of the block.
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

TEST(Stream, TheRememberedValueMayBeReplacedWhileItIsHandedRound)
{
    // Strings, so that a value read after it was freed shows under the address sanitizer.
    auto source = StreamSource<std::string>::create(true);
    std::vector<std::string> first, second;
    Subscription a = source->stream().listen([&](const std::string& v) {
        first.push_back(v);
        if (v == std::string(40, 'a'))
            source->add(std::string(40, 'b'));
    });
    Subscription b = source->stream().listen([&](const std::string& v) { second.push_back(v); });
    source->add(std::string(40, 'a'));
    // The remembered value added again, as a listener holding only the source might.
    source->add(*source->last());

    const std::vector<std::string> expected{std::string(40, 'a'), std::string(40, 'b'), std::string(40, 'b')};
    EXPECT_EQ(first, expected);
    // The first listener adds the b string while the a string is still going round. That inner
    // add() runs to its end before the outer one reaches the second listener, which therefore sees
    // b before a.
    EXPECT_EQ(second, (std::vector<std::string>{std::string(40, 'b'), std::string(40, 'a'), std::string(40, 'b')}));
    EXPECT_EQ(*source->last(), std::string(40, 'b'));
}

TEST(Stream, TheRememberedValueIsTakenWithoutACopyUnlessSomeoneElseHoldsIt)
{
    // Long enough to live on the heap, so that a move keeps its buffer and a copy does not.
    auto source = StreamSource<std::string>::create(true);
    EXPECT_FALSE(source->takeLast());
    source->add(std::string(40, 'a'));
    // The pointer stays valid after the temporary from last() is gone, because the source still
    // holds the string.
    const char* buffer = source->last()->data();
    std::optional<std::string> taken = source->takeLast();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->data(), buffer);
    EXPECT_FALSE(source->hasLast());

    source->add(std::string(40, 'b'));
    // With reader sharing the string, moving it out would change what reader sees, so takeLast()
    // has to hand over a copy in a buffer of its own.
    const std::shared_ptr<const std::string> reader = source->last();
    taken = source->takeLast();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, std::string(40, 'b'));
    EXPECT_NE(taken->data(), reader->data());
    EXPECT_EQ(*reader, std::string(40, 'b'));
    EXPECT_FALSE(source->hasLast());
}

TEST(Stream, AListenerMayCancelItselfWhileBeingCalled)
{
    auto source = StreamSource<int>::create();
    // Declared before listen() so that the lambda can refer to it; the assignment is complete by
    // the time add() makes the first call.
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
    // Declared outside the block, so that the source is released first and cancel() runs without
    // one.
    Subscription sub;
    {
        auto source = StreamSource<int>::create();
        sub = source->stream().listen([](const int&) {});
    }
    sub.cancel();
    EXPECT_FALSE(sub.active());
}
