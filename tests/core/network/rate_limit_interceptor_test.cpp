// GitHub's rate-limit headers: the warning below 100 remaining requests, the values kept across
// answers, and the readable error for an exhausted limit.
#include "pipeline_fixture.h"
#include "support/fixed_clock.h"

using namespace kestrune;
using kestrune::test::FakeResponse;
using kestrune::test::RawHeaders;
using Json = nlohmann::ordered_json;

namespace {

class RateLimitTest : public test::PipelineTest {};

TEST_F(RateLimitTest, SuccessfulAnswersWarnWhileFewerThan100RequestsRemain)
{
    struct Case {
        const char* name;
        std::vector<RawHeaders> answers;  // headers of successive successful answers
        QStringList warnings;
    };
    const QString only = "[Rate Limit] Warning: Only ";
    const Case cases[] = {
        {"99 left, reset at the epoch",
         {{{"x-ratelimit-remaining", "99"}, {"x-ratelimit-reset", "0"}}},
         {only + "99 requests remaining. Resets at 1970-01-01 01:00:00.000"}},
        {"100 left", {{{"x-ratelimit-remaining", "100"}, {"x-ratelimit-reset", "0"}}}, {}},
        {"no headers at all", {{}}, {}},
        {"names in any case, reset in summer time",
         {{{"X-RateLimit-Remaining", "0"}, {"X-RATELIMIT-RESET", "1719835200"}}},
         {only + "0 requests remaining. Resets at 2024-07-01 14:00:00.000"}},
        {"no reset seen yet counts as the epoch",
         {{{"x-ratelimit-remaining", "5"}}},
         {only + "5 requests remaining. Resets at 1970-01-01 01:00:00.000"}},
        {"a later answer without the headers warns again with the values kept",
         {{{"x-ratelimit-remaining", "50"}, {"x-ratelimit-reset", "1700000000"}}, {}},
         {only + "50 requests remaining. Resets at 2023-11-14 23:13:20.000",
          only + "50 requests remaining. Resets at 2023-11-14 23:13:20.000"}},
        {"a remaining count that does not parse clears it",
         {{{"x-ratelimit-remaining", "50"}}, {{"x-ratelimit-remaining", "plenty"}}, {}},
         {only + "50 requests remaining. Resets at 1970-01-01 01:00:00.000"}},
        {"a reset that does not parse clears it",
         {{{"x-ratelimit-remaining", "7"}, {"x-ratelimit-reset", "1700000000"}}, {{"x-ratelimit-reset", "12.5"}}},
         {only + "7 requests remaining. Resets at 2023-11-14 23:13:20.000",
          only + "7 requests remaining. Resets at 1970-01-01 01:00:00.000"}},
        {"a reset beyond any date counts as not parsed",
         {{{"x-ratelimit-remaining", "3"}, {"x-ratelimit-reset", "9223372036854775807"}}},
         {only + "3 requests remaining. Resets at 1970-01-01 01:00:00.000"}},
        {"a negative remaining count does not parse",
         {{{"x-ratelimit-remaining", "50"}}, {{"x-ratelimit-remaining", "-3"}}, {}},
         {only + "50 requests remaining. Resets at 1970-01-01 01:00:00.000"}},
        {"a count after a non-ASCII blank does not parse",
         {{{"x-ratelimit-remaining", "7\xC2\xA0"}},
          {{"x-ratelimit-remaining", "\xE3\x80\x80"
                                     "8"}}},
         {}},
        {"a count after a byte-order mark does not parse",
         {{{"x-ratelimit-remaining", "\xEF\xBB\xBF"
                                     "7"}},
          {{"x-ratelimit-remaining", "\xEF\xBB\xBF"
                                     "111"}}},
         {}},
        {"a reset after a byte-order mark does not parse",
         {{{"x-ratelimit-remaining", "9"},
           {"x-ratelimit-reset", "\xEF\xBB\xBF"
                                 "1700000000"}}},
         {only + "9 requests remaining. Resets at 1970-01-01 01:00:00.000"}},
        {"a reset with a non-ASCII blank does not parse",
         {{{"x-ratelimit-remaining", "9"}, {"x-ratelimit-reset", "1700000000\xC2\xA0"}}},
         {only + "9 requests remaining. Resets at 1970-01-01 01:00:00.000"}},
        {"the count climbing back to 100 stops the warning",
         {{{"x-ratelimit-remaining", "1"}, {"x-ratelimit-reset", "0"}}, {{"x-ratelimit-remaining", "4999"}}, {}},
         {only + "1 requests remaining. Resets at 1970-01-01 01:00:00.000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a client that has seen nothing.
        ProviderContainer fresh({secureStoreProvider.overrideWithValue(store),
                                 gitHubEndpointsProvider.overrideWithValue(
                                     GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"})});
        for (const auto& headers : c.answers)
            github.enqueue(FakeResponse::json(200, Json::object(), headers));
        capture.clear();
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            async::waitFor(fresh.read(apiHttpClientProvider)->get("/rate"));
        EXPECT_EQ(linesStartingWith("[Rate Limit]"), c.warnings);
    }
}

TEST_F(RateLimitTest, AnExhaustedLimitBecomesAnErrorThatSaysWhenItResets)
{
    test::FixedClock clock(test::localTime(2024, 5, 10, 12, 0, 0, 250));
    struct Case {
        const char* name;
        int status;  // GitHub documents either for the primary limit
        QDateTime now;
        RawHeaders headers;
        QString resetsAt;
    };
    const Case cases[] = {
        {"no reset header: an hour from now",
         403,
         test::localTime(2024, 5, 10, 12, 0, 0, 250),
         {{"x-ratelimit-remaining", "0"}},
         "2024-05-10 13:00:00.250"},
        {"an hour from now across the change to summer time",
         403,
         test::localTime(2024, 3, 31, 1, 30),
         {{"X-RateLimit-Remaining", "0"}},
         "2024-03-31 03:30:00.000"},
        {"the reset header",
         403,
         test::localTime(2024, 5, 10, 12, 0),
         {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1700000000"}},
         "2023-11-14 23:13:20.000"},
        {"a reset that does not parse: an hour from now",
         403,
         test::localTime(2024, 12, 31, 23, 30),
         {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "soon"}},
         "2025-01-01 00:30:00.000"},
        {"a 429 with the reset header",
         429,
         test::localTime(2024, 5, 10, 12, 0),
         {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1700000000"}, {"retry-after", "30"}},
         "2023-11-14 23:13:20.000"},
        {"a 429 without a reset header",
         429,
         test::localTime(2024, 5, 10, 12, 0),
         {{"x-ratelimit-remaining", "0"}},
         "2024-05-10 13:00:00.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.now);
        github.enqueue(FakeResponse::json(c.status, Json{{"message", "API rate limit exceeded"}}, c.headers));
        capture.clear();

        const HttpError error = test::failureOf(http().get("/repos/o/r"));
        EXPECT_EQ(error.kind(), HttpError::Kind::BadResponse);
        EXPECT_EQ(error.message(), "Rate limit exceeded. Resets at " + c.resetsAt);
        EXPECT_EQ(error.text(), "HttpError [bad response]: Rate limit exceeded. Resets at " + c.resetsAt);
        EXPECT_EQ(error.request().path, "/repos/o/r");
        ASSERT_TRUE(error.response().has_value());
        EXPECT_EQ(error.response()->status, c.status);
        EXPECT_EQ(error.response()->data, (Json{{"message", "API rate limit exceeded"}}));
        // The logging step never sees this error.
        EXPECT_TRUE(linesStartingWith("[GitHub API] Error").isEmpty());
    }

    // Errors do not update the values kept from successful answers.
    github.enqueue(FakeResponse::json(200, Json::object()));
    capture.clear();
    get("/user");
    EXPECT_TRUE(linesStartingWith("[Rate Limit]").isEmpty());
}

TEST_F(RateLimitTest, ASecondaryLimitBecomesAnErrorThatSaysWhenToTryAgain)
{
    test::FixedClock clock(test::localTime(2024, 5, 10, 12, 0, 0, 250));
    struct Case {
        const char* name;
        int status;
        RawHeaders headers;
        QString tryAt;
    };
    const Case cases[] = {
        {"a 403 with retry-after",
         403,
         {{"retry-after", "30"}, {"x-ratelimit-remaining", "4000"}},
         "2024-05-10 12:00:30.250"},
        {"a 429 with retry-after", 429, {{"Retry-After", "120"}}, "2024-05-10 12:02:00.250"},
        {"a 429 without any wait: a minute", 429, {}, "2024-05-10 12:01:00.250"},
        {"a 429 whose wait does not parse: a minute", 429, {{"retry-after", "later"}}, "2024-05-10 12:01:00.250"},
        {"a 429 with requests remaining: a minute", 429, {{"x-ratelimit-remaining", "12"}}, "2024-05-10 12:01:00.250"},
        {"a wait longer than a day: a minute", 429, {{"retry-after", "999999999"}}, "2024-05-10 12:01:00.250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        github.enqueue(
            FakeResponse::json(c.status, Json{{"message", "You have exceeded a secondary rate limit"}}, c.headers));
        capture.clear();
        const HttpError error = test::failureOf(http().get("/repos/o/r"));
        EXPECT_EQ(error.kind(), HttpError::Kind::BadResponse);
        EXPECT_EQ(error.message(), "Secondary rate limit exceeded. Try again at " + c.tryAt);
        ASSERT_TRUE(error.response().has_value());
        EXPECT_EQ(error.response()->status, c.status);
        EXPECT_TRUE(linesStartingWith("[GitHub API] Error").isEmpty());
    }
}

TEST_F(RateLimitTest, AnExhaustedLimitWithADeeplyNestedBodyStillGivesItsError)
{
    // The decoder refuses the body, so the answer carries it as text and copying it is cheap.
    const QByteArray body = QByteArray(12'000, '[') + QByteArray(12'000, ']');
    github.enqueue(FakeResponse::bytes(403, body, "application/json",
                                       {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1700000000"}}));

    const HttpError error = test::failureOf(http().get("/repos/o/r"));
    EXPECT_EQ(error.message(), "Rate limit exceeded. Resets at 2023-11-14 23:13:20.000");
    ASSERT_TRUE(error.response().has_value());
    EXPECT_EQ(error.response()->data, Json(body.toStdString()));
}

TEST_F(RateLimitTest, Other403AnswersPassOnUnchanged)
{
    const std::pair<const char*, RawHeaders> cases[] = {
        {"requests remain", {{"x-ratelimit-remaining", "1"}, {"x-ratelimit-reset", "1700000000"}}},
        {"no rate-limit headers (a missing permission)", {}},
        {"a remaining count that is not exactly 0", {{"x-ratelimit-remaining", "00"}}},
        {"a 0 after a byte-order mark",
         {{"x-ratelimit-remaining", "\xEF\xBB\xBF"
                                    "0"}}},
    };
    for (const auto& [name, headers] : cases) {
        SCOPED_TRACE(name);
        github.enqueue(FakeResponse::json(403, Json{{"message", "Resource not accessible"}}, headers));
        capture.clear();

        const HttpError error = test::failureOf(http().get("/repos/o/r"));
        EXPECT_EQ(error.kind(), HttpError::Kind::BadResponse);
        EXPECT_EQ(error.message(), "GET " + github.baseUrl() + "/repos/o/r failed with status 403");
        EXPECT_EQ(error.response()->status, 403);
        EXPECT_EQ(linesStartingWith("[GitHub API] Error"),
                  QStringList{"[GitHub API] Error: GET " + github.baseUrl() + "/repos/o/r"});
        EXPECT_TRUE(linesStartingWith("[Rate Limit]").isEmpty());
    }
}

}  // namespace
