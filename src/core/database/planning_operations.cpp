// Named operations on the planning tables: planning repositories, milestones, issue references,
// velocity snapshots and slippage risks.
#include "core/database/database.h"

#include <algorithm>
#include <iterator>

namespace kestrune {

namespace {

// One read of the rows of each `AppDatabase::idsPerRead` of the ids, a repeated id read once.
std::vector<Query> readsOfMilestones(const ColumnInfo& milestoneColumn, QStringList ids)
{
    // Done before the split: an id repeated in two reads would return its rows twice.
    ids.removeDuplicates();
    std::vector<Query> reads;
    // With idsPerRead at 2 and three ids, from = 0 takes two ids and from = 2 the last one. An
    // empty list makes no reads at all, so rowsOfReads then returns no rows without touching the
    // database.
    for (qsizetype from = 0; from < ids.size(); from += AppDatabase::idsPerRead) {
        std::vector<SqlValue> values;
        const qsizetype to = std::min(ids.size(), from + AppDatabase::idsPerRead);
        values.reserve(static_cast<std::size_t>(to - from));
        for (qsizetype i = from; i < to; ++i)
            values.emplace_back(ids[i]);
        Query read;
        read.whereIn(milestoneColumn, std::move(values));
        reads.push_back(std::move(read));
    }
    return reads;
}

// The rows of the reads, one read after another. The table descriptor belongs to the database,
// which outlives its reads.
template <typename Table>
QCoro::Task<std::vector<typename Table::Row>> rowsOfReads(AppDatabase& database, const Table& table,
                                                          std::vector<Query> reads)
{
    std::vector<typename Table::Row> rows;
    for (Query& read : reads) {
        // Each read is awaited before the next starts, so the rows come in the order of the reads
        // and any sorting holds only inside one read.
        std::vector<typename Table::Row> some = co_await database.selectRows(table, std::move(read));
        // The first rows found are taken over as a whole vector; with a single read, nothing is
        // moved row by row.
        if (rows.empty())
            rows = std::move(some);
        else
            std::move(some.begin(), some.end(), std::back_inserter(rows));
    }
    co_return rows;
}

}  // namespace

// Not a coroutine itself: it hands back the task that upsertInto makes, so no frame of its own has
// to keep the companion alive.
QCoro::Task<qint64> AppDatabase::upsertVelocitySnapshot(VelocitySnapshotsCompanion companion)
{
    return upsertInto(velocitySnapshots(), std::move(companion));
}

QCoro::Task<std::vector<VelocitySnapshot>>
AppDatabase::getVelocitySnapshotsByPlanningRepo(const QString& planningRepoId)
{
    const auto& t = velocitySnapshots();
    return selectRows(t,
                      Query().where(t.planningRepoId(), planningRepoId).orderBy(t.startDate(), SortOrder::Ascending));
}

Stream<std::vector<VelocitySnapshot>> AppDatabase::watchVelocitySnapshotsByPlanningRepo(const QString& planningRepoId)
{
    const auto& t = velocitySnapshots();
    // The condition and order are those of getVelocitySnapshotsByPlanningRepo; change both
    // together, or a watcher and a one-time read will show different lists.
    return watchRows(t, Query().where(t.planningRepoId(), planningRepoId).orderBy(t.startDate(), SortOrder::Ascending));
}

QCoro::Task<std::vector<SlippageRisk>> AppDatabase::getSlippageRisksByMilestone(const QString& milestoneId)
{
    const auto& t = slippageRisks();
    // The severity column holds value names, so this is text order.
    return selectRows(t, Query().where(t.milestoneId(), milestoneId).orderBy(t.severity(), SortOrder::Ascending));
}

QCoro::Task<std::vector<SlippageRisk>> AppDatabase::getSlippageRisksByMilestones(QStringList milestoneIds)
{
    const auto& t = slippageRisks();
    std::vector<Query> reads = readsOfMilestones(t.milestoneId(), std::move(milestoneIds));
    // Every read gets its own sort. When the ids need two reads, the second read's risks follow
    // all of the first's, whatever their severity.
    for (Query& read : reads)
        read.orderBy(t.severity(), SortOrder::Ascending);
    return rowsOfReads(*this, t, std::move(reads));
}

QCoro::Task<> AppDatabase::upsertSlippageRisks(std::vector<SlippageRisksCompanion> companions)
{
    return upsertAll(slippageRisks(), std::move(companions));
}

QCoro::Task<qint64> AppDatabase::deleteSlippageRisksByMilestone(const QString& milestoneId)
{
    const auto& t = slippageRisks();
    // Takes away the milestone's risks only; the milestone row itself is not touched.
    return deleteWhere(t, Filter().equals(t.milestoneId(), milestoneId));
}

QCoro::Task<qint64> AppDatabase::upsertSlippageRisk(SlippageRisksCompanion companion)
{
    return upsertInto(slippageRisks(), std::move(companion));
}

QCoro::Task<> AppDatabase::replaceSlippageRisksByMilestone(const QString& milestoneId,
                                                           std::vector<SlippageRisksCompanion> companions)
{
    const auto& t = slippageRisks();
    // Removal and new rows go to replaceWhere as one operation. Calling
    // deleteSlippageRisksByMilestone and then upsertSlippageRisks would be two separate tasks,
    // with room for other work between them.
    return replaceWhere(t, Filter().equals(t.milestoneId(), milestoneId), std::move(companions));
}

QCoro::Task<qint64> AppDatabase::insertPlanningRepository(PlanningRepositoriesCompanion companion)
{
    return insertInto(planningRepositories(), std::move(companion));
}

QCoro::Task<std::optional<PlanningRepository>> AppDatabase::getPlanningRepositoryByWorkspace(const QString& workspaceId)
{
    const auto& t = planningRepositories();
    // A single-or-null read fails with StateError when more than one row matches, so this counts
    // on a workspace having at most one planning repository. No match gives an empty optional.
    return selectSingleOrNull(t, Query().where(t.workspaceId(), workspaceId));
}

Stream<std::optional<PlanningRepository>> AppDatabase::watchPlanningRepositoryByWorkspace(const QString& workspaceId)
{
    const auto& t = planningRepositories();
    return watchSingleOrNull(t, Query().where(t.workspaceId(), workspaceId));
}

QCoro::Task<std::optional<PlanningRepository>> AppDatabase::getPlanningRepoById(const QString& id)
{
    const auto& t = planningRepositories();
    return selectSingleOrNull(t, Query().where(t.id(), id));
}

QCoro::Task<qint64> AppDatabase::updatePlanningRepositoryProject(const QString& id,
                                                                 const std::optional<QString>& projectId)
{
    const auto& t = planningRepositories();
    // Only projectId is named, so the other slots keep their defaults. An empty projectId is still
    // handed over as the slot's value.
    auto companion = PlanningRepositoriesCompanion{.projectId = projectId};
    return updateWhere(t, std::move(companion), Filter().equals(t.id(), id));
}

QCoro::Task<qint64> AppDatabase::deletePlanningRepositoryWithData(const QString& planningRepoId)
{
    // The caller's reference may not outlive the first suspension.
    const QString id = planningRepoId;
    // Issue references and risks are matched by milestone id, not by repository id, so the
    // milestones must be read while they still exist.
    const std::vector<Milestone> stored = co_await getMilestonesByPlanningRepo(id);
    const auto& references = issueReferences();
    const auto& risks = slippageRisks();
    const auto& rows = milestones();
    const auto& velocity = velocitySnapshots();
    const auto& capacity = capacitySnapshots();
    const auto& repositories = planningRepositories();
    // The two lists run in parallel: each statement is pushed together with the table it changes,
    // because the results are later matched to table names by position. Two milestones give 2 * 2
    // + 4 = 8 statements and 8 names.
    std::vector<SqlStatement> statements;
    QStringList tables;
    for (const Milestone& milestone : stored) {
        statements.push_back(
            deleteStatement(references.info(), Filter().equals(references.milestoneId(), milestone.id)));
        tables << references.actualTableName();
        statements.push_back(deleteStatement(risks.info(), Filter().equals(risks.milestoneId(), milestone.id)));
        tables << risks.actualTableName();
    }
    // Rows that name a milestone are deleted above, before the milestones themselves; rows that
    // name the repository go before the repository.
    statements.push_back(deleteStatement(rows.info(), Filter().equals(rows.planningRepoId(), id)));
    tables << rows.actualTableName();
    statements.push_back(deleteStatement(velocity.info(), Filter().equals(velocity.planningRepoId(), id)));
    tables << velocity.actualTableName();
    statements.push_back(deleteStatement(capacity.info(), Filter().equals(capacity.planningRepoId(), id)));
    tables << capacity.actualTableName();
    // Has to stay the last statement, since the return value is read from the last result.
    statements.push_back(deleteStatement(repositories.info(), Filter().equals(repositories.id(), id)));
    tables << repositories.actualTableName();
    const std::vector<StatementResult> results = co_await executor().runInTransaction(std::move(statements));
    QStringList changed;
    // A table stands in the list once per milestone, so contains() keeps its name from being
    // reported twice. Tables where nothing was deleted are left out, which spares their watchers a
    // needless read.
    for (std::size_t i = 0; i < results.size() && i < static_cast<std::size_t>(tables.size()); ++i) {
        const QString& table = tables[static_cast<qsizetype>(i)];
        if (results[i].changes > 0 && !changed.contains(table))
            changed << table;
    }
    if (!changed.isEmpty())
        notifyTables(changed);
    // Counts repository rows only, not the dependent rows. It is 0 when no repository had this id,
    // even if other rows were deleted.
    co_return results.empty() ? 0 : results.back().changes;
}

QCoro::Task<qint64> AppDatabase::upsertMilestone(MilestonesCompanion companion)
{
    return upsertInto(milestones(), std::move(companion));
}

QCoro::Task<std::vector<Milestone>> AppDatabase::getMilestonesByPlanningRepo(const QString& planningRepoId)
{
    const auto& t = milestones();
    // No NULLS clause: SQLite puts milestones without a commit date first.
    return selectRows(t,
                      Query().where(t.planningRepoId(), planningRepoId).orderBy(t.commitDate(), SortOrder::Ascending));
}

Stream<std::vector<Milestone>> AppDatabase::watchMilestonesByPlanningRepo(const QString& planningRepoId)
{
    const auto& t = milestones();
    // Same condition and order as getMilestonesByPlanningRepo, with undated milestones first here
    // too.
    return watchRows(t,
                     Query().where(t.planningRepoId(), planningRepoId).orderBy(t.commitDate(), SortOrder::Ascending));
}

QCoro::Task<std::optional<Milestone>> AppDatabase::getMilestoneById(const QString& id)
{
    const auto& t = milestones();
    return selectSingleOrNull(t, Query().where(t.id(), id));
}

QCoro::Task<qint64> AppDatabase::deleteMilestone(const QString& id)
{
    const auto& t = milestones();
    // Deletes just the milestone row; deleteMilestoneWithRelations also takes its issue references
    // and risks.
    return deleteWhere(t, Filter().equals(t.id(), id));
}

QCoro::Task<qint64> AppDatabase::deleteMilestoneWithRelations(const QString& id)
{
    // The id is not used after the co_await below, so no copy is taken here. A use added after it
    // would need one, as in deletePlanningRepositoryWithData.
    const auto& references = issueReferences();
    const auto& risks = slippageRisks();
    const auto& rows = milestones();
    // Must keep the order of the three statements below, as result i is reported under name i. The
    // names stand for different tables, so no check for repeats is needed.
    const QStringList tables{references.actualTableName(), risks.actualTableName(), rows.actualTableName()};
    std::vector<SqlStatement> statements;
    statements.push_back(deleteStatement(references.info(), Filter().equals(references.milestoneId(), id)));
    statements.push_back(deleteStatement(risks.info(), Filter().equals(risks.milestoneId(), id)));
    statements.push_back(deleteStatement(rows.info(), Filter().equals(rows.id(), id)));
    const std::vector<StatementResult> results = co_await executor().runInTransaction(std::move(statements));
    QStringList changed;
    for (std::size_t i = 0; i < results.size() && i < static_cast<std::size_t>(tables.size()); ++i) {
        if (results[i].changes > 0)
            changed << tables[static_cast<qsizetype>(i)];
    }
    if (!changed.isEmpty())
        notifyTables(changed);
    // Index 2 is the milestone's own delete; references and risks are not counted.
    co_return results.size() == 3 ? results[2].changes : 0;
}

QCoro::Task<std::vector<IssueReference>> AppDatabase::getIssueReferencesByMilestone(const QString& milestoneId)
{
    const auto& t = issueReferences();
    // No order is asked for, so callers must not rely on the order of the rows.
    return selectRows(t, Query().where(t.milestoneId(), milestoneId));
}

QCoro::Task<std::vector<IssueReference>> AppDatabase::getIssueReferencesByMilestones(QStringList milestoneIds)
{
    const auto& t = issueReferences();
    // The rows of all milestones come back in one flat list; callers tell them apart by milestone
    // id.
    return rowsOfReads(*this, t, readsOfMilestones(t.milestoneId(), std::move(milestoneIds)));
}

QCoro::Task<> AppDatabase::upsertIssueReferences(std::vector<IssueReferencesCompanion> companions)
{
    return upsertAll(issueReferences(), std::move(companions));
}

QCoro::Task<qint64> AppDatabase::deleteIssueReferencesByMilestone(const QString& milestoneId)
{
    const auto& t = issueReferences();
    return deleteWhere(t, Filter().equals(t.milestoneId(), milestoneId));
}

QCoro::Task<qint64> AppDatabase::upsertIssueReference(IssueReferencesCompanion companion)
{
    return upsertInto(issueReferences(), std::move(companion));
}

QCoro::Task<> AppDatabase::replaceIssueReferencesByMilestone(const QString& milestoneId,
                                                             std::vector<IssueReferencesCompanion> companions,
                                                             QHash<QString, QString> movedActivities)
{
    const auto& references = issueReferences();
    const auto& activities = issueActivities();
    // All companions are checked before any statement is built or run, so one that is refused
    // leaves the stored references and activities as they were.
    for (const IssueReferencesCompanion& companion : companions)
        ensureIntegrity(references, companion, true);

    // Each planning sync gives a milestone's references new ids: the activities recorded under the
    // ids that go away would otherwise stay behind, unreachable, one more copy per sync. They are
    // deleted in the same transaction, before the references they name are.
    const QString referenceId = quoteIdentifier(activities.issueReferenceId().sqlName);
    const QString milestoneReferences =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(quoteIdentifier(references.id().sqlName), quoteIdentifier(references.actualTableName()),
                 quoteIdentifier(references.milestoneId().sqlName));
    // With two kept ids a and b, the finished text ends in "IN (SELECT ... WHERE ... = ?) AND ...
    // NOT IN (?, ?)", bound to the milestone id, a and b.
    QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                      .arg(quoteIdentifier(activities.actualTableName()), referenceId, milestoneReferences);
    // Values are bound by position, so the milestone id, used in the inner SELECT, must come
    // before the kept ids.
    std::vector<SqlValue> arguments{SqlValue(milestoneId)};
    QStringList kept;
    for (const IssueReferencesCompanion& companion : companions) {
        // A companion without an id cannot name a stored reference, so it protects no activities.
        if (companion.id.present()) {
            kept << QStringLiteral("?");
            arguments.emplace_back(companion.id.value());
        }
    }
    // With no kept ids the condition is left out, and the activities of all the milestone's
    // current references are deleted.
    if (!kept.isEmpty())
        sql += QStringLiteral(" AND %1 NOT IN (%2)").arg(referenceId, kept.join(QStringLiteral(", ")));

    SqlBatch statements;
    // First the activities that go over to a new reference: they then name a kept id.
    const QString moveActivities = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                                       .arg(quoteIdentifier(activities.actualTableName()), referenceId);
    // The map goes from new id to old id: the key is what gets written and the value is what is
    // searched for. Run after the delete, these updates would find their activities already gone.
    for (auto it = movedActivities.constBegin(); it != movedActivities.constEnd(); ++it)
        statements.add(SqlStatement(moveActivities, {SqlValue(it.key()), SqlValue(it.value())}));
    // Counted in runs of the batch, not in map entries, because the results are split at this
    // position. With 2 runs of moves, results 0 and 1 are moves, 2 is the activity delete, 3 the
    // reference delete and the rest upserts.
    const std::size_t moves = statements.runs().size();
    statements.add(SqlStatement(std::move(sql), std::move(arguments)));
    // Removes kept references as well; the upserts that follow write them again. It comes after
    // the activity delete, whose inner SELECT needs the old rows to find their ids.
    statements.add(deleteStatement(references.info(), Filter().equals(references.milestoneId(), milestoneId)));
    addUpserts(references, companions, checkUpserts(references, companions), statements);
    const QString activityTable = activities.actualTableName();
    const QString referenceTable = references.actualTableName();
    // A coroutine's parameters live until it ends, so the companions are freed before the wait.
    // The swap also gives back the vector's memory, which clear() would keep. Nothing below may
    // read them.
    std::vector<IssueReferencesCompanion>().swap(companions);

    const std::vector<qint64> results = co_await executor().runBatch(std::move(statements));
    QStringList changed;
    qint64 activityChanges = 0;
    // The bound includes the position `moves` itself, which is the activity delete. With no moves,
    // only result 0 is added.
    for (std::size_t i = 0; i <= moves && i < results.size(); ++i)
        activityChanges += results[i];
    if (activityChanges > 0)
        changed << activityTable;
    qint64 referenceChanges = 0;
    // Sums the reference delete and the upserts, so replacing some references with an empty list
    // still notifies the reference table.
    for (std::size_t i = moves + 1; i < results.size(); ++i)
        referenceChanges += results[i];
    if (referenceChanges > 0)
        changed << referenceTable;
    // Sent once for both tables and only after the batch has finished, so watchers that read again
    // find the new state.
    if (!changed.isEmpty())
        notifyTables(changed);
}

}  // namespace kestrune
