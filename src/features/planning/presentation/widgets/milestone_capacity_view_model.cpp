/*
 * Keeps one milestone's figures in step with the team's capacity summary and translates their
 * enums into QML values, colour roles and icon names. The constructor subscribes and then computes
 * the first figures; later summaries arrive through show.
 */
#include "features/planning/presentation/widgets/milestone_capacity_view_model.h"

#include "features/planning/presentation/capacity_providers.h"

namespace kestrune {

MilestoneCapacityViewModel::MilestoneCapacityViewModel(ProviderContainer& container, CapacityInputs inputs,
                                                       QObject* parent)
    : QObject(parent), inputs_(inputs)
{
    subscription_ = container.listen(capacitySummaryProvider, [this](const CapacitySummary& s) { show(s); });
    // Fills the figures before the constructor returns, so the getters have real values from the
    // first read.
    figures_ = capacityFigures(container.read(capacitySummaryProvider), inputs_);
}

void MilestoneCapacityViewModel::show(const CapacitySummary& summary)
{
    // The new figures must be in place before publishing, or whoever reacts would read the old
    // ones.
    figures_ = capacityFigures(summary, inputs_);
    notifier_.publish();
}

MilestoneCapacityViewModel::Form MilestoneCapacityViewModel::form() const
{
    switch (figures_.form) {
    case CapacityForm::nothing: return Form::Nothing;
    case CapacityForm::hint: return Form::Hint;
    case CapacityForm::completed: return Form::Completed;
    case CapacityForm::compact: return Form::Compact;
    // The last case leaves the switch, so a form not listed here also ends as Full.
    case CapacityForm::full: break;
    }
    return Form::Full;
}

QString MilestoneCapacityViewModel::statusColor() const
{
    switch (figures_.status) {
    // Both share a colour; the filled and outlined check icons tell them apart.
    case CapacityStatus::complete:
    case CapacityStatus::onTrack: return QString::fromLatin1(positive);
    case CapacityStatus::tight: return QString::fromLatin1(caution);
    case CapacityStatus::overCapacity: break;
    }
    return QStringLiteral("error");
}

// Names of the glyphs in the QML singleton Icons.
QString MilestoneCapacityViewModel::statusIcon() const
{
    switch (figures_.status) {
    case CapacityStatus::complete: return QStringLiteral("checkCircle");
    case CapacityStatus::onTrack: return QStringLiteral("checkCircleOutline");
    case CapacityStatus::tight: return QStringLiteral("schedule");
    case CapacityStatus::overCapacity: break;
    }
    return QStringLiteral("warningAmber");
}

}  // namespace kestrune
