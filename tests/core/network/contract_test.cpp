// The operations against GitHub's own published example answers (the shared fixtures folder beside
// the checkout): each is served as GitHub would send it, and the fields the callers read are there
// with the types they expect. Skipped when the folder is absent.
#include "operations_fixture.h"
#include "platform/records/errors.h"
#include "support/published_examples.h"

#include <QDir>

using namespace kestrune;
using namespace kestrune::test;

namespace {

// Gives a path whether or not the folder exists; SetUp below tests for that.
QString fixturesDir()
{
    return publishedExamplesPath(QStringLiteral("github"));
}

FakeResponse served(const QString& name, int status = 200)
{
    // Sends the file's bytes as they are, without parsing and writing them again, so the client's
    // own decoding is tested on the published text. The create cases pass 201 in place of the
    // default.
    return FakeResponse::bytes(status, githubExampleBytes(name), "application/json; charset=utf-8");
}

// An error fixture: {status, headers, body}.
FakeResponse servedError(const QString& name)
{
    // The file wraps the answer, so its parts are taken out here. A key that is absent makes at()
    // throw, which fails the test instead of serving half an answer.
    const Json e = githubExample(name);
    RawHeaders headers;
    // The content type is left to FakeResponse::json, which builds the body. Header values have to
    // be JSON strings, even for numbers, because get<std::string>() throws on other types.
    for (const auto& [header, value] : e.at("headers").items())
        if (header != "content-type")
            headers.emplace_back(QByteArray::fromStdString(header),
                                 QByteArray::fromStdString(value.get<std::string>()));
    // The status comes from the file too, which is how the GraphQL rate limit further down can be
    // served as a 200.
    return FakeResponse::json(e.at("status").get<int>(), e.at("body"), headers);
}

// Brings operations with different result types to one type, so a single table can hold them all.
// The task is taken by value and so lives in the coroutine's frame until the wait is over.
template <typename T>
QCoro::Task<Json> asJson(QCoro::Task<T> call)
{
    co_return Json(co_await std::move(call));
}

// Expects `object` to hold each key with a value of the kind named: "text", "text?" (text or
// null), "integer", "boolean", "list", "object".
void expectFields(const Json& object, std::initializer_list<std::pair<const char*, const char*>> fields)
{
    // A failed ASSERT leaves this helper only, and the calling check goes on. Keys beyond those
    // listed are allowed.
    ASSERT_TRUE(object.is_object()) << object.dump();
    for (const auto& [key, kind] : fields) {
        SCOPED_TRACE(key);
        // Null is not the same as absent: a "text?" field must still be present. Stopping here
        // also keeps at() below from throwing.
        ASSERT_TRUE(object.contains(key));
        const Json& value = object.at(key);
        const std::string k = kind;
        if (k == "text")
            EXPECT_TRUE(value.is_string());
        else if (k == "text?")
            EXPECT_TRUE(value.is_string() || value.is_null());
        else if (k == "integer")
            EXPECT_TRUE(value.is_number_integer());
        else if (k == "boolean")
            EXPECT_TRUE(value.is_boolean());
        else if (k == "list")
            EXPECT_TRUE(value.is_array());
        else if (k == "object")
            EXPECT_TRUE(value.is_object());
        else
            ADD_FAILURE() << "unknown kind " << k;
    }
}

// The count is required because an empty list would otherwise pass without one element being
// checked. A wrong count does not stop the loop, so the elements present are still reported on.
void expectEach(const Json& list, const std::function<void(const Json&)>& check, std::size_t count)
{
    ASSERT_TRUE(list.is_array());
    EXPECT_EQ(list.size(), count);
    for (const Json& element : list)
        check(element);
}

// Adds to the operations fixture the condition that the example folder is present.
class ContractTest : public OperationsTest {
protected:
    void SetUp() override
    {
        // Skipping from SetUp keeps the test body from running, so no test tries to read an
        // example that is not there.
        if (!QDir(fixturesDir()).exists())
            GTEST_SKIP() << publishedExamplesMissing(fixturesDir());
    }
};

TEST_F(ContractTest, RestOperationsReadGitHubsExampleAnswers)
{
    // Used for the signed-in user and again for accounts nested in other answers. Rows capture it
    // by reference, so it is declared ahead of the table.
    const auto user = [](const Json& u) { expectFields(u, {{"login", "text"}, {"avatar_url", "text?"}}); };
    const auto repository = [](const Json& r) {
        expectFields(r, {{"id", "integer"},
                         {"name", "text"},
                         {"full_name", "text"},
                         {"html_url", "text"},
                         {"default_branch", "text"}});
    };
    const struct {
        const char* name;
        const char* file;
        int status;
        // Takes the client and starts the operation when called, so the loop can queue the row's
        // answer first.
        std::function<QCoro::Task<Json>(GitHubClient&)> call;
        std::function<void(const Json&)> check;
        // False for getOpenIssues alone, which filters what it received, so its result cannot
        // equal the file.
        bool asServed = true;  // the result is the example itself
    } cases[] = {
        {"getCurrentUser", "users-get-authenticated.json", 200,
         [](GitHubClient& c) { return asJson(c.getCurrentUser()); }, user},
        {"getCurrentUser, public profile", "users-get-authenticated.public-profile.json", 200,
         [](GitHubClient& c) { return asJson(c.getCurrentUser()); }, user},
        {"getUserRepositories", "repos-list-for-authenticated-user.json", 200,
         [](GitHubClient& c) { return asJson(c.getUserRepositories()); },
         [&](const Json& list) {
             // The common repository fields are checked first, then two that the list's readers
             // need as well. A repository without a description has null there, hence "text?".
             expectEach(
                 list,
                 [&](const Json& r) {
                     repository(r);
                     expectFields(r, {{"private", "boolean"}, {"description", "text?"}});
                 },
                 1);
         }},
        {"getUserOrganizations", "orgs-list-for-authenticated-user.json", 200,
         [](GitHubClient& c) { return asJson(c.getUserOrganizations()); },
         [](const Json& list) {
             expectEach(
                 list,
                 [](const Json& o) {
                     expectFields(o, {{"login", "text"}});
                 },
                 1);
         }},
        {"createRepository", "repos-create-for-authenticated-user.json", 201,
         [](GitHubClient& c) { return asJson(c.createRepository("Hello-World")); }, repository},
        {"getRepository", "repos-get.json", 200,
         [](GitHubClient& c) { return asJson(c.getRepository("octocat", "Hello-World")); }, repository},
        {"getCommits", "repos-list-commits.json", 200,
         [](GitHubClient& c) { return asJson(c.getCommits("octocat", "Hello-World")); },
         [](const Json& list) {
             expectEach(
                 list,
                 [](const Json& c) {
                     // The commit details stay in their nested object; the check stops at its
                     // kind.
                     expectFields(c, {{"sha", "text"}, {"commit", "object"}});
                 },
                 1);
         }},
        {"getBranches", "repos-list-branches.json", 200,
         [](GitHubClient& c) { return asJson(c.getBranches("octocat", "Hello-World")); },
         [](const Json& list) {
             expectEach(
                 list,
                 [](const Json& b) {
                     expectFields(b, {{"name", "text"}});
                 },
                 1);
         }},
        {"getPullRequests", "pulls-list.json", 200,
         [](GitHubClient& c) { return asJson(c.getPullRequests("octocat", "Hello-World")); },
         [](const Json& list) {
             expectEach(
                 list,
                 [](const Json& p) {
                     expectFields(p, {{"number", "integer"}, {"state", "text"}});
                 },
                 1);
         }},
        {"getContributors", "repos-list-contributors.json", 200,
         [](GitHubClient& c) { return asJson(c.getContributors("octocat", "Hello-World")); },
         [](const Json& list) {
             expectEach(
                 list,
                 [](const Json& u) {
                     expectFields(u, {{"login", "text"}, {"contributions", "integer"}});
                 },
                 1);
         }},
        {"getIssuesByLabel", "issues-list-for-repo.json", 200,
         [](GitHubClient& c) { return asJson(c.getIssuesByLabel("octocat", "Hello-World")); },
         [](const Json& list) {
             // The same file serves getOpenIssues below. This operation keeps the pull request in
             // it, so the count is 1 here and 0 there.
             expectEach(
                 list,
                 [](const Json& i) {
                     expectFields(i, {{"number", "integer"}, {"title", "text"}, {"body", "text?"}});
                 },
                 1);
         }},
        // The example's only item is a pull request.
        {"getOpenIssues", "issues-list-for-repo.json", 200,
         [](GitHubClient& c) { return asJson(c.getOpenIssues("octocat", "Hello-World")); },
         [](const Json& list) {
             // With the pull request filtered out nothing is left, so the element check never runs
             // and the count of 0 is the whole test.
             expectEach(
                 list, [](const Json&) {}, 0);
         },
         false},
        {"getIssue", "issues-get.json", 200,
         [](GitHubClient& c) { return asJson(c.getIssue("octocat", "Hello-World", 1347)); },
         [](const Json& i) {
             expectFields(i, {{"state", "text"}, {"title", "text"}, {"labels", "list"}, {"body", "text?"}});
         }},
        {"getIssueTimeline", "issues-list-events-for-timeline.json", 200,
         [](GitHubClient& c) { return asJson(c.getIssueTimeline("octocat", "Hello-World", 1347)); },
         [](const Json& list) {
             // The example holds four events of different kinds, and each must have the two fields
             // that are read from it.
             expectEach(
                 list,
                 [](const Json& e) {
                     expectFields(e, {{"event", "text"}, {"created_at", "text"}});
                 },
                 4);
         }},
        {"getPullRequestReviews", "pulls-list-reviews.json", 200,
         [](GitHubClient& c) { return asJson(c.getPullRequestReviews("octocat", "Hello-World", 1)); },
         [&](const Json& list) {
             expectEach(
                 list,
                 [&](const Json& r) {
                     expectFields(r,
                                  {{"state", "text"}, {"submitted_at", "text"}, {"user", "object"}, {"body", "text"}});
                     // Goes one level down, since the outer check looks only at whether "user" is
                     // an object.
                     user(r.at("user"));
                 },
                 1);
         }},
        {"getPullRequestCommits", "pulls-list-commits.json", 200,
         [](GitHubClient& c) { return asJson(c.getPullRequestCommits("octocat", "Hello-World", 1)); },
         [&](const Json& list) {
             expectEach(
                 list,
                 [&](const Json& c) {
                     expectFields(c, {{"sha", "text"}, {"author", "object"}});
                     // This author is the account beside the commit and has a login, so the user
                     // check applies to it.
                     user(c.at("author"));
                 },
                 1);
         }},
        {"createIssue", "issues-create.json", 201,
         [](GitHubClient& c) { return asJson(c.createIssue("octocat", "Hello-World", "Found a bug", "b", {"bug"})); },
         [](const Json& i) {
             // The number is the one field of the answer checked by kind here; the comparison in
             // the loop covers the rest.
             expectFields(i, {{"number", "integer"}});
         }},
        {"updateIssue", "issues-update.json", 200,
         [](GitHubClient& c) { return asJson(c.updateIssue("octocat", "Hello-World", 1347, "b")); },
         [](const Json& i) {
             expectFields(i, {{"number", "integer"}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued before the call, so the answer is waiting when the request arrives.
        github.enqueue(served(c.file, c.status));
        const Json result = async::waitFor(c.call(client()));
        if (c.asServed) {
            // Compares text and not values, because nlohmann's == takes 1 and 1.0 as equal while
            // their dumps differ.
            EXPECT_EQ(result.dump(), githubExample(c.file).dump());
        }
        // Runs for filtered results too, which have no other check.
        c.check(result);
    }

    // A single commit has the shape of a listed one.
    github.enqueue(FakeResponse::json(200, githubExample("repos-list-commits.json").at(0)));
    const std::optional<Json> commit =
        async::waitFor(client().getCommit("octocat", "Hello-World", "6dcb09b5b57875f334f61aebed695e2e4193db5e"));
    // An empty optional is how getCommit reports a commit that was not found, so this has to hold
    // before the value is read.
    ASSERT_TRUE(commit.has_value());
    user(commit->at("author"));
}

// What we send has, for every key GitHub's own request example also uses, a value of the same kind.
TEST_F(ContractTest, RequestBodiesMatchGitHubsExampleRequests)
{
    const struct {
        const char* name;
        const char* file;
        // The results differ in type and do not matter here, so they are dropped and the rows
        // share one signature.
        std::function<QCoro::Task<>(GitHubClient&)> call;
        // Follows the order in the body, not that of the arguments: updateIssue is given "B" and
        // then "T" but sends title before body.
        std::vector<std::string> keys;  // what we send, in order
    } cases[] = {
        {"createRepository",
         "repos-create-for-authenticated-user.request.json",
         [](GitHubClient& c) { return discard(c.createRepository("Hello-World")); },
         {"name", "description", "private", "auto_init"}},
        {"createIssue",
         "issues-create.request.json",
         [](GitHubClient& c) { return discard(c.createIssue("octocat", "Hello-World", "T", "B", {"pm:milestone"})); },
         {"title", "body", "labels"}},
        {"updateIssue",
         "issues-update.request.json",
         [](GitHubClient& c) { return discard(c.updateIssue("octocat", "Hello-World", 1, "B", QStringLiteral("T"))); },
         {"title", "body"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes front() below this row's request and not an earlier one.
        github.clearRequests();
        // One small answer serves all three operations, as the test looks at what was sent and not
        // at what came back.
        answer(Json{{"number", 1}});
        async::waitFor(c.call(client()));
        ASSERT_EQ(github.requests().size(), 1u);
        const Json sent = github.requests().front().json();
        const Json example = githubExample(c.file);
        std::vector<std::string> keys;
        for (const auto& [key, value] : sent.items()) {
            keys.push_back(key);
            // Kinds are compared and not values, so the title "T" matches any text. A key the
            // example does not use is no error here and is checked by name alone below.
            if (example.contains(key)) {
                EXPECT_EQ(value.type(), example.at(key).type()) << key;
            }
        }
        // Catches a key that was dropped, added or moved, which the loop above would let through.
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_F(ContractTest, GitHubsErrorAnswersReachTheCaller)
{
    github.enqueue(servedError("errors/404-not-found.json"));
    // For a single commit a 404 is an ordinary result without a value. The same answer to getIssue
    // below is an error.
    EXPECT_EQ(async::waitFor(client().getCommit("octocat", "Hello-World", "0000000")), std::nullopt);

    github.enqueue(servedError("errors/404-not-found.json"));
    const HttpError notFound = failureOf<HttpError>(client().getIssue("octocat", "Hello-World", 999999));
    ASSERT_TRUE(notFound.response().has_value());
    EXPECT_EQ(notFound.response()->status, 404);
    EXPECT_EQ(notFound.response()->data.at("message"), "Not Found");

    github.enqueue(servedError("errors/403-primary-rate-limit.json"));
    const HttpError limited = failureOf<HttpError>(client().getCommits("octocat", "Hello-World"));
    // Just the start is compared, since the reset time that follows depends on the answer.
    EXPECT_TRUE(limited.message().startsWith("Rate limit exceeded. Resets at ")) << limited.what();

    github.enqueue(servedError("errors/403-forbidden-not-rate-limit.json"));
    // Also a 403, so the status alone must not be read as a rate limit; this one has to keep a
    // message of its own.
    const HttpError forbidden = failureOf<HttpError>(client().getRepository("octocat", "Hello-World"));
    EXPECT_EQ(forbidden.response()->status, 403);
    EXPECT_FALSE(forbidden.message().startsWith("Rate limit exceeded"));

    github.enqueue(servedError("errors/422-repository-name-exists.json"));
    // The refusal of a name already in use reaches the caller as an HttpError, with its status for
    // telling it from other failures.
    EXPECT_EQ(failureOf<HttpError>(client().createRepository("Hello-World")).response()->status, 422);

    // GraphQL reports its own rate limit inside a 200 answer without data.
    const Json rateLimited = githubExample("errors/graphql-rate-limited.json");
    github.enqueue(servedError("errors/graphql-rate-limited.json"));
    // The project list turns the errors inside the answer into an exception that carries GitHub's
    // message, although the HTTP status was a success.
    EXPECT_STREQ(failureOf<GraphQLError>(client().getUserProjects()).what(), "API rate limit exceeded for user ID 1.");
    github.enqueue(servedError("errors/graphql-rate-limited.json"));
    // The plain graphql call hands the same answer back whole and does not throw, so its callers
    // have to look for errors in it themselves.
    EXPECT_EQ(async::waitFor(client().graphql("{ viewer { login } }", Json::object())), rateLimited.at("body"));
}

TEST_F(ContractTest, GraphqlOperationsReadGitHubsProjectAnswers)
{
    // Whole answers come back untouched.
    for (const char* file : {"graphql/project-iteration-field.constructed.response.json",
                             "graphql/project-fields.docs-example.response.json"}) {
        SCOPED_TRACE(file);
        github.enqueue(served(file));
        // The text of the whole answer is compared, so a field dropped or reshaped on the way
        // would show even if no caller reads it.
        EXPECT_EQ(async::waitFor(client().getProjectIterations("PVT_kwHOAAAAAM4AAAAB")).dump(),
                  githubExample(file).dump());
    }
    // Served twice: getIterationItems returns it whole, while the walk over items with points
    // finds nothing in it that it can use.
    const char* items = "graphql/project-items-iteration-and-points.constructed.response.json";
    github.enqueue(served(items));
    EXPECT_EQ(async::waitFor(client().getIterationItems("PVT_kwHOAAAAAM4AAAAB")).dump(), githubExample(items).dump());

    // These answers were shaped for other queries (aliased fields, "nameWithOwner", data under
    // "user"): nothing there is what the walk and the project list read, and that is no failure.
    github.enqueue(served(items));
    // One answer is queued, so the walk must also end after its first request when it finds no
    // further page to ask for.
    EXPECT_TRUE(async::waitFor(client().getProjectItemsWithPoints("PVT_kwHOAAAAAM4AAAAB")).empty());
    github.enqueue(served("graphql/user-projects.constructed.response.json"));
    // An answer of an unexpected shape gives an empty list, unlike the rate-limited one above,
    // which throws. An empty result therefore does not prove that the user has no projects.
    EXPECT_TRUE(async::waitFor(client().getUserProjects()).empty());
}

}  // namespace
