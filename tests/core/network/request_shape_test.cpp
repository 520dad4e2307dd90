// What every operation puts on the wire: method, path, query in order, headers and body bytes,
// and that it is a single request.
#include "core/network/github_queries.h"
#include "operations_fixture.h"

#include <QCryptographicHash>

using namespace kestrune;
using namespace kestrune::test;

namespace {

const QByteArray v3 = "application/vnd.github.v3+json";

// {"query":<text>,"variables":<variables>} as GitHub receives it.
QByteArray graphqlBody(std::string_view query, const char* variables)
{
    return "{\"query\":" + QByteArray::fromStdString(Json(std::string(query)).dump()) + ",\"variables\":" + variables
           + "}";
}

struct RequestCase {
    const char* name;
    std::function<QCoro::Task<>(GitHubClient&)> call;
    Json answer;  // what the server gives back, so the call succeeds
    QByteArray method;
    QByteArray path;
    QByteArray rawQuery;
    QByteArray accept = v3;
    std::optional<QByteArray> body = std::nullopt;  // none: the request has no body at all
};

const Json object = Json{{"id", 1}};
const Json list = Json::array({Json{{"id", 1}}});
const Json graphqlAnswer = Json{{"data", nullptr}};

const QByteArray pagedQuery = "page=1&per_page=100";

std::vector<RequestCase> requestCases()
{
    return {
        {"getCurrentUser", [](GitHubClient& c) { return discard(c.getCurrentUser()); }, object, "GET", "/user", ""},
        {"getUserRepositories", [](GitHubClient& c) { return discard(c.getUserRepositories()); }, list, "GET",
         "/user/repos", "page=1&per_page=100&sort=updated&affiliation=owner%2Ccollaborator%2Corganization_member"},
        {"getUserOrganizations", [](GitHubClient& c) { return discard(c.getUserOrganizations()); }, list, "GET",
         "/user/orgs", ""},
        {"createRepository", [](GitHubClient& c) { return discard(c.createRepository("kestrune-planning")); }, object,
         "POST", "/user/repos", "", v3,
         QByteArray(R"({"name":"kestrune-planning","description":"Cross-repo planning repository for milestones. )"
                    R"(Managed by Kestrune.","private":true,"auto_init":true})")},
        {"getRepository", [](GitHubClient& c) { return discard(c.getRepository("octocat", "Hello-World")); }, object,
         "GET", "/repos/octocat/Hello-World", ""},
        {"getRepository, encoded segments",
         [](GitHubClient& c) { return discard(c.getRepository("my org", "r#1?x%é")); }, object, "GET",
         "/repos/my%20org/r%231%3Fx%25%C3%A9", ""},
        {"getCommits", [](GitHubClient& c) { return discard(c.getCommits("octocat", "Hello-World")); }, list, "GET",
         "/repos/octocat/Hello-World/commits", pagedQuery},
        {"getBranches", [](GitHubClient& c) { return discard(c.getBranches("octocat", "Hello-World")); }, list, "GET",
         "/repos/octocat/Hello-World/branches", pagedQuery},
        {"getPullRequests", [](GitHubClient& c) { return discard(c.getPullRequests("octocat", "Hello-World")); }, list,
         "GET", "/repos/octocat/Hello-World/pulls", "state=open&page=1&per_page=100"},
        {"getContributors", [](GitHubClient& c) { return discard(c.getContributors("octocat", "Hello-World")); }, list,
         "GET", "/repos/octocat/Hello-World/contributors", pagedQuery},
        {"getIssuesByLabel", [](GitHubClient& c) { return discard(c.getIssuesByLabel("acme", "plan")); }, list, "GET",
         "/repos/acme/plan/issues", "labels=pm%3Amilestone&state=all&page=1&per_page=100"},
        {"getOpenIssues", [](GitHubClient& c) { return discard(c.getOpenIssues("acme", "api")); }, list, "GET",
         "/repos/acme/api/issues", "state=open&page=1&per_page=100"},
        {"getIssue", [](GitHubClient& c) { return discard(c.getIssue("acme", "api", 1347)); }, object, "GET",
         "/repos/acme/api/issues/1347", ""},
        {"getIssueTimeline", [](GitHubClient& c) { return discard(c.getIssueTimeline("acme", "api", 12)); }, list,
         "GET", "/repos/acme/api/issues/12/timeline", pagedQuery, "application/vnd.github.mockingbird-preview+json"},
        {"getPullRequestReviews", [](GitHubClient& c) { return discard(c.getPullRequestReviews("acme", "api", 7)); },
         list, "GET", "/repos/acme/api/pulls/7/reviews", pagedQuery},
        {"getPullRequestCommits", [](GitHubClient& c) { return discard(c.getPullRequestCommits("acme", "api", 7)); },
         list, "GET", "/repos/acme/api/pulls/7/commits", pagedQuery},
        {"getCommit",
         [](GitHubClient& c) {
             return discard(c.getCommit("acme", "api", "6dcb09b5b57875f334f61aebed695e2e4193db5e"));
         },
         object, "GET", "/repos/acme/api/commits/6dcb09b5b57875f334f61aebed695e2e4193db5e", ""},
        {"createIssue",
         [](GitHubClient& c) {
             return discard(c.createIssue("acme", "plan", "Q3 \"launch\"", "Start: 2024-07-01\nMust:\n- acme/api#12",
                                          {"pm:milestone"}));
         },
         object, "POST", "/repos/acme/plan/issues", "", v3,
         QByteArray(R"({"title":"Q3 \"launch\"","body":"Start: 2024-07-01\nMust:\n- acme/api#12",)"
                    R"("labels":["pm:milestone"]})")},
        {"createIssue, no labels", [](GitHubClient& c) { return discard(c.createIssue("acme", "plan", "T", "B", {})); },
         object, "POST", "/repos/acme/plan/issues", "", v3, QByteArray(R"({"title":"T","body":"B","labels":[]})")},
        {"updateIssue with a title",
         [](GitHubClient& c) {
             return discard(c.updateIssue("acme", "plan", 3, "New body", QStringLiteral("Ü-Title")));
         },
         object, "PATCH", "/repos/acme/plan/issues/3", "", v3, QByteArray(R"({"title":"Ü-Title","body":"New body"})")},
        {"updateIssue without a title", [](GitHubClient& c) { return discard(c.updateIssue("acme", "plan", 3, "")); },
         object, "PATCH", "/repos/acme/plan/issues/3", "", v3, QByteArray(R"({"body":""})")},
        {"graphql",
         [](GitHubClient& c) {
             return discard(c.graphql("{ viewer { login } }", Json{{"b", 1}, {"a", Json::array({true, nullptr})}}));
         },
         graphqlAnswer, "POST", "/graphql", "", v3,
         QByteArray(R"({"query":"{ viewer { login } }","variables":{"b":1,"a":[true,null]}})")},
        {"getUserProjects", [](GitHubClient& c) { return discard(c.getUserProjects()); }, graphqlAnswer, "POST",
         "/graphql", "", v3, graphqlBody(githubQueries::userProjects, R"({"first":50})")},
        {"getOrgProjects", [](GitHubClient& c) { return discard(c.getOrgProjects("acme")); }, graphqlAnswer, "POST",
         "/graphql", "", v3, graphqlBody(githubQueries::orgProjects, R"({"org":"acme","first":20})")},
        {"getProjectIterations", [](GitHubClient& c) { return discard(c.getProjectIterations("PVT_1")); },
         graphqlAnswer, "POST", "/graphql", "", v3,
         graphqlBody(githubQueries::projectIterations, R"({"projectId":"PVT_1"})")},
        {"getIterationItems", [](GitHubClient& c) { return discard(c.getIterationItems("PVT_1")); }, graphqlAnswer,
         "POST", "/graphql", "", v3,
         graphqlBody(githubQueries::iterationItems, R"({"projectId":"PVT_1","first":100})")},
        {"getProjectItemsWithPoints", [](GitHubClient& c) { return discard(c.getProjectItemsWithPoints("PVT_1")); },
         graphqlAnswer, "POST", "/graphql", "", v3,
         graphqlBody(githubQueries::projectItemsWithPoints, R"({"projectId":"PVT_1","first":100})")},
        {"getProjectItemsWithPoints from a cursor",
         [](GitHubClient& c) { return discard(c.getProjectItemsWithPoints("PVT_1", QStringLiteral("Y3Vy"))); },
         graphqlAnswer, "POST", "/graphql", "", v3,
         graphqlBody(githubQueries::projectItemsWithPoints, R"({"projectId":"PVT_1","first":100,"cursor":"Y3Vy"})")},
    };
}

class RequestShapeTest : public OperationsTest {};

TEST_F(RequestShapeTest, EveryOperationSendsExactlyItsOneRequest)
{
    const QByteArray bearer = "Bearer " + operationsToken.toUtf8();
    for (const RequestCase& c : requestCases()) {
        SCOPED_TRACE(c.name);
        github.clearRequests();
        answer(c.answer);

        async::waitFor(c.call(client()));

        ASSERT_EQ(github.requests().size(), 1u);
        const RecordedRequest& request = github.requests().front();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.rawQuery, c.rawQuery);
        EXPECT_EQ(request.header("Authorization"), bearer);
        int accepts = 0;
        for (const auto& [name, value] : request.headers)
            if (name.compare("Accept", Qt::CaseInsensitive) == 0)
                ++accepts;
        EXPECT_EQ(accepts, 1);
        EXPECT_EQ(request.header("Accept"), c.accept);
        if (c.body) {
            EXPECT_EQ(request.body, *c.body);
            EXPECT_EQ(request.header("Content-Type"), "application/json");
        } else {
            EXPECT_TRUE(request.body.isEmpty()) << request.body.toStdString();
            EXPECT_FALSE(request.header("Content-Type").has_value());
        }
    }
}

// The texts GitHub receives, pinned by length and SHA-256: blanks at either end and line feeds
// are part of them, and nothing on the way (editor, formatter, checkout) may change a byte.
TEST(GitHubQueries, TextsAreExactlyAsSent)
{
    const struct {
        const char* name;
        std::string_view text;
        std::size_t length;
        const char* sha256;
    } cases[] = {
        {"userProjects", githubQueries::userProjects, 248,
         "13941d3847d88cb674ca5afc82cda533c0c70e87589721dde61538a00be9f208"},
        {"orgProjects", githubQueries::orgProjects, 282,
         "ea7a0d75ed66f84648b5f76f824076f5cf78e1597dc3c77f2770a6e25e8ed1b2"},
        {"projectIterations", githubQueries::projectIterations, 758,
         "c3726c19738e55a9a4c7dc79d5999b8ab7ca6237a325fdf3c92bb22eae483b39"},
        {"iterationItems", githubQueries::iterationItems, 1102,
         "ccbe15482681436645a43d257c3ac0407571a6d08bdd2203dc1425c872c368a4"},
        {"projectItemsWithPoints", githubQueries::projectItemsWithPoints, 1270,
         "a4202c3b94255b641624bbe6a8abde8e53ed32c904ce2f6dacdb51014dc31041"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes(c.text.data(), static_cast<qsizetype>(c.text.size()));
        EXPECT_EQ(c.text.size(), c.length);
        EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(), QByteArray(c.sha256));
        // Said plainly, so a failure shows which rule broke.
        EXPECT_TRUE(bytes.startsWith("      query(")) << bytes.left(20).toStdString();
        EXPECT_TRUE(bytes.endsWith("      }\n    "));
        EXPECT_FALSE(bytes.contains('\r'));
        EXPECT_FALSE(bytes.contains('\t'));
        EXPECT_FALSE(bytes.contains(" \n"));
    }
}

}  // namespace
