// The plain words of a failure: what happened and what to do, for every kind of GitHub and
// Productboard failure, with the error's own text kept as the details.
#include "core/network/failure_text.h"
#include "core/network/productboard_api_exception.h"
#include "pipeline_fixture.h"
#include "platform/base/app_exception.h"
#include "platform/storage/secure_store.h"
#include "support/fixed_clock.h"

#include <chrono>
#include <ostream>

using namespace kestrune;
using kestrune::test::FakeResponse;
using kestrune::test::RawHeaders;
using Json = nlohmann::ordered_json;

namespace kestrune {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in FailureText's
// own namespace. In the unnamed namespace below it would not be found, and a failed EXPECT_EQ
// would not show the summary and details side by side.
void PrintTo(const FailureText& text, std::ostream* out)
{
    *out << "{" << text.summary.toStdString() << " | " << text.details.toStdString() << "}";
}
}  // namespace kestrune

namespace {

// Wraps an error in the exception_ptr that describeFailure takes, without a throw and catch in
// each test. The stored exception has the static type E, so pass the most derived type: handing
// over a base reference would slice the error and change the words it gets.
template <typename E>
std::exception_ptr thrown(E error)
{
    return std::make_exception_ptr(std::move(error));
}

class FailureTextTest : public test::PipelineTest {};

// Each answer travels from the fake server through the real client, so the error described here
// carries the status, headers and body just as the client recorded them, not as a test put them
// together.
TEST_F(FailureTextTest, GitHubAnswersThroughTheClientReadAsPlainWords)
{
    // The limit resets at 21:22:41 on the day of "now"; the second one the next day.
    test::FixedClock clock(test::localTime(2026, 12, 17, 20, 55));
    // The header carries seconds since the epoch, but the expected words are local time. Building
    // both from localTime keeps the case independent of the machine's time zone. The 41 seconds
    // are dropped, not rounded up: 21:22:41 reads as 21:22.
    const QString resetToday = QString::number(test::localTime(2026, 12, 17, 21, 22, 41).toSecsSinceEpoch());
    // Only a little over three hours after "now", yet past midnight. It is the change of calendar
    // day, not the distance, that brings the date into the text.
    const QString resetTomorrow = QString::number(test::localTime(2026, 12, 18, 0, 10).toSecsSinceEpoch());
    struct Case {
        const char* name;
        FakeResponse answer;
        QString summary;
    };
    // Status 403 has three readings, told apart by headers: plain means a missing permission,
    // x-ratelimit-remaining of 0 means the limit is used up, and retry-after means requests come
    // too fast. There 120 seconds after 20:55 gives 20:57. For 422 the message inside the errors
    // list is preferred to the general one above it, and a line break in a reason becomes a space
    // so that the summary stays on one line.
    const Case cases[] = {
        {"server error", FakeResponse::json(500, Json::object()), "GitHub had a server error (500). Try again later."},
        {"bad gateway", FakeResponse::bytes(502, "<html>Bad gateway</html>", "text/html"),
         "GitHub had a server error (502). Try again later."},
        {"token refused", FakeResponse::json(401, Json{{"message", "Bad credentials"}}),
         "GitHub did not accept the token (401). Check the token, then sign in again."},
        {"permission missing", FakeResponse::json(403, Json{{"message", "Resource not accessible"}}),
         "GitHub refused access (403). The token may lack a permission this needs."},
        {"not found", FakeResponse::json(404, Json{{"message", "Not Found"}}),
         "GitHub could not find what was asked for (404). It may have been moved or removed, or the token has "
         "no access to it."},
        {"a refusal with GitHub's reason",
         FakeResponse::json(422, Json{{"message", "Repository creation failed."},
                                      {"errors", Json::array({{{"message", "name already exists on this account"}}})}}),
         "GitHub refused the request (422): name already exists on this account"},
        {"a refusal with the reason on two lines", FakeResponse::json(400, Json{{"message", "Problems\nparsing JSON"}}),
         "GitHub refused the request (400): Problems parsing JSON"},
        {"a refusal without a reason", FakeResponse::json(409, Json::object()), "GitHub refused the request (409)."},
        {"rate limit used up, reset today",
         FakeResponse::json(403, Json{{"message", "API rate limit exceeded"}},
                            {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", resetToday.toLatin1()}}),
         "GitHub's rate limit is used up until 21:22."},
        {"rate limit used up, reset tomorrow",
         FakeResponse::json(429, Json::object(),
                            {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", resetTomorrow.toLatin1()}}),
         "GitHub's rate limit is used up until Dec 18, 00:10."},
        {"secondary limit", FakeResponse::json(403, Json::object(), {{"retry-after", "120"}}),
         "GitHub is getting requests too fast. Try again after 20:57."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        github.enqueue(c.answer);
        const HttpError error = test::failureOf(http().get("/repos/o/r/branches"));
        const FailureText text = describeFailure(thrown(error));
        EXPECT_EQ(text.summary, c.summary);
        // Whatever the summary leaves out, such as the "Bad credentials" of the 401 case, is still
        // to be found in the details.
        EXPECT_EQ(text.details, error.text());
    }
}

TEST_F(FailureTextTest, GitHubOutOfReachReadsAsPlainWords)
{
    // With the listener gone the connection itself fails, so there is no status to describe. The
    // second half of the test needs a server of its own for the same reason.
    github.stopListening();
    const HttpError refused = test::failureOf(http().get("/repos/o/r"));
    // Checked before the words, so that a failure of another kind stops the test here instead of
    // showing up as a puzzling difference in text.
    ASSERT_EQ(refused.kind(), HttpError::Kind::Connection);
    EXPECT_EQ(describeFailure(thrown(refused)),
              (FailureText{"GitHub could not be reached. Check the connection, then retry.", refused.text()}));

    // The time-out as the client counts it, here shortened so that the test need not wait.
    FakeHttpServer silent;
    silent.enqueue(FakeResponse::silence());
    // Starts from the options the API client uses for these endpoints and changes only the
    // time-out, so the rest of the client behaves as it does elsewhere.
    HttpClientOptions options = apiHttpClientOptions(GitHubEndpoints{silent.baseUrl(), silent.baseUrl() + "/graphql"});
    // Less than a second, so the summary has to say "300 ms". Turned into whole seconds it would
    // read as 0.
    options.timeout = std::chrono::milliseconds(300);
    HttpClient quick(options);
    const HttpError late = test::failureOf(quick.get("/user"));
    ASSERT_EQ(late.kind(), HttpError::Kind::Timeout);
    EXPECT_EQ(describeFailure(thrown(late)), (FailureText{"GitHub did not answer within 300 ms.", late.text()}));
}

// The errors are built by hand, because kinds such as a bad certificate or a redirect limit are
// awkward to provoke through a server. The service's name comes from a note on the request, not
// from its address.
TEST(FailureText, EveryKindOfHttpErrorNamesItsService)
{
    using Kind = HttpError::Kind;
    HttpRequest github;
    github.timeout = std::chrono::milliseconds(30'000);
    github.extra.insert(failureServiceNote, "GitHub");
    // The copy brings the 30,000 ms and the GitHub note along. The insert under the same key must
    // replace that note, or the Productboard cases would name the wrong service.
    HttpRequest productboard = github;
    productboard.extra.insert(failureServiceNote, "Productboard");
    // Without a note the name falls back to GitHub. Its 1000 ms also covers the singular: "1
    // second", where 30,000 ms gives "30 seconds".
    HttpRequest unnamed;
    unnamed.timeout = std::chrono::milliseconds(1000);
    struct Case {
        Kind kind;
        // A reference, so the three requests above must outlive the table.
        const HttpRequest& request;
        QString summary;
    };
    const Case cases[] = {
        {Kind::Timeout, github, "GitHub did not answer within 30 seconds."},
        {Kind::Timeout, unnamed, "GitHub did not answer within 1 second."},
        {Kind::Connection, productboard, "Productboard could not be reached. Check the connection, then retry."},
        {Kind::Timeout, productboard, "Productboard did not answer within 30 seconds."},
        {Kind::BadCertificate, github,
         "The secure connection to GitHub failed its certificate check. Check the computer's date and any proxy, "
         "then retry."},
        {Kind::RedirectLimit, github, "GitHub sent the request on too many times. Try again later."},
        {Kind::UnsafeRedirect, github, "GitHub sent the request on to an address that is not safe, so it was stopped."},
        {Kind::Cancel, github, "The request to GitHub was cancelled."},
        {Kind::Decode, github, "GitHub sent an answer that could not be read. Try again later."},
        {Kind::BadRequest, github, "The request to GitHub could not be sent."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        // No response is attached, and the error's text holds an address. The summary must not
        // repeat that address; it belongs in the details.
        const HttpError error(c.kind, c.request, std::nullopt, "GET http://127.0.0.1/x went wrong");
        EXPECT_EQ(describeFailure(thrown(error)), (FailureText{c.summary, error.text()}));
    }
}

TEST(FailureText, ProductboardRefusalsSayWhatWasNotFoundOrRefused)
{
    using Request = ProductboardApiException::Request;
    struct Case {
        Request request;
        int status;
        QString summary;
    };
    // The request matters for 404, where it decides what was not found: createSubFeature names the
    // parent feature, updateFeature the feature itself. The rows for other statuses speak of the
    // token, the rate, the server or the refusal as such.
    const Case cases[] = {
        {Request::updateFeature, 404, "Productboard could not find that feature (404)."},
        {Request::createSubFeature, 404, "Productboard could not find the parent feature (404)."},
        {Request::fetchFeatures, 404, "Productboard could not find the features (404)."},
        {Request::fetchStatuses, 404, "Productboard could not find the feature statuses (404)."},
        {Request::fetchFeatures, 401, "Productboard did not accept the API token (401). Check it in Settings."},
        {Request::fetchStatuses, 403, "Productboard refused access (403). Check the API token's rights in Settings."},
        {Request::createSubFeature, 429,
         "Productboard is receiving too many requests (429). Wait a minute, then retry."},
        {Request::updateFeature, 500, "Productboard had a server error (500). Try again later."},
        {Request::createSubFeature, 422, "Productboard refused the request (422)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summary.toStdString());
        // The message holds the raw answer body. None of it may show in the summary, which is made
        // from the request and the status alone.
        const ProductboardApiException error("Failed: " + QString::number(c.status) + " - {\"errors\":[]}", c.request,
                                             c.status);
        EXPECT_EQ(describeFailure(thrown(error)), (FailureText{c.summary, error.toString()}));
    }
    // A call that could not be made says its own message.
    const ProductboardApiException unmade("No API token set");
    // With neither request nor status there is nothing to translate, so the bare message becomes
    // the summary. The details come from toString(), which puts the class name in front.
    EXPECT_EQ(describeFailure(thrown(unmade)),
              (FailureText{"No API token set", "ProductboardApiException: No API token set"}));
}

TEST(FailureText, OtherFailuresKeepTheirOwnTextOrTheKeychainsWords)
{
    // For failures without a translation the summary already holds the whole text, so the details
    // stay empty instead of saying it twice.
    EXPECT_EQ(describeFailure(thrown(AppException("Planning repository not configured"))),
              (FailureText{"Exception: Planning repository not configured", QString()}));
    EXPECT_EQ(describeFailure(thrown(std::runtime_error("disk I/O error"))),
              (FailureText{"disk I/O error", QString()}));
    // No key name reaches a screen.
    EXPECT_EQ(
        describeFailure(thrown(SecureStoreError("read productboard_api_token_w1", SecureStoreError::Reason::locked))),
        (FailureText{"Your keyring is locked. Unlock it, then try again.", QString()}));
    // Rethrowing a null exception_ptr is undefined behaviour, so null needs an answer of its own
    // before the error is looked into.
    EXPECT_EQ(describeFailure(nullptr), (FailureText{"unknown error", QString()}));
}

}  // namespace
