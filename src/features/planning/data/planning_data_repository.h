#pragma once
// The planning feature's access to the local database: planning repositories, milestones (each
// completed with its issue references and slippage risks) and velocity snapshots as records, and
// their writes as rows. Owns the row-to-record conversions with their fallbacks for stored names
// that are no longer known, the replacement of a milestone's references and risks as a whole, and
// the capture of a milestone's scope baseline. Holds the database object and the id source; keeps
// no state of its own.

#include "core/database/database.h"
#include "features/planning/domain/milestone.h"
#include "features/planning/domain/planning_repository_entity.h"
#include "features/planning/domain/velocity.h"
#include "platform/async/stream.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class PlanningDataRepository {
public:
    // `newId` gives the id of every new row (a random version-4 UUID unless a test says otherwise).
    explicit PlanningDataRepository(std::shared_ptr<AppDatabase> database,
                                    std::function<QString()> newId = defaultNewId());

    // ---- reading

    // The workspace's planning repository or none, again after every write to
    // planning_repositories; two rows for the workspace are an error event.
    Stream<std::optional<PlanningRepositoryEntity>> watchPlanningRepositoryByWorkspace(const QString& workspaceId);
    // Fails when the workspace has more than one planning repository row.
    QCoro::Task<std::optional<PlanningRepositoryEntity>> getPlanningRepositoryByWorkspace(QString workspaceId);
    // Milestones without a commit date first, then by commit date ascending; each with its
    // references (stored order) and risks (by severity name as text). The live list follows
    // writes to milestones only, not to references or risks alone.
    Stream<QList<MilestoneEntity>> watchMilestonesByPlanningRepo(const QString& planningRepoId);
    QCoro::Task<QList<MilestoneEntity>> getMilestonesByPlanningRepo(QString planningRepoId);
    QCoro::Task<std::optional<MilestoneEntity>> getMilestoneById(QString id);
    // Oldest iteration first.
    Stream<QList<VelocitySnapshotEntity>> watchVelocitySnapshots(const QString& planningRepoId);
    QCoro::Task<QList<VelocitySnapshotEntity>> getVelocitySnapshots(QString planningRepoId);

    // ---- writing

    // A new row: new id, the four values, no project, repository id "" and never parsed.
    QCoro::Task<PlanningRepositoryEntity> createPlanningRepository(QString fullName, QString owner, QString name,
                                                                   QString workspaceId);
    // Sets project_id only, to NULL when absent.
    QCoro::Task<> updatePlanningRepositoryProject(QString id, std::optional<QString> projectId);
    // The planning repository with its milestones (references and risks too) and its velocity and
    // capacity snapshots, in one transaction.
    QCoro::Task<> deletePlanningRepository(QString id);
    // Insert-or-update of one milestone row in one statement; gives the id used (a new one when
    // `id` is absent). The values up to `parseWarnings` are always written, an absent one as NULL.
    // The three baseline values are written only when given: otherwise a stored row keeps its own
    // and a new row gets 0, 0 and no time. Plain parameters rather than an aggregate of them: g++ 12
    // destroys an aggregate temporary twice when it stands inside a co_await expression.
    QCoro::Task<QString> upsertMilestone(std::optional<QString> id, QString planningRepoId, qint64 issueNumber,
                                         QString title, std::optional<QString> description,
                                         std::optional<QDateTime> manualStartDate, std::optional<QDateTime> commitDate,
                                         std::optional<QDateTime> targetDate, std::optional<QString> owner,
                                         MilestoneState state, QList<ParseWarning> parseWarnings,
                                         std::optional<qint64> initialMustCount = std::nullopt,
                                         std::optional<qint64> initialMustPoints = std::nullopt,
                                         std::optional<QDateTime> baselineCapturedAt = std::nullopt);
    // The milestone's references become exactly `references`, in one transaction: a failure keeps
    // the stored ones. Each row takes `milestoneId`, not the record's; an empty id gets a new one.
    // The activities of the stored references that go away are deleted with them, except those
    // that `movedActivities` (new reference id to stored one) hands over to a new reference.
    QCoro::Task<> upsertIssueReferences(QString milestoneId, QList<IssueReferenceEntity> references,
                                        QHash<QString, QString> movedActivities = {});
    // The same for the milestone's slippage risks.
    QCoro::Task<> upsertSlippageRisks(QString milestoneId, QList<SlippageRiskEntity> risks);
    // Insert-or-update by id of every column; an empty id gets a new one.
    QCoro::Task<> upsertVelocitySnapshot(VelocitySnapshotEntity snapshot);
    // The milestone with its references and risks, in one transaction. Its Productboard link and
    // the issue activities of its references stay.
    QCoro::Task<> deleteMilestone(QString id);
    // Captures the baseline of every milestone of the planning repository that is due: none yet,
    // a commit date whose calendar day has come, and at least one Must reference whose issue state
    // is known. One milestone after another, in list order.
    QCoro::Task<> captureBaselinesIfNeeded(QString planningRepoId);
    // Writes the milestone's Must count, Must points and now as its baseline, unless it has one.
    QCoro::Task<> captureBaseline(QString milestoneId);

private:
    // One milestone row completed with its references, then its risks (two reads, in that order).
    static QCoro::Task<MilestoneEntity> _mapMilestoneWithRelations(std::shared_ptr<AppDatabase> database,
                                                                   Milestone row);

    static std::function<QString()> defaultNewId();
    // Every row completed with its references and risks, read for all rows at once; the list
    // keeps the row order.
    static QCoro::Task<QList<MilestoneEntity>> _mapMilestonesWithRelations(std::shared_ptr<AppDatabase> database,
                                                                           std::vector<Milestone> rows);
    QString idOrNew(const QString& id) const;

    std::shared_ptr<AppDatabase> database_;
    std::function<QString()> newId_;
};

}  // namespace kestrune
