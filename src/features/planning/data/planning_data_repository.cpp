/*
 * Translates planning data between database rows and domain entities. Reads map rows to entities,
 * joining each milestone with its issue references and slippage risks, and the stream and one-time
 * reads of milestones share that mapping. Writes build companions, settle their ids and hand them
 * to the database, where references and risks replace the milestone's earlier set as a whole. The
 * baseline methods are built on these reads and writes: they look for milestones whose commit day
 * has come and store their must-have totals once.
 */
#include "features/planning/data/planning_data_repository.h"

#include "features/planning/data/completed_stream.h"
#include "features/planning/domain/parse_warning.h"
#include "features/planning/domain/slippage_risk.h"
#include "features/rows/entity_rows.g.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/data/row_reading.h"
#include "platform/base/clock.h"
#include "platform/base/ids.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrune {

namespace {

// An absent instant stays absent, so it is not stored as 0, which would read back as 1 January
// 1970.
std::optional<qint64> msecsOf(const std::optional<QDateTime>& instant)
{
    if (!instant)
        return std::nullopt;
    return instant->toMSecsSinceEpoch();
}

// Local midnight of the instant's calendar day, as a date.
QDate localDay(const QDateTime& instant)
{
    // The conversion to local time has to come first, as the day depends on the zone: 23:30 UTC on
    // 1 May is already 2 May at UTC+2.
    return instant.toLocalTime().date();
}

}  // namespace

PlanningDataRepository::PlanningDataRepository(std::shared_ptr<AppDatabase> database, std::function<QString()> newId)
    : database_(std::move(database)), newId_(std::move(newId))
{
}

std::function<QString()> PlanningDataRepository::defaultNewId()
{
    return [] { return ids::newUuid(); };
}

QString PlanningDataRepository::idOrNew(const QString& id) const
{
    // An empty id marks a record that has not been stored yet. A given id is kept, so that other
    // rows that name it still match after a replacing write.
    return id.isEmpty() ? newId_() : id;
}

QCoro::Task<MilestoneEntity> PlanningDataRepository::_mapMilestoneWithRelations(std::shared_ptr<AppDatabase> database,
                                                                                Milestone row)
{
    // Meant for a single milestone, with one query for each relation; for lists,
    // _mapMilestonesWithRelations reads the relations of all milestones together.
    const std::vector<IssueReference> references = co_await database->getIssueReferencesByMilestone(row.id);
    const std::vector<SlippageRisk> risks = co_await database->getSlippageRisksByMilestone(row.id);
    co_return toMilestoneEntity(row, recordsOf(references, &toIssueReferenceEntity),
                                recordsOf(risks, &toSlippageRiskEntity));
}

QCoro::Task<QList<MilestoneEntity>>
PlanningDataRepository::_mapMilestonesWithRelations(std::shared_ptr<AppDatabase> database, std::vector<Milestone> rows)
{
    // The ids of all milestones go into two queries, so the number of queries stays at two however
    // many milestones there are.
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(rows.size()));
    for (const Milestone& row : rows)
        ids << row.id;
    // Both reads are queued before the first is awaited.
    QCoro::Task<std::vector<IssueReference>> referenceRead = database->getIssueReferencesByMilestones(ids);
    QCoro::Task<std::vector<SlippageRisk>> riskRead = database->getSlippageRisksByMilestones(ids);
    const std::vector<IssueReference> references = co_await std::move(referenceRead);
    const std::vector<SlippageRisk> risks = co_await std::move(riskRead);
    // Each milestone's rows keep the order they come in, which is that of its own read.
    QHash<QString, QList<IssueReferenceEntity>> referencesOf;
    // The rows of all milestones come mixed and are sorted into one list per milestone id; the
    // first row of an id creates its list.
    for (const IssueReference& reference : references)
        referencesOf[reference.milestoneId].append(toIssueReferenceEntity(reference));
    QHash<QString, QList<SlippageRiskEntity>> risksOf;
    for (const SlippageRisk& risk : risks)
        risksOf[risk.milestoneId].append(toSlippageRiskEntity(risk));
    QList<MilestoneEntity> milestones;
    milestones.reserve(static_cast<qsizetype>(rows.size()));
    // Walking the rows keeps their order. value() gives an empty list for an id without entries,
    // so a milestone with no references or risks still appears in the result.
    for (const Milestone& row : rows)
        milestones.append(toMilestoneEntity(row, referencesOf.value(row.id), risksOf.value(row.id)));
    co_return milestones;
}

// ---- reading

Stream<std::optional<PlanningRepositoryEntity>>
PlanningDataRepository::watchPlanningRepositoryByWorkspace(const QString& workspaceId)
{
    return mapStream<std::optional<PlanningRepositoryEntity>>(
        database_->watchPlanningRepositoryByWorkspace(workspaceId),
        [](const std::optional<PlanningRepository>& row) -> std::optional<PlanningRepositoryEntity> {
            // An absent row is passed on as an empty value, so a watcher can tell that the
            // workspace has no planning repository.
            if (!row)
                return std::nullopt;
            return toPlanningRepositoryEntity(*row);
        });
}

QCoro::Task<std::optional<PlanningRepositoryEntity>>
PlanningDataRepository::getPlanningRepositoryByWorkspace(QString workspaceId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::optional<PlanningRepository> row = co_await database->getPlanningRepositoryByWorkspace(workspaceId);
    if (!row)
        co_return std::nullopt;
    co_return toPlanningRepositoryEntity(*row);
}

Stream<QList<MilestoneEntity>> PlanningDataRepository::watchMilestonesByPlanningRepo(const QString& planningRepoId)
{
    std::shared_ptr<AppDatabase> database = database_;
    // The lambda holds the database itself and not this object, so milestones can still be
    // completed after the repository is released.
    std::function<QCoro::Task<QList<MilestoneEntity>>(std::vector<Milestone>)> complete =
        [database](std::vector<Milestone> rows) { return _mapMilestonesWithRelations(database, std::move(rows)); };
    return completedStream<QList<MilestoneEntity>, std::vector<Milestone>>(
        database->watchMilestonesByPlanningRepo(planningRepoId), std::move(complete));
}

QCoro::Task<QList<MilestoneEntity>> PlanningDataRepository::getMilestonesByPlanningRepo(QString planningRepoId)
{
    std::shared_ptr<AppDatabase> database = database_;
    std::vector<Milestone> rows = co_await database->getMilestonesByPlanningRepo(planningRepoId);
    co_return co_await _mapMilestonesWithRelations(database, std::move(rows));
}

QCoro::Task<std::optional<MilestoneEntity>> PlanningDataRepository::getMilestoneById(QString id)
{
    std::shared_ptr<AppDatabase> database = database_;
    std::optional<Milestone> row = co_await database->getMilestoneById(id);
    // Without a row there is nothing to join, so the relation queries are left out.
    if (!row)
        co_return std::nullopt;
    co_return co_await _mapMilestoneWithRelations(database, std::move(*row));
}

Stream<QList<VelocitySnapshotEntity>> PlanningDataRepository::watchVelocitySnapshots(const QString& planningRepoId)
{
    return mapStream<QList<VelocitySnapshotEntity>>(
        database_->watchVelocitySnapshotsByPlanningRepo(planningRepoId),
        [](const std::vector<VelocitySnapshot>& rows) { return recordsOf(rows, &toVelocitySnapshotEntity); });
}

QCoro::Task<QList<VelocitySnapshotEntity>> PlanningDataRepository::getVelocitySnapshots(QString planningRepoId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::vector<VelocitySnapshot> rows = co_await database->getVelocitySnapshotsByPlanningRepo(planningRepoId);
    co_return recordsOf(rows, &toVelocitySnapshotEntity);
}

// ---- writing

QCoro::Task<PlanningRepositoryEntity>
PlanningDataRepository::createPlanningRepository(QString fullName, QString owner, QString name, QString workspaceId)
{
    std::shared_ptr<AppDatabase> database = database_;
    // Drawn before the insert because the stored row and the returned entity must carry the same
    // id.
    const QString id = newId_();
    // The strings are copied into the companion, as they are moved into the returned entity later.
    // Moving them here would leave that entity with empty names.
    PlanningRepositoriesCompanion companion{
        .id = id,
        .workspaceId = workspaceId,
        .owner = std::optional<QString>(owner),
        .name = std::optional<QString>(name),
        .fullName = std::optional<QString>(fullName),
        .projectId = std::optional<QString>(),
        .repositoryId = std::optional<QString>(QString(QLatin1String(""))),
        .lastParsedAt = std::optional<qint64>(),
    };
    co_await database->insertPlanningRepository(std::move(companion));
    // Built from the arguments and not read back from the database. It is reached only when the
    // insert has succeeded, since a failure leaves through the await above.
    co_return PlanningRepositoryEntity({
        .id = id,
        .workspaceId = std::move(workspaceId),
        .owner = std::move(owner),
        .name = std::move(name),
        .fullName = std::move(fullName),
    });
}

QCoro::Task<> PlanningDataRepository::updatePlanningRepositoryProject(QString id, std::optional<QString> projectId)
{
    std::shared_ptr<AppDatabase> database = database_;
    co_await database->updatePlanningRepositoryProject(id, projectId);
}

QCoro::Task<> PlanningDataRepository::deletePlanningRepository(QString id)
{
    std::shared_ptr<AppDatabase> database = database_;
    co_await database->deletePlanningRepositoryWithData(id);
}

QCoro::Task<QString> PlanningDataRepository::upsertMilestone(
    std::optional<QString> id, QString planningRepoId, qint64 issueNumber, QString title,
    std::optional<QString> description, std::optional<QDateTime> manualStartDate, std::optional<QDateTime> commitDate,
    std::optional<QDateTime> targetDate, std::optional<QString> owner, MilestoneState state,
    QList<ParseWarning> parseWarnings, std::optional<qint64> initialMustCount, std::optional<qint64> initialMustPoints,
    std::optional<QDateTime> baselineCapturedAt)
{
    std::shared_ptr<AppDatabase> database = database_;
    // Only an absent id gets a new one; an empty text counts as given, unlike in idOrNew. The id
    // is returned so that the caller can store references and risks under it.
    const QString rowId = id ? *id : newId_();
    // These columns are written on each call, so a caller that changes one value has to pass the
    // current values of the others as well. The argument manualStartDate goes into the column
    // estimatedStartDate.
    MilestonesCompanion companion{
        .id = rowId,
        .planningRepoId = std::move(planningRepoId),
        .issueNumber = issueNumber,
        .title = std::move(title),
        .description = std::move(description),
        .estimatedStartDate = msecsOf(manualStartDate),
        .commitDate = msecsOf(commitDate),
        .targetDate = msecsOf(targetDate),
        .owner = std::move(owner),
        .state = state.name(),
        .parseWarnings = std::optional<QString>(ParseWarningsJson::write(parseWarnings)),
    };
    // Left out of the statement unless given: the update keeps what is stored, the insert takes
    // the column defaults.
    if (initialMustCount)
        companion.initialMustCount = *initialMustCount;
    // Each of the three baseline values is tested separately, so a count of 0 is still written
    // while an absent one leaves the column alone.
    if (initialMustPoints)
        companion.initialMustPoints = *initialMustPoints;
    if (baselineCapturedAt)
        companion.baselineCapturedAt = msecsOf(baselineCapturedAt);
    co_await database->upsertMilestone(std::move(companion));
    co_return rowId;
}

QCoro::Task<> PlanningDataRepository::upsertIssueReferences(QString milestoneId, QList<IssueReferenceEntity> references,
                                                            QHash<QString, QString> movedActivities)
{
    std::shared_ptr<AppDatabase> database = database_;
    std::vector<IssueReferencesCompanion> companions;
    companions.reserve(static_cast<std::size_t>(references.size()));
    // The list is the milestone's complete new set, because the call below replaces what is
    // stored. Passing only the changed references would lose the rest.
    for (const IssueReferenceEntity& reference : references) {
        IssueReferencesCompanion companion = toIssueReferencesCompanion(reference);
        companion.id = idOrNew(reference.id());
        // Set from the argument whatever the entity carries, so a reference copied from another
        // milestone ends up under this one.
        companion.milestoneId = milestoneId;
        companions.push_back(std::move(companion));
    }
    co_await database->replaceIssueReferencesByMilestone(milestoneId, std::move(companions),
                                                         std::move(movedActivities));
}

QCoro::Task<> PlanningDataRepository::upsertSlippageRisks(QString milestoneId, QList<SlippageRiskEntity> risks)
{
    std::shared_ptr<AppDatabase> database = database_;
    std::vector<SlippageRisksCompanion> companions;
    companions.reserve(static_cast<std::size_t>(risks.size()));
    // Works like the references: the list must be complete, an empty id gets a new one, and each
    // risk is put under the milestone given.
    for (const SlippageRiskEntity& risk : risks) {
        SlippageRisksCompanion companion = toSlippageRisksCompanion(risk);
        companion.id = idOrNew(risk.id());
        companion.milestoneId = milestoneId;
        companions.push_back(std::move(companion));
    }
    co_await database->replaceSlippageRisksByMilestone(milestoneId, std::move(companions));
}

QCoro::Task<> PlanningDataRepository::upsertVelocitySnapshot(VelocitySnapshotEntity snapshot)
{
    std::shared_ptr<AppDatabase> database = database_;
    VelocitySnapshotsCompanion companion = toVelocitySnapshotsCompanion(snapshot);
    // The id is settled before the write, so a snapshot that has one keeps it and one without gets
    // its own.
    companion.id = idOrNew(snapshot.id());
    co_await database->upsertVelocitySnapshot(std::move(companion));
}

QCoro::Task<> PlanningDataRepository::deleteMilestone(QString id)
{
    std::shared_ptr<AppDatabase> database = database_;
    co_await database->deleteMilestoneWithRelations(id);
}

// ---- baseline

QCoro::Task<> PlanningDataRepository::captureBaselinesIfNeeded(QString planningRepoId)
{
    // The loop below calls captureBaseline on this object after suspending, so the repository must
    // stay alive until the task ends.
    const QList<MilestoneEntity> milestones = co_await getMilestonesByPlanningRepo(planningRepoId);
    const QDate today = localDay(clock::now());
    for (const MilestoneEntity& milestone : milestones) {
        // A baseline is taken once, so a milestone that has one is passed over. Without a commit
        // date there is no day from which to take it.
        if (milestone.baselineCapturedAt() || !milestone.commitDate())
            continue;
        // With no must-have issues the baseline would be fixed at zero and not be taken again, so
        // such a milestone waits for a later call.
        const QList<IssueReferenceEntity> must = milestone.mustHave();
        if (must.isEmpty())
            continue;
        // Whole local days are compared, not instants. With a commit date of 10 May 18:00, a call
        // on 9 May skips the milestone and one on 10 May at 00:05 goes on.
        if (today < localDay(*milestone.commitDate()))
            continue;
        // One must-have with a known state is enough. If none has a state, nothing is captured and
        // a later call tries again.
        const bool anyResolved =
            std::any_of(must.begin(), must.end(), [](const IssueReferenceEntity& r) { return r.state().has_value(); });
        if (anyResolved)
            co_await captureBaseline(milestone.id());
    }
}

QCoro::Task<> PlanningDataRepository::captureBaseline(QString milestoneId)
{
    const std::optional<MilestoneEntity> milestone = co_await getMilestoneById(milestoneId);
    // The milestone is read afresh and tested again, because the caller's list may be old by now
    // and this method can also be called directly. A second capture would overwrite the first
    // totals.
    if (!milestone || milestone->baselineCapturedAt())
        co_return;
    const qint64 mustCount = milestone->mustHave().size();
    const qint64 mustPoints = milestone->mustPoints();
    const std::optional<QDateTime> capturedAt = clock::now();
    // The upsert writes the ordinary columns too, so the values just read are passed back
    // unchanged; leaving out the description or a date would clear it. Only the last three
    // arguments bring something new, and the capture time among them is what stops later captures.
    co_await upsertMilestone(milestone->id(), milestone->planningRepoId(), milestone->issueNumber(), milestone->title(),
                             milestone->description(), milestone->manualStartDate(), milestone->commitDate(),
                             milestone->targetDate(), milestone->owner(), milestone->state(),
                             milestone->parseWarnings(), mustCount, mustPoints, capturedAt);
}

}  // namespace kestrune
