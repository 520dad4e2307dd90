// The workspace sync as the cockpit starts it, against a fake GitHub and a temporary database: the
// states published per repository, failures, scoring, insights, the last-synced stamp, what is
// invalidated, the guard against a second run, and the demo workspace.
#include "core/auth/auth_provider.h"
#include "core/auth/token_storage.h"
#include "features/demo/data/demo_seeds.h"
#include "features/repository/presentation/repository_activity_providers.h"
#include "features/scoring/presentation/health_provider.h"
#include "features/sync/presentation/repository_sync_failures.h"
#include "features/sync/presentation/sync_notifier.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/presentation/follows_repository_sync.h"
#include "features/workspace/presentation/workspace_providers.h"
#include "platform/async/task.h"
#include "platform/base/paths.h"
#include "support/log_capture.h"
#include "support/repository_sync_answers.h"
#include "support/signed_in_github_test.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace kestrune;
using namespace kestrune::test;

namespace {

using Json = nlohmann::ordered_json;
using Lines = std::vector<std::string>;

const QString kToken = QStringLiteral("ghp_NotifierSecretToken0123456789abcdef");

class SyncNotifierTest : public SignedInGitHubTest {
protected:
    SyncNotifierTest() : SignedInGitHubTest(kToken) {}

    void SetUp() override
    {
        SignedInGitHubTest::SetUp();
        subscription = container.listen(syncProvider, [this](const WorkspaceSyncState& state) { record(state); });
    }

    void storeWorkspace(const QString& id, std::optional<qint64> lastSyncedAt = std::nullopt)
    {
        WorkspacesCompanion row{
            .id = id, .name = QString("Acme"), .createdAt = qint64(1), .lastSyncedAt = lastSyncedAt};
        async::waitFor(database->insertWorkspace(std::move(row)));
    }

    void storeRepository(const QString& workspaceId, const QString& id, const QString& fullName,
                         const QString& status = "pending")
    {
        RepositoriesCompanion row = repositoryRow(workspaceId, id, fullName, status);
        async::waitFor(database->insertRepository(std::move(row)));
    }

    // GitHub's five answers for one repository; `failing` names the path suffix that answers 500.
    void serve(const QString& fullName, const QByteArray& failing = {})
    {
        serveRepositorySync(answers, fullName, failing);
    }

    void sync(const QString& workspaceId)
    {
        async::waitFor(container.notifier(syncProvider)->syncWorkspace(workspaceId));
    }
    WorkspaceSyncState state() { return container.read(syncProvider); }

    // Each repository's stages in the order they were published, one entry per change.
    void record(const WorkspaceSyncState& s)
    {
        ++publications;
        for (const auto& [id, progress] : s.repositoryProgress()) {
            Lines& seen = stages[id.toStdString()];
            const std::string stage = progress.stage().name().toStdString();
            if (seen.empty() || seen.back() != stage)
                seen.push_back(stage);
        }
    }

    std::vector<std::string> keys(const WorkspaceSyncState& s) const
    {
        std::vector<std::string> found;
        for (const auto& entry : s.repositoryProgress())
            found.push_back(entry.first.toStdString());
        return found;
    }

    std::optional<qint64> lastSyncedAt(const QString& workspaceId)
    {
        return async::waitFor(database->getWorkspaceById(workspaceId))->lastSyncedAt;
    }
    size_t scoreCount(const QString& repositoryId)
    {
        return async::waitFor(database->getScoresForRepository(repositoryId)).size();
    }

    std::map<std::string, Lines> stages;
    int publications = 0;
    Subscription subscription;
};

const Lines kSyncedStages{"queued",           "fetchingMetadata",     "fetchingCommits",
                          "fetchingBranches", "fetchingPullRequests", "fetchingContributors",
                          "completed",        "calculatingScores",    "completed"};

TEST_F(SyncNotifierTest, SyncsEveryRepositoryInReadOrderThroughEachStageAndGoesOnAfterAFailure)
{
    storeWorkspace("w1", 5);
    storeRepository("w1", "r1", "acme/api");
    storeRepository("w1", "r2", "acme/web");
    storeRepository("w1", "r3", "acme/cli");
    serve("acme/api");
    serve("acme/web", "/branches");
    serve("acme/cli");

    EXPECT_EQ(state(), WorkspaceSyncState());
    sync("w1");
    const WorkspaceSyncState first = state();

    EXPECT_EQ(keys(first), (Lines{"r1", "r2", "r3"}));
    EXPECT_FALSE(first.isSyncing());
    EXPECT_EQ(first.repositoryProgress().find("r1")->stage(), SyncStage::completed);
    const SyncProgress* failed = first.repositoryProgress().find("r2");
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->stage(), SyncStage::failed);
    ASSERT_TRUE(failed->error().has_value());
    EXPECT_TRUE(capture.contains("Sync failed for web: " + *failed->error())) << failed->error()->toStdString();
    EXPECT_TRUE(failed->error()->startsWith("HttpError [bad response]: GET ")) << failed->error()->toStdString();
    // The screens get the plain words, with the entry's own text as details.
    EXPECT_EQ(container.read(repositorySyncFailuresProvider).value("r2"),
              (FailureText{"GitHub had a server error (500). Try again later.", *failed->error()}));
    EXPECT_EQ(first.repositoryProgress().find("r3")->stage(), SyncStage::completed);
    EXPECT_EQ(WorkspaceSyncStateExtension::completedCount(first), 2);
    EXPECT_EQ(WorkspaceSyncStateExtension::totalCount(first), 3);
    EXPECT_EQ(first.lastSyncStarted(), std::optional<QDateTime>(clock.now()));
    EXPECT_EQ(first.lastSyncCompleted(), std::optional<QDateTime>(clock.now()));

    EXPECT_EQ(stages["r1"], kSyncedStages);
    EXPECT_EQ(stages["r2"], (Lines{"queued", "fetchingMetadata", "fetchingCommits", "fetchingBranches", "failed"}));
    EXPECT_EQ(stages["r3"], kSyncedStages);

    // The synced repositories are scored; the failed one is not, and its row says error.
    EXPECT_EQ(scoreCount("r1"), 4u);
    EXPECT_EQ(scoreCount("r2"), 0u);
    EXPECT_EQ(scoreCount("r3"), 4u);
    EXPECT_EQ(async::waitFor(database->getRepositoryById("r2"))->syncStatus, "error");
    EXPECT_EQ(lastSyncedAt("w1"), clock.now().toMSecsSinceEpoch());

    // Repository insights from the stored scores, without a planning repository.
    const std::vector<Insight> insights = async::waitFor(database->getInsightsByWorkspace("w1"));
    EXPECT_FALSE(insights.empty());
    for (const Insight& insight : insights)
        EXPECT_NE(insight.repositoryId, std::optional<QString>("r2"));
    EXPECT_FALSE(capture.anyContains("Insight generation failed"));

    // The next run starts from a fresh queued map and still shows when the last one ended.
    const QDateTime firstEnd = clock.now();
    clock.advanceSecs(60);
    std::optional<WorkspaceSyncState> firstPublished;
    Subscription next = container.listen(syncProvider, [&](const WorkspaceSyncState& s) {
        if (!firstPublished)
            firstPublished = s;
    });
    sync("w1");
    ASSERT_TRUE(firstPublished.has_value());
    EXPECT_TRUE(firstPublished->isSyncing());
    EXPECT_EQ(firstPublished->repositoryProgress().find("r2")->stage(), SyncStage::queued);
    EXPECT_EQ(firstPublished->lastSyncStarted(), std::optional<QDateTime>(clock.now()));
    EXPECT_EQ(firstPublished->lastSyncCompleted(), std::optional<QDateTime>(firstEnd));
    EXPECT_LT(*first.lastSyncStarted(), *state().lastSyncCompleted());
}

TEST_F(SyncNotifierTest, TheStampIsWrittenEvenWhenEveryRepositoryFails)
{
    storeWorkspace("w1");
    storeRepository("w1", "r1", "acme/api");
    storeRepository("w1", "r2", "not-a-full-name");

    sync("w1");

    EXPECT_EQ(stages["r1"], (Lines{"queued", "fetchingMetadata", "failed"}));
    EXPECT_EQ(stages["r2"], (Lines{"queued", "failed"}));
    EXPECT_EQ(state().repositoryProgress().find("r2")->error(),
              std::optional<QString>("Exception: Invalid repository name: not-a-full-name"));
    EXPECT_TRUE(
        capture.contains("Sync failed for not-a-full-name: Exception: Invalid repository name: not-a-full-name"));
    EXPECT_EQ(WorkspaceSyncStateExtension::completedCount(state()), 0);
    EXPECT_FALSE(state().isSyncing());
    EXPECT_EQ(lastSyncedAt("w1"), clock.now().toMSecsSinceEpoch());
}

TEST_F(SyncNotifierTest, AWorkspaceWithoutRepositoriesIsLeftUntouched)
{
    storeWorkspace("w1", 5);
    sync("w1");
    EXPECT_EQ(publications, 0);
    EXPECT_EQ(state(), WorkspaceSyncState());
    EXPECT_EQ(lastSyncedAt("w1"), std::optional<qint64>(5));
    EXPECT_TRUE(github.requests().empty());
}

TEST_F(SyncNotifierTest, ASecondCallWhileASyncRunsIsIgnored)
{
    storeWorkspace("w1");
    storeWorkspace("w2");
    storeRepository("w1", "r1", "acme/api");
    storeRepository("w2", "r9", "acme/other");
    serve("acme/api");
    serve("acme/other");
    std::shared_ptr<SyncNotifier> notifier = container.notifier(syncProvider);

    // The first call is still reading the repositories when the others arrive.
    QCoro::Task<> running = notifier->syncWorkspace("w1");
    async::waitFor(notifier->syncWorkspace("w1"));
    async::waitFor(notifier->syncWorkspace("w2"));
    EXPECT_EQ(publications, 0);
    async::waitFor(std::move(running));

    EXPECT_EQ(keys(state()), (Lines{"r1"}));
    EXPECT_EQ(github.requests().size(), 5u);
    EXPECT_EQ(lastSyncedAt("w2"), std::nullopt);
    // Once over, the next call runs.
    sync("w2");
    EXPECT_EQ(keys(state()), (Lines{"r9"}));
}

TEST_F(SyncNotifierTest, AFailingRepositoryReadIsLoggedAndReleasesTheGuard)
{
    storeWorkspace("w1");
    storeRepository("w1", "r1", "acme/api", "bogus");
    serve("acme/api");

    sync("w1");
    EXPECT_EQ(publications, 0);
    EXPECT_TRUE(capture.anyContains("Workspace sync failed: "));
    EXPECT_EQ(lastSyncedAt("w1"), std::nullopt);

    async::waitFor(database->runRaw("UPDATE repositories SET sync_status = 'pending'"));
    sync("w1");
    EXPECT_EQ(state().repositoryProgress().find("r1")->stage(), SyncStage::completed);
    EXPECT_FALSE(state().isSyncing());
}

TEST_F(SyncNotifierTest, AFailureShowsEvenWhenTheDatabaseCannotTakeTheStatusWrite)
{
    storeWorkspace("w1");
    storeRepository("w1", "r1", "acme/api", "synced");
    serve("acme/api");
    // Every change of the row fails, as on a full disk.
    async::waitFor(database->runRaw("CREATE TRIGGER full BEFORE UPDATE ON repositories "
                                    "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    sync("w1");

    const SyncProgress* entry = state().repositoryProgress().find("r1");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->stage(), SyncStage::failed);
    ASSERT_TRUE(entry->error().has_value());
    EXPECT_TRUE(entry->error()->contains("disk is full")) << entry->error()->toStdString();
    const RepositorySyncFailures failures = container.read(repositorySyncFailuresProvider);
    EXPECT_EQ(failures.value("r1").summary, *entry->error());
    // The row could not say so, but what is shown does.
    const std::optional<Repository> row = async::waitFor(database->getRepositoryById("r1"));
    EXPECT_EQ(row->syncStatus, "synced");
    EXPECT_EQ(shownSyncStatus(SyncStatus::fromName(row->syncStatus), failures, "r1"), SyncStatus::error);
    EXPECT_TRUE(capture.anyContains("Sync status of api could not be stored: "));
}

TEST_F(SyncNotifierTest, AnInterruptedRunStopsAtItsNextStepAndLeavesTheStatusToTheNextStart)
{
    storeWorkspace("w1");
    storeRepository("w1", "r1", "acme/api");
    storeRepository("w1", "r2", "acme/web");
    serve("acme/api");
    serve("acme/web");
    github.hold("/repos/acme/api/commits");
    std::shared_ptr<SyncNotifier> notifier = container.notifier(syncProvider);
    bool done = false;
    async::startDetached(
        [](std::shared_ptr<SyncNotifier> n, bool& finished) -> QCoro::Task<> {
            co_await n->syncWorkspace("w1");
            finished = true;
        }(notifier, done),
        "sync");
    ASSERT_TRUE(waitUntil([&] { return github.heldCount() == 1; }));

    notifier->interrupt();
    github.release("/repos/acme/api/commits");
    ASSERT_TRUE(waitUntil([&] { return done; }));

    EXPECT_FALSE(state().isSyncing());
    EXPECT_EQ(state().repositoryProgress().find("r1")->error(), std::optional<QString>("Sync interrupted"));
    EXPECT_EQ(state().repositoryProgress().find("r2")->stage(), SyncStage::queued);
    EXPECT_EQ(container.read(repositorySyncFailuresProvider).value("r1"), (FailureText{"Sync interrupted", QString()}));
    // The commits that came back landed whole; nothing was written after them.
    EXPECT_EQ(async::waitFor(database->getRepositoryById("r1"))->syncStatus, "syncing");
    EXPECT_EQ(async::waitFor(database->getRepositoryById("r2"))->syncStatus, "pending");
    for (const RecordedRequest& request : github.requests())
        EXPECT_FALSE(request.path.startsWith("/repos/acme/web")) << request.path.toStdString();
    EXPECT_EQ(lastSyncedAt("w1"), std::nullopt);
    EXPECT_EQ(scoreCount("r1"), 0u);
}

TEST_F(SyncNotifierTest, ARepositoryLeftSyncingByAnEarlierRunIsShownInterruptedUntilItsNextSync)
{
    storeWorkspace("w1");
    storeRepository("w1", "r1", "acme/api", "syncing");
    storeRepository("w1", "r2", "acme/web", "synced");
    // The application starting again over the same file.
    ProviderContainer restarted{{
        secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>())),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}),
        databaseProvider.overrideWithValue(database),
    }};
    async::waitFor(restarted.notifier(authStateProvider)->signInWithToken(kToken));
    const Subscription listening = restarted.listen(syncProvider, [](const WorkspaceSyncState&) {});
    ASSERT_TRUE(waitUntil([&] { return !restarted.read(repositorySyncFailuresProvider).isEmpty(); }));
    EXPECT_EQ(restarted.read(repositorySyncFailuresProvider),
              (RepositorySyncFailures{{"r1", FailureText{"Sync interrupted", QString()}}}));

    serve("acme/api");
    serve("acme/web");
    async::waitFor(restarted.notifier(syncProvider)->syncWorkspace("w1"));
    EXPECT_TRUE(restarted.read(repositorySyncFailuresProvider).isEmpty());
    EXPECT_EQ(async::waitFor(database->getRepositoryById("r1"))->syncStatus, "synced");
}

TEST_F(SyncNotifierTest, AStartWhoseDatabaseOpensOnlyOnRetryStillShowsTheEarlierRunsInterruptedSync)
{
    storeWorkspace("w1");
    storeRepository("w1", "r1", "acme/api", "syncing");
    // The application starting again while its data folder cannot be found.
    paths::overrideDocumentsDirectory(std::nullopt);
    auto reopened = std::make_shared<AppDatabase>();
    ProviderContainer restarted{{
        secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>())),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}),
        databaseProvider.overrideWithValue(reopened),
    }};
    const Subscription listening = restarted.listen(syncProvider, [](const WorkspaceSyncState&) {});
    ASSERT_TRUE(waitUntil([&] { return reopened->problem().has_value(); }));
    EXPECT_TRUE(restarted.read(repositorySyncFailuresProvider).isEmpty());

    paths::overrideDocumentsDirectory(documents.path());
    async::waitFor(reopened->reopen());
    ASSERT_TRUE(waitUntil([&] { return !restarted.read(repositorySyncFailuresProvider).isEmpty(); }));
    EXPECT_EQ(restarted.read(repositorySyncFailuresProvider),
              (RepositorySyncFailures{{"r1", FailureText{"Sync interrupted", QString()}}}));
}

TEST_F(SyncNotifierTest, TheDemoWorkspaceIsScoredFromItsStoredRowsWithoutAskingGitHub)
{
    const QString demo = demo_seeds::kWorkspaceId;
    storeWorkspace(demo);
    storeRepository(demo, "demo-repo-1", "demo-org/payments", "synced");
    storeRepository(demo, "demo-repo-2", "demo-org/search", "synced");

    sync(demo);

    EXPECT_TRUE(github.requests().empty());
    EXPECT_EQ(stages["demo-repo-1"], (Lines{"queued", "calculatingScores", "completed"}));
    EXPECT_EQ(stages["demo-repo-2"], (Lines{"queued", "calculatingScores", "completed"}));
    EXPECT_EQ(scoreCount("demo-repo-1"), 4u);
    EXPECT_EQ(lastSyncedAt(demo), clock.now().toMSecsSinceEpoch());
    EXPECT_TRUE(container.read(authStateProvider).requireValue().isAuthenticated());
}

// A family of this test's own that says where it is declared that it follows a repository's
// sync, as a new one in the application would: the notifier is not told of it.
const Family<FutureProvider<int>> testFollowerProvider{
    "testFollowerProvider", [](Ref, QString) -> QCoro::Task<int> { co_return 0; }, followsRepositorySync};

using Builds = std::map<std::string, int>;

// The family's body replaced by one that counts its builds per id under `label`, giving `value`.
template <typename T>
ProviderOverride countingBuilds(const Family<FutureProvider<T>>& family, std::string label,
                                std::shared_ptr<Builds> builds, T value)
{
    return family.overrideWith([label, builds, value](Ref, QString id) -> QCoro::Task<T> {
        ++(*builds)[label + " " + id.toStdString()];
        co_return value;
    });
}

// Counts the builds of the providers a sync could refresh, each replaced by a counting body.
TEST(SyncNotifierInvalidation, OnlyTheRepositoryListAndEachRepositorysValuesAreLoadedAgain)
{
    TempDocuments documents;
    FixedClock clock{localTime(2024, 5, 6, 9, 30)};
    LogCapture capture;
    FakeHttpServer github;
    github.setHandler([](const RecordedRequest&) { return FakeResponse::json(500, Json{{"message", "down"}}); });
    auto database = std::make_shared<AppDatabase>();
    auto builds = std::make_shared<Builds>();
    // Every family that follows a repository's sync: each is loaded again for each synced
    // repository, and for no other.
    ProviderContainer container{{
        secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>())),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}),
        databaseProvider.overrideWithValue(database),
        workspaceRepositoriesProvider.overrideWith([builds](Ref&) {
            ++(*builds)["workspaceRepositories"];
            return singleValueStream(QList<RepositoryEntity>());
        }),
        workspacesProvider.overrideWith([builds](Ref&) {
            ++(*builds)["workspaces"];
            return singleValueStream(QList<WorkspaceEntity>());
        }),
        countingBuilds(repositoryHealthProvider, "health", builds, std::optional<RepositoryHealthSummary>()),
        countingBuilds(repositoryCommitsProvider, "commits", builds, std::vector<Commit>()),
        countingBuilds(repositoryActivitySummaryProvider, "activity", builds, activitySummaryOf({}, clock.now())),
        countingBuilds(repositoryContributorsProvider, "contributors", builds, std::vector<Contributor>()),
        countingBuilds(contributorDistributionProvider, "distribution", builds, QList<ContributorDistribution>()),
        countingBuilds(busFunctionProvider, "bus factor", builds, 0),
        countingBuilds(testFollowerProvider, "test follower", builds, 0),
    }};
    WorkspacesCompanion workspace{.id = QString("w1"), .name = QString("Acme"), .createdAt = qint64(1)};
    async::waitFor(database->insertWorkspace(std::move(workspace)));
    for (const char* id : {"r1", "r2"}) {
        RepositoriesCompanion row{.id = QString(id),
                                  .workspaceId = QString("w1"),
                                  .githubId = qint64(1),
                                  .name = QString(id),
                                  .fullName = QString("acme/") + id,
                                  .url = QString("u"),
                                  .defaultBranch = QString("main"),
                                  .syncStatus = QString("pending")};
        async::waitFor(database->insertRepository(std::move(row)));
    }
    const char* const repositories[] = {"r1", "r2", "r3"};
    const auto readAll = [&] {
        container.read(workspaceRepositoriesProvider);
        container.read(workspacesProvider);
        for (const char* id : repositories) {
            container.read(repositoryHealthProvider(id));
            container.read(repositoryCommitsProvider(id));
            container.read(repositoryActivitySummaryProvider(id));
            container.read(repositoryContributorsProvider(id));
            container.read(contributorDistributionProvider(id));
            container.read(busFunctionProvider(id));
            container.read(testFollowerProvider(id));
        }
    };
    readAll();
    async::waitFor(container.notifier(syncProvider)->syncWorkspace("w1"));
    readAll();

    Builds expected{{"workspaceRepositories", 2}, {"workspaces", 1}};
    for (const char* family :
         {"health", "commits", "activity", "contributors", "distribution", "bus factor", "test follower"}) {
        for (const char* id : repositories)
            expected[std::string(family) + " " + id] = std::string(id) == "r3" ? 1 : 2;
    }
    EXPECT_EQ(*builds, expected);
}

}  // namespace

namespace {

TEST(SyncNotifierShutdown, ASyncStillRunningWhenTheContainerGoesEndsWithoutFailing)
{
    TempDocuments documents;
    FixedClock clock{localTime(2024, 5, 6, 9, 30)};
    LogCapture capture;
    FakeHttpServer github;
    github.setHandler([](const RecordedRequest&) { return FakeResponse::json(404, Json{{"message", "Not Found"}}); });
    auto database = std::make_shared<AppDatabase>();
    auto container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
        secureStoreProvider.overrideWithValue(std::shared_ptr<SecureStore>(std::make_shared<MemorySecureStore>())),
        gitHubEndpointsProvider.overrideWithValue(GitHubEndpoints{github.baseUrl(), github.baseUrl() + "/graphql"}),
        databaseProvider.overrideWithValue(database),
    });
    WorkspacesCompanion workspace{.id = QString("w1"), .name = QString("Acme"), .createdAt = qint64(1)};
    async::waitFor(database->insertWorkspace(std::move(workspace)));
    RepositoriesCompanion row{.id = QString("r1"),
                              .workspaceId = QString("w1"),
                              .githubId = qint64(1),
                              .name = QString("api"),
                              .fullName = QString("acme/api"),
                              .url = QString("u"),
                              .defaultBranch = QString("main"),
                              .syncStatus = QString("pending")};
    async::waitFor(database->insertRepository(std::move(row)));

    QCoro::Task<> running = container->notifier(syncProvider)->syncWorkspace("w1");
    container.reset();

    EXPECT_NO_THROW(async::waitFor(std::move(running)));
}

}  // namespace
