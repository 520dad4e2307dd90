// A sync over GitHub's own published example answers (the shared fixtures folder beside the
// checkout) stores what those bodies say, and the stored rows score as expected. Skipped when the
// folder is absent.
#include "sync_fixture.h"

#include "features/scoring/data/evidence_text.h"
#include "features/scoring/data/scoring_service.h"
#include "features/workspace/data/raw_metadata_text.h"
#include "support/published_examples.h"

#include <QDir>

using namespace kestrune;
using namespace kestrune::test;

namespace {

QString fixturesDir()
{
    return publishedExamplesPath(QStringLiteral("github"));
}

// Turns an ISO date into milliseconds since 1970, the unit in which the rows keep their times:
// "1970-01-01T00:00:01Z" gives 1000.
qint64 instant(const Json& text)
{
    return QDateTime::fromString(QString::fromStdString(text.get<std::string>()), Qt::ISODate).toMSecsSinceEpoch();
}

QString text(const Json& value)
{
    // A member that is not a string throws here, so an example with another shape fails the test
    // instead of being compared as an empty text.
    return QString::fromStdString(value.get<std::string>());
}

class SyncContractTest : public SyncTest {
protected:
    void SetUp() override
    {
        // The skip returns from SetUp() and the test body does not run, so the check stands before
        // the base class prepares anything.
        if (!QDir(fixturesDir()).exists())
            GTEST_SKIP() << publishedExamplesMissing(fixturesDir());
        SyncTest::SetUp();
    }

    void serveFile(const QByteArray& path, const QString& name)
    {
        // Serves the file's bytes as they are, not parsed and written out again, so the sync
        // decodes exactly what was published.
        answers[path] = FakeResponse::bytes(200, githubExampleBytes(name), "application/json; charset=utf-8");
    }
};

}  // namespace

TEST_F(SyncContractTest, TheExampleAnswersAreStoredAsTheySay)
{
    // The same files are parsed here and served below. The expected values are taken from them, so
    // the comparisons hold for what the bodies say and not for copied values.
    const Json repository = githubExample("repos-get.json");
    const Json commits = githubExample("repos-list-commits.json");
    const Json branches = githubExample("repos-list-branches.json");
    const Json pulls = githubExample("pulls-list.json");
    const Json contributors = githubExample("repos-list-contributors.json");
    const QString fullName = text(repository.at("full_name"));
    // The paths follow from this name, and the entity and the report below spell out
    // "Hello-World", so another example would make the later checks pointless.
    ASSERT_EQ(fullName, "octocat/Hello-World");

    // The sync works on a repository that is already stored, and the checks below look up its rows
    // by the id "r1".
    storeRepository("r1", fullName);
    // Gives "/repos/octocat/Hello-World"; the four lists are served from paths below it.
    const QByteArray base = "/repos/" + fullName.toUtf8();
    serveFile(base, "repos-get.json");
    serveFile(base + "/commits", "repos-list-commits.json");
    serveFile(base + "/branches", "repos-list-branches.json");
    serveFile(base + "/pulls", "pulls-list.json");
    serveFile(base + "/contributors", "repos-list-contributors.json");

    sync(entity("r1", "Hello-World", fullName));
    EXPECT_EQ(reports.back(), "completed r1 Hello-World");

    // The new variable hides the fixture's row() from its own initialiser on, so the call needs
    // this-> to reach the method.
    const Repository row = this->row("r1");
    EXPECT_EQ(row.githubId, repository.at("id").get<qint64>());
    EXPECT_EQ(row.name, text(repository.at("name")));
    EXPECT_EQ(row.url, text(repository.at("html_url")));
    EXPECT_EQ(row.defaultBranch, text(repository.at("default_branch")));
    EXPECT_EQ(row.syncStatus, "synced");
    // GitHub's key order, nested objects in place.
    EXPECT_EQ(row.rawMetadata, RawMetadataText(repository));
    // The start is also compared with a written-out text, because the check above uses the same
    // conversion on both sides and would miss a mistake in the format itself.
    EXPECT_TRUE(row.rawMetadata->startsWith("{id: 1296269, node_id: MDEwOlJlcG9zaXRvcnkxMjk2MjY5, name: Hello-World, "
                                            "full_name: octocat/Hello-World, owner: {login: octocat, id: 1, "))
        << row.rawMetadata->left(200).toStdString();

    const std::vector<Commit> storedCommits = async::waitFor(database->getCommitsByRepository("r1"));
    // Compares the counts and stops on a difference, since front() must not be called on an empty
    // list.
    ASSERT_EQ(storedCommits.size(), commits.size());
    const Json& commit = commits.at(0);
    // The author is the name in the git commit, not a GitHub login, and the time is the author's
    // date, kept in milliseconds.
    EXPECT_EQ(storedCommits.front(), (Commit{.sha = text(commit.at("sha")),
                                             .repositoryId = "r1",
                                             .author = text(commit.at("commit").at("author").at("name")),
                                             .message = text(commit.at("commit").at("message")),
                                             .committedAt = instant(commit.at("commit").at("author").at("date"))}));

    const std::vector<Branche> storedBranches = async::waitFor(database->getBranchesByRepository("r1"));
    ASSERT_EQ(storedBranches.size(), branches.size());
    EXPECT_EQ(storedBranches.front(), (Branche{.name = text(branches.at(0).at("name")),
                                               .repositoryId = "r1",
                                               .isDefault = false,
                                               .lastCommitSha = text(branches.at(0).at("commit").at("sha"))}));

    // The example lists no additions or deletions (null): they are stored as 0.
    const std::vector<PullRequest> storedPulls = async::waitFor(database->getPullRequestsByRepository("r1"));
    ASSERT_EQ(storedPulls.size(), pulls.size());
    const Json& pull = pulls.at(0);
    // Here the author is the login of the user, unlike the commit's, and the state is stored as
    // GitHub words it.
    EXPECT_EQ(storedPulls.front(), (PullRequest{.number = pull.at("number").get<qint64>(),
                                                .repositoryId = "r1",
                                                .title = text(pull.at("title")),
                                                .state = text(pull.at("state")),
                                                .author = text(pull.at("user").at("login")),
                                                .createdAt = instant(pull.at("created_at")),
                                                .updatedAt = instant(pull.at("updated_at")),
                                                .additions = 0,
                                                .deletions = 0}));

    const std::vector<Contributor> storedContributors = async::waitFor(database->getContributorsByRepository("r1"));
    ASSERT_EQ(storedContributors.size(), contributors.size());
    EXPECT_EQ(storedContributors.front(),
              (Contributor{.login = text(contributors.at(0).at("login")),
                           .repositoryId = "r1",
                           .contributions = contributors.at(0).at("contributions").get<qint64>()}));

    // And what was stored scores: the example pull request dates from 2011, so it is stale.
    ScoringService scoring(database);
    // Only the id is passed, so the scores come from the rows the sync stored and not from the
    // example bodies.
    const RepositoryHealthSummary summary = async::waitFor(scoring.calculateHealthScores("r1"));
    // Each line holds the label, the value, a further text or null, and the judgement. The one
    // stored pull request counts twice, as open and as older than 14 days.
    EXPECT_EQ(evidenceLines(*summary.scores().find(HealthDimension::risk)),
              (std::vector<std::string>{"Open PRs|1|null|positive", "Stale PRs (>14d)|1|null|neutral",
                                        "Branches|1|null|positive"}));
    // The default branch in the evidence is the one stored from the repository's answer.
    EXPECT_EQ(evidenceLines(*summary.scores().find(HealthDimension::structure)),
              (std::vector<std::string>{"Repository|Active|null|neutral", "Default branch|master|null|positive"}));
    // With a single contributor stored, all contributions are one person's: the bus factor is 1,
    // and both lines are judged negative.
    EXPECT_EQ(evidenceLines(*summary.scores().find(HealthDimension::ownership)),
              (std::vector<std::string>{"Bus factor|1|Single point of failure|negative",
                                        "Total contributors|1|null|negative"}));
}
