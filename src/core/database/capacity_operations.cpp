// Named operations on the team, workstream, planning configuration, issue activity and capacity
// snapshot tables.
#include "core/database/database.h"

namespace kestrune {

// A member whose key is already stored is updated, so adding and editing share this call.
QCoro::Task<qint64> AppDatabase::upsertTeamMember(TeamMembersCompanion companion)
{
    return upsertInto(teamMembers(), std::move(companion));
}

QCoro::Task<std::vector<TeamMember>> AppDatabase::getTeamMembersByWorkspace(const QString& workspaceId)
{
    const auto& t = teamMembers();
    return selectRows(t, Query().where(t.workspaceId(), workspaceId));
}

// The same query as getTeamMembersByWorkspace, but as a stream. reopen, moveAsideAndReopen and
// clearAllData notify every table, so this watch runs again after them too.
Stream<std::vector<TeamMember>> AppDatabase::watchTeamMembersByWorkspace(const QString& workspaceId)
{
    const auto& t = teamMembers();
    return watchRows(t, Query().where(t.workspaceId(), workspaceId));
}

// Both conditions must hold: the same login in another workspace is another member and is not
// found here. No match gives null.
QCoro::Task<std::optional<TeamMember>> AppDatabase::getTeamMemberByLogin(const QString& workspaceId,
                                                                         const QString& githubLogin)
{
    const auto& t = teamMembers();
    return selectSingleOrNull(t, Query().where(t.workspaceId(), workspaceId).where(t.githubLogin(), githubLogin));
}

// The id alone selects the row; the workspace is not checked, so the caller must pass an id it
// means to delete.
QCoro::Task<qint64> AppDatabase::deleteTeamMember(const QString& id)
{
    const auto& t = teamMembers();
    return deleteWhere(t, Filter().equals(t.id(), id));
}

QCoro::Task<qint64> AppDatabase::upsertTeamAvailability(TeamAvailabilityCompanion companion)
{
    return upsertInto(teamAvailability(), std::move(companion));
}

QCoro::Task<qint64> AppDatabase::upsertRepoWorkstream(RepoWorkstreamsCompanion companion)
{
    return upsertInto(repoWorkstreams(), std::move(companion));
}

// The rows come in no promised order; a screen that needs a stable list has to sort them.
QCoro::Task<std::vector<RepoWorkstream>> AppDatabase::getRepoWorkstreamsByWorkspace(const QString& workspaceId)
{
    const auto& t = repoWorkstreams();
    return selectRows(t, Query().where(t.workspaceId(), workspaceId));
}

QCoro::Task<qint64> AppDatabase::deleteRepoWorkstream(const QString& id)
{
    const auto& t = repoWorkstreams();
    return deleteWhere(t, Filter().equals(t.id(), id));
}

// A workspace with no stored configuration gives null, and the choice of defaults is left to the
// caller.
QCoro::Task<std::optional<PlanningConfigData>> AppDatabase::getPlanningConfigByWorkspace(const QString& workspaceId)
{
    const auto& t = planningConfig();
    return selectSingleOrNull(t, Query().where(t.workspaceId(), workspaceId));
}

QCoro::Task<qint64> AppDatabase::upsertPlanningConfig(PlanningConfigCompanion companion)
{
    return upsertInto(planningConfig(), std::move(companion));
}

// Adds or updates the activities given and leaves all others, so one batch may span several
// issues.
QCoro::Task<> AppDatabase::upsertIssueActivities(std::vector<IssueActivitiesCompanion> companions)
{
    return upsertAll(issueActivities(), std::move(companions));
}

// For a freshly read, complete history of one issue: activities that no longer exist must not
// linger. A partial list belongs in upsertIssueActivities, because here it would displace the rest
// of that issue's rows.
QCoro::Task<> AppDatabase::replaceIssueActivitiesByReference(const QString& issueReferenceId,
                                                             std::vector<IssueActivitiesCompanion> companions)
{
    const auto& t = issueActivities();
    return replaceWhere(t, Filter().equals(t.issueReferenceId(), issueReferenceId), std::move(companions));
}

// Newest first and without a limit, so a long history is loaded whole.
QCoro::Task<std::vector<IssueActivity>> AppDatabase::getIssueActivitiesByReference(const QString& issueReferenceId)
{
    const auto& t = issueActivities();
    return selectRows(
        t, Query().where(t.issueReferenceId(), issueReferenceId).orderBy(t.activityDate(), SortOrder::Descending));
}

QCoro::Task<qint64> AppDatabase::upsertIssueActivity(IssueActivitiesCompanion companion)
{
    return upsertInto(issueActivities(), std::move(companion));
}

// Oldest first, the reverse of the issue activities, so the snapshots read as a timeline and the
// last element has the latest start date. The list can be empty, so check before taking that
// element.
QCoro::Task<std::vector<CapacitySnapshot>>
AppDatabase::getCapacitySnapshotsByPlanningRepo(const QString& planningRepoId)
{
    const auto& t = capacitySnapshots();
    return selectRows(t,
                      Query().where(t.planningRepoId(), planningRepoId).orderBy(t.startDate(), SortOrder::Ascending));
}

// A snapshot with a stored key overwrites that row; one with a new key adds a further point to the
// timeline.
QCoro::Task<qint64> AppDatabase::upsertCapacitySnapshot(CapacitySnapshotsCompanion companion)
{
    return upsertInto(capacitySnapshots(), std::move(companion));
}

}  // namespace kestrune
