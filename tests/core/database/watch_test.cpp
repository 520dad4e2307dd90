// Watch queries: when they deliver, when they stay silent, how listeners share them, bursts of
// writes (one run for the writes of one turn or of one held step), error events, and when a query
// leaves the store.
#include "db_fixtures.h"
#include "support/held_lock.h"
#include "support/statement_log.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

using namespace kestrune;
using namespace kestrune::test;

namespace {

QStringList workspaceIds(const std::vector<Workspace>& rows)
{
    return fieldOf(rows, &Workspace::id, true);
}

}  // namespace

TEST(Watch, DeliversAfterTypedWritesOnlyAndCatchesUpAtTheNextWrite)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    Recorder<std::vector<Workspace>> watch(db.watchAllWorkspaces());
    ASSERT_TRUE(watch.waitFor(1));
    EXPECT_TRUE(watch.lastData().empty());

    run(db.insertWorkspace(workspaceRow("w1")));
    ASSERT_TRUE(watch.waitFor(2));
    run(db.insertWorkspace(workspaceRow("w2")));
    ASSERT_TRUE(watch.waitFor(3));
    EXPECT_EQ(workspaceIds(watch.lastData()), QStringList({"w1", "w2"}));

    // Silent: a raw statement, a whole-row update of a missing row, a partial update and a delete
    // that match nothing, and a write to another table.
    run(db.runRaw("DELETE FROM workspaces WHERE id = ?", {QString("w1")}));
    EXPECT_FALSE(run(db.updateWorkspace(workspaceRow("missing"))));
    auto rename = WorkspacesCompanion{.name = QString("Renamed")};
    EXPECT_EQ(run(db.updateWhere(db.workspaces(), rename, Filter().equals(db.workspaces().id(), QString("none")))), 0);
    EXPECT_EQ(run(db.deleteWhere(db.workspaces(), Filter().equals(db.workspaces().id(), QString("none")))), 0);
    run(db.insertInsight(insightRow("i1", "w2", 3)));
    drain(db);
    EXPECT_EQ(watch.count(), 3u);

    // The next write through the database makes the raw delete visible too.
    run(db.insertWorkspace(workspaceRow("w3")));
    ASSERT_TRUE(watch.waitFor(4));
    EXPECT_EQ(workspaceIds(watch.lastData()), QStringList({"w2", "w3"}));

    // An update of an existing row delivers even when it writes the stored values again.
    EXPECT_TRUE(run(db.updateWorkspace(workspaceRow("w3"))));
    ASSERT_TRUE(watch.waitFor(5));
    drain(db);
    EXPECT_EQ(watch.count(), 5u);
}

TEST(Watch, ListenersOfTheSameQueryShareItAndANewcomerGetsTheLastResultAtOnce)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    run(db.insertRepository(repositoryRow("r1", "w1")));
    run(db.insertRepository(repositoryRow("r2", "w2")));

    Recorder<std::vector<Repository>> first(db.watchRepositoriesByWorkspace("w1"));
    ASSERT_TRUE(first.waitFor(1));
    EXPECT_EQ(db.activeWatchCount(), 1);

    // A second stream of the same SQL text and values: the last result arrives inside listen().
    Recorder<std::vector<Repository>> second(db.watchRepositoriesByWorkspace("w1"));
    ASSERT_EQ(second.count(), 1u);
    EXPECT_EQ(fieldOf(second.lastData(), &Repository::id), QStringList({"r1"}));
    EXPECT_EQ(db.activeWatchCount(), 1);
    drain(db);
    EXPECT_EQ(first.count(), 1u) << "the newcomer must not have made the query run again";

    // Other bound values are another query.
    Recorder<std::vector<Repository>> other(db.watchRepositoriesByWorkspace("w2"));
    ASSERT_TRUE(other.waitFor(1));
    EXPECT_EQ(fieldOf(other.lastData(), &Repository::id), QStringList({"r2"}));
    EXPECT_EQ(db.activeWatchCount(), 2);

    // One write to the table runs every query on it once; each listener gets that one result.
    run(db.insertRepository(repositoryRow("r3", "w1")));
    ASSERT_TRUE(first.waitFor(2));
    ASSERT_TRUE(second.waitFor(2));
    ASSERT_TRUE(other.waitFor(2));
    drain(db);
    EXPECT_EQ(first.count(), 2u);
    EXPECT_EQ(second.count(), 2u);
    EXPECT_EQ(fieldOf(second.lastData(), &Repository::id, true), QStringList({"r1", "r3"}));

    // The query leaves the store with its last listener.
    first.cancel();
    EXPECT_EQ(db.activeWatchCount(), 2);
    second.cancel();
    EXPECT_EQ(db.activeWatchCount(), 1);
    other.cancel();
    EXPECT_EQ(db.activeWatchCount(), 0);
}

TEST(Watch, AStreamListenedToAgainRunsAnewInsteadOfReplayingWhatItMissed)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    const Stream<std::vector<Workspace>> stream = db.watchAllWorkspaces();
    {
        Recorder<std::vector<Workspace>> before(stream);
        ASSERT_TRUE(before.waitFor(1));
    }
    EXPECT_EQ(db.activeWatchCount(), 0);
    // Nobody listens while this is written.
    run(db.insertWorkspace(workspaceRow("w1")));

    Recorder<std::vector<Workspace>> after(stream);
    EXPECT_EQ(after.count(), 0u) << "a result from before the write must not be replayed";
    ASSERT_TRUE(after.waitFor(1));
    EXPECT_EQ(workspaceIds(after.lastData()), QStringList({"w1"}));
    // The same query is found again by a new call while this stream is listened to.
    Recorder<std::vector<Workspace>> shared(db.watchAllWorkspaces());
    EXPECT_EQ(shared.count(), 1u);
    EXPECT_EQ(db.activeWatchCount(), 1);
}

TEST(Watch, ABurstOfWritesEndsWithTheResultAfterTheLast)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    Recorder<std::vector<Workspace>> watch(db.watchAllWorkspaces());
    ASSERT_TRUE(watch.waitFor(1));

    // Issued without waiting: every write is queued before the watch runs again, and that one run
    // reads what the last of them wrote.
    std::vector<QCoro::Task<qint64>> writes;
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        const QString id = QString("w%1").arg(i, 2, 10, QChar('0'));
        expected << id;
        writes.push_back(db.insertWorkspace(workspaceRow(id)));
    }
    for (auto& write : writes)
        run(std::move(write));
    ASSERT_TRUE(watch.waitFor(2));
    drain(db);
    EXPECT_EQ(watch.count(), 2u) << "abandoned runs must not deliver";
    EXPECT_EQ(workspaceIds(watch.lastData()), expected);
}

TEST(Watch, TheWritesOfOneTurnOrOfOneHeldStepRunAWatchOnce)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    Recorder<std::vector<Workspace>> watch(db.watchAllWorkspaces());
    ASSERT_TRUE(watch.waitFor(1));
    test::StatementLog log(db);

    // Issued in one turn, not awaited.
    std::vector<QCoro::Task<qint64>> writes;
    for (const char* id : {"w1", "w2", "w3", "w4", "w5"})
        writes.push_back(db.insertWorkspace(workspaceRow(id)));
    for (auto& write : writes)
        run(std::move(write));
    ASSERT_TRUE(watch.waitFor(2));
    drain(db);
    EXPECT_EQ(watch.count(), 2u);
    EXPECT_EQ(log.readsOf("workspaces"), 1);
    EXPECT_EQ(workspaceIds(watch.lastData()), QStringList({"w1", "w2", "w3", "w4", "w5"}));

    // Awaited one after another inside a hold: one run once it is released, after the last.
    log.clear();
    {
        const AppDatabase::WatchHold hold = db.holdWatches();
        for (const char* id : {"w6", "w7", "w8"})
            run(db.insertWorkspace(workspaceRow(id)));
        EXPECT_TRUE(run(db.updateWorkspace(workspaceRow("w1"))));
        drain(db);
        EXPECT_EQ(watch.count(), 2u) << "nothing runs while the step holds the watches";
    }
    ASSERT_TRUE(watch.waitFor(3));
    drain(db);
    EXPECT_EQ(watch.count(), 3u);
    EXPECT_EQ(log.readsOf("workspaces"), 1);
    EXPECT_EQ(workspaceIds(watch.lastData()).size(), 8);
}

TEST(Watch, AnUpdateOfRowsInPlaceReadsOnlyThoseRowsAndDeliversWhatAWholeRunWould)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    for (const char* id : {"r1", "r2", "r3", "r4"})
        run(db.insertRepository(repositoryRow(id, "w1")));
    run(db.insertRepository(repositoryRow("x1", "w2")));
    const auto& t = db.repositories();
    const Query listed = Query().where(t.workspaceId(), QString("w1")).leaveOut(t.rawMetadata());
    Recorder<std::vector<Repository>> list(db.watchRepositoryListByWorkspace("w1"));
    ASSERT_TRUE(list.waitFor(1));
    test::StatementLog log(db);

    const auto update = [&db](const char* id, const char* workspace, const char* status) {
        RepositoriesCompanion row = repositoryRow(id, workspace);
        row.syncStatus = QString(status);
        return db.updateRepository(std::move(row));
    };
    struct Case {
        const char* name;
        std::function<void()> write;
        int reads;   // of the repositories, by the watch
        bool patch;  // each of them reads only the changed rows
    };
    const Case cases[] = {
        {"one row changed", [&] { EXPECT_TRUE(run(update("r2", "w1", "syncing"))); }, 1, true},
        {"several rows, one of them twice, in one held step",
         [&] {
             const AppDatabase::WatchHold hold = db.holdWatches();
             for (const char* id : {"r3", "r1", "r3"})
                 EXPECT_TRUE(run(update(id, "w1", "synced")));
         },
         1, true},
        {"a burst issued without waiting",
         [&] {
             std::vector<QCoro::Task<bool>> writes;
             for (const char* id : {"r1", "r2", "r3", "r4", "r2"})
                 writes.push_back(update(id, "w1", "error"));
             for (auto& write : writes)
                 EXPECT_TRUE(run(std::move(write)));
         },
         -1, true},
        {"a row that leaves the list", [&] { EXPECT_TRUE(run(update("r4", "w2", "idle"))); }, 1, true},
        // Where it stands among the others is the file's to say: the whole list is read again.
        {"a row that comes into the list", [&] { EXPECT_TRUE(run(update("x1", "w1", "idle"))); }, 2, false},
        {"a new row", [&] { run(db.insertRepository(repositoryRow("r0", "w1"))); }, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        const std::size_t before = list.count();
        c.write();
        ASSERT_TRUE(list.waitFor(before + 1));
        drain(db);
        EXPECT_EQ(list.count(), before + 1) << "one delivery for the writes";
        EXPECT_EQ(list.lastData(), run(db.selectRows(t, listed)));
        const QStringList reads = log.texts().filter(QRegularExpression("^SELECT .* FROM \"repositories\""));
        // The last read is the comparison's.
        if (c.reads >= 0) {
            EXPECT_EQ(reads.size() - 1, c.reads) << reads.join('\n').toStdString();
        }
        for (int i = 0; c.patch && i + 1 < reads.size(); ++i) {
            EXPECT_TRUE(reads[i].contains(" IN (")) << reads[i].toStdString();
        }
    }
}

TEST(Watch, AnUpdateThatFailsOnAHeldFileLeavesTheListAsStoredAndTheNextOneIsLaidOver)
{
    TempDataFolder dataFolder;
    const BusyTimeout shortWait(std::chrono::milliseconds(50));
    AppDatabase db;
    for (const char* id : {"r1", "r2"})
        run(db.insertRepository(repositoryRow(id, "w1")));
    const auto& t = db.repositories();
    const Query listed = Query().where(t.workspaceId(), QString("w1")).leaveOut(t.rawMetadata());
    Recorder<std::vector<Repository>> list(db.watchRepositoryListByWorkspace("w1"));
    ASSERT_TRUE(list.waitFor(1));
    RepositoriesCompanion syncing = repositoryRow("r2", "w1");
    syncing.syncStatus = QString("syncing");

    // Another program holds the file: the update fails, and nothing is delivered for it.
    {
        HeldLock lock(dataFolder.filePath("kestrune.sqlite"), "BEGIN IMMEDIATE");
        EXPECT_THROW(run(db.updateRepository(syncing)), SqliteError);
        drain(db);
    }
    EXPECT_EQ(list.count(), 1u);
    EXPECT_EQ(list.lastData(), run(db.selectRows(t, listed)));

    // Once it lets go, the same update lands and the list follows it.
    EXPECT_TRUE(run(db.updateRepository(syncing)));
    ASSERT_TRUE(list.waitFor(2));
    EXPECT_EQ(list.lastData(), run(db.selectRows(t, listed)));
    EXPECT_EQ(list.lastData().at(1).syncStatus, "syncing");
}

TEST(Watch, TheRepositoryListLeavesTheStoredMetadataOut)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    RepositoriesCompanion row = repositoryRow("r1", "w1");
    row.rawMetadata = std::optional<QString>(QStringLiteral("{\"id\":7}"));
    row.lastParsedAt = std::optional<qint64>(1'700'000'000'000);
    run(db.insertRepository(std::move(row)));
    Recorder<std::vector<Repository>> full(db.watchRepositoriesByWorkspace("w1"));
    Recorder<std::vector<Repository>> list(db.watchRepositoryListByWorkspace("w1"));
    ASSERT_TRUE(full.waitFor(1));
    ASSERT_TRUE(list.waitFor(1));
    ASSERT_EQ(list.lastData().size(), 1u);
    EXPECT_EQ(full.lastData().front().rawMetadata, QString("{\"id\":7}"));
    EXPECT_EQ(list.lastData().front().rawMetadata, std::nullopt);
    Repository withoutMetadata = full.lastData().front();
    withoutMetadata.rawMetadata = std::nullopt;
    EXPECT_EQ(list.lastData().front(), withoutMetadata) << "every other column is read";

    // A column that may not be NULL cannot be left out.
    const auto& t = db.repositories();
    EXPECT_THROW(selectStatement(t.info(), Query().leaveOut(t.name())), DatabaseError);
}

TEST(Watch, ASingleOrNullWatchReportsTooManyRowsAndRecovers)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    Recorder<std::optional<PlanningRepository>> watch(db.watchPlanningRepositoryByWorkspace("w1"));
    ASSERT_TRUE(watch.waitFor(1));
    ASSERT_TRUE(watch.events()[0].data.has_value()) << "no row is a null value, not an error";
    EXPECT_FALSE(watch.events()[0].data->has_value());

    run(db.insertPlanningRepository(planningRepoRow("p1", "w1")));
    ASSERT_TRUE(watch.waitFor(2));
    ASSERT_TRUE(watch.lastData().has_value());
    EXPECT_EQ(watch.lastData()->id, "p1");

    run(db.insertPlanningRepository(planningRepoRow("p2", "w1")));
    ASSERT_TRUE(watch.waitFor(3));
    EXPECT_FALSE(watch.events()[2].data.has_value());
    EXPECT_EQ(watch.events()[2].error, "Expected exactly one element, but got 2");

    // The one-shot read fails; the reads by id do not.
    EXPECT_EQ(failureOf(db.getPlanningRepositoryByWorkspace("w1")), "Too many elements");
    EXPECT_THROW(run(db.getPlanningRepositoryByWorkspace("w1")), StateError);
    EXPECT_EQ(run(db.getPlanningRepoById("p1"))->id, "p1");
    EXPECT_EQ(run(db.getPlanningRepoById("p2"))->id, "p2");

    // The stream stayed open: once the rows are down to one, the row comes again.
    const auto& t = db.planningRepositories();
    EXPECT_EQ(run(db.deleteWhere(t, Filter().equals(t.id(), QString("p2")))), 1);
    ASSERT_TRUE(watch.waitFor(4));
    ASSERT_TRUE(watch.lastData().has_value());
    EXPECT_EQ(watch.lastData()->id, "p1");
    EXPECT_EQ(watch.lastData()->projectId, std::nullopt);

    // A project change delivers the row with it; one for a missing row delivers nothing.
    EXPECT_EQ(run(db.updatePlanningRepositoryProject("p1", QString("PVT_1"))), 1);
    ASSERT_TRUE(watch.waitFor(5));
    EXPECT_EQ(watch.lastData()->projectId, QString("PVT_1"));
    EXPECT_EQ(run(db.updatePlanningRepositoryProject("missing", QString("PVT_2"))), 0);
    drain(db);
    EXPECT_EQ(watch.count(), 5u);
}

TEST(Watch, AFailingRunIsAnErrorEventAndTheStreamStaysOpen)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    run(db.insertWorkspace(workspaceRow("w1")));
    Recorder<std::vector<Workspace>> watch(db.watchAllWorkspaces());
    ASSERT_TRUE(watch.waitFor(1));

    // A row that cannot be read (raw SQL can store text in an integer column).
    run(db.runRaw("INSERT INTO workspaces (id, name, created_at) VALUES ('bad', 'Bad', 'soon')"));
    run(db.insertWorkspace(workspaceRow("w2")));
    ASSERT_TRUE(watch.waitFor(2));
    EXPECT_FALSE(watch.events()[1].data.has_value());
    EXPECT_EQ(watch.events()[1].error,
              "Cannot read column \"created_at\" of table \"workspaces\": 'soon' is not an integer");

    // What the failed run was to read is in no result: an update of one row after it reads all.
    run(db.runRaw("DELETE FROM workspaces WHERE id = 'bad'"));
    EXPECT_TRUE(run(db.updateWorkspace(workspaceRow("w1"))));
    ASSERT_TRUE(watch.waitFor(3));
    EXPECT_EQ(workspaceIds(watch.lastData()), QStringList({"w1", "w2"}));
    run(db.insertWorkspace(workspaceRow("w3")));
    ASSERT_TRUE(watch.waitFor(4));
    EXPECT_EQ(workspaceIds(watch.lastData()), QStringList({"w1", "w2", "w3"}));
}

TEST(Watch, AWriteToOneTableRerunsOnlyTheWatchesOfThatTable)
{
    TempDataFolder dataFolder;
    AppDatabase db;
    Recorder<std::vector<Milestone>> milestones(db.watchMilestonesByPlanningRepo("p1"));
    Recorder<std::vector<VelocitySnapshot>> velocity(db.watchVelocitySnapshotsByPlanningRepo("p1"));
    Recorder<std::vector<Insight>> insights(db.watchInsightsByWorkspace("w1"));
    ASSERT_TRUE(milestones.waitFor(1));
    ASSERT_TRUE(velocity.waitFor(1));
    ASSERT_TRUE(insights.waitFor(1));

    // References and risks of a milestone are other tables than its row.
    run(db.upsertIssueReferences({referenceRow("ref1", "m1")}));
    run(db.upsertSlippageRisk(riskRow("risk1", "m1", "error")));
    drain(db);
    EXPECT_EQ(milestones.count(), 1u);
    EXPECT_EQ(velocity.count(), 1u);
    EXPECT_EQ(insights.count(), 1u);

    run(db.upsertMilestone(milestoneRow("m1", "p1")));
    ASSERT_TRUE(milestones.waitFor(2));
    EXPECT_EQ(fieldOf(milestones.lastData(), &Milestone::id), QStringList({"m1"}));

    // Dismissing an insight delivers the list without it; dismissing a missing one is silent.
    run(db.insertInsight(insightRow("i1", "w1", 2)));
    ASSERT_TRUE(insights.waitFor(2));
    EXPECT_EQ(run(db.dismissInsight("i1")), 1);
    ASSERT_TRUE(insights.waitFor(3));
    EXPECT_TRUE(insights.lastData().empty());
    EXPECT_EQ(run(db.dismissInsight("missing")), 0);
    drain(db);
    EXPECT_EQ(insights.count(), 3u);
    EXPECT_EQ(velocity.count(), 1u);
}

namespace {
QCoro::Task<> insertAndMark(AppDatabase& db, QString id, bool& finished)
{
    auto row = workspaceRow(id);
    co_await db.insertWorkspace(std::move(row));
    finished = true;
}
}  // namespace

TEST(Watch, WorkStillOnItsWayFinishesWhenTheDatabaseGoesAndNoWatchRunsAfterwards)
{
    TempDataFolder dataFolder;
    bool finished = false;
    {
        auto db = std::make_unique<AppDatabase>();
        Recorder<std::vector<Workspace>> watch(db->watchAllWorkspaces());
        ASSERT_TRUE(watch.waitFor(1));
        // Started and not awaited: its result is still on the way when the database goes.
        insertAndMark(*db, "w1", finished);
        EXPECT_FALSE(finished);
        db.reset();
        EXPECT_TRUE(finished) << "the caller of a queued write must not stay suspended";
        EXPECT_EQ(watch.count(), 1u);
    }
    AppDatabase reopened;
    EXPECT_TRUE(run(reopened.getWorkspaceById("w1")));
}
