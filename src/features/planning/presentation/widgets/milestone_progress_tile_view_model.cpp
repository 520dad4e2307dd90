/*
 * Works out a milestone tile's date, badge, alert and count texts once, at construction, from a
 * copy of the milestone. The wording and rules come from the milestone_tile functions; this code
 * stores their results for constant properties. Only the nested capacity view model goes on
 * changing afterwards, and it exists only with both a container and a weekday count.
 */
#include "features/planning/presentation/widgets/milestone_progress_tile_view_model.h"

#include "features/planning/presentation/widgets/milestone_tile_texts.h"
#include "platform/qml/view_model_share.h"

#include <utility>

namespace kestrune {

MilestoneProgressTileViewModel::MilestoneProgressTileViewModel(const MilestoneEntity& milestone,
                                                               ProviderContainer* container,
                                                               std::function<void()> onTap, QObject* parent)
    : QObject(parent), milestone_(milestone), onTap_(std::move(onTap)), progress_(milestone.mustProgress())
{
    // The banner text is set together with the alert, so it stays empty when there is none.
    switch (milestone_tile::alertOf(milestone)) {
    case milestone_tile::Alert::critical:
        alert_ = Alert::Critical;
        bannerText_ = milestone_tile::riskSummary(milestone);
        break;
    case milestone_tile::Alert::warning:
        alert_ = Alert::Warning;
        bannerText_ = milestone_tile::riskSummary(milestone);
        break;
    case milestone_tile::Alert::none: alert_ = Alert::None; break;
    }
    const milestone_tile::DateInfo date = milestone_tile::dateInfo(milestone);
    dateText_ = date.text;
    dateColor_ = date.color;
    commitDateText_ = date.commitDate;
    mustText_ = milestone_tile::mustText(milestone);
    pointsText_ = milestone_tile::pointsText(milestone);
    const milestone_tile::ScopeBadge creep = milestone_tile::creepBadge(milestone);
    creepShown_ = creep.shown;
    creepText_ = creep.text;
    creepPalette_ = creep.palette;
    // The palette is not kept, unlike for creep: a reduction badge has just one, "info".
    const milestone_tile::ScopeBadge reduction = milestone_tile::reductionBadge(milestone);
    reductionShown_ = reduction.shown;
    reductionText_ = reduction.text;

    const std::optional<qint64> weekdays = milestone.weekdaysUntilCommit();
    // Otherwise capacity_ stays null, and QML has to check for that before using the property.
    if (container && weekdays) {
        // The values follow the field order of CapacityInputs: total, completed, weekdays,
        // completed state, compact. The first three share a type, so a swap would still compile.
        capacity_ = qml::share(new MilestoneCapacityViewModel(
            *container, CapacityInputs{milestone.mustPoints(), milestone.completedMustPoints(), *weekdays,
                                       milestone.state() == MilestoneState::completed, true}));
    }
}

QString MilestoneProgressTileViewModel::progressLabel() const
{
    // Uses the stored progress, so the label and the ring's arc come from the same number.
    return milestone_tile::ringLabel(progress_);
}

QString MilestoneProgressTileViewModel::ringColor() const
{
    return milestone_tile::ringColor(milestone_.state());
}

QString MilestoneProgressTileViewModel::badgeForeground(const QString& palette) const
{
    return milestone_tile::badgeForeground(palette);
}

QString MilestoneProgressTileViewModel::badgeBackground(const QString& palette) const
{
    return milestone_tile::badgeBackground(palette);
}

void MilestoneProgressTileViewModel::tap()
{
    // Calling an empty std::function throws, so a tile made without an action ignores the tap.
    if (onTap_)
        onTap_();
}

}  // namespace kestrune
