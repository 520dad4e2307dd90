#pragma once
// The people side of planning: a workspace's team members, the workstreams of its repositories,
// its planning configuration and the capacity snapshots of its planning repository, with the points
// the team delivers per FTE-day and the FTE estimate of a contributor. Holds the database and the
// id source; nothing else.

#include "core/database/database.h"
#include "features/planning/domain/capacity_snapshot.h"
#include "features/planning/domain/contributor_info.h"
#include "features/planning/domain/planning_config.h"
#include "features/planning/domain/team_member.h"
#include "features/planning/domain/workstream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kestrune {

class CapacityService {
public:
    // `newId` gives the id of every new row (a random version-4 UUID unless a test says otherwise).
    explicit CapacityService(std::shared_ptr<AppDatabase> database, std::function<QString()> newId = defaultNewId());

    // ---- team members

    // Unsorted.
    QCoro::Task<QList<TeamMemberEntity>> getTeamMembers(QString workspaceId);
    // The same list, delivered again after every write to the team table.
    Stream<QList<TeamMemberEntity>> watchTeamMembers(const QString& workspaceId);
    // Writes every column of one member: a new one under a fresh id without `id`, else the member
    // with that id overwritten. The avatar is always cleared; only discovery fills it in. Plain
    // parameters rather than an aggregate: g++ 12 destroys an aggregate temporary twice inside a
    // co_await expression.
    QCoro::Task<> upsertTeamMember(QString workspaceId, QString githubLogin, std::optional<QString> displayName,
                                   double defaultFtePerDay, bool isActive, std::optional<QString> id = std::nullopt);
    QCoro::Task<> deleteTeamMember(QString id);
    // Makes a member (FTE 1.0, active, the contributor's avatar) of every contributor whose login
    // is not yet one in the workspace, and gives a member without an avatar the contributor's.
    // Returns only the new members, in contributor order. "Unknown" is skipped. Of two members with
    // one login the first counts. Stops at the first failure; members made before it stay.
    QCoro::Task<QList<TeamMemberEntity>> addTeamMembersFromActivities(QString workspaceId,
                                                                      QList<ContributorInfo> contributors);

    // ---- workstreams

    // Unsorted; a stored workstream name that is not known reads as shared.
    QCoro::Task<QList<RepoWorkstreamEntity>> getWorkstreams(QString workspaceId);
    // A new mapping under a fresh id. A repository that is already mapped in the workspace fails
    // with the database's uniqueness error and nothing changes: delete its mapping first.
    QCoro::Task<> setRepoWorkstream(QString workspaceId, QString repoOwner, QString repoName,
                                    WorkstreamType workstream);
    QCoro::Task<> deleteRepoWorkstream(QString id);

    // ---- planning configuration

    // The stored configuration, or the workspace's default one (which is not written).
    QCoro::Task<PlanningConfigEntity> getPlanningConfig(QString workspaceId);
    // All six columns, inserted or updated by the configuration's id.
    QCoro::Task<> savePlanningConfig(PlanningConfigEntity config);

    // ---- capacity snapshots

    // Oldest first; dates as local times.
    QCoro::Task<QList<CapacitySnapshotEntity>> getCapacitySnapshots(QString planningRepoId);
    // Completed points over FTE-days, summed over the snapshots with FTE-days above 0 (a ratio of
    // sums, not a mean of ratios); 0.0 when there is none.
    QCoro::Task<double> calculatePointsPerFteDay(QString planningRepoId);

    // ---- FTE estimate

    // The contributor's share of a full-time engineer over the working days from their first to
    // their last activity, both counted: commits per working day, plus 0.1 for reviewing and 0.1
    // for commenting, held to 0.0..1.0 and rounded to tenths; with a confidence from the length of
    // that span and the number of commits.
    static ContributorFteEstimate estimateFteFromActivity(const ContributorInfo& contributor);

private:
    static std::function<QString()> defaultNewId();

    std::shared_ptr<AppDatabase> database_;
    std::function<QString()> newId_;
};

}  // namespace kestrune
