/*
 * Checks AsyncValue by itself, without a container. A value is loading, data or error, and
 * withPrevious lets the last two words of a reload, loading and error, carry older data along. The
 * tests read each combination through its query methods, then cover requireValue, which refuses
 * kept data, the stored exception, and whenData, which maps current or kept data while leaving the
 * state as it is unless the mapping throws.
 */
#include "failure.h"
#include "platform/providers/async_value.h"

#include <gtest/gtest.h>

#include <stdexcept>

using kestrune::AsyncValue;
using kestrune::test::failure;

namespace {

// One row of the table: a value and the answer expected from each query. The flags are filled by
// position, so their order must match the rows.
struct StateCase {
    const char* name;
    AsyncValue<int> value;
    bool loading, data, error, hasValue, refreshing;
    // What valueOrPrevious gives, empty when there is neither current nor kept data.
    std::optional<int> shown;
};

}  // namespace

TEST(AsyncValue, EachStateAnswersItsQuestions)
{
    const auto one = AsyncValue<int>::data(1);
    // Refreshing needs both loading and a kept value: loading after data 1 qualifies, but a
    // failure after data does not, nor does loading after an error that had nothing to pass on.
    const StateCase cases[] = {
        {"loading", AsyncValue<int>::loading(), true, false, false, false, false, std::nullopt},
        {"data", one, false, true, false, true, false, 1},
        {"error", AsyncValue<int>::error(failure("boom")), false, false, true, false, false, std::nullopt},
        {"reloading after data", AsyncValue<int>::loading().withPrevious(one), true, false, false, true, true, 1},
        {"failed after data", AsyncValue<int>::error(failure("boom")).withPrevious(one), false, false, true, true,
         false, 1},
        {"new data ignores the previous", AsyncValue<int>::data(2).withPrevious(one), false, true, false, true, false,
         2},
        {"reloading after a failure without data",
         AsyncValue<int>::loading().withPrevious(AsyncValue<int>::error(failure("boom"))), true, false, false, false,
         false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.isLoading(), c.loading);
        EXPECT_EQ(c.value.hasData(), c.data);
        EXPECT_EQ(c.value.hasError(), c.error);
        EXPECT_EQ(c.value.hasValue(), c.hasValue);
        EXPECT_EQ(c.value.isRefreshing(), c.refreshing);
        EXPECT_EQ(c.value.valueOrPrevious(), c.shown);
    }
}

TEST(AsyncValue, RequireValueGivesDataAndOtherwiseFails)
{
    EXPECT_EQ(AsyncValue<int>::data(3).requireValue(), 3);
    EXPECT_THROW((void)AsyncValue<int>::loading().requireValue(), std::logic_error);
    // A kept previous value is not data: a caller that needs the data learns the state.
    EXPECT_THROW((void)AsyncValue<int>::loading().withPrevious(AsyncValue<int>::data(3)).requireValue(),
                 std::logic_error);
    // Written out instead of EXPECT_THROW because the message matters too: the stored exception
    // itself must come out, even with a 3 kept beside it.
    try {
        (void)AsyncValue<int>::error(failure("no network")).withPrevious(AsyncValue<int>::data(3)).requireValue();
        FAIL() << "expected the error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no network");
    }
}

TEST(AsyncValue, ErrorKeepsTheExceptionAndItsText)
{
    const auto failed = AsyncValue<int>::error(failure("disk full"));
    EXPECT_EQ(failed.errorText(), "disk full");
    EXPECT_THROW(std::rethrow_exception(failed.error()), std::runtime_error);
    EXPECT_EQ(AsyncValue<int>::data(1).errorText(), QString());
    // Without a failure the exception pointer is null, so it must be tested before being rethrown.
    EXPECT_FALSE(AsyncValue<int>::data(1).error());
}

TEST(AsyncValue, WhenDataMapsTheValueAndKeepsTheState)
{
    auto twice = [](const int& v) { return QString::number(v * 2); };
    const auto one = AsyncValue<int>::data(1);

    EXPECT_EQ(one.whenData(twice).valueOrPrevious(), QString("2"));
    EXPECT_TRUE(AsyncValue<int>::loading().whenData(twice).isLoading());

    const auto refreshing = AsyncValue<int>::loading().withPrevious(one).whenData(twice);
    EXPECT_TRUE(refreshing.isRefreshing());
    EXPECT_EQ(refreshing.valueOrPrevious(), QString("2"));

    const auto failed = AsyncValue<int>::error(failure("boom")).whenData(twice);
    EXPECT_TRUE(failed.hasError());
    EXPECT_EQ(failed.errorText(), "boom");

    // A mapping that throws turns data into an error value instead of letting the exception reach
    // the caller.
    const auto throwing = one.whenData([](const int&) -> int { throw std::runtime_error("bad row"); });
    EXPECT_TRUE(throwing.hasError());
    EXPECT_EQ(throwing.errorText(), "bad row");
}
