/*
 * Turns the planning providers' values into what the milestone list screen binds to, and the
 * screen's actions into routes, dialogs and sync runs. Each provider callback stores what it was
 * given and then calls update, which refreshes the models and the bindings. The AsyncValue fields
 * choose the body, while the latest delivered values feed the chips, tiles and actions and so
 * outlast a reload.
 */
#include "features/planning/presentation/screens/milestone_list_view_model.h"

#include "core/network/failure_text.h"
#include "features/planning/presentation/dialogs/show_milestone_dialogs.h"
#include "features/planning/presentation/planning_providers.h"
#include "features/planning/presentation/planning_sync_notifier.h"
#include "platform/async/task.h"
#include "platform/ui/message_bar.h"

#include <QVariantMap>

namespace kestrune {

MilestoneListViewModel::MilestoneListViewModel(ProviderContainer& container, routing::Router* router,
                                               OpenPushToProductboard openPush)
    : container_(container),
      router_(router),
      openPush_(std::move(openPush)),
      velocityChart_(new VelocityChartViewModel(160, 8, this)),
      chipModel_(new MilestoneFilterChipModel(this)),
      milestoneModel_(new MilestoneTileListModel(
          &container, [this](const QString& id) { openMilestone(id); }, this))
{
    subscriptions_.push_back(container_.listen(
        planningRepositoryEntityProvider, [this](const AsyncValue<std::optional<PlanningRepositoryEntity>>& value) {
            repository_ = value;
            // Two optionals are folded into one here: the outer is empty while nothing has been
            // delivered, the inner when there is no planning repository. Either way
            // latestRepository_ ends up empty.
            latestRepository_ = value.valueOrPrevious().value_or(std::nullopt);
            update();
        }));
    subscriptions_.push_back(
        container_.listen(milestonesProvider, [this](const AsyncValue<QList<MilestoneEntity>>& value) {
            milestones_ = value;
            update();
        }));
    subscriptions_.push_back(
        container_.listen(velocitySnapshotsProvider, [this](const AsyncValue<QList<VelocitySnapshotEntity>>& value) {
            latestSnapshots_ = value.valueOrPrevious().value_or(QList<VelocitySnapshotEntity>());
            velocityChart_->setSnapshots(latestSnapshots_);
            update();
        }));
    subscriptions_.push_back(container_.listen(planningSyncProvider, [this](const PlanningSyncState& state) {
        // Must be worked out before syncing_ is overwritten. A run changes the state several
        // times, for instance syncing, syncing with 3 unrefreshed, then not syncing; only that
        // last step gives true, so the message appears once per run.
        const bool runEnded = syncing_ && !state.isSyncing();
        syncing_ = state.isSyncing();
        update();
        if (runEnded)
            noticeUnrefreshedReferences(state.unrefreshedReferences());
    }));
    // Takes over the providers' current values, so that the first update does not have to show the
    // loading defaults until something changes.
    repository_ = container_.read(planningRepositoryEntityProvider);
    latestRepository_ = repository_.valueOrPrevious().value_or(std::nullopt);
    milestones_ = container_.read(milestonesProvider);
    latestSnapshots_ =
        container_.read(velocitySnapshotsProvider).valueOrPrevious().value_or(QList<VelocitySnapshotEntity>());
    velocityChart_->setSnapshots(latestSnapshots_);
    // Opened in the middle of a run, the view model starts with true here and so still notices the
    // end of that run.
    syncing_ = container_.notifier(planningSyncProvider)->state().isSyncing();
    update();
}

void MilestoneListViewModel::noticeUnrefreshedReferences(qint64 count)
{
    // The count is reset to 0 as a run starts, so a run that fails before its milestone sync has
    // ended shows no message.
    if (count <= 0)
        return;
    const QString text = count == 1 ? QStringLiteral("1 issue reference could not be refreshed")
                                    : QStringLiteral("%1 issue references could not be refreshed").arg(count);
    container_.read(ui::messageBarProvider)->show(text);
}

void MilestoneListViewModel::update()
{
    // The models are filled before the publish, so a binding that reacts to it finds them current.
    // The velocity chart is not touched here: the snapshot callback fills it before calling
    // update.
    chipModel_->setChips(chips());
    milestoneModel_->setMilestones(shownMilestones());
    notifier_.publish();
}

MilestoneListViewModel::Body MilestoneListViewModel::body() const
{
    // A provider that reloads with its last value at hand (after every planning sync) goes on
    // showing that value: the list stays, with its rows and its scroll position.
    if (repository_.hasError())
        return Body::Error;
    if (!repository_.hasValue())
        return Body::Loading;
    // hasValue() held above, so the outer optional is filled; an empty inner one is the answer
    // that no planning repository exists.
    if (!*repository_.valueOrPrevious())
        return Body::NoPlanningRepo;
    // Looked at only once a repository is known, so a milestone error cannot hide the
    // NoPlanningRepo body.
    if (milestones_.hasError())
        return Body::Error;
    if (!milestones_.hasValue())
        return Body::Loading;
    return Body::List;
}

QString MilestoneListViewModel::errorText() const
{
    // Same order as in body(): when both providers have failed, the repository's error is the one
    // shown.
    if (repository_.hasError())
        return QStringLiteral("Error: ") + failureSummary(repository_.error());
    if (milestones_.hasError())
        return QStringLiteral("Error: ") + failureSummary(milestones_.error());
    return {};
}

QList<MilestoneEntity> MilestoneListViewModel::latestMilestones() const
{
    // Empty until the first delivery, which makes the chip counts 0 and hides the push action.
    return milestones_.valueOrPrevious().value_or(QList<MilestoneEntity>());
}

QVariantList MilestoneListViewModel::chips() const
{
    struct Chip {
        const char* label;
        MilestoneFilter filter;
        bool warns;
    };
    // Labels must stay distinct, since the chip model tells rows apart by them. Only At Risk can
    // warn, and only above 0: two at-risk milestones set the warning, none leaves it off.
    static constexpr Chip chips[] = {{"All", MilestoneFilter::All, false},
                                     {"Active", MilestoneFilter::Active, false},
                                     {"At Risk", MilestoneFilter::AtRisk, true},
                                     {"Completed", MilestoneFilter::Completed, false}};
    const QList<MilestoneEntity> milestones = latestMilestones();
    QVariantList list;
    for (const Chip& chip : chips) {
        const qsizetype count = milestoneFilterCount(milestones, chip.filter);
        list.append(QVariantMap{{QStringLiteral("label"), QString::fromLatin1(chip.label)},
                                {QStringLiteral("count"), count},
                                {QStringLiteral("filter"), QVariant::fromValue(chip.filter)},
                                {QStringLiteral("selected"), chip.filter == filter_},
                                {QStringLiteral("warning"), chip.warns && count > 0}});
    }
    return list;
}

QList<MilestoneEntity> MilestoneListViewModel::shownMilestones() const
{
    return applyMilestoneFilter(latestMilestones(), filter_);
}

void MilestoneListViewModel::selectFilter(MilestoneFilter filter)
{
    // QML may pass any number.
    if (filter < MilestoneFilter::All || filter > MilestoneFilter::Completed)
        return;
    filter_ = filter;
    update();
}

void MilestoneListViewModel::sync()
{
    // The notifier would take a call during a run as a request for one more full run, so a
    // repeated tap is dropped here.
    if (syncing_)
        return;
    // Nothing waits for the task: the run holds the notifier alive itself, and its outcome arrives
    // through the planningSyncProvider subscription.
    async::startDetached(container_.notifier(planningSyncProvider)->sync(), QStringLiteral("[MilestoneList] sync"));
}

void MilestoneListViewModel::pushToProductboard(QQuickWindow* window)
{
    // The whole list is handed over, whatever filter is selected.
    const QList<MilestoneEntity> all = latestMilestones();
    if (!all.isEmpty() && openPush_)
        openPush_(window, container_, all);
}

void MilestoneListViewModel::createMilestone(QQuickWindow* window)
{
    // Tests the same field as showCreate(), so the action works exactly while it is offered, also
    // during a reload.
    if (latestRepository_)
        showCreateMilestoneDialog(window, container_);
}

void MilestoneListViewModel::openMilestone(const QString& id)
{
    // router_ is a QPointer and turns null when the router is destroyed, so a late tap then does
    // nothing.
    if (router_)
        router_->push(QStringLiteral("/planning/milestone/") + id);
}

void MilestoneListViewModel::goToPlanningSetup()
{
    if (router_)
        router_->go(QStringLiteral("/planning/setup"));
}

}  // namespace kestrune
