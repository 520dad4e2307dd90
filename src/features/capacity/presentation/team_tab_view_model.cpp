/*
 * Runs the team tab by carrying each edit, deletion and discovery from its dialog to a service and
 * back into a fresh load. An answer takes what it needs out of the open dialog or pending
 * deletion, clears it, signals, and only then starts a detached coroutine. The coroutines hold
 * their services and workspace id as locals and check a QPointer to the view model after waiting,
 * before they use it again. A failed load is logged and shown in error_; other failures are only
 * logged.
 */
#include "features/capacity/presentation/team_tab_view_model.h"

#include "features/capacity/presentation/capacity_texts.h"
#include "features/planning/data/issue_activity_service_provider.h"
#include "features/planning/data/planning_data_repository_provider.h"
#include "features/planning/presentation/capacity_providers.h"
#include "platform/async/task.h"
#include "platform/base/log.h"
#include "platform/ui/message_bar.h"

#include <QSet>

namespace kestrune {

namespace {

const QString teamLog = QStringLiteral("[Capacity]");

}  // namespace

TeamTabViewModel::TeamTabViewModel(ProviderContainer& container, QString workspaceId, QObject* parent)
    : CapacityTabViewModel(parent),
      container_(container),
      workspaceId_(std::move(workspaceId)),
      service_(container.read(capacityServiceProvider))
{
    // loading_ starts out true, so the tab reads as loading until this first load ends.
    reload();
}

TeamTabViewModel::~TeamTabViewModel() = default;

QString TeamTabViewModel::countText() const
{
    return capacity::teamCountText(members_.count());
}

QString TeamTabViewModel::deleteText() const
{
    return pendingDelete_ ? capacity::deleteMemberText(*pendingDelete_) : QString();
}

void TeamTabViewModel::reload()
{
    async::startDetached(loadMembers(), teamLog + " loading the team");
}

QCoro::Task<> TeamTabViewModel::loadMembers()
{
    // The view model can be destroyed while the load is suspended. The QPointer then turns null,
    // and the copied service and id stay usable without it.
    QPointer<TeamTabViewModel> self(this);
    std::shared_ptr<CapacityService> service = service_;
    const QString workspaceId = workspaceId_;
    loading_ = true;
    // The error goes but the members stay, so a reload keeps the present list in view while it
    // runs.
    error_.clear();
    emit stateChanged();
    QList<TeamMemberEntity> loaded;
    QString failure;
    try {
        loaded = co_await service->getTeamMembers(workspaceId);
    } catch (...) {
        // Kept as text so that success and failure both pass the self check before a member is
        // touched.
        failure = async::describe(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // Only a successful load replaces the list; after a failure the earlier members remain
        // beside the error.
        members_.setMembers(loaded);
    } else {
        log::console(teamLog + " loading the team failed: " + failure);
        error_ = "Error: " + failure;
    }
    // Set last so that one stateChanged covers the loading flag, the error, and the count text and
    // empty state that follow members_.
    loading_ = false;
    emit stateChanged();
}

void TeamTabViewModel::openAddDialog()
{
    // No member means an add dialog. A dialog still held is replaced and destroyed.
    dialog_ = std::make_unique<TeamMemberDialogModel>(std::nullopt);
    emit dialogChanged();
}

void TeamTabViewModel::openEditDialog(int row)
{
    if (row < 0 || row >= members_.count())
        return;
    // The dialog gets its own copy of the member, so a reload meanwhile does not alter what is
    // being edited.
    dialog_ = std::make_unique<TeamMemberDialogModel>(members_.members().at(row));
    emit dialogChanged();
}

void TeamTabViewModel::saveDialog()
{
    if (!dialog_)
        return;
    std::optional<TeamMemberDialogResult> result = dialog_->result();
    // A blank login gives no result, and the dialog stays open.
    if (!result)
        return;
    // Copied before the reset, because member() returns a reference into the dialog.
    std::optional<TeamMemberEntity> member = dialog_->member();
    dialog_.reset();
    emit dialogChanged();
    async::startDetached(store(std::move(*result), std::move(member)), teamLog + " saving a member");
}

void TeamTabViewModel::cancelDialog()
{
    if (!dialog_)
        return;
    dialog_.reset();
    emit dialogChanged();
}

QCoro::Task<> TeamTabViewModel::store(TeamMemberDialogResult result, std::optional<TeamMemberEntity> member)
{
    QPointer<TeamTabViewModel> self(this);
    std::shared_ptr<CapacityService> service = service_;
    const QString workspaceId = workspaceId_;
    try {
        if (member) {
            // The id goes along so that the edited member is the one addressed, even if its login
            // was changed in the dialog.
            co_await service->upsertTeamMember(workspaceId, result.githubLogin, result.displayName, result.ftePerDay,
                                               result.isActive, member->id());
        } else {
            // Adding always makes a new, active member under a new id.
            co_await service->upsertTeamMember(workspaceId, result.githubLogin, result.displayName, result.ftePerDay,
                                               true, std::nullopt);
        }
    } catch (...) {
        // The list stays as it was.
        log::console(teamLog + " saving a member failed: " + async::describe(std::current_exception()));
        co_return;
    }
    // Storing does not depend on the tab still being there; only the reload does.
    if (self)
        self->reload();
}

void TeamTabViewModel::requestDelete(int row)
{
    if (row < 0 || row >= members_.count())
        return;
    // Holds the member and not its row number, since a reload may move rows before the question is
    // answered.
    pendingDelete_ = members_.members().at(row);
    emit deleteChanged();
}

void TeamTabViewModel::answerDelete(bool yes)
{
    if (!pendingDelete_)
        return;
    TeamMemberEntity member = *pendingDelete_;
    // Cleared before the deletion starts, so a second answer finds nothing pending and returns.
    pendingDelete_.reset();
    emit deleteChanged();
    if (yes)
        async::startDetached(deleteMember(std::move(member)), teamLog + " deleting a member");
}

// The member is taken by value so that it lives in the coroutine across the wait; a reference to
// the caller's local would dangle.
QCoro::Task<> TeamTabViewModel::deleteMember(TeamMemberEntity member)
{
    QPointer<TeamTabViewModel> self(this);
    std::shared_ptr<CapacityService> service = service_;
    try {
        co_await service->deleteTeamMember(member.id());
    } catch (...) {
        log::console(teamLog + " deleting a member failed: " + async::describe(std::current_exception()));
        co_return;
    }
    if (self)
        self->reload();
}

void TeamTabViewModel::discover()
{
    async::startDetached(discoverContributors(), teamLog + " discovering contributors");
}

void TeamTabViewModel::showMessage(const QString& text)
{
    container_.read(ui::messageBarProvider)->show(text);
}

// Goes from workspace to planning repository, its milestones, their issue reference ids and
// finally the contributors on those. A step that finds nothing ends the action with its own
// message, and the dialog opens only at the end.
QCoro::Task<> TeamTabViewModel::discoverContributors()
{
    QPointer<TeamTabViewModel> self(this);
    std::shared_ptr<PlanningDataRepository> planning = container_.read(planningDataRepositoryProvider);
    std::shared_ptr<IssueActivityService> activity = container_.read(issueActivityServiceProvider);
    const QString workspaceId = workspaceId_;
    QList<ContributorInfo> contributors;
    try {
        const std::optional<PlanningRepositoryEntity> repository =
            co_await planning->getPlanningRepositoryByWorkspace(workspaceId);
        // Needed before showMessage, which reaches the container through this object.
        if (!self)
            co_return;
        if (!repository) {
            showMessage(QStringLiteral("No planning repository configured. Set up planning first."));
            co_return;
        }
        const QList<MilestoneEntity> milestones = co_await planning->getMilestonesByPlanningRepo(repository->id());
        if (!self)
            co_return;
        // Collects across all milestones: one with two references and one with three give five
        // ids, and a milestone without any adds none.
        QStringList referenceIds;
        for (const MilestoneEntity& milestone : milestones)
            for (const IssueReferenceEntity& reference : milestone.issueReferences())
                referenceIds.append(reference.id());
        if (referenceIds.isEmpty()) {
            showMessage(QStringLiteral("No issue references found in milestones."));
            co_return;
        }
        // Only a local is written here, so the self check can wait until after the try.
        contributors = co_await activity->getMilestoneContributors(referenceIds);
    } catch (...) {
        // A failed read ends the action without changes.
        log::console(teamLog + " discovering contributors failed: " + async::describe(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    // Differs from everyone found being on the team already: that case still opens the dialog,
    // with hasNewContributors false.
    if (contributors.isEmpty()) {
        showMessage(QStringLiteral("No activity data found. Try syncing first."));
        co_return;
    }
    // Built after the waits, so it reflects the members held now. Lower-cased because the
    // discovery model looks logins up that way.
    QSet<QString> teamLogins;
    for (const TeamMemberEntity& m : members_.members())
        teamLogins.insert(m.githubLogin().toLower());
    discovery_ = std::make_unique<DiscoverContributorsModel>(contributors, teamLogins);
    emit discoveryChanged();
}

void TeamTabViewModel::acceptDiscovery()
{
    // With nothing new or nothing selected, the dialog stays open.
    if (!discovery_ || !discovery_->hasNewContributors() || !discovery_->canAdd())
        return;
    // The list is copied out before the reset destroys the model it comes from.
    QList<ContributorInfo> chosen = discovery_->result();
    discovery_.reset();
    emit discoveryChanged();
    async::startDetached(addDiscovered(std::move(chosen)), teamLog + " adding discovered members");
}

void TeamTabViewModel::cancelDiscovery()
{
    if (!discovery_)
        return;
    discovery_.reset();
    emit discoveryChanged();
}

QCoro::Task<> TeamTabViewModel::addDiscovered(QList<ContributorInfo> chosen)
{
    QPointer<TeamTabViewModel> self(this);
    std::shared_ptr<CapacityService> service = service_;
    const QString workspaceId = workspaceId_;
    QList<TeamMemberEntity> added;
    try {
        added = co_await service->addTeamMembersFromActivities(workspaceId, chosen);
    } catch (...) {
        log::console(teamLog + " adding discovered members failed: " + async::describe(std::current_exception()));
        co_return;
    }
    if (!self)
        co_return;
    // The reload only starts here, so the message may appear before the new rows do. Its number
    // counts the members the service returned, not those chosen.
    self->reload();
    showMessage(capacity::addedMembersText(added.size()));
}

}  // namespace kestrune
