// Workspaces and repositories: mapping rows to records, the stored metadata text, the writes, and
// the providers and controller the screens use.
#include "features/workspace/data/raw_metadata_text.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/workspace_controller.h"
#include "features/workspace/presentation/workspace_providers.h"

#include "platform/async/task.h"
#include "support/fixed_clock.h"
#include "support/stored_values.h"
#include "support/temp_data_folder.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kestrune;
using kestrune::test::localTime;
using kestrune::test::waitUntil;
using Json = nlohmann::ordered_json;

namespace {

// Runs the repository class against a real AppDatabase and checks each result two ways: as
// entities through the repository, and as rows or column text read straight from the database. The
// fixture supplies a fixed clock and counted ids, so whole records can be compared. Later tests
// put a ProviderContainer over the same database and follow one write through controller,
// selection and live list. A watch delivers after the write that causes it, so those tests wait
// for a condition before they look at what arrived.
Json apiObject()
{
    // The object holds the shapes the text form must tell apart: nested object, array, whole
    // double, fraction, null, and an empty object and array. Its id, name and full_name are the
    // values addApi passes. It has no default_branch, so the batch test can add one to a single
    // copy.
    return Json::parse(R"({"id": 7, "name": "api", "owner": {"login": "acme", "site_admin": false},
                           "topics": ["cli", "tools"], "score": 1.0, "ratio": 0.25, "description": null,
                           "full_name": "acme/api", "empty": {}, "none": []})");
}

class WorkspaceTest : public ::testing::Test {
protected:
    // Reads the column past the entity mapping, so a test sees what is stored and not what the
    // mapping makes of it. The last_parsed_at check counts on nullopt for a NULL column.
    std::optional<QString> storedText(const QString& sql, const QString& id)
    {
        return test::storedText(*database, sql, id);
    }

    // Blocks until the row is written and uses up the next generated id. The branch is "develop"
    // because "main" is what a row gets when none is given; passing "main" would hide a lost
    // argument.
    RepositoryEntity addApi(WorkspaceRepository& repository, const QString& workspaceId)
    {
        return async::waitFor(repository.addRepository(workspaceId, 7, "api", "acme/api", "https://github.com/acme/api",
                                                       "develop", JsonMap(apiObject())));
    }

    // Members are built in this order and destroyed in reverse, so the folder and the clock are in
    // place before the database and the repository, and outlast them. Each test has its own
    // fixture, so ids start again at id-1.
    test::TempDataFolder dataFolder;
    // The 125 ms make a mapping that cuts times to whole seconds fail the comparisons.
    test::FixedClock clock{localTime(2024, 3, 31, 1, 30, 0, 125)};
    std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>();
    int idCounter = 0;
    // Workspaces and repositories draw from the same counter: a workspace created first is id-1
    // and a repository added next is id-2. A test can set the counter back to force a duplicate
    // id. The lambda reads idCounter through this, so it follows such a change.
    WorkspaceRepository repository{database, [this] { return QString("id-%1").arg(++idCounter); }};
};

}  // namespace

TEST(RawMetadataText, WritesObjectsInTheOrderReceivedWithoutQuotes)
{
    struct Case {
        const char* json;
        const char* text;
    };
    // The order z before a survives only because Json is ordered_json; nlohmann's default json
    // sorts its keys and would give {a: 2, z: 1}. Strings go in without quotes or escapes, so a
    // comma or brace inside one looks like structure, and the text cannot be turned back into the
    // object.
    const Case cases[] = {
        {R"({"id": 7, "name": "api", "owner": {"login": "acme"}})", "{id: 7, name: api, owner: {login: acme}}"},
        {R"({"z": 1, "a": 2})", "{z: 1, a: 2}"},
        {R"({"score": 1.0, "ratio": 0.25, "big": 12345678901234, "neg": -3})",
         "{score: 1.0, ratio: 0.25, big: 12345678901234, neg: -3}"},
        {R"({"private": true, "fork": false, "description": null})", "{private: true, fork: false, description: null}"},
        {R"({"topics": ["cli", [1, {"k": "v"}]], "empty": {}, "none": []})",
         "{topics: [cli, [1, {k: v}]], empty: {}, none: []}"},
        {R"({"text": "a \"quoted\", {braced} line\nnext \u00e9"})", "{text: a \"quoted\", {braced} line\nnext \u00e9}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RawMetadataText(Json::parse(c.json)), QString::fromUtf8(c.text)) << c.json;
}

TEST_F(WorkspaceTest, CreateWorkspaceStoresItNowAndNeverSynced)
{
    // The outer spaces are kept: the repository stores the name as given, and the trimming that
    // the setup page promises has to happen before this call.
    const WorkspaceEntity created = async::waitFor(repository.createWorkspace("  Platform  "));
    EXPECT_EQ(created.id(), "id-1");
    EXPECT_EQ(created.name(), "  Platform  ");
    EXPECT_EQ(created.createdAt(), clock.now());
    // QDateTime's equality compares moments, so a UTC value would pass the line above. The local
    // time spec needs its own check.
    EXPECT_EQ(created.createdAt().timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(created.lastSyncedAt().has_value());

    const std::optional<Workspace> row = async::waitFor(database->getWorkspaceById("id-1"));
    ASSERT_TRUE(row.has_value());
    // lastSyncedAt is left out and so has no value, which makes this comparison cover "never
    // synced" in the stored row too.
    EXPECT_EQ(*row, (Workspace{.id = "id-1", .name = "  Platform  ", .createdAt = clock.now().toMSecsSinceEpoch()}));

    // A duplicate id fails the call.
    idCounter = 0;
    // The generator gives id-1 again, which the row above already holds. The failure of the task
    // comes out of waitFor as an exception.
    EXPECT_THROW(async::waitFor(repository.createWorkspace("Again")), std::exception);
}

TEST_F(WorkspaceTest, AddedRepositoryIsPendingWithItsMetadataAsText)
{
    // No workspace "w1" is ever created here: the add has to succeed with a workspace id that has
    // no row of its own.
    const RepositoryEntity added = addApi(repository, "w1");
    EXPECT_EQ(added.id(), "id-1");
    EXPECT_EQ(added.workspaceId(), "w1");
    EXPECT_EQ(added.githubId(), 7);
    EXPECT_EQ(added.fullName(), "acme/api");
    EXPECT_EQ(added.defaultBranch(), "develop");
    EXPECT_EQ(added.syncStatus(), SyncStatus::pending);
    EXPECT_FALSE(added.lastParsedAt().has_value());
    ASSERT_TRUE(added.rawMetadata().has_value());
    // The entity returned by the add still carries the object itself, while the row holds only its
    // text.
    EXPECT_EQ(*added.rawMetadata(), JsonMap(apiObject()));

    EXPECT_EQ(storedText("SELECT raw_metadata FROM repositories WHERE id = ?", "id-1"),
              QString("{id: 7, name: api, owner: {login: acme, site_admin: false}, topics: [cli, tools], score: 1.0, "
                      "ratio: 0.25, description: null, full_name: acme/api, empty: {}, none: []}"));
    EXPECT_EQ(storedText("SELECT sync_status FROM repositories WHERE id = ?", "id-1"), QString("pending"));
    // Not yet parsed is NULL and not 0, which would read back as a date in 1970.
    EXPECT_EQ(storedText("SELECT last_parsed_at FROM repositories WHERE id = ?", "id-1"), std::nullopt);

    // Read back, the record is the same but for the metadata, which is never parsed back.
    const std::optional<RepositoryEntity> back = async::waitFor(repository.getRepositoryById("id-1"));
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->rawMetadata().has_value());
    // An explicit nullopt must make copyWith clear the field, not leave it alone; otherwise the
    // expected value would keep the metadata that the record read back lacks.
    EXPECT_EQ(*back, added.copyWith({.rawMetadata = std::nullopt}));

    // An unknown id gives no value and an unknown workspace an empty list; neither is an error.
    EXPECT_FALSE(async::waitFor(repository.getRepositoryById("missing")).has_value());
    EXPECT_EQ(async::waitFor(repository.getRepositoriesByWorkspace("w1")), QList<RepositoryEntity>{*back});
    EXPECT_TRUE(async::waitFor(repository.getRepositoriesByWorkspace("w2")).isEmpty());
}

TEST_F(WorkspaceTest, RowsMapToLocalTimesAndKnownStatusesOnly)
{
    // Inserted through the database because addRepository would set the status to pending and
    // leave the parse time empty. The row names no default branch, so the "main" expected below is
    // a default. The time ends in 123 ms to show that milliseconds survive.
    RepositoriesCompanion row{.id = QString("r1"),
                              .workspaceId = QString("w1"),
                              .githubId = qint64(9),
                              .name = QString("web"),
                              .fullName = QString("acme/web"),
                              .url = QString("https://github.com/acme/web"),
                              .syncStatus = QString("synced"),
                              .lastParsedAt = std::optional<qint64>(1'700'000'000'123)};
    async::waitFor(database->insertRepository(std::move(row)));
    const std::optional<RepositoryEntity> entity = async::waitFor(repository.getRepositoryById("r1"));
    ASSERT_TRUE(entity.has_value());
    EXPECT_EQ(entity->defaultBranch(), "main");
    EXPECT_EQ(entity->syncStatus(), SyncStatus::synced);
    EXPECT_EQ(*entity->lastParsedAt(), QDateTime::fromMSecsSinceEpoch(1'700'000'000'123));
    EXPECT_EQ(entity->lastParsedAt()->timeSpec(), Qt::LocalTime);

    // A status that names no SyncStatus makes the mapping fail, for reads and for the live list.
    async::waitFor(database->runRaw("UPDATE repositories SET sync_status = 'Synced'"));
    // 'Synced' differs from the valid 'synced' by one capital, so names are matched by exact case.
    EXPECT_THROW(async::waitFor(repository.getRepositoryById("r1")), ArgumentError);
    // One row that cannot be mapped fails the whole list; it is not skipped.
    EXPECT_THROW(async::waitFor(repository.getRepositoriesByWorkspace("w1")), ArgumentError);

    // On the live list the failure reaches the error callback instead of being thrown by listen.
    // The counter is declared before the subscription so that it outlives it.
    int errors = 0;
    Subscription subscription = repository.watchRepositoriesByWorkspace("w1").listen(
        [](const QList<RepositoryEntity>&) { ADD_FAILURE() << "the row should not map"; },
        [&](std::exception_ptr) { ++errors; });
    EXPECT_TRUE(waitUntil([&] { return errors == 1; }));
}

TEST_F(WorkspaceTest, UpdateWorkspaceLastSyncedStampsNowAndIgnoresMissingRows)
{
    async::waitFor(repository.createWorkspace("Platform"));
    // Taken before the clock moves: afterwards clock.now() is the sync time, and the row must
    // still show the time it was created.
    const qint64 createdAt = clock.now().toMSecsSinceEpoch();
    clock.advanceSecs(7200);

    // An id without a row completes without an exception, and the workspace that does exist stays
    // unsynced.
    async::waitFor(repository.updateWorkspaceLastSynced("missing"));
    EXPECT_EQ(async::waitFor(database->getWorkspaceById("id-1"))->lastSyncedAt, std::nullopt);

    async::waitFor(repository.updateWorkspaceLastSynced("id-1"));
    EXPECT_EQ(*async::waitFor(database->getWorkspaceById("id-1")),
              (Workspace{.id = "id-1",
                         .name = "Platform",
                         .createdAt = createdAt,
                         .lastSyncedAt = clock.now().toMSecsSinceEpoch()}));
}

TEST_F(WorkspaceTest, WatchedListsFollowWrites)
{
    std::vector<QList<WorkspaceEntity>> workspaces;
    Subscription w =
        repository.watchAllWorkspaces().listen([&](const QList<WorkspaceEntity>& list) { workspaces.push_back(list); });
    std::vector<QList<RepositoryEntity>> repositories;
    // The watch starts before the workspace exists. That works because the generator's first id is
    // known to be id-1, and a watch on an id without rows delivers an empty list.
    Subscription r = repository.watchRepositoriesByWorkspace("id-1").listen(
        [&](const QList<RepositoryEntity>& list) { repositories.push_back(list); });
    // Each watch first delivers the state it finds. Waiting for both before any write makes the
    // later counts exact: every further delivery can then be put down to one write.
    ASSERT_TRUE(waitUntil([&] { return workspaces.size() == 1 && repositories.size() == 1; }));
    EXPECT_TRUE(workspaces.back().isEmpty());

    const WorkspaceEntity created = async::waitFor(repository.createWorkspace("Platform"));
    ASSERT_TRUE(waitUntil([&] { return workspaces.size() == 2; }));
    EXPECT_EQ(workspaces.back(), QList<WorkspaceEntity>{created});

    const RepositoryEntity added = addApi(repository, created.id());
    ASSERT_TRUE(waitUntil([&] { return repositories.size() == 2; }));
    EXPECT_EQ(repositories.back(), QList<RepositoryEntity>{added.copyWith({.rawMetadata = std::nullopt})});

    // A write that changes only what the entities leave out still delivers, and the list comes
    // again as the same shared value; a status written brings a list of its own.
    const auto rewrite = [&](const QString& status, const QString& metadata) {
        // The present row is read first and its other columns are handed back unchanged, so only
        // the status and the metadata can differ.
        const Repository row = *async::waitFor(database->getRepositoryById(added.id()));
        EXPECT_TRUE(async::waitFor(database->updateRepository({.id = row.id,
                                                               .workspaceId = row.workspaceId,
                                                               .githubId = row.githubId,
                                                               .name = row.name,
                                                               .fullName = row.fullName,
                                                               .url = row.url,
                                                               .defaultBranch = row.defaultBranch,
                                                               .syncStatus = status,
                                                               .lastParsedAt = row.lastParsedAt,
                                                               .rawMetadata = std::optional<QString>(metadata)})));
    };
    rewrite(added.syncStatus().name(), "{\"id\": 8}");
    ASSERT_TRUE(waitUntil([&] { return repositories.size() == 3; }));
    // QList shares its data between copies until one is changed, so the copies kept in the vector
    // still show whether both deliveries came from the same list.
    EXPECT_TRUE(repositories[2].isSharedWith(repositories[1]));
    // The metadata stays as the last call left it, so the status is the only change here.
    rewrite("syncing", "{\"id\": 8}");
    ASSERT_TRUE(waitUntil([&] { return repositories.size() == 4; }));
    EXPECT_FALSE(repositories[3].isSharedWith(repositories[2]));
    // front() on a list that is not const detaches it from its copies, so this has to come after
    // the sharing checks.
    EXPECT_EQ(repositories[3].front().syncStatus(), SyncStatus::syncing);
}

TEST(SelectedWorkspace, FollowsTheIdAndTheLoadedList)
{
    const WorkspaceEntity a({.id = "a", .name = "A", .createdAt = localTime(2024, 1, 1)});
    const WorkspaceEntity b({.id = "b", .name = "B", .createdAt = localTime(2024, 1, 2)});
    using Value = AsyncValue<QList<WorkspaceEntity>>;
    const Value loaded = Value::data({a, b});
    struct Case {
        const char* what;
        std::optional<QString> id;
        Value list;
        std::optional<WorkspaceEntity> expected;
    };
    // An id that is no longer listed falls back to the first workspace, but no id at all selects
    // nothing. Earlier data counts while the list reloads, yet not once the stream has failed: the
    // same loaded list gives b for "reloading" and nothing for "stream failed".
    const Case cases[] = {
        {"no selection", std::nullopt, loaded, std::nullopt},
        {"selected", QString("b"), loaded, b},
        {"stale id", QString("gone"), loaded, a},
        {"empty list", QString("a"), Value::data({}), std::nullopt},
        {"not loaded yet", QString("a"), Value::loading(), std::nullopt},
        {"stream failed", QString("a"),
         Value::error(std::make_exception_ptr(std::runtime_error("x"))).withPrevious(loaded), std::nullopt},
        {"reloading", QString("b"), Value::loading().withPrevious(loaded), b},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectedWorkspaceFrom(c.id, c.list), c.expected) << c.what;
}

TEST_F(WorkspaceTest, CreatingThroughTheControllerSelectsTheNewWorkspace)
{
    // Only the database is replaced, so this container builds its own WorkspaceRepository and does
    // not use the fixture's id counter. The checks therefore compare with created.id() and not
    // with "id-1".
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    std::optional<WorkspaceEntity> selected;
    int changes = 0;
    Subscription s = container.listen(selectedWorkspaceProvider, [&](const std::optional<WorkspaceEntity>& value) {
        selected = value;
        ++changes;
    });
    EXPECT_FALSE(container.read(selectedWorkspaceProvider).has_value());

    auto controller = container.notifier(workspaceControllerProvider);
    const WorkspaceEntity created = async::waitFor(controller->createWorkspace("Platform"));
    // The id is selected by the time the create task ends. The workspace behind it also needs the
    // watched list, which comes later, so the next check waits.
    EXPECT_EQ(container.read(selectedWorkspaceIdProvider), created.id());
    ASSERT_TRUE(waitUntil([&] { return selected.has_value(); }));
    EXPECT_EQ(*selected, created);

    const RepositoryEntity added = async::waitFor(controller->addRepository(
        created.id(), 7, "api", "acme/api", "https://github.com/acme/api", "main", JsonMap(apiObject())));
    EXPECT_EQ(added.workspaceId(), created.id());
    EXPECT_EQ(added.rawMetadata(), JsonMap(apiObject()));

    // A failed creation leaves the selection as it was.
    auto failing = std::make_shared<WorkspaceRepository>(database, [] { return QString("fixed"); });
    // A second container has a selection of its own. Its repository gives every workspace the id
    // "fixed", so the first creation succeeds and the second runs into a duplicate.
    ProviderContainer other(
        {databaseProvider.overrideWithValue(database), workspaceRepositoryProvider.overrideWithValue(failing)});
    auto otherController = other.notifier(workspaceControllerProvider);
    async::waitFor(otherController->createWorkspace("First"));
    // Creating "First" selected "fixed". Another value is set so that a failed creation which
    // selected its id anyway would show.
    other.notifier(selectedWorkspaceIdProvider)->set(QString("chosen"));
    EXPECT_THROW(async::waitFor(otherController->createWorkspace("Duplicate")), std::exception);
    EXPECT_EQ(other.read(selectedWorkspaceIdProvider), QString("chosen"));
}

TEST_F(WorkspaceTest, TheControllerAddsTheChosenRepositoriesAsOneStep)
{
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    auto controller = container.notifier(workspaceControllerProvider);
    const WorkspaceEntity created = async::waitFor(controller->createWorkspace("Platform"));
    std::vector<QList<RepositoryEntity>> lists;
    Subscription s = container.listen(workspaceRepositoriesProvider, [&](const AsyncValue<QList<RepositoryEntity>>& v) {
        if (v.hasData())
            lists.push_back(v.requireValue());
    });
    ASSERT_TRUE(waitUntil([&] { return !lists.empty(); }));
    // Drops whatever came while the provider settled, so that only lists caused by the batch are
    // counted.
    lists.clear();

    QList<RepositoryChoice> chosen;
    for (int id : {11, 12, 13}) {
        Json object = apiObject();
        object["id"] = id;
        object["name"] = "api-" + std::to_string(id);
        object["full_name"] = "acme/api-" + std::to_string(id);
        object["html_url"] = "https://github.com/acme/api-" + std::to_string(id);
        // Only 12 names a branch. 11 and 13 have no such key at all and must end up with "main".
        if (id == 12)
            object["default_branch"] = "develop";
        chosen.append(*RepositoryChoice::fromJson(object));
    }
    std::vector<qint64> added;
    // The callback runs once for each repository, in the order chosen and while the step is still
    // open. No list may have been delivered by then, or the screen would redraw for every row.
    async::waitFor(controller->addRepositories(created.id(), chosen, [&](qint64 githubId) {
        added.push_back(githubId);
        EXPECT_TRUE(lists.empty()) << "the list waits for the step's last repository";
    }));
    EXPECT_EQ(added, (std::vector<qint64>{11, 12, 13}));
    ASSERT_TRUE(waitUntil([&] { return !lists.empty(); }));
    ASSERT_TRUE(waitUntil([&] { return database->activeWatchCount() == 1; }));
    EXPECT_EQ(lists.size(), 1u) << "one change for the whole step";
    QStringList branches;
    for (const RepositoryEntity& repository : lists.back())
        branches << repository.name() + ':' + repository.defaultBranch() + ':' + repository.syncStatus().name();
    // Sorted because the order within the delivered list is not what is checked here.
    branches.sort();
    EXPECT_EQ(branches, (QStringList{"api-11:main:pending", "api-12:develop:pending", "api-13:main:pending"}));
}

TEST_F(WorkspaceTest, RepositoriesOfTheSelectedWorkspaceAndNoQueryWithoutOne)
{
    const WorkspaceEntity created = async::waitFor(repository.createWorkspace("Platform"));
    const RepositoryEntity added = addApi(repository, created.id());

    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    std::vector<AsyncValue<QList<RepositoryEntity>>> values;
    Subscription s = container.listen(workspaceRepositoriesProvider,
                                      [&](const AsyncValue<QList<RepositoryEntity>>& v) { values.push_back(v); });

    // Without a selection the provider has data at once, an empty list and not a loading state,
    // and it opens no watch on the database.
    const auto first = container.read(workspaceRepositoriesProvider);
    ASSERT_TRUE(first.hasData());
    EXPECT_TRUE(first.requireValue().isEmpty());
    EXPECT_EQ(database->activeWatchCount(), 0);

    container.notifier(selectedWorkspaceIdProvider)->set(created.id());
    // The new watch may pass through a loading or empty value first, so the wait asks for a list
    // with rows in it.
    ASSERT_TRUE(waitUntil([&] {
        const auto v = container.read(workspaceRepositoriesProvider);
        return v.hasData() && !v.requireValue().isEmpty();
    }));
    EXPECT_EQ(container.read(workspaceRepositoriesProvider).requireValue(),
              QList<RepositoryEntity>{added.copyWith({.rawMetadata = std::nullopt})});
    // The listener and the repeated reads above share a single watch.
    EXPECT_EQ(database->activeWatchCount(), 1);

    // Back to no selection: the watch is let go and the value is one empty list again.
    container.notifier(selectedWorkspaceIdProvider)->set(std::nullopt);
    ASSERT_TRUE(waitUntil([&] {
        const auto v = container.read(workspaceRepositoriesProvider);
        return v.hasData() && v.requireValue().isEmpty();
    }));
    EXPECT_EQ(database->activeWatchCount(), 0);
}
