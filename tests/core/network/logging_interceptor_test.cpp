// The logging step: what it writes for a request, an answer and an error, and that the value of an
// "Authorization" header, in whatever case, never reaches the console.
#include "pipeline_fixture.h"

using namespace kestrune;
using kestrune::test::FakeResponse;
using kestrune::test::pipelineToken;
using Json = nlohmann::ordered_json;

namespace {

// Uses the pipeline fixture for its server, its signed-in state and its captured console, so the
// lines come from requests that really pass through the client.
class LoggingTest : public test::PipelineTest {};

TEST_F(LoggingTest, WritesEachRequestAndItsAnswer)
{
    // Signing in is what puts an Authorization header on the request, and so gives the masked line
    // below something to hide.
    signIn();
    github.enqueue(
        FakeResponse::json(201, Json{{"number", 7}, {"title", "Ship it"}}, {{"X-GitHub-Request-Id", "AB:CD"}}));
    // Drops whatever was written so far, so that the positions counted below start at this
    // request.
    capture.clear();

    async::waitFor(http().post("/repos/o/r/issues", {.query = {{"draft", "no"}}, .body = Json{{"title", "Ship it"}}}));

    const QString address = github.baseUrl() + "/repos/o/r/issues?draft=no";
    const QStringList lines = linesStartingWith("[GitHub API] ");
    // Eight lines for the request and the first two of the answer are read by index, so fewer than
    // ten must stop the test here.
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines.mid(0, 8), (QStringList{
                                   "[GitHub API] Request: POST " + address,
                                   "[GitHub API] Options: timeout 30000 ms, redirects at most 5, response json, "
                                   "only 2xx succeeds",
                                   "[GitHub API] Headers:",
                                   "[GitHub API]   Accept: application/vnd.github.v3+json",
                                   "[GitHub API]   User-Agent: " + apiUserAgent(),
                                   "[GitHub API]   Content-Type: application/json",
                                   "[GitHub API]   Authorization: ***",
                                   "[GitHub API] Body: {\"title\":\"Ship it\"}",
                               }));
    // The first eight lines are fixed in order; the answer starts right after them, at index 8.
    EXPECT_EQ(lines[8], "[GitHub API] Response: 201 " + address);
    EXPECT_EQ(lines[9], "[GitHub API] Headers:");
    // Looked up by content, not by place, so the test does not depend on where this header stands
    // among the answer's others.
    EXPECT_TRUE(lines.contains("[GitHub API]   X-GitHub-Request-Id: AB:CD"));
    EXPECT_EQ(lines.last(), "[GitHub API] Body: {\"number\":7,\"title\":\"Ship it\"}");
    // The captured console holds nothing but prefixed lines. Output without the prefix would slip
    // past the filter above, but not past this comparison.
    EXPECT_EQ(capture.lines(), lines);
}

TEST_F(LoggingTest, WritesTheAnswerBodyAsItCame)
{
    // Spacing, key order and escapes as GitHub wrote them, not as the decoded document would be
    // written again.
    const QByteArray body = "{ \"b\": 1,\n  \"a\": \"caf\\u00e9\" }";
    // The body has odd spacing, b before a, and an escaped letter. Decoding it and writing it
    // again would change at least the spacing, so the check below can tell the two apart.
    github.enqueue(FakeResponse::bytes(200, body, "application/json; charset=utf-8"));
    capture.clear();

    const HttpResponse response = async::waitFor(http().get("/repos/o/r"));

    EXPECT_EQ(response.data, (Json{{"b", 1}, {"a", "caf\u00e9"}}));
    // The line break inside the body does not split the entry: the whole text follows a single
    // prefix.
    EXPECT_EQ(linesStartingWith("[GitHub API] ").last(), "[GitHub API] Body: " + QString::fromUtf8(body));
}

TEST_F(LoggingTest, WritesAnAnswerBodyAsItsTextWhateverItsBytes)
{
    // Bytes in UTF-8 are written as they came; others as the text they decode to.
    struct Case {
        const char* what;
        QByteArray body;
        QByteArray contentType;
        QString line;
    };
    // The charset in the content type decides how bytes become text: E9 is "é" as Latin-1, while
    // FF, which UTF-8 never contains, turns into the replacement character U+FFFD. A byte-order
    // mark is not written.
    const Case cases[] = {
        {"UTF-8 without a charset", "\"caf\xC3\xA9\"", "application/json", QStringLiteral("\"caf\u00e9\"")},
        {"UTF-8 named in any case", "\"\xE2\x82\xAC\"", "application/json; charset=UTF-8",
         QStringLiteral("\"\u20ac\"")},
        {"Latin-1", "\"caf\xE9\"", "application/json; charset=ISO-8859-1", QStringLiteral("\"caf\u00e9\"")},
        {"a byte-order mark, dropped", "\xEF\xBB\xBF{}", "application/json", QStringLiteral("{}")},
        {"bytes that are no UTF-8", "\"a\xFF\"", "text/plain", QStringLiteral("\"a\ufffd\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        github.enqueue(FakeResponse::bytes(200, c.body, c.contentType));
        capture.clear();
        try {
            // Some of these bodies fail the request and others do not. Both outcomes are accepted,
            // since only the written line is under test.
            async::waitFor(http().get("/repos/o/r"));
        } catch (const HttpError&) {
            // A body that is no JSON fails the request; its answer is written all the same.
        }
        EXPECT_TRUE(linesStartingWith("[GitHub API] ").contains("[GitHub API] Body: " + c.line))
            << linesStartingWith("[GitHub API] ").join('\n').toStdString();
    }
}

TEST_F(LoggingTest, WritesAnErrorWithTheAnswerItCarries)
{
    github.enqueue(FakeResponse::json(404, Json{{"message", "Not Found"}}));
    capture.clear();

    test::failureOf(http().get("/repos/o/missing"));

    const QString address = github.baseUrl() + "/repos/o/missing";
    const QStringList lines = linesStartingWith("[GitHub API] ");
    // The error's place depends on how many lines come before it, so it is searched for. A missing
    // line gives -1, which the assertion catches before the index is used.
    const auto error = lines.indexOf("[GitHub API] Error: GET " + address);
    ASSERT_GE(error, 0);
    // The error's own text is followed by the answer it carries, in the same form as for a
    // success: status and address, then headers, then body.
    EXPECT_EQ(lines.mid(error + 1, 3),
              (QStringList{"[GitHub API] HttpError [bad response]: GET " + address + " failed with status 404",
                           "[GitHub API] Response: 404 " + address, "[GitHub API] Headers:"}));
    EXPECT_EQ(lines.last(), "[GitHub API] Body: {\"message\":\"Not Found\"}");
}

// Headers are written in three places: for the request, for an answer, and for the answer inside
// an error. Each has to mask, and since HTTP header names ignore case, the name must be compared
// that way too.
TEST_F(LoggingTest, MasksAuthorizationInEveryCaseWhereverHeadersAreWritten)
{
    enum class Where { request, response, errorResponse };
    const QString value = "token " + pipelineToken;
    struct Case {
        const char* name;
        Where where;
        QString header;
    };
    const Case cases[] = {
        {"request, lower case", Where::request, "authorization"},
        {"request, upper case", Where::request, "AUTHORIZATION"},
        {"request, mixed case", Where::request, "AuThOrIzAtIoN"},
        {"answer echoing it", Where::response, "Authorization"},
        {"answer echoing it in lower case", Where::response, "authorization"},
        {"error answer echoing it", Where::errorResponse, "AUTHORIZATION"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server sends the token back in a header. The client did not set this one, so masking
        // only what it sends would miss it.
        const test::RawHeaders echoed = {{c.header.toUtf8(), value.toUtf8()}};
        if (c.where == Where::errorResponse)
            github.enqueue(FakeResponse::json(422, Json{{"message", "Validation Failed"}}, echoed));
        else
            github.enqueue(
                FakeResponse::json(200, Json::object(), c.where == Where::response ? echoed : test::RawHeaders{}));
        capture.clear();

        RequestOptions options;
        // The header is set by hand and the test never signs in, so the line looked for comes from
        // the caller's own header.
        if (c.where == Where::request)
            options.headers.set(c.header, value);
        auto call = http().get("/user", std::move(options));
        if (c.where == Where::errorResponse)
            test::failureOf(std::move(call));
        else
            async::waitFor(std::move(call));

        // The name is written in the case it was given, and only the value gives way to "***".
        EXPECT_TRUE(linesStartingWith("[GitHub API]   ").contains("[GitHub API]   " + c.header + ": ***"));
        // Searches the whole captured console, so a token that leaked through some other line,
        // such as the error's text, would be caught as well.
        EXPECT_NO_SECRET_IN_LOG(capture, pipelineToken);
        EXPECT_NO_SECRET_IN_LOG(capture, value);
    }
    // The caller's own header did reach the server, unmasked.
    EXPECT_EQ(github.requests().at(0).header("authorization"), value.toUtf8());
}

}  // namespace
