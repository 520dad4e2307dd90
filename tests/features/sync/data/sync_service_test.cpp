// One repository's sync against a fake GitHub and a temporary database: the requests, the stages
// reported, the rows written, and what each kind of failure leaves behind.
#include "sync_fixture.h"

#include "platform/base/app_exception.h"
#include "support/statement_log.h"

#include <algorithm>

using namespace kestrune;
using namespace kestrune::test;

namespace {

using Lines = std::vector<std::string>;

Json repositoryJson()
{
    return Json::parse(R"({"id": 4242, "name": "api", "full_name": "acme/api",
        "owner": {"login": "acme", "id": 1}, "html_url": "https://github.com/acme/api", "private": false,
        "description": null, "default_branch": "trunk", "topics": ["cli"], "score": 1.0})");
}

Json commitsJson()
{
    return Json::parse(R"([
        {"sha": "c1", "commit": {"author": {"name": "Ada", "date": "2024-05-01T10:00:00Z"}, "message": "Fix\n\nbody"}},
        {"sha": "c2", "commit": {"message": "No author"}},
        {"sha": "c3", "commit": {"author": {"name": "Grace"}}},
        {"sha": "c4", "commit": {"author": null, "message": null}, "author": null}])");
}

Json branchesJson()
{
    return Json::parse(R"([{"name": "main", "commit": {"sha": "c1", "url": "u"}, "protected": true},
                           {"name": "feature"}])");
}

Json pullsJson()
{
    return Json::parse(R"([
        {"number": 5, "title": "Add X", "state": "open", "user": {"login": "ada"},
         "created_at": "2024-04-01T08:00:00Z", "updated_at": "2024-04-02T08:00:00+02:00", "additions": 10, "deletions": 2},
        {"number": 6}])");
}

Json contributorsJson()
{
    return Json::parse(R"([{"login": "ada", "contributions": 30}, {"login": "grace"}])");
}

qint64 utcMs(int y, int m, int d, int h)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC).toMSecsSinceEpoch();
}

template <typename Row>
std::vector<Row> sortedBy(std::vector<Row> rows, auto key)
{
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return key(a) < key(b); });
    return rows;
}

const Lines kAllStages{"fetchingMetadata r1 API",     "fetchingCommits r1 API",      "fetchingBranches r1 API",
                       "fetchingPullRequests r1 API", "fetchingContributors r1 API", "completed r1 API"};

}  // namespace

TEST_F(SyncTest, OneRepositoryMakesFiveRequestsReportsEachStageAndStoresTheMappedRows)
{
    storeRepository("r1", "acme/api", "pending", 111);
    serve("acme/api", repositoryJson(), commitsJson(), branchesJson(), pullsJson(), contributorsJson());
    const qint64 now = clock.now().toMSecsSinceEpoch();

    // The reports name the repository as it was handed in, not as it is stored.
    sync(entity("r1", "API", "acme/api"));

    EXPECT_EQ(requestLines(), (Lines{"GET /repos/acme/api", "GET /repos/acme/api/commits?page=1&per_page=100",
                                     "GET /repos/acme/api/branches?page=1&per_page=100",
                                     "GET /repos/acme/api/pulls?state=open&page=1&per_page=100",
                                     "GET /repos/acme/api/contributors?page=1&per_page=100"}));
    for (const RecordedRequest& request : github.requests())
        EXPECT_EQ(request.header("Authorization"), QByteArray("Bearer " + syncToken.toUtf8()));
    EXPECT_EQ(reports, kAllStages);

    EXPECT_EQ(row("r1"), (Repository{.id = "r1",
                                     .workspaceId = "w1",
                                     .githubId = 4242,
                                     .name = "api",
                                     .fullName = "acme/api",
                                     .url = "https://github.com/acme/api",
                                     .defaultBranch = "trunk",
                                     .syncStatus = "synced",
                                     .lastParsedAt = now,
                                     .rawMetadata = QString("{id: 4242, name: api, full_name: acme/api, owner: {login: "
                                                            "acme, id: 1}, html_url: https://github.com/acme/api, "
                                                            "private: false, description: null, default_branch: trunk, "
                                                            "topics: [cli], score: 1.0}")}));

    const auto commits =
        sortedBy(async::waitFor(database->getCommitsByRepository("r1")), [](const Commit& c) { return c.sha; });
    EXPECT_EQ(commits,
              (std::vector<Commit>{
                  {.sha = "c1",
                   .repositoryId = "r1",
                   .author = "Ada",
                   .message = "Fix\n\nbody",
                   .committedAt = utcMs(2024, 5, 1, 10)},
                  {.sha = "c2", .repositoryId = "r1", .author = "Unknown", .message = "No author", .committedAt = now},
                  {.sha = "c3", .repositoryId = "r1", .author = "Grace", .message = "", .committedAt = now},
                  {.sha = "c4", .repositoryId = "r1", .author = "Unknown", .message = "", .committedAt = now},
              }));

    const auto branches =
        sortedBy(async::waitFor(database->getBranchesByRepository("r1")), [](const Branche& b) { return b.name; });
    EXPECT_EQ(branches, (std::vector<Branche>{
                            {.name = "feature", .repositoryId = "r1", .isDefault = false},
                            {.name = "main", .repositoryId = "r1", .isDefault = false, .lastCommitSha = QString("c1")},
                        }));

    const auto pulls = sortedBy(async::waitFor(database->getPullRequestsByRepository("r1")),
                                [](const PullRequest& p) { return p.number; });
    EXPECT_EQ(pulls, (std::vector<PullRequest>{
                         {.number = 5,
                          .repositoryId = "r1",
                          .title = "Add X",
                          .state = "open",
                          .author = "ada",
                          .createdAt = utcMs(2024, 4, 1, 8),
                          .updatedAt = utcMs(2024, 4, 2, 6),
                          .additions = 10,
                          .deletions = 2},
                         {.number = 6,
                          .repositoryId = "r1",
                          .title = "",
                          .state = "open",
                          .author = "Unknown",
                          .createdAt = now,
                          .updatedAt = now,
                          .additions = 0,
                          .deletions = 0},
                     }));

    EXPECT_EQ(async::waitFor(database->getContributorsByRepository("r1")),
              (std::vector<Contributor>{{.login = "ada", .repositoryId = "r1", .contributions = 30},
                                        {.login = "grace", .repositoryId = "r1", .contributions = 0}}));
}

TEST_F(SyncTest, MalformedFullNameFailsAtOnceAndTouchesNothing)
{
    for (const QString& fullName : {QString("acme"), QString("acme/api/extra"), QString("")}) {
        SCOPED_TRACE(fullName.toStdString());
        storeRepository("bad-" + fullName, fullName, "synced", 5);
        reports.clear();
        try {
            sync(entity("bad-" + fullName, "api", fullName));
            ADD_FAILURE() << "the sync should fail";
        } catch (const AppException& e) {
            EXPECT_EQ(e.what(), "Exception: Invalid repository name: " + fullName.toStdString());
            EXPECT_EQ(e.message(), "Invalid repository name: " + fullName);
        }
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(row("bad-" + fullName).syncStatus, "synced");
        EXPECT_EQ(row("bad-" + fullName).lastParsedAt, 5);
    }
    EXPECT_TRUE(github.requests().empty());
}

TEST_F(SyncTest, AFailingStepLeavesTheRepositoryInErrorWithOneFailedReport)
{
    struct Case {
        const char* what;
        QByteArray path;
        FakeResponse answer;
        std::size_t stagesReached;  // how many stages were reported before the failure
        const char* errorContains;
    };
    const Case cases[] = {
        {"repository gone", "/repos/acme/api", FakeResponse::json(404, Json{{"message", "Not Found"}}), 1, "404"},
        {"repository without html_url", "/repos/acme/api",
         FakeResponse::json(200, Json{{"id", 1}, {"name", "api"}, {"full_name", "acme/api"}}), 1, "html_url"},
        {"repository id as text", "/repos/acme/api",
         FakeResponse::json(200, Json{{"id", "1"}, {"name", "api"}, {"full_name", "acme/api"}, {"html_url", "u"}}), 1,
         "\"id\""},
        {"commits server error", "/repos/acme/api/commits", FakeResponse::json(500, Json::object()), 2, "500"},
        {"commit without its commit object", "/repos/acme/api/commits",
         FakeResponse::json(200, Json::parse(R"([{"sha": "x"}])")), 2, "commit"},
        {"commit date that does not parse", "/repos/acme/api/commits",
         FakeResponse::json(200, Json::parse(R"([{"sha": "x", "commit": {"author": {"date": "yesterday"}}}])")), 2,
         "Invalid date format: yesterday"},
        {"commit hash as a number", "/repos/acme/api/commits",
         FakeResponse::json(200, Json::parse(R"([{"sha": 7, "commit": {}}])")), 2, "\"sha\""},
        {"branches server error", "/repos/acme/api/branches", FakeResponse::json(502, Json::object()), 3, "502"},
        {"branch list that is an object", "/repos/acme/api/branches", FakeResponse::json(200, Json::object()), 3,
         "list"},
        {"pull request number as text", "/repos/acme/api/pulls",
         FakeResponse::json(200, Json::parse(R"([{"number": 1}, {"number": "2"}])")), 4, "\"number\""},
        {"pull request number as a real", "/repos/acme/api/pulls",
         FakeResponse::json(200, Json::parse(R"([{"number": 2.0}])")), 4, "\"number\""},
        {"pull request author login as a number", "/repos/acme/api/pulls",
         FakeResponse::json(200, Json::parse(R"([{"number": 2, "user": {"login": 3}}])")), 4, "\"login\""},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a repository of its own, with a stored row from an earlier sync.
        const QString id = QString("r%1").arg(++serial);
        storeRepository(id, "acme/api", "synced", 111);
        github.clearRequests();
        serve("acme/api", repositoryJson(), commitsJson(), branchesJson(), pullsJson(), contributorsJson());
        answers[c.path] = c.answer;
        reports.clear();

        const std::string failure = syncFailure(entity(id, "API", "acme/api"));
        EXPECT_NE(failure.find(c.errorContains), std::string::npos) << failure;

        // The stages up to the failing one, then exactly one failed report with the error's text.
        Lines expected;
        for (std::size_t i = 0; i < c.stagesReached; ++i) {
            std::string stage = kAllStages[i];
            expected.push_back(stage.replace(stage.find(" r1 "), 4, " " + id.toStdString() + " "));
        }
        expected.push_back("failed " + id.toStdString() + " API error: " + failure);
        EXPECT_EQ(reports, expected);
        EXPECT_EQ(github.requests().size(), c.stagesReached);

        const Repository stored = row(id);
        EXPECT_EQ(stored.syncStatus, "error");
        EXPECT_EQ(stored.lastParsedAt, 111);
        // What the steps before the failure wrote stays written.
        EXPECT_EQ(stored.rawMetadata != QString("{old: metadata}"), c.stagesReached > 1);
        EXPECT_EQ(async::waitFor(database->getCommitsByRepository(id)).size(), c.stagesReached > 2 ? 4u : 0u);
        EXPECT_EQ(async::waitFor(database->getBranchesByRepository(id)).size(), c.stagesReached > 3 ? 2u : 0u);
        EXPECT_TRUE(async::waitFor(database->getPullRequestsByRepository(id)).empty());
        EXPECT_TRUE(async::waitFor(database->getContributorsByRepository(id)).empty());
    }
}

TEST_F(SyncTest, AFailureIsReportedAndRaisedEvenWhenItsStatusCannotBeWritten)
{
    storeRepository("r1", "acme/api", "synced", 111);
    serve("acme/api", repositoryJson(), commitsJson(), branchesJson(), pullsJson(), contributorsJson());
    answers["/repos/acme/api/branches"] = FakeResponse::json(502, Json::object());
    // The error status cannot be written, as on a full disk.
    async::waitFor(database->runRaw("CREATE TRIGGER full BEFORE UPDATE ON repositories WHEN NEW.sync_status = 'error' "
                                    "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));

    const std::string failure = syncFailure(entity("r1", "API", "acme/api"));
    // The failure is GitHub's, not the status write's; the report says it before the write is tried.
    EXPECT_NE(failure.find("502"), std::string::npos) << failure;
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), "failed r1 API error: " + failure);
    EXPECT_TRUE(capture.anyContains("Sync status of API could not be stored: "));
    EXPECT_EQ(row("r1").syncStatus, "syncing");
}

TEST_F(SyncTest, AFailingContributorsStepIsOnlyLogged)
{
    struct Case {
        const char* what;
        FakeResponse answer;
        const char* errorContains;
    };
    const Case cases[] = {
        {"server error", FakeResponse::json(500, Json::object()), "500"},
        {"an object instead of a list", FakeResponse::json(200, Json{{"message", "x"}}), "list"},
        {"a contributor without login",
         FakeResponse::json(200, Json::parse(R"([{"login": "ada"}, {"contributions": 3}])")), "login"},
        {"contributions as text", FakeResponse::json(200, Json::parse(R"([{"login": "ada", "contributions": "3"}])")),
         "contributions"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = QString("c%1").arg(++serial);
        storeRepository(id, "acme/api");
        serve("acme/api", repositoryJson(), commitsJson(), branchesJson(), pullsJson(), contributorsJson());
        answers["/repos/acme/api/contributors"] = c.answer;
        reports.clear();
        capture.clear();

        ASSERT_EQ(syncFailure(entity(id, "API", "acme/api")), "");
        EXPECT_EQ(reports.back(), "completed " + id.toStdString() + " API");
        EXPECT_EQ(row(id).syncStatus, "synced");
        EXPECT_TRUE(async::waitFor(database->getContributorsByRepository(id)).empty());

        QStringList lines;
        for (const QString& line : capture.lines())
            if (line.startsWith("Failed to fetch contributors: "))
                lines << line;
        ASSERT_EQ(lines.size(), 1) << capture.lines().join('\n').toStdString();
        EXPECT_TRUE(lines.front().contains(QString::fromUtf8(c.errorContains))) << lines.front().toStdString();
    }
}

TEST_F(SyncTest, AnEmptyRepositorysConflictOnCommitsIsNoCommits)
{
    storeRepository("r1", "acme/empty");
    serve("acme/empty", repositoryJson(), Json::array(), Json::array(), Json::array(), Json::array());
    answers["/repos/acme/empty/commits"] =
        FakeResponse::json(409, Json{{"message", "Git Repository is empty."}, {"status", "409"}});

    sync(entity("r1", "empty", "acme/empty"));
    EXPECT_EQ(reports.back(), "completed r1 empty");
    EXPECT_EQ(row("r1").syncStatus, "synced");
    EXPECT_TRUE(async::waitFor(database->getCommitsByRepository("r1")).empty());
}

TEST_F(SyncTest, AnEmptyRepositorysNoContentOnContributorsIsNoContributors)
{
    storeRepository("r1", "acme/empty");
    serve("acme/empty", repositoryJson(), Json::array(), Json::array(), Json::array(), Json::array());
    answers["/repos/acme/empty/contributors"] = FakeResponse::bytes(204, {}, "application/json");

    sync(entity("r1", "empty", "acme/empty"));
    EXPECT_EQ(reports.back(), "completed r1 empty");
    EXPECT_EQ(row("r1").syncStatus, "synced");
    EXPECT_TRUE(async::waitFor(database->getContributorsByRepository("r1")).empty());
    for (const QString& line : capture.lines())
        EXPECT_FALSE(line.startsWith("Failed to fetch contributors: ")) << line.toStdString();
}

// Arrays nested 12,000 deep (24 KB), as a hostile or broken answer might hold them.
QByteArray deeplyNested()
{
    return QByteArray(12'000, '[') + QByteArray(12'000, ']');
}

TEST_F(SyncTest, ADeeplyNestedAnswerFailsThatRepositoryClearlyAndTheNextOneSyncs)
{
    struct Case {
        const char* what;
        const char* list;  // the answer that nests too deeply ("" for the repository record)
        QByteArray body;
    };
    const Case cases[] = {
        {"repository metadata", "",
         R"({"id": 1, "name": "api", "full_name": "acme/api", "html_url": "u", "x": )" + deeplyNested()
             + R"(, "default_branch": "main"})"},
        {"a commit", "/commits", R"([{"sha": "c1", "commit": {"message": )" + deeplyNested() + "}}]"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString hostile = QString("h%1").arg(++serial);
        const QString next = QString("n%1").arg(serial);
        storeRepository(hostile, "acme/hostile");
        storeRepository(next, "acme/api");
        serve("acme/hostile", repositoryJson(), commitsJson(), branchesJson(), pullsJson(), contributorsJson());
        serve("acme/api", repositoryJson(), commitsJson(), branchesJson(), pullsJson(), contributorsJson());
        answers[QByteArray("/repos/acme/hostile") + c.list] = FakeResponse::bytes(200, c.body, "application/json");
        reports.clear();

        const std::string failure = syncFailure(entity(hostile, "hostile", "acme/hostile"));
        EXPECT_NE(failure.find("[decode]"), std::string::npos) << failure;
        EXPECT_NE(failure.find("nested deeper than 256 levels"), std::string::npos) << failure;
        EXPECT_EQ(row(hostile).syncStatus, "error");
        EXPECT_EQ(reports.back().rfind("failed " + hostile.toStdString(), 0), 0u) << reports.back();

        EXPECT_EQ(syncFailure(entity(next, "API", "acme/api")), "");
        EXPECT_EQ(row(next).syncStatus, "synced");
        EXPECT_EQ(async::waitFor(database->getCommitsByRepository(next)).size(), 4u);
    }
}

TEST_F(SyncTest, ASecondSyncStoresExactlyTheListedBranchesAndPullRequests)
{
    storeRepository("r1", "acme/api");
    serve("acme/api", repositoryJson(), commitsJson(), branchesJson(), pullsJson(), contributorsJson());
    sync(entity("r1", "API", "acme/api"));

    // Next time pull request 5 was merged, branch "feature" deleted, commit c1 reworded, grace no
    // longer listed, and GitHub names no default branch.
    Json repository = repositoryJson();
    repository.erase("default_branch");
    serve("acme/api", repository,
          Json::parse(R"([{"sha": "c1", "commit": {"author": {"name": "Ada L.", "date": "2024-05-02T10:00:00Z"},
                                                   "message": "Reworded"}}])"),
          Json::parse(R"([{"name": "main", "commit": {"sha": "c9"}}])"),
          Json::parse(R"([{"number": 6, "title": "Now titled", "user": {"login": "grace"},
                           "created_at": "2024-04-03T08:00:00Z", "updated_at": "2024-04-03T09:00:00Z"}])"),
          Json::parse(R"([{"login": "ada", "contributions": 31}])"));
    clock.advanceSecs(60);
    sync(entity("r1", "API", "acme/api"));

    EXPECT_EQ(row("r1").defaultBranch, "main");
    EXPECT_EQ(row("r1").lastParsedAt, clock.now().toMSecsSinceEpoch());

    EXPECT_EQ(async::waitFor(database->getBranchesByRepository("r1")),
              (std::vector<Branche>{{.name = "main", .repositoryId = "r1", .lastCommitSha = QString("c9")}}));
    EXPECT_EQ(async::waitFor(database->getPullRequestsByRepository("r1")),
              (std::vector<PullRequest>{{.number = 6,
                                         .repositoryId = "r1",
                                         .title = "Now titled",
                                         .state = "open",
                                         .author = "grace",
                                         .createdAt = utcMs(2024, 4, 3, 8),
                                         .updatedAt = utcMs(2024, 4, 3, 9)}}));

    // Commits and contributors are upserted: one row per key, the second sync's values win, and
    // rows GitHub no longer lists stay.
    const auto commits =
        sortedBy(async::waitFor(database->getCommitsByRepository("r1")), [](const Commit& c) { return c.sha; });
    ASSERT_EQ(commits.size(), 4u);
    EXPECT_EQ(commits.front(), (Commit{.sha = "c1",
                                       .repositoryId = "r1",
                                       .author = "Ada L.",
                                       .message = "Reworded",
                                       .committedAt = utcMs(2024, 5, 2, 10)}));
    EXPECT_EQ(async::waitFor(database->getContributorsByRepository("r1")),
              (std::vector<Contributor>{{.login = "ada", .repositoryId = "r1", .contributions = 31},
                                        {.login = "grace", .repositoryId = "r1", .contributions = 0}}));
}

TEST_F(SyncTest, ARepositoryRowThatIsGoneIsNotRecreated)
{
    serve("acme/api", repositoryJson(), commitsJson(), branchesJson(), pullsJson(), contributorsJson());
    sync(entity("ghost", "API", "acme/api"));

    EXPECT_EQ(reports.back(), "completed ghost API");
    EXPECT_FALSE(async::waitFor(database->getRepositoryById("ghost")).has_value());
    EXPECT_EQ(async::waitFor(database->getCommitsByRepository("ghost")).size(), 4u);
    EXPECT_EQ(async::waitFor(database->getPullRequestsByRepository("ghost")).size(), 2u);
}

TEST_F(SyncTest, TheRepositoryRowIsRewrittenOnlyWhenGitHubTellsSomethingNew)
{
    // Each write of the row has every watch of the repositories read them all again.
    struct Case {
        const char* name;
        std::optional<std::pair<std::string, std::string>> change;  // of the second answer
        QString defaultBranch;                                      // stored after the second sync
        int rowWrites;  // of the second sync: its two status writes, and the metadata when it changed
    };
    const Case cases[] = {
        {"the same answer", std::nullopt, "trunk", 2},
        {"another default branch", std::pair{"default_branch", "release"}, "release", 3},
        {"a field only the raw metadata keeps", std::pair{"description", "Now described"}, "trunk", 3},
    };
    const QRegularExpression rowWrite(QStringLiteral("^UPDATE \"repositories\""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString::fromLatin1(c.name);
        storeRepository(id, "acme/api");
        serve("acme/api", repositoryJson(), commitsJson(), branchesJson(), pullsJson(), contributorsJson());
        sync(entity(id, "API", "acme/api"));
        const Repository first = row(id);

        Json answer = repositoryJson();
        if (c.change)
            answer[c.change->first] = c.change->second;
        serve("acme/api", answer, commitsJson(), branchesJson(), pullsJson(), contributorsJson());
        clock.advanceSecs(60);
        const StatementLog log(*database);
        sync(entity(id, "API", "acme/api"));

        EXPECT_EQ(log.texts().filter(rowWrite).size(), c.rowWrites);
        const Repository second = row(id);
        EXPECT_EQ(second.syncStatus, "synced");
        EXPECT_EQ(second.lastParsedAt, clock.now().toMSecsSinceEpoch());
        EXPECT_EQ(second.defaultBranch, c.defaultBranch);
        if (c.change) {
            EXPECT_TRUE(second.rawMetadata->contains(QString::fromStdString(c.change->second)));
        } else {
            EXPECT_EQ(second.rawMetadata, first.rawMetadata);
        }
        EXPECT_EQ(second.githubId, first.githubId);
        EXPECT_EQ(second.url, first.url);
    }
}
