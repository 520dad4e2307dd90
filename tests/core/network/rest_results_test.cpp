// What the REST operations hand back: bodies as decoded, open issues without pull requests,
// null for a commit that cannot be read, failures passed on, and path segments that are refused.
#include "operations_fixture.h"
#include "platform/records/errors.h"

using namespace kestrune;
using namespace kestrune::test;

namespace {

class RestResultsTest : public OperationsTest {};

TEST_F(RestResultsTest, BodiesComeBackAsDecoded)
{
    const Json repository = Json{{"id", 1296269},
                                 {"full_name", "octocat/Hello-World"},
                                 {"private", false},
                                 {"description", nullptr},
                                 {"topics", Json::array({"a"})}};
    answer(repository);
    const Json got = async::waitFor(client().getRepository("octocat", "Hello-World"));
    EXPECT_EQ(got.dump(), repository.dump());  // key order too

    // Elements are passed on as they are, objects or not: the caller trips over a bad one.
    const Json commits = Json::array({Json{{"sha", "a"}}, 7, Json{{"sha", "b"}}});
    answer(commits);
    const GitHubJsonList list = async::waitFor(client().getCommits("octocat", "Hello-World"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(Json(list).dump(), commits.dump());
}

TEST_F(RestResultsTest, OpenIssuesLeaveOutPullRequestsAndKeepOrder)
{
    // 60 issues and 40 pull requests interleaved; a pull request is marked by the key alone, so
    // a null or empty "pull_request" marks one too.
    Json page = Json::array();
    std::vector<int> issueNumbers;
    for (int number = 1; number <= 100; ++number) {
        Json item = Json{{"number", number}, {"title", "item " + std::to_string(number)}};
        if (number % 5 == 0)
            item["pull_request"] = Json{{"url", "https://api.github.com/repos/acme/api/pulls/1"}};
        else if (number % 10 == 2)
            item["pull_request"] = nullptr;
        else if (number % 10 == 7)
            item["pull_request"] = Json::object();
        else
            issueNumbers.push_back(number);
        page.push_back(item);
    }
    ASSERT_EQ(issueNumbers.size(), 60u);
    answer(page);

    const GitHubJsonList issues = async::waitFor(client().getOpenIssues("acme", "api"));

    std::vector<int> got;
    for (const Json& issue : issues)
        got.push_back(issue.at("number").get<int>());
    EXPECT_EQ(got, issueNumbers);
    EXPECT_EQ(issues.front().dump(), page.at(0).dump());
}

TEST_F(RestResultsTest, ACommitThatCannotBeReadIsNull)
{
    const struct {
        const char* name;
        FakeResponse response;
    } cases[] = {
        {"unknown hash (404)", FakeResponse::json(404, Json{{"message", "Not Found"},
                                                            {"documentation_url", "https://docs.github.com/rest"}})},
        {"unprocessable (422)", FakeResponse::json(422, Json{{"message", "No commit found for SHA: x"}})},
        {"server error", FakeResponse::json(502, Json{{"message", "Server Error"}})},
        {"a list instead of an object", FakeResponse::json(200, Json::array())},
        {"not JSON", FakeResponse::bytes(200, "<html>", "text/html")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        github.clearRequests();
        github.enqueue(c.response);
        EXPECT_EQ(async::waitFor(client().getCommit("acme", "api", "deadbeef")), std::nullopt);
        EXPECT_EQ(github.requests().size(), 1u);
    }

    const Json commit = Json{{"sha", "deadbeef"}, {"author", Json{{"login", "octocat"}}}};
    answer(commit);
    EXPECT_EQ(async::waitFor(client().getCommit("acme", "api", "deadbeef")), std::optional<Json>(commit));
}

TEST(GetCommit, IsNullWhenGitHubCannotBeReached)
{
    LogCapture capture;
    const QString nowhere = closedAddress();
    auto container =
        signedInContainer(GitHubEndpoints{nowhere, nowhere + "/graphql"}, std::make_shared<MemorySecureStore>());
    const auto client = container->read(githubClientProvider);

    EXPECT_EQ(async::waitFor(client->getCommit("acme", "api", "deadbeef")), std::nullopt);
    // Every other operation lets the same failure through.
    const HttpError error = failureOf<HttpError>(client->getRepository("acme", "api"));
    EXPECT_EQ(error.kind(), HttpError::Kind::Connection);
    EXPECT_NO_SECRET_IN_LOG(capture, operationsToken);
}

TEST_F(RestResultsTest, FailuresReachTheCaller)
{
    answer(Json{{"message", "Not Found"}}, 404);
    const HttpError notFound = failureOf<HttpError>(client().getRepository("acme", "gone"));
    EXPECT_EQ(notFound.kind(), HttpError::Kind::BadResponse);
    ASSERT_TRUE(notFound.response().has_value());
    EXPECT_EQ(notFound.response()->status, 404);
    EXPECT_EQ(notFound.response()->data, (Json{{"message", "Not Found"}}));

    answer(Json{{"message", "Validation Failed"}}, 422);
    EXPECT_EQ(failureOf<HttpError>(client().createIssue("acme", "plan", "T", "B", {"pm:milestone"})).response()->status,
              422);
}

TEST_F(RestResultsTest, AnAnswerNestedTooDeeplyIsADecodeError)
{
    // A repository in the workspace setup's list whose metadata nests 12,000 arrays deep.
    const QByteArray deep = QByteArray(12'000, '[') + QByteArray(12'000, ']');
    github.enqueue(
        FakeResponse::bytes(200, R"([{"id": 1, "name": "api", "topics": )" + deep + "}]", "application/json"));
    const HttpError error = failureOf<HttpError>(client().getUserRepositories());
    EXPECT_EQ(error.kind(), HttpError::Kind::Decode);
    EXPECT_TRUE(error.message().endsWith("nested deeper than 256 levels")) << error.what();
}

TEST_F(RestResultsTest, NoContentForContributorsIsAnEmptyList)
{
    // GitHub's answer for a repository without commits.
    github.enqueue(FakeResponse::bytes(204, {}, "application/json"));
    EXPECT_TRUE(async::waitFor(client().getContributors("acme", "empty")).empty());
    // Elsewhere an empty answer is still not a list.
    github.enqueue(FakeResponse::bytes(204, {}, "application/json"));
    failureOf<TypeError>(client().getBranches("acme", "empty"));
}

TEST_F(RestResultsTest, AnAnswerOfTheWrongShapeIsATypeError)
{
    const struct {
        const char* name;
        std::function<QCoro::Task<>(GitHubClient&)> call;
        Json answer;
    } cases[] = {
        {"object expected, list given", [](GitHubClient& c) { return discard(c.getCurrentUser()); }, Json::array()},
        {"object expected, text given", [](GitHubClient& c) { return discard(c.getIssue("a", "b", 1)); }, "issue"},
        {"object expected, empty body", [](GitHubClient& c) { return discard(c.updateIssue("a", "b", 1, "x")); },
         nullptr},
        {"list expected, object given", [](GitHubClient& c) { return discard(c.getBranches("a", "b")); },
         Json{{"name", "main"}}},
        {"list expected, number given", [](GitHubClient& c) { return discard(c.getOpenIssues("a", "b")); }, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(c.answer);
        failureOf<TypeError>(c.call(client()));
    }
}

TEST_F(RestResultsTest, PathSegmentsThatWouldLeaveTheirPlaceAreRefusedBeforeSending)
{
    using Call = std::function<QCoro::Task<>(GitHubClient&, const QString&)>;
    const struct {
        const char* name;
        Call call;
    } operations[] = {
        {"getRepository owner", [](GitHubClient& c, const QString& s) { return discard(c.getRepository(s, "r")); }},
        {"getRepository repo", [](GitHubClient& c, const QString& s) { return discard(c.getRepository("o", s)); }},
        {"getCommits", [](GitHubClient& c, const QString& s) { return discard(c.getCommits(s, "r")); }},
        {"getBranches", [](GitHubClient& c, const QString& s) { return discard(c.getBranches("o", s)); }},
        {"getPullRequests", [](GitHubClient& c, const QString& s) { return discard(c.getPullRequests(s, "r")); }},
        {"getContributors", [](GitHubClient& c, const QString& s) { return discard(c.getContributors("o", s)); }},
        {"getIssuesByLabel", [](GitHubClient& c, const QString& s) { return discard(c.getIssuesByLabel(s, "r")); }},
        {"getOpenIssues", [](GitHubClient& c, const QString& s) { return discard(c.getOpenIssues("o", s)); }},
        {"getIssue", [](GitHubClient& c, const QString& s) { return discard(c.getIssue(s, "r", 1)); }},
        {"getIssueTimeline", [](GitHubClient& c, const QString& s) { return discard(c.getIssueTimeline("o", s, 1)); }},
        {"getPullRequestReviews",
         [](GitHubClient& c, const QString& s) { return discard(c.getPullRequestReviews(s, "r", 1)); }},
        {"getPullRequestCommits",
         [](GitHubClient& c, const QString& s) { return discard(c.getPullRequestCommits("o", s, 1)); }},
        {"getCommit owner", [](GitHubClient& c, const QString& s) { return discard(c.getCommit(s, "r", "abc")); }},
        {"getCommit sha", [](GitHubClient& c, const QString& s) { return discard(c.getCommit("o", "r", s)); }},
        {"createIssue", [](GitHubClient& c, const QString& s) { return discard(c.createIssue("o", s, "t", "b", {})); }},
        {"updateIssue", [](GitHubClient& c, const QString& s) { return discard(c.updateIssue(s, "r", 1, "b")); }},
    };
    const QString refused[] = {"", ".", "..", "a/b", "/", "../x"};
    for (const auto& operation : operations) {
        for (const QString& segment : refused) {
            SCOPED_TRACE(std::string(operation.name) + " with \"" + segment.toStdString() + "\"");
            const ArgumentError error = failureOf<ArgumentError>(operation.call(client(), segment));
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains("\"" + segment + "\"")) << error.what();
        }
    }
    EXPECT_TRUE(github.requests().empty());
}

// GitHub pages lists; the operations read the first page of 100 and never ask for the next.
TEST_F(RestResultsTest, OnlyTheFirstPageOfAListIsRead)
{
    github.setHandler([this](const RecordedRequest& request) {
        int page = 1;
        int perPage = 30;
        for (const auto& [name, value] : request.query) {
            if (name == "page")
                page = value.toInt();
            if (name == "per_page")
                perPage = value.toInt();
        }
        Json commits = Json::array();
        for (int i = (page - 1) * perPage; i < std::min(250, page * perPage); ++i)
            commits.push_back(Json{{"sha", std::to_string(i)}});
        const QByteArray next = "<" + github.baseUrl().toUtf8() + request.path + "?page=" + QByteArray::number(page + 1)
                                + "&per_page=" + QByteArray::number(perPage) + ">; rel=\"next\"";
        return FakeResponse::json(200, commits, {{"Link", next}});
    });

    const GitHubJsonList commits = async::waitFor(client().getCommits("acme", "big"));

    ASSERT_EQ(commits.size(), 100u);
    EXPECT_EQ(commits.front().at("sha"), "0");
    EXPECT_EQ(commits.back().at("sha"), "99");
    EXPECT_EQ(github.requests().size(), 1u);
}

}  // namespace
