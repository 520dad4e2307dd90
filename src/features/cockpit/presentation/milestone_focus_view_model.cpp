/*
 * Gathers the planning providers' values into cached state and rebuilds the critical risks and
 * milestone tiles whenever one of them changes. Each planning subscription stores its value first
 * and then calls rebuild(), which derives the rest and publishes once. Two remembered ids, one for
 * the workspace and one for the planning repository, let block() tell whether the cached values
 * belong to the current selection. The navigation methods end in go() or push(), which do nothing
 * once the router is gone.
 */
#include "features/cockpit/presentation/milestone_focus_view_model.h"

#include "features/planning/presentation/planning_providers.h"
#include "features/planning/presentation/widgets/milestone_tile_texts.h"
#include "platform/qml/view_model_share.h"

#include <utility>

namespace kestrune {

namespace {

const QString kMilestonePath = QStringLiteral("/planning/milestone/");

}  // namespace

MilestoneFocusViewModel::MilestoneFocusViewModel(ProviderContainer& container, routing::Router* router, QObject* parent)
    : QObject(parent),
      container_(container),
      router_(router),
      repository_(AsyncValue<std::optional<PlanningRepositoryEntity>>::loading()),
      healthCard_(new WorkspaceHealthCardViewModel(container.read(workspaceHealthProvider), this))
{
    // The value must be stored before rebuild() runs, because rebuild() publishes and the getters
    // then read the members. The other planning subscriptions follow the same order.
    subscriptions_.push_back(container.listen(planningRepositoryEntityProvider,
                                              [this](const AsyncValue<std::optional<PlanningRepositoryEntity>>& value) {
                                                  takeRepository(value);
                                                  rebuild();
                                              }));
    // The milestones delivered here are not kept: this subscription only records which planning
    // repository they were loaded for. The list on show comes from activeMilestonesProvider below.
    subscriptions_.push_back(
        container.listen(milestonesProvider, [this](const AsyncValue<QList<MilestoneEntity>>& value) {
            takeMilestones(value);
            rebuild();
        }));
    subscriptions_.push_back(container.listen(activeMilestonesProvider, [this](const QList<MilestoneEntity>& active) {
        active_ = active;
        rebuild();
    }));
    subscriptions_.push_back(container.listen(atRiskMilestonesProvider, [this](const QList<MilestoneEntity>& atRisk) {
        atRiskCount_ = atRisk.size();
        rebuild();
    }));
    // A new score goes straight to the card, which is an object of its own, so no rebuild is
    // needed.
    subscriptions_.push_back(container.listen(
        workspaceHealthProvider, [this](const WorkspaceHealthScore& score) { healthCard_->setScore(score); }));
    // The current values are read once here, so the first state does not depend on a later change.
    // One rebuild() at the end covers them all.
    takeRepository(container.read(planningRepositoryEntityProvider));
    takeMilestones(container.read(milestonesProvider));
    active_ = container.read(activeMilestonesProvider);
    atRiskCount_ = container.read(atRiskMilestonesProvider).size();
    healthCard_->setScore(container.read(workspaceHealthProvider));
    rebuild();
}

void MilestoneFocusViewModel::takeRepository(const AsyncValue<std::optional<PlanningRepositoryEntity>>& value)
{
    repository_ = value;
    // While loading, the old workspace id stays. After a switch from workspace A to B it still
    // says A, so block() reports Loading until B's repository settles. A failed load counts as
    // settled too.
    if (!value.isLoading())
        repositoryWorkspaceId_ = container_.read(selectedWorkspaceIdProvider);
}

void MilestoneFocusViewModel::takeMilestones(const AsyncValue<QList<MilestoneEntity>>& value)
{
    // A loading value must not move the id forward, or the milestones at hand would pass for those
    // of the newly selected repository.
    if (value.isLoading())
        return;
    const std::optional<PlanningRepositoryEntity> repository =
        currentPlanningRepository(container_.read(planningRepositoryEntityProvider));
    // Without a planning repository the id is cleared, and an empty id matches no repository in
    // block().
    milestonesRepositoryId_ = repository ? std::optional<QString>(repository->id()) : std::nullopt;
}

void MilestoneFocusViewModel::rebuild()
{
    // All critical pairs share one severity, so the first one is the first error risk of the
    // earliest active milestone that has one. The critical card's texts and openCriticalRisk() all
    // use that pair.
    critical_ = milestone_focus::criticalPairs(milestone_focus::riskPairs(active_));
    // The health card leaves the section without active milestones, and comes back folded.
    if (active_.isEmpty())
        healthCard_->reset();
    // A tile is worked out once from its milestone: an unchanged milestone keeps its tile (and the
    // item showing it), a changed one gets a new tile.
    const qsizetype count = std::min(active_.size(), milestone_focus::kTileCount);
    QList<std::shared_ptr<MilestoneProgressTileViewModel>> tiles;
    for (qsizetype i = 0; i < count; ++i) {
        // Tiles are matched by position. When the active list goes from A, B, C, D to A, C, D, the
        // tile of A is kept and the two places after it get new tiles.
        if (i < tiles_.size() && tiles_[i]->milestone() == active_[i]) {
            tiles.append(tiles_[i]);
            continue;
        }
        // A tile tapped after the section has gone opens nothing.
        auto open = [section = QPointer(this), id = active_[i].id()] {
            // The id was copied when the tile was made, so a tap opens that tile's milestone even
            // if the active list has changed since.
            if (section)
                section->push(kMilestonePath + id);
        };
        tiles.append(qml::share(new MilestoneProgressTileViewModel(active_[i], &container_, std::move(open))));
    }
    // The tiles that went are let go once the change is told: an item still showing one keeps it.
    const QList<std::shared_ptr<MilestoneProgressTileViewModel>> gone = std::exchange(tiles_, tiles);
    // Published only after critical_ and tiles_ are both in place, so a getter called in response
    // sees the finished state.
    notifier_.publish();
    // Tells the tiles only when one came or went; the list property itself reads the same
    // whatever it holds, so the notifier cannot tell.
    if (gone != tiles_)
        emit tilesChanged();
}

// The order of the checks decides the block: failure first, then whether the values fit the
// selection, and only then what they hold.
MilestoneFocusViewModel::Block MilestoneFocusViewModel::block() const
{
    // A failure is shown even after a value; a value delivered before keeps showing while the
    // repository reloads.
    if (repository_.hasError())
        return Block::Error;
    if (!repository_.hasValue() || repositoryWorkspaceId_ != container_.read(selectedWorkspaceIdProvider))
        return Block::Loading;
    // There are two levels of optional: the outer one says a value has arrived, which was checked
    // above, and the inner one whether the workspace has a planning repository at all.
    const std::optional<PlanningRepositoryEntity>& repository = *repository_.valueOrPrevious();
    if (!repository)
        return Block::NoPlanning;
    // The repository may settle before its milestones do. Without this check the section would
    // show the previous repository's milestones, or NoActive, in between.
    if (milestonesRepositoryId_ != repository->id())
        return Block::Loading;
    return active_.isEmpty() ? Block::NoActive : Block::Milestones;
}

QString MilestoneFocusViewModel::criticalCountText() const
{
    return milestone_focus::criticalCountText(critical_.size());
}

QString MilestoneFocusViewModel::criticalTitle() const
{
    return critical_.isEmpty() ? QString() : critical_.first().risk.title();
}

QString MilestoneFocusViewModel::criticalText() const
{
    if (critical_.isEmpty())
        return {};
    return milestone_tile::shownTitle(critical_.first().milestone) + QStringLiteral(": ")
           + critical_.first().risk.explanation();
}

QString MilestoneFocusViewModel::atRiskText() const
{
    return milestone_focus::atRiskText(atRiskCount_);
}

QList<QObject*> MilestoneFocusViewModel::tiles() const
{
    QList<QObject*> objects;
    for (const std::shared_ptr<MilestoneProgressTileViewModel>& tile : tiles_)
        objects.append(tile.get());
    return objects;
}

QQmlListProperty<MilestoneProgressTileViewModel> MilestoneFocusViewModel::tileList()
{
    using List = QQmlListProperty<MilestoneProgressTileViewModel>;
    using Tiles = QList<std::shared_ptr<MilestoneProgressTileViewModel>>;
    // The list reads tiles_ in place through its address, so it follows each rebuild without a
    // copy. With only a count and an at function, QML can read it but not change it. The pointers
    // handed out stay owned by tiles_.
    return List(
        this, &tiles_, [](List* list) { return static_cast<Tiles*>(list->data)->size(); },
        [](List* list, qsizetype i) { return static_cast<Tiles*>(list->data)->at(i).get(); });
}

void MilestoneFocusViewModel::viewAll()
{
    go(QStringLiteral("/planning"));
}

void MilestoneFocusViewModel::setUpPlanning()
{
    go(QStringLiteral("/planning/setup"));
}

void MilestoneFocusViewModel::openCriticalRisk()
{
    // The risks may have gone by the time the tap arrives, and first() must not be called on an
    // empty list.
    if (!critical_.isEmpty())
        push(kMilestonePath + critical_.first().milestone.id());
}

void MilestoneFocusViewModel::openAtRisk()
{
    go(QStringLiteral("/planning"));
}

void MilestoneFocusViewModel::viewMore()
{
    go(QStringLiteral("/planning"));
}

void MilestoneFocusViewModel::go(const QString& location)
{
    // router_ is a QPointer: it turns null when the router is destroyed, and it may be null from
    // the start.
    if (router_)
        router_->go(location);
}

void MilestoneFocusViewModel::push(const QString& location)
{
    if (router_)
        router_->push(location);
}

}  // namespace kestrune
