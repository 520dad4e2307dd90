#include "features/cockpit/presentation/milestone_focus_view_model.h"

#include "features/planning/presentation/planning_providers.h"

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
    subscriptions_.push_back(container.listen(planningRepositoryEntityProvider,
                                           [this](const AsyncValue<std::optional<PlanningRepositoryEntity>>& value) {
                                               repository_ = value;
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
    subscriptions_.push_back(container.listen(workspaceHealthProvider, [this](const WorkspaceHealthScore& score) {
        healthCard_->setScore(score);
    }));
    repository_ = container.read(planningRepositoryEntityProvider);
    active_ = container.read(activeMilestonesProvider);
    atRiskCount_ = container.read(atRiskMilestonesProvider).size();
    healthCard_->setScore(container.read(workspaceHealthProvider));
    rebuild();
}

void MilestoneFocusViewModel::rebuild()
{
    critical_ = milestone_focus::criticalPairs(milestone_focus::riskPairs(active_));
    // The health card leaves the section without active milestones, and comes back folded.
    if (active_.isEmpty())
        healthCard_->reset();
    // Tiles keep no state of their own: new milestones, new tiles.
    for (MilestoneProgressTileViewModel* tile : std::as_const(tiles_))
        tile->deleteLater();
    tiles_.clear();
    for (qsizetype i = 0; i < std::min(active_.size(), milestone_focus::kTileCount); ++i) {
        const QString id = active_[i].id();
        tiles_.append(new MilestoneProgressTileViewModel(
            active_[i], &container_, [this, id] { push(kMilestonePath + id); }, this));
    }
    emit changed();
}

QString MilestoneFocusViewModel::block() const
{
    // A failure is shown even after a value; a value delivered before keeps showing while the
    // repository reloads.
    if (repository_.hasError())
        return QStringLiteral("error");
    if (!repository_.hasValue())
        return QStringLiteral("loading");
    if (!*repository_.valueOrPrevious())
        return QStringLiteral("noPlanning");
    return active_.isEmpty() ? QStringLiteral("noActive") : QStringLiteral("milestones");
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
    return critical_.first().milestone.title() + QStringLiteral(": ") + critical_.first().risk.explanation();
}

QString MilestoneFocusViewModel::atRiskText() const
{
    return milestone_focus::atRiskText(atRiskCount_);
}

QList<QObject*> MilestoneFocusViewModel::tiles() const
{
    QList<QObject*> objects;
    for (MilestoneProgressTileViewModel* tile : tiles_)
        objects.append(tile);
    return objects;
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
    if (router_)
        router_->go(location);
}

void MilestoneFocusViewModel::push(const QString& location)
{
    if (router_)
        router_->push(location);
}

}  // namespace kestrune
