// The configured GitHub client: its settings, the bearer token on GitHub's own requests only, and
// the sign-out on a 401 that refused the token the user is signed in with.
#include "pipeline_fixture.h"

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

class GitHubClientTest : public test::PipelineTest {};

TEST_F(GitHubClientTest, OneConfiguredClientServesEveryCall)
{
    const auto client = container.read(apiHttpClientProvider);
    EXPECT_EQ(client->options().baseUrl, github.baseUrl());
    EXPECT_EQ(client->options().timeout, 30s);
    EXPECT_EQ(client->options().maxRedirects, 5);
    EXPECT_EQ(client->options().headers,
              (HttpHeaders{{"Accept", "application/vnd.github.v3+json"}, {"User-Agent", apiUserAgent()}}));
    // The application's name and the project's version, never Qt's "Mozilla/5.0".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\AKestrune/[0-9]+\\.[0-9]+\\.[0-9]+\\z")).match(apiUserAgent()).hasMatch())
        << apiUserAgent().toStdString();
    EXPECT_EQ(client->options().responseType, ResponseType::Json);
    EXPECT_TRUE(client->options().statusMustSucceed);

    const auto gitHub = container.read(githubClientProvider);
    EXPECT_EQ(gitHub->http(), client);
    EXPECT_EQ(gitHub->graphqlEndpoint(), github.baseUrl() + "/graphql");

    // Signing in or out does not make a new client.
    signIn();
    async::waitFor(auth()->signOut());
    EXPECT_EQ(container.read(apiHttpClientProvider), client);
    EXPECT_EQ(container.read(githubClientProvider), gitHub);

    github.enqueue(FakeResponse::json(200, Json{{"ok", true}}));
    github.enqueue(FakeResponse::json(200, Json::array()));
    EXPECT_EQ(get("/user").data, (Json{{"ok", true}}));
    async::waitFor(http().get("/repos/o/r/issues/1/timeline",
                              {.headers = {{"Accept", "application/vnd.github.mockingbird-preview+json"}}}));
    ASSERT_EQ(github.requests().size(), 2u);
    EXPECT_EQ(github.requests()[0].path, "/user");
    EXPECT_EQ(github.requests()[0].header("Accept"), "application/vnd.github.v3+json");
    EXPECT_EQ(github.requests()[1].header("Accept"), "application/vnd.github.mockingbird-preview+json");
    for (const auto& request : github.requests())
        EXPECT_EQ(request.header("User-Agent"), apiUserAgent().toUtf8()) << request.path.toStdString();
}

TEST_F(GitHubClientTest, TheApplicationTalksToPublicGitHub)
{
    ProviderContainer application;
    EXPECT_EQ(application.read(apiHttpClientProvider)->options().baseUrl, "https://api.github.com");
    EXPECT_EQ(application.read(githubClientProvider)->graphqlEndpoint(), "https://api.github.com/graphql");
}

TEST_F(GitHubClientTest, EveryGitHubRequestCarriesTheCurrentToken)
{
    enum class SignIn { none, token, demo };
    struct Case {
        const char* name;
        SignIn signIn;
        std::optional<QByteArray> expected;
    };
    const Case cases[] = {
        {"signed out", SignIn::none, std::nullopt},
        {"signed in", SignIn::token, "Bearer " + pipelineToken.toUtf8()},
        {"demo mode", SignIn::demo, QByteArray("Bearer sqhc_nhjh")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        async::waitFor(auth()->signOut());
        if (c.signIn == SignIn::token)
            signIn();
        if (c.signIn == SignIn::demo)
            async::waitFor(auth()->signInAsDemo());
        github.clearRequests();
        github.enqueue(FakeResponse::json(200, Json::object()));
        github.enqueue(FakeResponse::json(200, Json::object()));

        get("/user");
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
    FakeHttpServer elsewhere;
    const QByteArray bearer = "Bearer " + pipelineToken.toUtf8();

    // An absolute address on another origin.
    elsewhere.enqueue(FakeResponse::json(200, Json::object()));
    async::waitFor(http().get(elsewhere.baseUrl() + "/avatar"));
    // A redirect from GitHub to another origin, and one within GitHub.
    github.enqueue("/moved", FakeResponse::redirect((elsewhere.baseUrl() + "/landing").toUtf8()));
    elsewhere.enqueue("/landing", FakeResponse::json(200, Json::object()));
    get("/moved");
    github.enqueue("/renamed", FakeResponse::redirect((github.baseUrl() + "/repos/new/name").toUtf8(), 301));
    github.enqueue("/repos/new/name", FakeResponse::json(200, Json::object()));
    get("/renamed");

    ASSERT_EQ(elsewhere.requests().size(), 2u);
    for (const auto& request : elsewhere.requests()) {
        SCOPED_TRACE(request.path.toStdString());
        EXPECT_FALSE(request.header("Authorization").has_value());
    }
    ASSERT_EQ(github.requests().size(), 3u);
    for (const auto& request : github.requests()) {
        SCOPED_TRACE(request.path.toStdString());
        EXPECT_EQ(request.header("Authorization"), bearer);
    }
}

TEST(GitHubEndpoints, OnlyTheConfiguredOriginsAreGitHub)
{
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
        capture.clear();
        FakeHttpServer elsewhere;
        FakeHttpServer& refusing = c.fromElsewhere ? elsewhere : github;
        refusing.enqueue(FakeResponse::json(401, Json{{"message", "Bad credentials"}}));

        const HttpError error = test::failureOf(http().get(refusing.baseUrl() + "/user"));
        EXPECT_EQ(error.kind(), HttpError::Kind::BadResponse);
        ASSERT_TRUE(error.response().has_value());
        EXPECT_EQ(error.response()->status, 401);
        EXPECT_EQ(error.response()->data, (Json{{"message", "Bad credentials"}}));

        EXPECT_EQ(authState().requireValue().isAuthenticated(), c.signedIn && !c.signsOut);
        EXPECT_EQ(store->memory().entries().contains("github_token"), c.signedIn && !c.signsOut);
        EXPECT_EQ(capture.contains("TokenStorage.delete(github_token): deleted"), c.signsOut);
    }
}

TEST_F(GitHubClientTest, A401ForTheDemoMarkerKeepsTheDemoUserSignedIn)
{
    async::waitFor(auth()->signInAsDemo());
    capture.clear();
    github.enqueue(FakeResponse::json(401, Json{{"message", "Bad credentials"}}));

    // The screen that asked still sees the refusal.
    EXPECT_EQ(test::failureOf(http().get("/user")).response()->status, 401);

    ASSERT_EQ(github.requests().size(), 1u);
    EXPECT_EQ(github.requests()[0].header("Authorization"), QByteArray("Bearer ") + AuthNotifier::demoToken);
    EXPECT_EQ(authState().requireValue().token(), QString(AuthNotifier::demoToken));
    EXPECT_TRUE(store->memory().entries().contains("github_token"));
    EXPECT_FALSE(capture.anyContains("TokenStorage.delete("));
}

TEST_F(GitHubClientTest, ALate401ForAReplacedTokenLeavesTheNewSignInAlone)
{
    signIn("ghp_old_token");
    github.enqueue(FakeResponse::json(401, Json{{"message", "Bad credentials"}}));
    auto call = http().get("/user");  // sent with the old token
    signIn();                         // replaced before the answer arrives

    EXPECT_EQ(test::failureOf(std::move(call)).response()->status, 401);
    ASSERT_EQ(github.requests().size(), 1u);
    EXPECT_EQ(github.requests()[0].header("Authorization"), "Bearer ghp_old_token");
    EXPECT_EQ(authState().requireValue().token(), pipelineToken);
    EXPECT_EQ(store->memory().entries().value("github_token"), pipelineToken);
}

TEST_F(GitHubClientTest, A401WhileASignInIsUnderWayLeavesThatSignInAlone)
{
    signIn("ghp_old_token");
    // The new sign-in waits on the keychain, and so would any sign-out's delete.
    store->hold(Operation::write);
    store->hold(Operation::remove);
    auto signingIn = auth()->signInWithToken(pipelineToken);
    ASSERT_TRUE(authState().isLoading());

    github.enqueue(FakeResponse::json(401, Json{{"message", "Bad credentials"}}));
    EXPECT_EQ(test::failureOf(http().get("/user")).response()->status, 401);
    EXPECT_EQ(github.requests().at(0).header("Authorization"), "Bearer ghp_old_token");

    store->release();
    async::waitFor(std::move(signingIn));
    EXPECT_EQ(authState().requireValue().token(), pipelineToken);
    EXPECT_EQ(store->memory().entries().value("github_token"), pipelineToken);
}

}  // namespace
