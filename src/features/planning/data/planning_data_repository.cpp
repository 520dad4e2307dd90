#include "features/planning/data/planning_data_repository.h"

#include "features/planning/data/completed_stream.h"
#include "features/planning/domain/parse_warning.h"
#include "features/planning/domain/slippage_risk.h"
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

std::optional<qint64> msecsOf(const std::optional<QDateTime>& instant)
{
    if (!instant)
        return std::nullopt;
    return instant->toMSecsSinceEpoch();
}

// Local midnight of the instant's calendar day, as a date.
QDate localDay(const QDateTime& instant)
{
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
    return id.isEmpty() ? newId_() : id;
}

// ---- conversions

PlanningRepositoryEntity PlanningDataRepository::_mapPlanningRepository(const PlanningRepository& row)
{
    return PlanningRepositoryEntity({
        .id = row.id,
        .workspaceId = row.workspaceId,
        .owner = row.owner,
        .name = row.name,
        .fullName = row.fullName,
        .projectId = row.projectId,
        .repositoryId = row.repositoryId,
        .lastParsedAt = localTimeOf(row.lastParsedAt),
    });
}

MilestoneEntity PlanningDataRepository::_mapMilestone(const Milestone& row, QList<IssueReferenceEntity> references,
                                                      QList<SlippageRiskEntity> risks)
{
    return MilestoneEntity({
        .id = row.id,
        .planningRepoId = row.planningRepoId,
        .issueNumber = row.issueNumber,
        .title = row.title,
        .description = row.description,
        .manualStartDate = localTimeOf(row.estimatedStartDate),
        .commitDate = localTimeOf(row.commitDate),
        .targetDate = localTimeOf(row.targetDate),
        .owner = row.owner,
        .state = MilestoneState::fromNameOr(row.state, MilestoneState::active),
        .parseWarnings = ParseWarningsJson::read(row.parseWarnings),
        .issueReferences = std::move(references),
        .slippageRisks = std::move(risks),
        .initialMustCount = row.initialMustCount,
        .initialMustPoints = row.initialMustPoints,
        .baselineCapturedAt = localTimeOf(row.baselineCapturedAt),
    });
}

IssueReferenceEntity PlanningDataRepository::_mapIssueReference(const IssueReference& row)
{
    std::optional<IssueState> state;
    if (row.state)
        state = IssueState::fromNameOr(*row.state, IssueState::open);
    return IssueReferenceEntity({
        .id = row.id,
        .milestoneId = row.milestoneId,
        .section = IssueReferenceSection::fromNameOr(row.section, IssueReferenceSection::must),
        .repoOwner = row.repoOwner,
        .repoName = row.repoName,
        .issueNumber = row.issueNumber,
        .state = state,
        .title = row.title,
        .storyPoints = row.storyPoints,
        .isBlocked = row.isBlocked,
    });
}

SlippageRiskEntity PlanningDataRepository::_mapSlippageRisk(const SlippageRisk& row)
{
    return SlippageRiskEntity({
        .id = row.id,
        .milestoneId = row.milestoneId,
        .riskType = SlippageRiskType::fromNameOr(row.riskType, SlippageRiskType::pastDue),
        .severity = SlippageRiskSeverity::fromNameOr(row.severity, SlippageRiskSeverity::warning),
        .title = row.title,
        .explanation = row.explanation,
        .evidence = RiskEvidenceJson::read(row.evidence),
        .detectedAt = QDateTime::fromMSecsSinceEpoch(row.detectedAt),
    });
}

VelocitySnapshotEntity PlanningDataRepository::_mapVelocitySnapshot(const VelocitySnapshot& row)
{
    return VelocitySnapshotEntity({
        .id = row.id,
        .planningRepoId = row.planningRepoId,
        .iterationId = row.iterationId,
        .iterationName = row.iterationName,
        .startDate = QDateTime::fromMSecsSinceEpoch(row.startDate),
        .endDate = QDateTime::fromMSecsSinceEpoch(row.endDate),
        .plannedPoints = row.plannedPoints,
        .completedPoints = row.completedPoints,
        .velocity = row.velocity,
    });
}

QCoro::Task<MilestoneEntity> PlanningDataRepository::_mapMilestoneWithRelations(std::shared_ptr<AppDatabase> database,
                                                                                Milestone row)
{
    const std::vector<IssueReference> references = co_await database->getIssueReferencesByMilestone(row.id);
    const std::vector<SlippageRisk> risks = co_await database->getSlippageRisksByMilestone(row.id);
    co_return _mapMilestone(row, recordsOf(references, &PlanningDataRepository::_mapIssueReference),
                            recordsOf(risks, &PlanningDataRepository::_mapSlippageRisk));
}

QCoro::Task<QList<MilestoneEntity>> PlanningDataRepository::_mapMilestonesWithRelations(
    std::shared_ptr<AppDatabase> database, std::vector<Milestone> rows)
{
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
    for (const IssueReference& reference : references)
        referencesOf[reference.milestoneId].append(_mapIssueReference(reference));
    QHash<QString, QList<SlippageRiskEntity>> risksOf;
    for (const SlippageRisk& risk : risks)
        risksOf[risk.milestoneId].append(_mapSlippageRisk(risk));
    QList<MilestoneEntity> milestones;
    milestones.reserve(static_cast<qsizetype>(rows.size()));
    for (const Milestone& row : rows)
        milestones.append(_mapMilestone(row, referencesOf.value(row.id), risksOf.value(row.id)));
    co_return milestones;
}

// ---- reading

Stream<std::optional<PlanningRepositoryEntity>> PlanningDataRepository::watchPlanningRepositoryByWorkspace(
    const QString& workspaceId)
{
    return mapStream<std::optional<PlanningRepositoryEntity>>(
        database_->watchPlanningRepositoryByWorkspace(workspaceId),
        [](const std::optional<PlanningRepository>& row) -> std::optional<PlanningRepositoryEntity> {
            if (!row)
                return std::nullopt;
            return _mapPlanningRepository(*row);
        });
}

QCoro::Task<std::optional<PlanningRepositoryEntity>> PlanningDataRepository::getPlanningRepositoryByWorkspace(
    QString workspaceId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::optional<PlanningRepository> row = co_await database->getPlanningRepositoryByWorkspace(workspaceId);
    if (!row)
        co_return std::nullopt;
    co_return _mapPlanningRepository(*row);
}

Stream<QList<MilestoneEntity>> PlanningDataRepository::watchMilestonesByPlanningRepo(const QString& planningRepoId)
{
    std::shared_ptr<AppDatabase> database = database_;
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
    if (!row)
        co_return std::nullopt;
    co_return co_await _mapMilestoneWithRelations(database, std::move(*row));
}

Stream<QList<VelocitySnapshotEntity>> PlanningDataRepository::watchVelocitySnapshots(const QString& planningRepoId)
{
    return mapStream<QList<VelocitySnapshotEntity>>(
        database_->watchVelocitySnapshotsByPlanningRepo(planningRepoId), [](const std::vector<VelocitySnapshot>& rows) {
            return recordsOf(rows, &PlanningDataRepository::_mapVelocitySnapshot);
        });
}

QCoro::Task<QList<VelocitySnapshotEntity>> PlanningDataRepository::getVelocitySnapshots(QString planningRepoId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::vector<VelocitySnapshot> rows = co_await database->getVelocitySnapshotsByPlanningRepo(planningRepoId);
    co_return recordsOf(rows, &PlanningDataRepository::_mapVelocitySnapshot);
}

// ---- writing

QCoro::Task<PlanningRepositoryEntity> PlanningDataRepository::createPlanningRepository(QString fullName, QString owner,
                                                                                       QString name,
                                                                                       QString workspaceId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const QString id = newId_();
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
    const QString rowId = id ? *id : newId_();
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
    for (const IssueReferenceEntity& reference : references) {
        std::optional<QString> state;
        if (reference.state())
            state = reference.state()->name();
        companions.push_back(IssueReferencesCompanion{
            .id = idOrNew(reference.id()),
            .milestoneId = milestoneId,
            .section = reference.section().name(),
            .repoOwner = reference.repoOwner(),
            .repoName = reference.repoName(),
            .issueNumber = reference.issueNumber(),
            .state = state,
            .title = reference.title(),
            .storyPoints = reference.storyPoints(),
            .isBlocked = reference.isBlocked(),
        });
    }
    co_await database->replaceIssueReferencesByMilestone(milestoneId, std::move(companions),
                                                         std::move(movedActivities));
}

QCoro::Task<> PlanningDataRepository::upsertSlippageRisks(QString milestoneId, QList<SlippageRiskEntity> risks)
{
    std::shared_ptr<AppDatabase> database = database_;
    std::vector<SlippageRisksCompanion> companions;
    companions.reserve(static_cast<std::size_t>(risks.size()));
    for (const SlippageRiskEntity& risk : risks) {
        companions.push_back(SlippageRisksCompanion{
            .id = idOrNew(risk.id()),
            .milestoneId = milestoneId,
            .riskType = risk.riskType().name(),
            .severity = risk.severity().name(),
            .title = risk.title(),
            .explanation = risk.explanation(),
            .evidence = std::optional<QString>(RiskEvidenceJson::write(risk.evidence())),
            .detectedAt = risk.detectedAt().toMSecsSinceEpoch(),
        });
    }
    co_await database->replaceSlippageRisksByMilestone(milestoneId, std::move(companions));
}

QCoro::Task<> PlanningDataRepository::upsertVelocitySnapshot(VelocitySnapshotEntity snapshot)
{
    std::shared_ptr<AppDatabase> database = database_;
    VelocitySnapshotsCompanion companion{
        .id = idOrNew(snapshot.id()),
        .planningRepoId = snapshot.planningRepoId(),
        .iterationId = snapshot.iterationId(),
        .iterationName = snapshot.iterationName(),
        .startDate = snapshot.startDate().toMSecsSinceEpoch(),
        .endDate = snapshot.endDate().toMSecsSinceEpoch(),
        .plannedPoints = snapshot.plannedPoints(),
        .completedPoints = snapshot.completedPoints(),
        .velocity = snapshot.velocity(),
    };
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
    const QList<MilestoneEntity> milestones = co_await getMilestonesByPlanningRepo(planningRepoId);
    const QDate today = localDay(clock::now());
    for (const MilestoneEntity& milestone : milestones) {
        if (milestone.baselineCapturedAt() || !milestone.commitDate())
            continue;
        const QList<IssueReferenceEntity> must = milestone.mustHave();
        if (must.isEmpty())
            continue;
        if (today < localDay(*milestone.commitDate()))
            continue;
        const bool anyResolved =
            std::any_of(must.begin(), must.end(), [](const IssueReferenceEntity& r) { return r.state().has_value(); });
        if (anyResolved)
            co_await captureBaseline(milestone.id());
    }
}

QCoro::Task<> PlanningDataRepository::captureBaseline(QString milestoneId)
{
    const std::optional<MilestoneEntity> milestone = co_await getMilestoneById(milestoneId);
    if (!milestone || milestone->baselineCapturedAt())
        co_return;
    const qint64 mustCount = milestone->mustHave().size();
    const qint64 mustPoints = milestone->mustPoints();
    const std::optional<QDateTime> capturedAt = clock::now();
    co_await upsertMilestone(milestone->id(), milestone->planningRepoId(), milestone->issueNumber(),
                             milestone->title(), milestone->description(), milestone->manualStartDate(),
                             milestone->commitDate(), milestone->targetDate(), milestone->owner(), milestone->state(),
                             milestone->parseWarnings(), mustCount, mustPoints, capturedAt);
}

}  // namespace kestrune
