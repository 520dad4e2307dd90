// Sync status and stages, per-repository progress and the workspace sync state with its counts.
#include "features/sync/domain/sync_status.h"

#include "support/fixed_clock.h"

#include <gtest/gtest.h>

using namespace kestrune;
using kestrune::test::localTime;
using nlohmann::ordered_json;

namespace {

// The name is derived from the id ("r1" gives "r1-name") and both counters are 0, so two entries
// made from the same id and stage have equal fields. The equality test further down relies on
// that.
SyncProgress progress(const QString& id, SyncStage stage)
{
    return SyncProgress({.repositoryId = id, .repositoryName = id + "-name", .stage = stage, .current = 0, .total = 0});
}

// Gives a state that is already syncing, with neither times nor an error set; tests that need
// those add them through copyWith.
WorkspaceSyncState stateWith(std::initializer_list<std::pair<QString, SyncStage>> stages)
{
    OrderedMap<QString, SyncProgress> map;
    // Entries go in one by one in the order of the list, and the tests that compare keys() expect
    // that order back.
    for (const auto& [id, stage] : stages)
        map.insert(id, progress(id, stage));
    return WorkspaceSyncState({.isSyncing = true, .repositoryProgress = map});
}

}  // namespace

TEST(SyncProgress, TextFormNamesEveryFieldInOrder)
{
    const SyncProgress queued(
        {.repositoryId = "r1", .repositoryName = "api", .stage = SyncStage::queued, .current = 0, .total = 0});
    // The text form puts no quotes around strings, writes the stage with its type name in front
    // and shows an absent error as null.
    EXPECT_EQ(queued.toString(), "SyncProgress(repositoryId: r1, repositoryName: api, stage: SyncStage.queued, "
                                 "current: 0, total: 0, error: null)");
    // Fields left out of the braces carry over from queued, so id, name and counters reappear
    // unchanged in the text below.
    const SyncProgress failed = queued.copyWith({.stage = SyncStage::failed, .error = "Exception: boom"});
    EXPECT_EQ(failed.toString(), "SyncProgress(repositoryId: r1, repositoryName: api, stage: SyncStage.failed, "
                                 "current: 0, total: 0, error: Exception: boom)");
}

TEST(SyncStage, NamesLabelsAndTextForms)
{
    struct Case {
        SyncStage stage;
        const char* name;
        const char* label;
    };
    // Rows stand in the order of values(), because the row number doubles as the expected index:
    // fetchingCommits is row 2 and must have index 2. A new stage needs its row at the matching
    // place.
    const Case cases[] = {
        {SyncStage::queued, "queued", "Queued"},
        {SyncStage::fetchingMetadata, "fetchingMetadata", "Fetching metadata"},
        {SyncStage::fetchingCommits, "fetchingCommits", "Fetching commits"},
        {SyncStage::fetchingBranches, "fetchingBranches", "Fetching branches"},
        {SyncStage::fetchingPullRequests, "fetchingPullRequests", "Fetching pull requests"},
        {SyncStage::fetchingContributors, "fetchingContributors", "Fetching contributors"},
        {SyncStage::calculatingScores, "calculatingScores", "Calculating scores"},
        {SyncStage::completed, "completed", "Completed"},
        {SyncStage::failed, "failed", "Failed"},
    };
    // This has to stop the test on a mismatch, since the loop uses the row number as an index into
    // values() and a shorter list would be read past its end. It also catches a stage added
    // without a row here.
    ASSERT_EQ(SyncStage::values().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(SyncStage::values()[static_cast<qsizetype>(i)], c.stage);
        EXPECT_EQ(c.stage.index(), static_cast<int>(i));
        EXPECT_EQ(c.stage.name(), c.name);
        EXPECT_EQ(c.stage.label(), c.label);
        EXPECT_EQ(c.stage.toString(), QStringLiteral("SyncStage.") + c.name);
        EXPECT_EQ(c.stage.toJson(), ordered_json(c.name));
        // Reading the name back must give the stage it came from, so name() and fromName() stay
        // inverse to one another.
        EXPECT_EQ(SyncStage::fromName(c.name), c.stage);
    }
}

TEST(SyncStatus, ReadingByNameFailsOrFallsBack)
{
    // The order is part of the check: the error messages below list the supported names in this
    // same order.
    EXPECT_EQ(SyncStatus::values(),
              (QList<SyncStatus>{SyncStatus::pending, SyncStatus::syncing, SyncStatus::synced, SyncStatus::error}));
    EXPECT_EQ(SyncStatus::fromName("synced"), SyncStatus::synced);
    EXPECT_EQ(SyncStatus(SyncStatus::error).toString(), "SyncStatus.error");

    try {
        SyncStatus::fromName("Synced");  // names compare exactly
        // Reached when nothing was thrown; without it a call that accepts the wrong name would let
        // the test pass in silence.
        FAIL() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "`Synced` is not one of the supported values: pending, syncing, synced, error");
    }
    try {
        // A JSON null gets a message of its own, which tells a missing value apart from an unknown
        // name.
        SyncStatus::fromJson(ordered_json(nullptr));
        FAIL() << "no error";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "A value must be provided. Supported values: pending, syncing, synced, error");
    }
    // 2 is the position of synced in values(), yet it is rejected: a status is read from JSON by
    // name, not by index.
    EXPECT_THROW(SyncStatus::fromJson(ordered_json(2)), ArgumentError);
    EXPECT_EQ(SyncStatus::fromJson(ordered_json("pending")), SyncStatus::pending);

    // An unknown name gives the fallback here, where fromName throws.
    EXPECT_EQ(SyncStatus::fromNameOr("archived", SyncStatus::pending), SyncStatus::pending);
    // A different fallback from the line above, so a fixed default of pending would be noticed.
    // The empty name counts as unknown.
    EXPECT_EQ(SyncStatus::fromNameOr("", SyncStatus::error), SyncStatus::error);
    // A known name wins over the fallback.
    EXPECT_EQ(SyncStatus::fromNameOr("syncing", SyncStatus::pending), SyncStatus::syncing);
}

TEST(WorkspaceSyncState, CountsCompletedEntriesOnly)
{
    struct Case {
        WorkspaceSyncState state;
        int total;
        int completed;
    };
    // Failed and unfinished entries count towards the total but not as completed: one completed,
    // one failed and one fetching give 3 and 1. The default state covers the empty map.
    const Case cases[] = {
        {WorkspaceSyncState(), 0, 0},
        {stateWith({{"r1", SyncStage::completed}, {"r2", SyncStage::failed}, {"r3", SyncStage::fetchingCommits}}), 3,
         1},
        {stateWith({{"r1", SyncStage::completed}, {"r2", SyncStage::completed}}), 2, 2},
        {stateWith({{"r1", SyncStage::queued}, {"r2", SyncStage::failed}}), 2, 0},
    };
    for (const Case& c : cases) {
        // The state's text goes into the failure message, since the rows carry no label of their
        // own.
        EXPECT_EQ(WorkspaceSyncStateExtension::totalCount(c.state), c.total) << c.state.toString().toStdString();
        EXPECT_EQ(WorkspaceSyncStateExtension::completedCount(c.state), c.completed)
            << c.state.toString().toStdString();
    }
}

TEST(WorkspaceSyncState, InitialStateIsEmpty)
{
    const WorkspaceSyncState initial;
    EXPECT_FALSE(initial.isSyncing());
    EXPECT_TRUE(initial.repositoryProgress().isEmpty());
    EXPECT_EQ(initial.lastSyncStarted(), std::nullopt);
    EXPECT_EQ(initial.lastSyncCompleted(), std::nullopt);
    EXPECT_EQ(initial.error(), std::nullopt);
    EXPECT_EQ(initial.toString(), "WorkspaceSyncState(isSyncing: false, repositoryProgress: {}, lastSyncStarted: null, "
                                  "lastSyncCompleted: null, error: null)");
}

TEST(WorkspaceSyncState, CopyWithKeepsTheMapAndTimesAndClearsOnExplicitNull)
{
    const QDateTime started = localTime(2024, 3, 15, 10);
    const QDateTime completed = localTime(2024, 3, 15, 10, 5);
    // stateWith sets no times, so they are added in a copy. isSyncing stays true from stateWith,
    // which gives the next copy something to change.
    const WorkspaceSyncState running = stateWith({{"r1", SyncStage::completed}, {"r2", SyncStage::fetchingBranches}})
                                           .copyWith({.lastSyncStarted = started, .lastSyncCompleted = completed});

    const WorkspaceSyncState stopped = running.copyWith({.isSyncing = false});
    EXPECT_FALSE(stopped.isSyncing());
    EXPECT_EQ(stopped.repositoryProgress(), running.repositoryProgress());
    EXPECT_EQ(stopped.repositoryProgress().keys(), (QList<QString>{"r1", "r2"}));
    EXPECT_EQ(stopped.lastSyncStarted(), started);
    EXPECT_EQ(stopped.lastSyncCompleted(), completed);

    // An explicit nullopt clears the field, while the copy above left the field out and kept its
    // value. The start time is not named here and must survive.
    const WorkspaceSyncState restarted = stopped.copyWith({.lastSyncCompleted = std::nullopt});
    EXPECT_EQ(restarted.lastSyncCompleted(), std::nullopt);
    EXPECT_EQ(restarted.lastSyncStarted(), started);
}

TEST(WorkspaceSyncState, ReplacingAnEntryKeepsItsPlace)
{
    const WorkspaceSyncState state =
        stateWith({{"r1", SyncStage::queued}, {"r2", SyncStage::queued}, {"r3", SyncStage::queued}});
    // The change is made on a separate map and handed to copyWith, which leaves the first state as
    // it was.
    OrderedMap<QString, SyncProgress> map = state.repositoryProgress();
    // Inserting under an existing key replaces the value where it stands: the keys stay r1, r2, r3
    // and do not become r1, r3, r2.
    map.insert("r2", progress("r2", SyncStage::completed));
    const WorkspaceSyncState next = state.copyWith({.repositoryProgress = map});

    EXPECT_EQ(next.repositoryProgress().keys(), (QList<QString>{"r1", "r2", "r3"}));
    EXPECT_EQ(next.repositoryProgress().find("r2")->stage(), SyncStage::completed);
    EXPECT_EQ(state.repositoryProgress().find("r2")->stage(), SyncStage::queued);  // the old state is untouched
    EXPECT_NE(next, state);
}

TEST(WorkspaceSyncState, EqualityComparesMapsByEntriesAndHashesAlike)
{
    const WorkspaceSyncState a = stateWith({{"r1", SyncStage::completed}, {"r2", SyncStage::failed}});
    // The same two entries as in a, inserted the other way round.
    const WorkspaceSyncState b = stateWith({{"r2", SyncStage::failed}, {"r1", SyncStage::completed}});
    EXPECT_EQ(a, b);
    // Equal values must hash alike or hashed containers would miss them, so the hash may not
    // depend on the order of the entries either.
    EXPECT_EQ(qHash(a), qHash(b));
    // The keys match those of a and one stage differs, so comparing keys alone would not be
    // enough.
    EXPECT_NE(a, stateWith({{"r1", SyncStage::completed}, {"r2", SyncStage::completed}}));
    EXPECT_NE(a, a.copyWith({.isSyncing = false}));
}
