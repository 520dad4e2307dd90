/*
 * Reads and writes the planning rows of a workspace through one shared database, mapping rows to
 * entities on the way out and to companions on the way in. It also does two calculations: points
 * per FTE-day from stored snapshots, and an FTE estimate that works on one contributor's activity
 * alone, without the database. Each coroutine copies the database pointer into its own frame
 * before its first co_await and uses no member after it, so a call that is suspended does not
 * depend on the service still existing.
 */
#include "features/planning/data/capacity_service.h"

#include "features/planning/domain/working_days.h"
#include "features/rows/entity_rows.g.h"
#include "features/workspace/data/mapped_stream.h"
#include "features/workspace/data/row_reading.h"
#include "platform/base/ids.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrune {

namespace capacity_detail {
namespace {

// Compared exactly, case included, with the login of a contributor in
// addTeamMembersFromActivities.
const QString kUnknownContributor = QStringLiteral("Unknown");

// An absent URL and an empty one both count as no avatar, so either can be filled in by discovery.
bool hasAvatar(const std::optional<QString>& url)
{
    return url && !url->isEmpty();
}

// Working days from `first` to `last`, both ends visited: first, first + 24 h, ... while not after
// last. Instants are whole milliseconds, so "not after last" is "before last + 1 ms".
qint64 inclusiveWorkingDays(const QDateTime& first, const QDateTime& last)
{
    // Invalid or reversed dates give 0, which estimateFteFromActivity answers before it would
    // divide by the number of days.
    if (!first.isValid() || !last.isValid() || last < first)
        return 0;
    // The steps are 24 hours long, not calendar days: Monday 10:00 to Wednesday 09:00 visits
    // Monday and Tuesday and gives 2, because the next step, Wednesday 10:00, is after the end.
    // Equal instants on a weekday give 1.
    return working_days::countWeekdays(first, last.addMSecs(1));
}

}  // namespace
}  // namespace capacity_detail

// An empty `newId` is not replaced by the default: std::function would throw
// std::bad_function_call when the first new id is needed.
CapacityService::CapacityService(std::shared_ptr<AppDatabase> database, std::function<QString()> newId)
    : database_(std::move(database)), newId_(std::move(newId))
{
}

std::function<QString()> CapacityService::defaultNewId()
{
    return [] { return ids::newUuid(); };
}

// ---- team members

QCoro::Task<QList<TeamMemberEntity>> CapacityService::getTeamMembers(QString workspaceId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::vector<TeamMember> rows = co_await database->getTeamMembersByWorkspace(workspaceId);
    co_return recordsOf(rows, &toTeamMemberEntity);
}

Stream<QList<TeamMemberEntity>> CapacityService::watchTeamMembers(const QString& workspaceId)
{
    // The mapping captures nothing, so the stream holds no reference to this service.
    return mapStream<QList<TeamMemberEntity>>(
        database_->watchTeamMembersByWorkspace(workspaceId),
        [](const std::vector<TeamMember>& rows) { return recordsOf(rows, &toTeamMemberEntity); });
}

QCoro::Task<> CapacityService::upsertTeamMember(QString workspaceId, QString githubLogin,
                                                std::optional<QString> displayName, double defaultFtePerDay,
                                                bool isActive, std::optional<QString> id)
{
    std::shared_ptr<AppDatabase> database = database_;
    // The avatar is set to an empty optional, so editing a member drops the stored one; a later
    // discovery that brings an avatar for the login can fill it in again. `newId_` is called only
    // when no id was given.
    TeamMembersCompanion companion{
        .id = id ? *id : newId_(),
        .workspaceId = workspaceId,
        .githubLogin = githubLogin,
        .displayName = displayName,
        .avatarUrl = std::optional<QString>(),
        .defaultFtePerDay = defaultFtePerDay,
        .isActive = isActive,
    };
    co_await database->upsertTeamMember(std::move(companion));
}

QCoro::Task<> CapacityService::deleteTeamMember(QString id)
{
    std::shared_ptr<AppDatabase> database = database_;
    co_await database->deleteTeamMember(id);
}

QCoro::Task<QList<TeamMemberEntity>> CapacityService::addTeamMembersFromActivities(QString workspaceId,
                                                                                   QList<ContributorInfo> contributors)
{
    std::shared_ptr<AppDatabase> database = database_;
    // Copied like the database pointer, since new ids are needed after the first co_await of the
    // loop.
    std::function<QString()> newId = newId_;
    QList<TeamMemberEntity> added;
    for (const ContributorInfo& contributor : contributors) {
        if (contributor.login() == capacity_detail::kUnknownContributor)
            continue;
        // The table does not keep logins unique (a manual add can repeat one): the first member
        // with the login is the one, so a duplicate never stops discovery for everyone after it.
        const std::vector<TeamMember> team = co_await database->getTeamMembersByWorkspace(workspaceId);
        // The team was read again in this round, so a login that appears twice in `contributors`
        // finds the member stored for its first entry and is not added a second time.
        const auto existing = std::find_if(team.begin(), team.end(), [&](const TeamMember& member) {
            return member.githubLogin == contributor.login();
        });
        if (existing == team.end()) {
            const TeamMemberEntity member({
                .id = newId(),
                .workspaceId = workspaceId,
                .githubLogin = contributor.login(),
                .displayName = std::nullopt,
                .avatarUrl = contributor.avatarUrl(),
                .defaultFtePerDay = 1.0,
                .isActive = true,
            });
            TeamMembersCompanion row = toTeamMembersCompanion(member);
            // Awaited before the next round, whose read must see this row. The member joins
            // `added` only after the write succeeded.
            co_await database->upsertTeamMember(std::move(row));
            added.append(member);
        } else if (!capacity_detail::hasAvatar(existing->avatarUrl)
                   && capacity_detail::hasAvatar(contributor.avatarUrl())) {
            // copyWith keeps the id, so the upsert overwrites this same row, and the name, FTE and
            // active flag stay as they were. The member is not new and is therefore left out of
            // the result.
            TeamMemberEntity member = toTeamMemberEntity(*existing).copyWith({.avatarUrl = contributor.avatarUrl()});
            TeamMembersCompanion row = toTeamMembersCompanion(member);
            co_await database->upsertTeamMember(std::move(row));
        }
    }
    co_return added;
}

// ---- workstreams

QCoro::Task<QList<RepoWorkstreamEntity>> CapacityService::getWorkstreams(QString workspaceId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::vector<RepoWorkstream> rows = co_await database->getRepoWorkstreamsByWorkspace(workspaceId);
    co_return recordsOf(rows, &toRepoWorkstreamEntity);
}

QCoro::Task<> CapacityService::setRepoWorkstream(QString workspaceId, QString repoOwner, QString repoName,
                                                 WorkstreamType workstream)
{
    std::shared_ptr<AppDatabase> database = database_;
    // With a fresh id the upsert has no row to update by id, which is why mapping a repository
    // again runs into the uniqueness rule instead of changing its workstream.
    RepoWorkstreamsCompanion companion{
        .id = newId_(),
        .workspaceId = workspaceId,
        .repoOwner = repoOwner,
        .repoName = repoName,
        .workstream = workstream.name(),
    };
    co_await database->upsertRepoWorkstream(std::move(companion));
}

QCoro::Task<> CapacityService::deleteRepoWorkstream(QString id)
{
    std::shared_ptr<AppDatabase> database = database_;
    co_await database->deleteRepoWorkstream(id);
}

// ---- planning configuration

QCoro::Task<PlanningConfigEntity> CapacityService::getPlanningConfig(QString workspaceId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::optional<PlanningConfigData> row = co_await database->getPlanningConfigByWorkspace(workspaceId);
    // The default is built again on each call until a configuration is stored for the workspace.
    if (!row)
        co_return defaultPlanningConfig(workspaceId);
    co_return toPlanningConfigEntity(*row);
}

QCoro::Task<> CapacityService::savePlanningConfig(PlanningConfigEntity config)
{
    std::shared_ptr<AppDatabase> database = database_;
    co_await database->upsertPlanningConfig(toPlanningConfigCompanion(config));
}

// ---- capacity snapshots

QCoro::Task<QList<CapacitySnapshotEntity>> CapacityService::getCapacitySnapshots(QString planningRepoId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::vector<CapacitySnapshot> rows = co_await database->getCapacitySnapshotsByPlanningRepo(planningRepoId);
    co_return recordsOf(rows, &toCapacitySnapshotEntity);
}

QCoro::Task<double> CapacityService::calculatePointsPerFteDay(QString planningRepoId)
{
    std::shared_ptr<AppDatabase> database = database_;
    const std::vector<CapacitySnapshot> rows = co_await database->getCapacitySnapshotsByPlanningRepo(planningRepoId);
    double points = 0.0;
    double fteDays = 0.0;
    bool any = false;
    for (const CapacitySnapshot& row : rows) {
        // The negated comparison also skips NaN, which would otherwise spoil both sums.
        if (!(row.totalFteDays > 0.0))
            continue;
        any = true;
        points += static_cast<double>(row.completedPoints);
        fteDays += row.totalFteDays;
    }
    // Long snapshots weigh more than short ones: 20 points in 10 FTE-days and 10 points in 20 give
    // 30 / 30 = 1.0, while the mean of the ratios 2.0 and 0.5 would be 1.25. Without a counted
    // snapshot, `any` prevents 0 / 0.
    co_return any ? points / fteDays : 0.0;
}

// ---- FTE estimate

ContributorFteEstimate CapacityService::estimateFteFromActivity(const ContributorInfo& contributor)
{
    const qint64 days = capacity_detail::inclusiveWorkingDays(contributor.firstActivity(), contributor.lastActivity());
    // A span without a working day ends here whatever the number of commits, so `days` is above 0
    // in the divisions below.
    if (days == 0)
        return ContributorFteEstimate({.fte = 0.0, .confidence = FteConfidence::low});

    // In whole tenths, so that a share of exactly half a tenth rounds up: a sum of reals such as
    // 7/20 + 0.1 + 0.1 lands just below 0.55. The extras are whole tenths, so rounding the commit
    // share alone, 10 * commits / days with halves up, rounds the sum.
    const qint64 commits = contributor.commits();
    // Example: 7 commits in 20 days give (140 + 20) / 40 = 4 tenths, the exact 3.5 rounded up;
    // with a review and a comment that becomes 6 tenths, 0.6. One commit per day already gives the
    // full 10.
    qint64 tenths = 0;
    if (commits >= days)
        tenths = 10;
    else if (commits > 0)
        tenths = (20 * commits + days) / (2 * days);  // below 20 * days, which fits
    // Reviews and approvals together add a single tenth, however many there are, and they add it
    // even without commits.
    if (contributor.reviews() + contributor.approvals() >= 1)
        ++tenths;
    if (contributor.comments() >= 1)
        ++tenths;
    // The cap comes after the extras: 10 + 1 + 1 tenths is 12, held to 10, so 1.0.
    const double fte = static_cast<double>(std::min<qint64>(tenths, 10)) / 10.0;

    // The weaker of span and commits decides, and reviews and comments do not count: 30 days with
    // 2 commits is low, 12 days with 4 commits is medium, and 10 days with 5 commits is the least
    // that stays high.
    FteConfidence confidence = FteConfidence::high;
    if (days <= 4 || contributor.commits() <= 2)
        confidence = FteConfidence::low;
    else if (days < 10 || contributor.commits() < 5)
        confidence = FteConfidence::medium;
    return ContributorFteEstimate({.fte = fte, .confidence = confidence});
}

}  // namespace kestrune
