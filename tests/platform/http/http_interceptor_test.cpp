/*
 * Checks how a chain of HttpInterceptor steps takes part in a call: request steps run before
 * anything is sent, then response steps or error steps run on the outcome. Each step returns an
 * HttpStep that passes on to the next one or ends the chain with a response or an error. Probes
 * write their turns to a shared log, which is compared with the expected order. Two further steps
 * show changes and notes passing from one phase to the next, and a last one shows an exception
 * leaving the chain.
 */
#include "http_test_helpers.h"

#include "platform/async/task.h"
#include "platform/http/http_client.h"
#include "support/http/fake_http_server.h"

#include <QCoroTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace kestrune;
using namespace std::chrono_literals;
using kestrune::test::failureOf;
using kestrune::test::FakeHttpServer;
using kestrune::test::FakeResponse;
using Json = nlohmann::ordered_json;

namespace {

enum class Phase { Request, Response, Error };

// What a probe does in one phase.
enum class Act {
    // Also what a probe does in a phase that its map does not name.
    Next,
    Resolve,  // end the chain with a response of its own
    Reject,   // end the chain with an error of its own
    Replace,  // (error phase) replace the error and pass it on
};

QString phaseName(Phase p)
{
    switch (p) {
    case Phase::Request: return "request";
    case Phase::Response: return "response";
    case Phase::Error: return "error";
    }
    return {};
}

// A step that writes "<name> <phase>" to a shared log, waits a turn of the event loop so every
// step is really asynchronous, and then acts as told.
class Probe : public HttpInterceptor {
public:
    Probe(QString name, QStringList& log, std::map<Phase, Act> acts = {})
        : name_(std::move(name)), log_(log), acts_(std::move(acts))
    {
    }

    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
    {
        // Waiting before writing to the log means that a client which went on without awaiting the
        // step would get ahead of the entry.
        co_await turn();
        log_ << name_ + " request";
        co_return decide(Phase::Request, request);
    }

    QCoro::Task<HttpStep> onResponse(HttpResponse& response) override
    {
        co_await turn();
        log_ << name_ + " response";
        co_return decide(Phase::Response, response.request);
    }

    QCoro::Task<HttpStep> onError(HttpError& error) override
    {
        co_await turn();
        log_ << name_ + " error: " + error.message();
        // Handled here and not in decide, because it has to assign to the caller's error. The
        // steps after it then see the new one: once A has replaced the error, B logs "B error: A
        // replaced it".
        if (act(Phase::Error) == Act::Replace) {
            error = HttpError(HttpError::Kind::BadResponse, error.request(), error.response(), name_ + " replaced it");
            co_return HttpStep::next();
        }
        co_return decide(Phase::Error, error.request());
    }

private:
    static QCoro::Task<> turn()
    {
        // The timer lives in the coroutine's frame, so it stays alive while the coroutine is
        // suspended on it.
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(0ms);
        co_await timer;
    }

    Act act(Phase phase) const
    {
        const auto found = acts_.find(phase);
        return found == acts_.end() ? Act::Next : found->second;
    }

    HttpStep decide(Phase phase, const HttpRequest& request) const
    {
        switch (act(phase)) {
        case Act::Resolve: {
            HttpResponse response;
            response.status = 200;
            // Names the step and the phase that answered, for example "B request", so the outcome
            // tells which probe ended the chain.
            response.data = Json{{"from", (name_ + " " + phaseName(phase)).toStdString()}};
            response.request = request;
            return HttpStep::resolve(std::move(response));
        }
        case Act::Reject:
            // The error carries no response, even when the server did answer, as in the response
            // phase.
            return HttpStep::reject(HttpError(HttpError::Kind::BadResponse, request, std::nullopt,
                                              name_ + " " + phaseName(phase) + " rejected"));
        case Act::Next:
        // Replace has a meaning only for errors, and onError deals with it before it gets here; in
        // the other phases it passes on like Next.
        case Act::Replace: break;
        }
        return HttpStep::next();
    }

    QString name_;
    // A reference, so the list must outlive the probe. The tests declare the log before the client
    // that holds the probes, and it is therefore destroyed after it.
    QStringList& log_;
    std::map<Phase, Act> acts_;
};

struct ChainCase {
    const char* what;
    int status;                    // what the server answers
    std::map<Phase, Act> a, b, c;  // what each of the three steps does
    QStringList expectedLog;
    int expectedServerRequests;
    // The caller's outcome: the "from" of a resolved response, "server" for the server's own
    // answer, or the message of the error.
    QString expectedOutcome;
};

TEST(HttpInterceptors, RunInOrderAndEndAPhaseWhenTheySaySo)
{
    // The %1 stands for the server's base URL, which is not known yet: each case starts its own
    // server in the loop below.
    const QString notFound = "GET %1/thing failed with status 404";
    const ChainCase cases[] = {
        {"success passes every step in order",
         200,
         {},
         {},
         {},
         {"A request", "B request", "C request", "A response", "B response", "C response"},
         1,
         "server"},
        {"an error status passes the error steps in order",
         404,
         {},
         {},
         {},
         {"A request", "B request", "C request", "A error: " + notFound, "B error: " + notFound,
          "C error: " + notFound},
         1,
         notFound},
        {"a request step answers without sending",
         200,
         {},
         {{Phase::Request, Act::Resolve}},
         {},
         {"A request", "B request"},
         0,
         "B request"},
        {"a request step fails the call without sending",
         200,
         {},
         {{Phase::Request, Act::Reject}},
         {},
         {"A request", "B request"},
         0,
         "B request rejected"},
        {"a response step turns the answer into an error",
         200,
         {},
         {{Phase::Response, Act::Reject}},
         {},
         {"A request", "B request", "C request", "A response", "B response"},
         1,
         "B response rejected"},
        {"a response step replaces the answer",
         200,
         {{Phase::Response, Act::Resolve}},
         {},
         {},
         {"A request", "B request", "C request", "A response"},
         1,
         "A response"},
        {"an error step recovers with an answer",
         404,
         {},
         {{Phase::Error, Act::Resolve}},
         {},
         {"A request", "B request", "C request", "A error: " + notFound, "B error: " + notFound},
         1,
         "B error"},
        {"an error step ends the chain with its own error",
         404,
         {},
         {{Phase::Error, Act::Reject}},
         {},
         {"A request", "B request", "C request", "A error: " + notFound, "B error: " + notFound},
         1,
         "B error rejected"},
        {"an error step replaces the error for the steps after it",
         404,
         {{Phase::Error, Act::Replace}},
         {},
         {},
         {"A request", "B request", "C request", "A error: " + notFound, "B error: A replaced it",
          "C error: A replaced it"},
         1,
         "A replaced it"},
    };

    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHttpServer server;
        server.setHandler([&](const auto&) {
            return c.status == 200 ? FakeResponse::json(200, {{"from", "server"}})
                                   : FakeResponse::json(c.status, {{"message", "Not Found"}});
        });
        QStringList log;
        HttpClient client({.baseUrl = server.baseUrl()});
        // The order of adding is the order of running, in the error and response phases as well as
        // for requests.
        client.addInterceptor(std::make_shared<Probe>("A", log, c.a));
        client.addInterceptor(std::make_shared<Probe>("B", log, c.b));
        client.addInterceptor(std::make_shared<Probe>("C", log, c.c));

        QString outcome;
        try {
            // A returned answer and a thrown error are both reduced to one string, so a case needs
            // only one expected outcome. at() throws if "from" is missing instead of passing with
            // a null.
            outcome = QString::fromStdString(async::waitFor(client.get("/thing")).data.at("from").get<std::string>());
        } catch (const HttpError& e) {
            outcome = e.message();
        }

        const QString base = server.baseUrl();
        QStringList expectedLog;
        for (const QString& line : c.expectedLog)
            expectedLog << (line.contains("%1") ? line.arg(base) : line);
        EXPECT_EQ(log, expectedLog);
        EXPECT_EQ(static_cast<int>(server.requests().size()), c.expectedServerRequests);
        // arg is called only where there is a %1 to fill, since Qt prints a warning when the
        // placeholder is missing.
        EXPECT_EQ(outcome, c.expectedOutcome.contains("%1") ? c.expectedOutcome.arg(base) : c.expectedOutcome);
    }
}

// Request steps may change everything that is sent, and leave notes that the later phases read.
class Stamp : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
    {
        request.headers.set("Authorization", "Bearer t0k");
        // The client in the test has a default Accept; replacing it here works only if defaults
        // are merged in before the request steps run.
        request.headers.set("Accept", "application/vnd.replaced+json");
        request.query.emplace_back("stamped", "yes");
        request.body = Json{{"stamped", true}};
        // The note is not sent. It stays with the request, which later steps reach through the
        // response or the error.
        request.extra.insert("startedBy", "stamp");
        co_return HttpStep::next();
    }
};

// Added after Stamp, so it sees the request as Stamp left it, and keeps what it saw for the test
// to compare.
class Reader : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onRequest(HttpRequest& request) override
    {
        seenUrl = request.url();
        seenMethod = request.method;
        co_return HttpStep::next();
    }
    QCoro::Task<HttpStep> onResponse(HttpResponse& response) override
    {
        responseNote = response.request.extra.value("startedBy").toString();
        co_return HttpStep::next();
    }
    QCoro::Task<HttpStep> onError(HttpError& error) override
    {
        errorNote = error.request().extra.value("startedBy").toString();
        co_return HttpStep::next();
    }
    QString seenUrl, seenMethod, responseNote, errorNote;
};

TEST(HttpInterceptors, RequestStepsShapeWhatIsSentAndPassNotesOn)
{
    FakeHttpServer server;
    server.enqueue(FakeResponse::json(200, Json::object()));
    // The first answer takes the post through the response steps; this one takes the get through
    // the error steps, so both of Reader's notes get filled.
    server.enqueue(FakeResponse::json(500, Json::object()));
    HttpClient client({.baseUrl = server.baseUrl(), .headers = {{"Accept", "application/vnd.github.v3+json"}}});
    auto reader = std::make_shared<Reader>();
    client.addInterceptor(std::make_shared<Stamp>());
    client.addInterceptor(reader);

    async::waitFor(client.post("/issues", {.query = {{"page", "1"}}}));
    EXPECT_EQ(reader->seenMethod, "POST");
    EXPECT_EQ(reader->seenUrl, server.baseUrl() + "/issues?page=1&stamped=yes");
    EXPECT_EQ(reader->responseNote, "stamp");
    failureOf(client.get("/issues"));
    EXPECT_EQ(reader->errorNote, "stamp");

    // The first recorded request is the post; the get came after it.
    const auto& seen = server.requests().front();
    EXPECT_EQ(seen.rawQuery, "page=1&stamped=yes");
    EXPECT_EQ(seen.header("Authorization"), QByteArray("Bearer t0k"));
    EXPECT_EQ(seen.header("Accept"), QByteArray("application/vnd.replaced+json"));
    // The post was given no body. The one Stamp set is sent, along with its content type, so both
    // are worked out only after the request steps are done.
    EXPECT_EQ(seen.body, QByteArray(R"({"stamped":true})"));
    EXPECT_EQ(seen.header("Content-Type"), QByteArray("application/json"));
}

class Thrower : public HttpInterceptor {
public:
    QCoro::Task<HttpStep> onRequest(HttpRequest&) override
    {
        throw std::runtime_error("step broke");
        // Never reached, but it makes the function a coroutine: the exception is then kept in the
        // task and comes out when the client awaits it, not at the call itself.
        co_return HttpStep::next();
    }
};

TEST(HttpInterceptors, AStepThatThrowsFailsTheCallWithItsException)
{
    FakeHttpServer server;
    QStringList log;
    HttpClient client({.baseUrl = server.baseUrl()});
    client.addInterceptor(std::make_shared<Thrower>());
    client.addInterceptor(std::make_shared<Probe>("after", log));
    try {
        async::waitFor(client.get("/x"));
        FAIL() << "expected the step's exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "step broke");
    }
    // A probe would have logged an error phase too, so the empty log shows that the exception
    // skipped the error steps as well as the remaining request step.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
