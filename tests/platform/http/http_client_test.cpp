/*
 * Runs an HttpClient against a fake server and compares both ends of each exchange: what the
 * server recorded, and what the caller got back. A handler or queued answers decide what the
 * server says; async::waitFor then yields the response of a call that should succeed, and
 * failureOf the HttpError of one that should not. Recorded requests pile up until clearRequests,
 * so tests that count them per case clear them first. The groups go from headers and JSON bodies
 * through statuses, failed transfers and redirects to the rule that error texts hold no header
 * values.
 */
#include "http_test_helpers.h"

#include "platform/async/task.h"
#include "platform/http/http_client.h"
#include "support/http/fake_http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

using namespace kestrune;
using namespace std::chrono_literals;
using kestrune::test::failureOf;
using kestrune::test::FakeHttpServer;
using kestrune::test::FakeResponse;
using kestrune::test::RawHeaders;
using kestrune::test::RecordedRequest;
using kestrune::testing_http::closedPort;
using Json = nlohmann::ordered_json;

namespace {

// Used where a test looks at what was sent: the client's default is to decode a 2xx body as JSON,
// and {} lets the call succeed.
FakeResponse emptyObject()
{
    return FakeResponse::json(200, Json::object());
}

TEST(HttpHeaderMerge, RequestHeadersWinOverDefaultsWhateverTheirCase)
{
    FakeHttpServer server;
    server.setHandler([](const auto&) { return emptyObject(); });
    HttpClient client({.baseUrl = server.baseUrl(),
                       .headers = {{"Accept", "application/vnd.github.v3+json"}, {"X-Client", "kestrune"}}});

    async::waitFor(client.get("/plain"));
    // The default is spelt "Accept" and this one "accept": a merge that compared names by case
    // would send both.
    async::waitFor(client.get("/timeline", {.headers = {{"accept", "application/vnd.github.mockingbird-preview+json"},
                                                        {"X-Custom-Name", "yes"}}}));

    const auto& requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Collects every Accept header instead of the first one, so a default sent beside its override
    // makes the vector too long and the comparison fail.
    auto acceptHeaders = [](const RecordedRequest& r) {
        std::vector<QByteArray> values;
        for (const auto& [name, value] : r.headers)
            if (name.compare("accept", Qt::CaseInsensitive) == 0)
                values.push_back(value);
        return values;
    };
    EXPECT_EQ(acceptHeaders(requests[0]), std::vector<QByteArray>{"application/vnd.github.v3+json"});
    EXPECT_EQ(acceptHeaders(requests[1]), std::vector<QByteArray>{"application/vnd.github.mockingbird-preview+json"});
    // A default that the request does not name still goes out with it.
    EXPECT_EQ(requests[1].header("x-client"), QByteArray("kestrune"));
    // The server sees a header's name spelt the way the caller spelt it.
    const auto custom = std::find_if(requests[1].headers.begin(), requests[1].headers.end(),
                                     [](const auto& h) { return h.first == "X-Custom-Name"; });
    EXPECT_NE(custom, requests[1].headers.end());
}

TEST(HttpJson, SendsTheBodyCompactWithKeysInTheirOrder)
{
    FakeHttpServer server;
    server.setHandler([](const auto&) { return emptyObject(); });
    HttpClient client({.baseUrl = server.baseUrl()});

    // The keys are deliberately not in alphabetical order: a map that sorts would put "alpha"
    // before "zeta", while ordered_json writes them as they were added.
    Json body;
    body["zeta"] = 1;
    body["alpha"] = "caf\xC3\xA9 \"q\"\nline";
    body["labels"] = Json::array({"pm:milestone"});
    body["private"] = true;
    body["ratio"] = 1.5;
    body["none"] = nullptr;
    async::waitFor(client.post("/user/repos", {.body = body}));
    // The caller's own content type, again in another case, must replace the application/json that
    // a body otherwise brings with it.
    async::waitFor(
        client.put("/typed", {.headers = {{"content-type", "application/vnd.custom+json"}}, .body = Json{{"a", 1}}}));

    const auto& requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Inside these raw literals \" and \n are two characters each, just as they stand in the JSON
    // sent. The two adjacent literals form one string.
    EXPECT_EQ(requests[0].body, QByteArray(R"({"zeta":1,"alpha":"café \"q\"\nline","labels":["pm:milestone"],)"
                                           R"("private":true,"ratio":1.5,"none":null})"));
    EXPECT_EQ(requests[0].header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(requests[1].header("Content-Type"), QByteArray("application/vnd.custom+json"));
    EXPECT_EQ(requests[1].body, QByteArray(R"({"a":1})"));
}

TEST(HttpJson, SendsEachMethodWithItsBody)
{
    struct Case {
        const char* method;
        // No value means that the request has no body at all, which is different from a JSON null.
        std::optional<Json> body;
        QByteArray expectedBody;
    };
    const Case cases[] = {
        {"GET", std::nullopt, ""},
        {"POST", Json{{"title", "t"}}, R"({"title":"t"})"},
        {"PUT", Json::array({1, 2}), "[1,2]"},
        {"PATCH", Json{{"body", "b"}}, R"({"body":"b"})"},
        {"DELETE", std::nullopt, ""},
    };
    FakeHttpServer server;
    server.setHandler([](const auto&) { return emptyObject(); });
    HttpClient client({.baseUrl = server.baseUrl()});
    for (const auto& c : cases) {
        // Without this the second case would already find two requests, and front() would still be
        // the GET of the first.
        server.clearRequests();
        async::waitFor(client.send(QString::fromLatin1(c.method), "/thing", {.body = c.body}));
        ASSERT_EQ(server.requests().size(), 1u) << c.method;
        const RecordedRequest& seen = server.requests().front();
        EXPECT_EQ(seen.method, QByteArray(c.method));
        EXPECT_EQ(seen.body, c.expectedBody) << c.method;
        // The content type comes and goes with the body: GET and DELETE have neither here, the
        // other three have both.
        EXPECT_EQ(seen.header("Content-Type").has_value(), c.body.has_value()) << c.method;
    }
}

TEST(HttpJson, DecodesMapsListsAndPlainValues)
{
    struct Case {
        QByteArray body;
        Json expected;
    };
    // The last two bodies hold nothing, or only white space. json::decode refuses a text without
    // bytes, yet a successful answer like that must reach the caller as null and not as a decode
    // error.
    const Case cases[] = {
        {R"({"b":1,"a":[true,null]})", Json{{"b", 1}, {"a", Json::array({true, nullptr})}}},
        {R"([{"login":"octo"},{"login":"cat"}])", Json::array({Json{{"login", "octo"}}, Json{{"login", "cat"}}})},
        {"42", 42},
        {"2.5", 2.5},
        {R"("text")", "text"},
        {"false", false},
        {"", nullptr},
        {" \r\n", nullptr},
    };
    FakeHttpServer server;
    HttpClient client({.baseUrl = server.baseUrl()});
    for (const auto& c : cases) {
        server.enqueue(FakeResponse::bytes(200, c.body, "application/json"));
        const HttpResponse response = async::waitFor(client.get("/x"));
        EXPECT_EQ(response.data, c.expected) << c.body.toStdString();
        // Comparing the text as well catches what == lets through: nlohmann counts 42 and 42.0 as
        // equal, but they are written differently.
        EXPECT_EQ(response.data.dump(), c.expected.dump()) << "key order of " << c.body.toStdString();
        // The raw bytes stay beside the decoded value, so " \r\n" is still three bytes here
        // although its data is null.
        EXPECT_EQ(response.rawBody, c.body);
    }
    // A 204 has no body at all.
    server.enqueue(FakeResponse{204, {}, {}, false});
    EXPECT_TRUE(async::waitFor(client.deleteResource("/x")).data.is_null());
}

TEST(HttpJson, ASelectionKeepsItsMembersOfASuccessfulAnswerOnly)
{
    FakeHttpServer server;
    HttpClient client({.baseUrl = server.baseUrl()});
    const QByteArray listed = R"([{"login":"octo","id":1,"url":"u"},{"id":2,"login":"cat"}])";
    server.enqueue(FakeResponse::bytes(200, listed, "application/json"));
    // Only "login" is kept of each object in the list, wherever it stands: it comes first in one
    // element and second in the other.
    const HttpResponse response = async::waitFor(client.get("/x", RequestOptions{.keep = {{"login"}}}));
    EXPECT_EQ(response.data, Json::parse(R"([{"login":"octo"},{"login":"cat"}])"));
    // The selection trims the decoded data only; the raw body still has "id" and "url".
    EXPECT_EQ(response.rawBody, listed);

    // An error's answer says what went wrong in members the selection does not name: it is kept whole.
    server.enqueue(FakeResponse::json(404, {{"message", "Not Found"}, {"documentation_url", "d"}}));
    const HttpError error = failureOf(client.get("/x", RequestOptions{.keep = {{"login"}}}));
    ASSERT_TRUE(error.response().has_value());
    EXPECT_EQ(error.response()->data, (Json{{"message", "Not Found"}, {"documentation_url", "d"}}));
}

TEST(HttpJson, ASuccessfulBodyThatIsNotJsonIsADecodeError)
{
    FakeHttpServer server;
    server.enqueue(FakeResponse::bytes(200, "<html>hi</html>", "text/html"));
    HttpClient client({.baseUrl = server.baseUrl()});
    const HttpError error = failureOf(client.get("/x"));
    EXPECT_EQ(error.kind(), HttpError::Kind::Decode);
    // The answer stays attached to a decode error, so the caller can still read the status and the
    // bytes that could not be decoded.
    ASSERT_TRUE(error.response().has_value());
    EXPECT_EQ(error.response()->status, 200);
    EXPECT_EQ(error.response()->rawBody, "<html>hi</html>");
    EXPECT_EQ(error.message(),
              "GET " + server.baseUrl() + "/x answered with a body the JSON decoder refused: not valid JSON");

    // The decoder's refusal of deep nesting, and of bytes after a NUL, reaches the caller the same way.
    const QByteArray deep = QByteArray(300, '[') + QByteArray(300, ']');
    server.enqueue(FakeResponse::bytes(200, deep, "application/json"));
    // The length is given because a C string would end at the NUL and leave "{}", which is valid
    // JSON. Two bytes, the NUL and four more make 7. The answers are taken in the order queued, so
    // the nested one meets the first call below and this one the second.
    server.enqueue(FakeResponse::bytes(200, QByteArray("{}\0junk", 7), "application/json"));
    const HttpError tooDeep = failureOf(client.get("/x"));
    EXPECT_EQ(tooDeep.kind(), HttpError::Kind::Decode);
    // The 300 brackets are balanced and would be valid JSON; depth beyond 256 is the only reason
    // to refuse them.
    EXPECT_TRUE(tooDeep.message().endsWith("refused: nested deeper than 256 levels")) << tooDeep.what();
    EXPECT_EQ(failureOf(client.get("/x")).kind(), HttpError::Kind::Decode);
}

TEST(HttpStatus, AnyStatusOutside2xxIsABadResponseCarryingTheDecodedAnswer)
{
    struct Case {
        FakeResponse answer;
        Json expectedData;
    };
    // An error's body is decoded where that works. Text that is not JSON, as in the 502, becomes a
    // JSON string instead of a decode error, and an empty body becomes null, so the kind is a bad
    // response in each case.
    const Case cases[] = {
        {FakeResponse::json(404, {{"message", "Not Found"}}), Json{{"message", "Not Found"}}},
        {FakeResponse::json(401, {{"message", "Bad credentials"}}), Json{{"message", "Bad credentials"}}},
        {FakeResponse::json(403, {{"message", "API rate limit exceeded"}},
                            {{"x-ratelimit-remaining", "0"}, {"x-ratelimit-reset", "1700000000"}}),
         Json{{"message", "API rate limit exceeded"}}},
        {FakeResponse::json(422, {{"errors", Json::array({Json{{"code", "invalid"}}})}}),
         Json{{"errors", Json::array({Json{{"code", "invalid"}}})}}},
        {FakeResponse::bytes(502, "Bad gateway from the proxy", "text/plain"), "Bad gateway from the proxy"},
        {FakeResponse::bytes(500, "", "application/json"), nullptr},
        {FakeResponse::json(300, {{"multiple", true}}), Json{{"multiple", true}}},  // not a redirect to follow
    };
    FakeHttpServer server;
    HttpClient client({.baseUrl = server.baseUrl()});
    for (const auto& c : cases) {
        server.enqueue(c.answer);
        const HttpError error = failureOf(client.get("/repos/a/b"));
        const int status = c.answer.status;
        EXPECT_EQ(error.kind(), HttpError::Kind::BadResponse) << status;
        ASSERT_TRUE(error.response().has_value()) << status;
        EXPECT_EQ(error.response()->status, status);
        EXPECT_EQ(error.response()->data, c.expectedData) << status;
        // The error's request holds the path as the caller gave it, without the base URL.
        EXPECT_EQ(error.request().path, "/repos/a/b");
        EXPECT_TRUE(error.text().startsWith("HttpError [bad response]: ")) << error.what();
        EXPECT_TRUE(error.text().contains(QString::number(status))) << error.what();
    }
    // The answer's headers travel with the error, so a step can look at them.
    server.enqueue(cases[2].answer);
    // The answer queued is the 403 with the rate limit headers. It was set up with lower-case
    // names, so this lookup also depends on headers being found whatever their case.
    EXPECT_EQ(failureOf(client.get("/x")).response()->headers.value("X-RateLimit-Remaining"), "0");
}

TEST(HttpStatus, APlainClientReturnsEveryStatusAndTheBodyAsText)
{
    FakeHttpServer server;
    // With these two options the client neither decodes the body nor turns a status such as 500
    // into an error.
    HttpClient client({.baseUrl = server.baseUrl(), .responseType = ResponseType::Bytes, .statusMustSucceed = false});

    struct Case {
        FakeResponse answer;
        QString expectedText;
    };
    // The same é arrives in two encodings: as C3 A9 with no charset named, which is read as UTF-8,
    // and as the single byte E9 under ISO-8859-1. The last case puts the charset's name in quotes,
    // which must not become part of it.
    const Case cases[] = {
        {FakeResponse::bytes(500, R"({"error":"boom"})", "application/json"), R"({"error":"boom"})"},
        {FakeResponse::bytes(201, "caf\xC3\xA9", "application/json"), "caf\u00e9"},
        {FakeResponse::bytes(200, "caf\xE9", "text/plain; charset=ISO-8859-1"), "caf\u00e9"},
        {FakeResponse::bytes(404, "not here", "text/plain; charset=\"utf-8\""), "not here"},
    };
    for (const auto& c : cases) {
        server.enqueue(c.answer);
        const HttpResponse response = async::waitFor(client.get("/features"));
        EXPECT_EQ(response.status, c.answer.status);
        EXPECT_EQ(response.text(), c.expectedText);
        // No JSON is decoded even where the content type says application/json.
        EXPECT_TRUE(response.data.is_null());
    }
    // A transfer that fails is still an error.
    HttpClient unreachable({.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
                            .responseType = ResponseType::Bytes,
                            .statusMustSucceed = false});
    EXPECT_EQ(failureOf(unreachable.get("/x")).kind(), HttpError::Kind::Connection);
}

TEST(HttpFailures, ATransferThatStaysSilentTimesOut)
{
    FakeHttpServer server;
    server.enqueue(FakeResponse::silence());
    HttpClient client({.baseUrl = server.baseUrl(), .timeout = 100ms});
    const HttpError error = failureOf(client.get("/slow"));
    EXPECT_EQ(error.kind(), HttpError::Kind::Timeout);
    EXPECT_FALSE(error.response().has_value());
    // The request did reach the server, so it was the answer that timed out, and the client did
    // not send it a second time.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(error.text().startsWith("HttpError [timeout]: ")) << error.what();
}

TEST(HttpFailures, NobodyListeningIsAConnectionError)
{
    HttpClient client({.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort())});
    const HttpError error = failureOf(client.get("/user"));
    EXPECT_EQ(error.kind(), HttpError::Kind::Connection);
    EXPECT_FALSE(error.response().has_value());
}

TEST(HttpFailures, ARequestInFlightWhenTheClientGoesIsCancelled)
{
    FakeHttpServer server;
    server.enqueue(FakeResponse::silence());
    // Held by pointer so that the test can destroy the client while a call is still pending.
    auto client = std::make_unique<HttpClient>(HttpClientOptions{.baseUrl = server.baseUrl()});
    // A QCoro task starts running when it is called, not when it is awaited, so the call is
    // already under way when the client goes.
    QCoro::Task<HttpResponse> call = client->get("/slow");
    client.reset();
    // The task is awaited only after its client is gone. It must still finish, and with an error
    // of its own kind, instead of waiting for an answer that never comes.
    EXPECT_EQ(failureOf(std::move(call)).kind(), HttpError::Kind::Cancel);
}

TEST(HttpFailures, AHeaderWithALineBreakIsRefusedBeforeAnythingIsSent)
{
    FakeHttpServer server;
    server.setHandler([](const auto&) { return emptyObject(); });
    HttpClient client({.baseUrl = server.baseUrl()});
    // One line break is in a value and one in a name, as both are written into the request's
    // header lines.
    for (const HttpHeaders& headers :
         {HttpHeaders{{"Authorization", "Bearer abc\r\nX-Injected: 1"}}, HttpHeaders{{"X-Name\n", "v"}}}) {
        EXPECT_EQ(failureOf(client.get("/x", {.headers = headers})).kind(), HttpError::Kind::BadRequest);
    }
    // The handler would have answered any request with a 200, so the empty list shows that the
    // refusal came from the client itself.
    EXPECT_TRUE(server.requests().empty());
}

// A chain of redirects: "/hop/<n>" sends the client to "/hop/<n-1>", and "/hop/0" answers.
void serveHops(FakeHttpServer& server)
{
    server.setHandler([](const RecordedRequest& r) {
        if (!r.path.startsWith("/hop/"))
            return FakeResponse::json(404, {{"message", "Not Found"}});
        // Skips the five characters of "/hop/", so "/hop/5" gives 5 and is sent on to "/hop/4".
        // Text that is no number gives 0 and ends the chain.
        const int n = r.path.mid(5).toInt();
        if (n == 0)
            return FakeResponse::json(200, {{"arrived", true}});
        return FakeResponse::redirect("/hop/" + QByteArray::number(n - 1));
    });
}

TEST(HttpRedirects, FollowsAtMostFive)
{
    FakeHttpServer server;
    serveHops(server);
    HttpClient client({.baseUrl = server.baseUrl()});

    const HttpResponse five = async::waitFor(client.get("/hop/5"));
    EXPECT_EQ(five.status, 200);
    EXPECT_EQ(five.data, Json({{"arrived", true}}));
    EXPECT_EQ(five.url, server.baseUrl() + "/hop/0");
    // Five redirects take six requests: /hop/5, 4, 3, 2, 1 and 0.
    EXPECT_EQ(server.requests().size(), 6u);

    server.clearRequests();
    // The requests are now /hop/6 down to /hop/1. The answer to the last of them is the sixth
    // redirect, where the client gives up before it reaches /hop/0.
    const HttpError six = failureOf(client.get("/hop/6"));
    EXPECT_EQ(six.kind(), HttpError::Kind::RedirectLimit);
    EXPECT_EQ(server.requests().size(), 6u);  // the sixth redirect is not followed
}

TEST(HttpRedirects, OneToAnotherSchemeIsRefusedAsUnsafe)
{
    FakeHttpServer server;
    HttpClient client({.baseUrl = server.baseUrl()});
    for (const QByteArray& target :
         {QByteArray("file:///etc/passwd"), QByteArray("ftp://127.0.0.1/x"), QByteArray("javascript:alert(1)")}) {
        server.clearRequests();
        // The answer is tied to the path "/from", and the list is cleared for each target, so the
        // single request expected below shows that nothing was fetched after the redirect.
        server.enqueue("/from", FakeResponse::redirect(target));
        const HttpError error = failureOf(client.get("/from"));
        EXPECT_EQ(error.kind(), HttpError::Kind::UnsafeRedirect) << target.toStdString();
        EXPECT_EQ(httpErrorKindName(error.kind()), "unsafe redirect");
        EXPECT_TRUE(error.message().endsWith(" was redirected to an unsafe address")) << error.what();
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST(HttpRedirects, KeepOrDropMethodAndBodyByStatus)
{
    struct Case {
        int status;
        const char* method;
        const char* expectedMethod;
        bool bodyKept;
    };
    // A 301 or 302 turns POST into GET, and a 303 does so for PUT too. 307 and 308 keep method and
    // body. The last case shows that a 302 leaves PATCH alone.
    const Case cases[] = {
        {301, "POST", "GET", false},   {302, "POST", "GET", false}, {303, "POST", "GET", false},
        {303, "PUT", "GET", false},    {307, "POST", "POST", true}, {308, "PATCH", "PATCH", true},
        {302, "PATCH", "PATCH", true},
    };
    FakeHttpServer server;
    HttpClient client({.baseUrl = server.baseUrl()});
    for (const auto& c : cases) {
        server.clearRequests();
        // Both answers must be ready before the call, since the client follows the redirect within
        // the one send.
        server.enqueue("/from", FakeResponse::redirect("/to", c.status));
        server.enqueue("/to", emptyObject());
        async::waitFor(client.send(QString::fromLatin1(c.method), "/from", {.body = Json{{"k", "v"}}}));
        ASSERT_EQ(server.requests().size(), 2u);
        const RecordedRequest& landed = server.requests()[1];
        EXPECT_EQ(landed.method, QByteArray(c.expectedMethod)) << c.status << " " << c.method;
        // Where the method becomes GET the body must go as well; where it is kept, the same bytes
        // are sent again.
        EXPECT_EQ(landed.body, c.bodyKept ? QByteArray(R"({"k":"v"})") : QByteArray()) << c.status;
    }
}

TEST(HttpRedirects, CredentialsStayWithTheirOrigin)
{
    FakeHttpServer server;
    FakeHttpServer elsewhere;
    elsewhere.setHandler([](const auto&) { return emptyObject(); });
    server.enqueue("/moved", FakeResponse::redirect("/here"));
    server.enqueue("/here", emptyObject());
    server.enqueue("/away", FakeResponse::redirect(elsewhere.baseUrl().toUtf8() + "/there"));
    // Authorization is a default of the client while Cookie comes with the request, so the rule is
    // checked for headers from both places.
    HttpClient client({.baseUrl = server.baseUrl(), .headers = {{"Authorization", "Bearer secret-token"}}});
    const HttpHeaders sent{{"Cookie", "a=b"}, {"X-Other", "kept"}};

    async::waitFor(client.get("/moved", {.headers = sent}));
    async::waitFor(client.get("/away", {.headers = sent}));

    ASSERT_EQ(server.requests().size(), 3u);
    // Index 1 is "/here", reached from "/moved" on the same server: there the credentials go
    // along. The third request is "/away", which leads to the other server.
    EXPECT_EQ(server.requests()[1].header("Authorization"), QByteArray("Bearer secret-token"));
    EXPECT_EQ(server.requests()[1].header("Cookie"), QByteArray("a=b"));
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_FALSE(elsewhere.requests()[0].header("Authorization").has_value());
    EXPECT_FALSE(elsewhere.requests()[0].header("Cookie").has_value());
    // Only the credentials are dropped on the way to another origin; other headers still travel.
    EXPECT_EQ(elsewhere.requests()[0].header("X-Other"), QByteArray("kept"));
}

// Whatever went wrong, an error's text never shows a header value, neither the request's nor
// the answer's.
TEST(HttpErrorText, NeverHoldsAHeaderValue)
{
    const QString secret = QStringLiteral("s3cr3t-t0ken");
    FakeHttpServer server;
    // Each path provokes another failure: a 401, a body that is not JSON, an endless redirect, and
    // silence for the rest. The first two also send the secret back in their headers, so a text
    // that quoted the answer's headers would be caught too.
    server.setHandler([&](const RecordedRequest& r) {
        const RawHeaders echo = {{"WWW-Authenticate", "Bearer " + secret.toUtf8()}, {"X-Token", secret.toUtf8()}};
        if (r.path == "/denied")
            return FakeResponse::json(401, {{"message", "Bad credentials"}}, echo);
        if (r.path == "/garbled")
            return FakeResponse::bytes(200, "not json", "text/plain", echo);
        if (r.path == "/loop")
            return FakeResponse::redirect("/loop");
        return FakeResponse::silence();
    });
    HttpClient client({.baseUrl = server.baseUrl(), .headers = {{"Authorization", "Bearer " + secret}}});
    // The short time-out only where the time-out is the failure: on a loaded machine an answer,
    // or one of the loop's redirects, can take longer than that, and would fail as a time-out too.
    HttpClient impatient(
        {.baseUrl = server.baseUrl(), .timeout = 100ms, .headers = {{"Authorization", "Bearer " + secret}}});
    HttpClient unreachable({.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(closedPort()),
                            .headers = {{"Authorization", "Bearer " + secret}}});

    std::vector<HttpError> errors;
    errors.push_back(failureOf(client.get("/denied")));
    errors.push_back(failureOf(client.get("/garbled")));
    errors.push_back(failureOf(client.get("/loop")));
    errors.push_back(failureOf(impatient.get("/silent")));
    // The line break at the end gets the header refused before sending. The message about it must
    // not quote the value it refuses.
    errors.push_back(failureOf(client.get("/x", {.headers = {{"X-Api-Key", secret + "\n"}}})));
    errors.push_back(failureOf(unreachable.get("/user")));

    // Gathering the kinds proves that the six calls failed in six different ways. Otherwise a call
    // that failed early for another reason would pass the text checks without testing its own
    // case.
    std::set<HttpError::Kind> kinds;
    for (const HttpError& e : errors) {
        kinds.insert(e.kind());
        EXPECT_FALSE(e.text().contains(secret)) << e.what();
        EXPECT_FALSE(e.message().contains(secret)) << e.what();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(secret));
    }
    const std::set<HttpError::Kind> expected = {HttpError::Kind::BadResponse,   HttpError::Kind::Decode,
                                                HttpError::Kind::RedirectLimit, HttpError::Kind::Timeout,
                                                HttpError::Kind::BadRequest,    HttpError::Kind::Connection};
    EXPECT_EQ(kinds, expected);
}

}  // namespace
