#pragma once
// The application's one database object: the 21 tables of the local SQLite file
// "kestrune.sqlite" in the data folder, its schema version and its migration. Nothing is
// opened at construction; the file opens at the first statement and stays open for the
// application's lifetime.

#include "core/database/database.g.h"
#include "core/database/migration.h"
#include "platform/async/stream.h"

#include <QCoroTask>
#include <QHash>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrune {

// Every named operation is one of the operation kinds of TypedDatabase; reads give rows, writes
// take companions. Services map rows to their records themselves.
class AppDatabase : public GeneratedAppDatabase {
public:
    static constexpr int schemaVersion = 8;
    // Ids bound in one read of the rows of many milestones; far below SQLite's limit on the bound
    // values of one statement.
    static constexpr qsizetype idsPerRead = 500;

    AppDatabase();

    // Creation of all tables for a new file, and the upgrade steps for an older one.
    static MigrationStrategy migration();

    // After the statements queued before it, opens the file again, also after a failed opening,
    // and has every watch run again once it is open. Fails as the opening does.
    QCoro::Task<> reopen();
    // After the statements queued before it, renames the file, with its "-wal" and "-shm" files,
    // to "kestrune-<yyyyMMdd-HHmmss>.sqlite" beside it (kept as it was), starts a new one at the
    // old path and has every watch run again. Gives the path the old file went to. Fails without
    // moving anything when a rename fails.
    QCoro::Task<QString> moveAsideAndReopen();

    // ---- workspaces and repositories
    QCoro::Task<qint64> insertWorkspace(WorkspacesCompanion companion);
    QCoro::Task<bool> updateWorkspace(WorkspacesCompanion companion);
    QCoro::Task<std::optional<Workspace>> getWorkspaceById(const QString& id);
    Stream<std::vector<Workspace>> watchAllWorkspaces();
    QCoro::Task<std::vector<Workspace>> getAllWorkspaces();
    QCoro::Task<qint64> insertRepository(RepositoriesCompanion companion);
    QCoro::Task<bool> updateRepository(RepositoriesCompanion companion);
    QCoro::Task<std::optional<Repository>> getRepositoryById(const QString& id);
    QCoro::Task<std::vector<Repository>> getRepositoriesByWorkspace(const QString& workspaceId);
    Stream<std::vector<Repository>> watchRepositoriesByWorkspace(const QString& workspaceId);
    // The same watch for lists that show repositories: each row without its stored metadata
    // (rawMetadata null), which a list has no use for and which is most of a row's bytes.
    Stream<std::vector<Repository>> watchRepositoryListByWorkspace(const QString& workspaceId);
    // Every workspace's repositories whose stored sync status is `status`.
    QCoro::Task<std::vector<Repository>> getRepositoriesBySyncStatus(const QString& status);

    // ---- repository scores and insights
    QCoro::Task<std::vector<RepositoryScore>> getScoresForRepository(const QString& repositoryId);
    QCoro::Task<qint64> upsertRepositoryScore(RepositoryScoresCompanion companion);
    QCoro::Task<qint64> insertInsight(InsightsCompanion companion);
    // Undismissed insights, highest severity number first.
    QCoro::Task<std::vector<Insight>> getInsightsByWorkspace(const QString& workspaceId);
    Stream<std::vector<Insight>> watchInsightsByWorkspace(const QString& workspaceId);
    QCoro::Task<qint64> dismissInsight(const QString& id);

    // ---- repository activity (the batch "inserts" are upserts on each table's key)
    QCoro::Task<> insertCommits(std::vector<CommitsCompanion> companions);
    // The newest 100 commits of the repository, newest first.
    QCoro::Task<std::vector<Commit>> getCommitsByRepository(const QString& repositoryId);
    QCoro::Task<> insertBranches(std::vector<BranchesCompanion> companions);
    QCoro::Task<std::vector<Branche>> getBranchesByRepository(const QString& repositoryId);
    QCoro::Task<> insertPullRequests(std::vector<PullRequestsCompanion> companions);
    QCoro::Task<std::vector<PullRequest>> getPullRequestsByRepository(const QString& repositoryId);
    // The repository's branches, or pull requests, deleted and the companions upserted in one
    // transaction: afterwards the repository has exactly the rows given (the sync stores what
    // GitHub lists now, so a merged pull request or a deleted branch does not linger).
    QCoro::Task<> replaceBranchesByRepository(const QString& repositoryId, std::vector<BranchesCompanion> companions);
    QCoro::Task<> replacePullRequestsByRepository(const QString& repositoryId,
                                                  std::vector<PullRequestsCompanion> companions);
    QCoro::Task<> insertContributors(std::vector<ContributorsCompanion> companions);
    // Most contributions first.
    QCoro::Task<std::vector<Contributor>> getContributorsByRepository(const QString& repositoryId);

    // ---- velocity snapshots and slippage risks
    QCoro::Task<qint64> upsertVelocitySnapshot(VelocitySnapshotsCompanion companion);
    // Oldest iteration first.
    QCoro::Task<std::vector<VelocitySnapshot>> getVelocitySnapshotsByPlanningRepo(const QString& planningRepoId);
    Stream<std::vector<VelocitySnapshot>> watchVelocitySnapshotsByPlanningRepo(const QString& planningRepoId);
    // Ordered by the severity name as text: "error", then "info", then "warning".
    QCoro::Task<std::vector<SlippageRisk>> getSlippageRisksByMilestone(const QString& milestoneId);
    // The risks of all the given milestones in a few reads (one per `idsPerRead` ids): each
    // milestone's risks in the order of getSlippageRisksByMilestone, different milestones' risks
    // interleaved.
    QCoro::Task<std::vector<SlippageRisk>> getSlippageRisksByMilestones(QStringList milestoneIds);
    QCoro::Task<> upsertSlippageRisks(std::vector<SlippageRisksCompanion> companions);
    QCoro::Task<qint64> deleteSlippageRisksByMilestone(const QString& milestoneId);
    QCoro::Task<qint64> upsertSlippageRisk(SlippageRisksCompanion companion);
    // The milestone's risks deleted and the companions upserted in one transaction: readers see the
    // old list or the new one, and a failure keeps the old one.
    QCoro::Task<> replaceSlippageRisksByMilestone(const QString& milestoneId,
                                                  std::vector<SlippageRisksCompanion> companions);

    // ---- planning repositories, milestones and issue references
    QCoro::Task<qint64> insertPlanningRepository(PlanningRepositoriesCompanion companion);
    QCoro::Task<std::optional<PlanningRepository>> getPlanningRepositoryByWorkspace(const QString& workspaceId);
    Stream<std::optional<PlanningRepository>> watchPlanningRepositoryByWorkspace(const QString& workspaceId);
    QCoro::Task<std::optional<PlanningRepository>> getPlanningRepoById(const QString& id);
    // Sets only project_id (NULL for nullopt); gives the number of rows changed.
    QCoro::Task<qint64> updatePlanningRepositoryProject(const QString& id, const std::optional<QString>& projectId);
    // Deletes the planning repository row with everything stored under it (its milestones with their
    // issue references and slippage risks, its velocity and capacity snapshots) in one transaction.
    // Gives the planning repository rows deleted.
    QCoro::Task<qint64> deletePlanningRepositoryWithData(const QString& id);
    QCoro::Task<qint64> upsertMilestone(MilestonesCompanion companion);
    // Milestones without a commit date first, then by commit date ascending.
    QCoro::Task<std::vector<Milestone>> getMilestonesByPlanningRepo(const QString& planningRepoId);
    Stream<std::vector<Milestone>> watchMilestonesByPlanningRepo(const QString& planningRepoId);
    QCoro::Task<std::optional<Milestone>> getMilestoneById(const QString& id);
    // Deletes the milestone row only; its references, risks and link stay.
    QCoro::Task<qint64> deleteMilestone(const QString& id);
    // Deletes the milestone's issue references, its slippage risks and its row in one transaction;
    // its Productboard link and the activities of its references stay. Gives the milestone rows
    // deleted.
    QCoro::Task<qint64> deleteMilestoneWithRelations(const QString& id);
    QCoro::Task<std::vector<IssueReference>> getIssueReferencesByMilestone(const QString& milestoneId);
    // The references of all the given milestones in a few reads, as getSlippageRisksByMilestones.
    QCoro::Task<std::vector<IssueReference>> getIssueReferencesByMilestones(QStringList milestoneIds);
    QCoro::Task<> upsertIssueReferences(std::vector<IssueReferencesCompanion> companions);
    QCoro::Task<qint64> deleteIssueReferencesByMilestone(const QString& milestoneId);
    QCoro::Task<qint64> upsertIssueReference(IssueReferencesCompanion companion);
    // The milestone's references deleted and the companions upserted in one transaction, together
    // with the issue activities of the references whose ids are not among the new ones. The
    // activities of an old reference that `movedActivities` names (new id to old id) go over to
    // the new one instead, so that a reference that stays keeps them until its fresh ones come.
    QCoro::Task<> replaceIssueReferencesByMilestone(const QString& milestoneId,
                                                    std::vector<IssueReferencesCompanion> companions,
                                                    QHash<QString, QString> movedActivities = {});

    // ---- team, workstreams and planning configuration
    QCoro::Task<qint64> upsertTeamMember(TeamMembersCompanion companion);
    QCoro::Task<std::vector<TeamMember>> getTeamMembersByWorkspace(const QString& workspaceId);
    Stream<std::vector<TeamMember>> watchTeamMembersByWorkspace(const QString& workspaceId);
    QCoro::Task<std::optional<TeamMember>> getTeamMemberByLogin(const QString& workspaceId, const QString& githubLogin);
    QCoro::Task<qint64> deleteTeamMember(const QString& id);
    QCoro::Task<qint64> upsertTeamAvailability(TeamAvailabilityCompanion companion);
    // Conflicts only on id: a second row for a workspace's owner and name fails with
    // SQLITE_CONSTRAINT_UNIQUE.
    QCoro::Task<qint64> upsertRepoWorkstream(RepoWorkstreamsCompanion companion);
    QCoro::Task<std::vector<RepoWorkstream>> getRepoWorkstreamsByWorkspace(const QString& workspaceId);
    QCoro::Task<qint64> deleteRepoWorkstream(const QString& id);
    QCoro::Task<std::optional<PlanningConfigData>> getPlanningConfigByWorkspace(const QString& workspaceId);
    QCoro::Task<qint64> upsertPlanningConfig(PlanningConfigCompanion companion);

    // ---- issue activities and capacity snapshots
    QCoro::Task<> upsertIssueActivities(std::vector<IssueActivitiesCompanion> companions);
    // Newest first.
    QCoro::Task<std::vector<IssueActivity>> getIssueActivitiesByReference(const QString& issueReferenceId);
    QCoro::Task<qint64> upsertIssueActivity(IssueActivitiesCompanion companion);
    // The reference's activities deleted and the companions upserted in one transaction: readers
    // see the old activities or the new ones, and a failure keeps the old ones.
    QCoro::Task<> replaceIssueActivitiesByReference(const QString& issueReferenceId,
                                                    std::vector<IssueActivitiesCompanion> companions);
    // Oldest first.
    QCoro::Task<std::vector<CapacitySnapshot>> getCapacitySnapshotsByPlanningRepo(const QString& planningRepoId);
    QCoro::Task<qint64> upsertCapacitySnapshot(CapacitySnapshotsCompanion companion);

    // ---- Productboard
    QCoro::Task<std::optional<ProductboardConfig>> getProductboardConfigByWorkspace(const QString& workspaceId);
    QCoro::Task<qint64> upsertProductboardConfig(ProductboardConfigsCompanion companion);
    QCoro::Task<std::optional<ProductboardMilestoneLink>> getProductboardLinkByMilestone(const QString& milestoneId);
    QCoro::Task<qint64> upsertProductboardLink(ProductboardMilestoneLinksCompanion companion);
    // Every workspace's row, in the database's order.
    QCoro::Task<std::vector<ProductboardConfig>> getAllProductboardConfigs();

    // ---- all data
    // Deletes every row of every table in one transaction, then tells every watch, so each one
    // delivers its now empty result.
    QCoro::Task<> clearAllData();

private:
    static QStringList allTableNames();
};

}  // namespace kestrune
