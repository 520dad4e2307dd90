// The configured GitHub client: its settings, the bearer token on GitHub's own requests only, and
// the sign-out on a 401 that refused the token the user is signed in with.
#include "pipeline_fixture.h"

#include "core/network/github_sign_in.h"

#include <QRegularExpression>
#include <QUrl>

using namespace kestrune;
using namespace std::chrono_literals;
using kestrune::test::FakeHttpServer;
using kestrune::test::FakeResponse;
using kestrune::test::pipelineToken;
using Json = nlohmann::ordered_json;
using Operation = MemorySecureStore::Operation;

namespace {

// Adds nothing to the shared pipeline fixture; it gives these cases a suite of their own. They
// queue answers on the fake server, make calls through the configured client, then read back what
// the server recorded, the sign-in state, the store and the captured log.
class GitHubClientTest : public test::PipelineTest {};

TEST_F(GitHubClientTest, OneConfiguredClientServesEveryCall)
{
    // Kept for the whole test, because the checks after signing in and out compare later reads
    // with this very instance.
    const auto client = container.read(apiHttpClientProvider);
    EXPECT_EQ(client->options().baseUrl, github.baseUrl());
    EXPECT_EQ(client->options().timeout, 30s);
    EXPECT_EQ(client->options().maxRedirects, 5);
    EXPECT_EQ(client->options().headers,
              (HttpHeaders{{"Accept", "application/vnd.github.v3+json"}, {"User-Agent", apiUserAgent()}}));
    // The application's name and the project's version, never Qt's "Mozilla/5.0".
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("\\AKestrune/[0-9]+\\.[0-9]+\\.[0-9]+\\z")).match(apiUserAgent()).hasMatch())
        << apiUserAgent().toStdString();
    EXPECT_EQ(client->options().responseType, ResponseType::Json);
    EXPECT_TRUE(client->options().statusMustSucceed);

    const auto gitHub = container.read(githubClientProvider);
    // Compares pointers, so a second client with equal settings would fail here.
    EXPECT_EQ(gitHub->http(), client);
    EXPECT_EQ(gitHub->graphqlEndpoint(), github.baseUrl() + "/graphql");

    // Signing in or out does not make a new client.
    signIn();
    // Waited for, so both changes of sign-in state are complete before the providers are read
    // again.
    async::waitFor(auth()->signOut());
    EXPECT_EQ(container.read(apiHttpClientProvider), client);
    EXPECT_EQ(container.read(githubClientProvider), gitHub);

    github.enqueue(FakeResponse::json(200, Json{{"ok", true}}));
    github.enqueue(FakeResponse::json(200, Json::array()));
    EXPECT_EQ(get("/user").data, (Json{{"ok", true}}));
    // A header given with one request replaces the client's default of the same name for that
    // request alone; User-Agent, not given here, keeps its default, as the loop below checks.
    async::waitFor(http().get("/repos/o/r/issues/1/timeline",
                              {.headers = {{"Accept", "application/vnd.github.mockingbird-preview+json"}}}));
    // An ASSERT, because the lines below index the list and would read past its end if a request
    // had not arrived.
    ASSERT_EQ(github.requests().size(), 2u);
    EXPECT_EQ(github.requests()[0].path, "/user");
    EXPECT_EQ(github.requests()[0].header("Accept"), "application/vnd.github.v3+json");
    EXPECT_EQ(github.requests()[1].header("Accept"), "application/vnd.github.mockingbird-preview+json");
    for (const auto& request : github.requests())
        EXPECT_EQ(request.header("User-Agent"), apiUserAgent().toUtf8()) << request.path.toStdString();
}

TEST_F(GitHubClientTest, TheApplicationTalksToPublicGitHub)
{
    // A fresh container instead of the fixture's, so the default addresses show and not the fake
    // server's. The test reads settings and makes no call.
    ProviderContainer application;
    EXPECT_EQ(application.read(apiHttpClientProvider)->options().baseUrl, "https://api.github.com");
    EXPECT_EQ(application.read(githubClientProvider)->graphqlEndpoint(), "https://api.github.com/graphql");
}

TEST_F(GitHubClientTest, EveryGitHubRequestCarriesTheCurrentToken)
{
    enum class SignIn { none, token };
    struct Case {
        const char* name;
        SignIn signIn;
        // No value means that the header is absent, which is not the same as a header with empty
        // text.
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {"signed out", SignIn::none, std::nullopt},
        {"signed in", SignIn::token, "Bearer " + pipelineToken.toUtf8()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts signed out, so the token left by an earlier case cannot decide its
        // result.
        async::waitFor(auth()->signOut());
        if (c.signIn == SignIn::token)
            signIn();
        // Drops the earlier case's requests, so that indexes 0 and 1 below belong to this one.
        github.clearRequests();
        github.enqueue(FakeResponse::json(200, Json::object()));
        github.enqueue(FakeResponse::json(200, Json::object()));

        get("/user");
        // The endpoint is a full address on the fake server, while "/user" is relative to the base
        // URL. Both forms must get the same header.
        async::waitFor(http().post(container.read(githubClientProvider)->graphqlEndpoint(),
                                   {.body = Json{{"query", "{ viewer { login } }"}}}));

        ASSERT_EQ(github.requests().size(), 2u);
        EXPECT_EQ(github.requests()[0].header("Authorization"), c.expected);
        EXPECT_EQ(github.requests()[1].path, "/graphql");
        EXPECT_EQ(github.requests()[1].header("Authorization"), c.expected);
    }
}

TEST_F(GitHubClientTest, TheTokenStaysWithGitHubsOwnOrigin)
{
    signIn();
    // A second server has its own address and so is a different origin from the configured one.
    FakeHttpServer elsewhere;
    const QByteArray bearer = "Bearer " + pipelineToken.toUtf8();

    // An absolute address on another origin.
    elsewhere.enqueue(FakeResponse::json(200, Json::object()));
    async::waitFor(http().get(elsewhere.baseUrl() + "/avatar"));
    // A redirect from GitHub to another origin, and one within GitHub.
    github.enqueue("/moved", FakeResponse::redirect((elsewhere.baseUrl() + "/landing").toUtf8()));
    elsewhere.enqueue("/landing", FakeResponse::json(200, Json::object()));
    get("/moved");
    // The target is written as a full address although it stays on the same origin, so the
    // decision has to rest on comparing origins and not on whether the address is relative.
    github.enqueue("/renamed", FakeResponse::redirect((github.baseUrl() + "/repos/new/name").toUtf8(), 301));
    github.enqueue("/repos/new/name", FakeResponse::json(200, Json::object()));
    get("/renamed");

    // Two requests: "/avatar", asked for directly, and "/landing", reached by the redirect.
    ASSERT_EQ(elsewhere.requests().size(), 2u);
    for (const auto& request : elsewhere.requests()) {
        SCOPED_TRACE(request.path.toStdString());
        EXPECT_FALSE(request.header("Authorization").has_value());
    }
    // Three requests: "/moved", "/renamed" and "/repos/new/name". The token must be on the last as
    // well, so a redirect within the origin keeps it.
    ASSERT_EQ(github.requests().size(), 3u);
    for (const auto& request : github.requests()) {
        SCOPED_TRACE(request.path.toStdString());
        EXPECT_EQ(request.header("Authorization"), bearer);
    }
}

TEST(GitHubEndpoints, OnlyTheConfiguredOriginsAreGitHub)
{
    // REST and GraphQL may live on different hosts, and each counts. The path of the GraphQL
    // address plays no part: "/other/path" on that host is accepted too.
    const GitHubEndpoints endpoints{"https://api.github.com", "https://graphql.example.com/api/graphql"};
    const struct {
        const char* address;
        bool gitHub;
    } cases[] = {
        {"https://api.github.com/user", true},
        {"https://API.GitHub.com/repos/o/r", true},
        {"https://api.github.com:443/user", true},
        {"https://graphql.example.com/api/graphql", true},
        {"https://graphql.example.com/other/path", true},
        {"http://api.github.com/user", false},
        {"https://api.github.com:8443/user", false},
        {"https://api.github.com.example.net/user", false},
        {"https://api.github.com@example.net/user", false},
        {"https://example.net/?next=https://api.github.com", false},
        {"https://uploads.github.com/x", false},
        {"/user", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(endpoints.isGitHubAddress(QString::fromUtf8(c.address)), c.gitHub);
    }
}

TEST_F(GitHubClientTest, A401ForTheCurrentTokenSignsOutAndTheCallerStillGetsTheError)
{
    struct Case {
        const char* name;
        bool signedIn;
        bool fromElsewhere;  // the refusing answer comes from another origin
        // The expected outcome. It is true just for the case where GitHub's own origin refuses a
        // token that is in use.
        bool signsOut;
    };
    const Case cases[] = {
        {"current token refused", true, false, true},
        {"request made while signed out", false, false, false},
        {"another origin refuses", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        async::waitFor(auth()->signOut());
        if (c.signedIn)
            signIn();
        // Cleared after the sign-out above, whose own delete message could otherwise satisfy or
        // spoil the log check at the end of the case.
        capture.clear();
        FakeHttpServer elsewhere;
        // Both servers are asked for the same path by full address, so the cases differ in origin
        // and sign-in state alone.
        FakeHttpServer& refusing = c.fromElsewhere ? elsewhere : github;
        refusing.enqueue(FakeResponse::json(401, Json{{"message", "Bad credentials"}}));

        // Signing out is a side effect: the error still reaches the caller with its status and
        // decoded body.
        const HttpError error = test::failureOf(http().get(refusing.baseUrl() + "/user"));
        EXPECT_EQ(error.kind(), HttpError::Kind::BadResponse);
        ASSERT_TRUE(error.response().has_value());
        EXPECT_EQ(error.response()->status, 401);
        EXPECT_EQ(error.response()->data, (Json{{"message", "Bad credentials"}}));

        // Worked through: refused token, true and not true, gives signed out; made while signed
        // out gives false; another origin, true and not false, stays signed in. The stored token
        // must agree with the state.
        EXPECT_EQ(authState().requireValue().isAuthenticated(), c.signedIn && !c.signsOut);
        EXPECT_EQ(store->memory().entries().contains("github_token"), c.signedIn && !c.signsOut);
        EXPECT_EQ(capture.contains("TokenStorage.delete(github_token): deleted"), c.signsOut);
    }
}

TEST_F(GitHubClientTest, InDemoModeNothingIsSentToGitHub)
{
    async::waitFor(auth()->signInAsDemo());
    capture.clear();
    const std::shared_ptr<GitHubClient> client = container.read(githubClientProvider);
    const QString graphql = client->graphqlEndpoint();

    // REST and GraphQL alike, reads and writes alike: refused before sending, with a plain reason.
    const auto refused = [](auto call) {
        // Turns the three outcomes into text, so a failed comparison shows whether the call was
        // sent, refused for sign-in or stopped by another error. The specific type is caught first
        // to return its own message.
        try {
            async::waitFor(std::move(call));
        } catch (const GitHubSignInRequired& e) {
            return e.message();
        } catch (const std::exception& e) {
            return QString("another error: ") + e.what();
        }
        return QString("sent");
    };
    const QString reason = GitHubSignInRequired::text;
    EXPECT_EQ(refused(http().get("/user")), reason);
    EXPECT_EQ(refused(http().post(graphql, {.body = Json{{"query", "{ viewer { login } }"}}})), reason);
    EXPECT_EQ(refused(client->getUserRepositories()), reason);
    EXPECT_EQ(refused(client->getOpenIssues("zezida", "api")), reason);
    EXPECT_EQ(refused(client->createIssue("zezida", "planning", "M7", "body", {"pm:milestone"})), reason);
    // The check goes by the exception's type, so an unrelated runtime_error is not taken for a
    // sign-in refusal.
    EXPECT_TRUE(isGitHubSignInRequired(std::make_exception_ptr(GitHubSignInRequired())));
    EXPECT_FALSE(isGitHubSignInRequired(std::make_exception_ptr(std::runtime_error("x"))));

    // Shows that the refusals above came before sending and were not made from an answer.
    EXPECT_TRUE(github.requests().empty());
    EXPECT_FALSE(capture.anyContains(AuthNotifier::demoToken));
    // The logged address is the full one, although the call was given just "/user".
    EXPECT_TRUE(capture.contains("[GitHub API] Not sent in demo mode: GET " + github.baseUrl() + "/user"));
    // The demo user stays signed in, and another origin is still reached, without any token.
    EXPECT_EQ(authState().requireValue().token(), QString(AuthNotifier::demoToken));
    FakeHttpServer elsewhere;
    elsewhere.enqueue(FakeResponse::json(200, Json::object()));
    async::waitFor(http().get(elsewhere.baseUrl() + "/avatar"));
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_FALSE(elsewhere.requests()[0].header("Authorization").has_value());

    // Signed in with a token again, requests go out as before.
    signIn();
    github.enqueue(FakeResponse::json(200, Json::object()));
    get("/user");
    // The list was not cleared during this test, so a count of one also covers the demo part.
    ASSERT_EQ(github.requests().size(), 1u);
}

TEST_F(GitHubClientTest, ALate401ForAReplacedTokenLeavesTheNewSignInAlone)
{
    signIn("ghp_old_token");
    github.enqueue(FakeResponse::json(401, Json{{"message", "Bad credentials"}}));
    auto call = http().get("/user");  // sent with the old token
    signIn();                         // replaced before the answer arrives

    // The answer is handled here, when the token it refused is no longer the current one.
    EXPECT_EQ(test::failureOf(std::move(call)).response()->status, 401);
    ASSERT_EQ(github.requests().size(), 1u);
    EXPECT_EQ(github.requests()[0].header("Authorization"), "Bearer ghp_old_token");
    // A 401 may sign out only if the token it refused is still in use. Here "ghp_old_token" was
    // refused and pipelineToken is current, so both state and store keep the new one.
    EXPECT_EQ(authState().requireValue().token(), pipelineToken);
    EXPECT_EQ(store->memory().entries().value("github_token"), pipelineToken);
}

TEST_F(GitHubClientTest, A401WhileASignInIsUnderWayLeavesThatSignInAlone)
{
    // Has to finish before the holds are placed, or this first sign-in would wait on the store as
    // well.
    signIn("ghp_old_token");
    // The new sign-in waits on the keychain, and so would any sign-out's delete.
    store->hold(Operation::write);
    store->hold(Operation::remove);
    // Not waited for yet: its write is held, so waiting before the release would never end.
    auto signingIn = auth()->signInWithToken(pipelineToken);
    ASSERT_TRUE(authState().isLoading());

    github.enqueue(FakeResponse::json(401, Json{{"message", "Bad credentials"}}));
    EXPECT_EQ(test::failureOf(http().get("/user")).response()->status, 401);
    // Until the new token is stored, requests still carry the old one, so this 401 refuses a token
    // that is about to be replaced.
    EXPECT_EQ(github.requests().at(0).header("Authorization"), "Bearer ghp_old_token");

    // Lets the held write go through. A sign-out started by the 401 would show below as a lost
    // token in the state or the store.
    store->release();
    async::waitFor(std::move(signingIn));
    EXPECT_EQ(authState().requireValue().token(), pipelineToken);
    EXPECT_EQ(store->memory().entries().value("github_token"), pipelineToken);
}

}  // namespace
