/*
 * Works out the health card's texts and theme roles from a level or an impact, with functions that
 * keep no state. The card's view model takes the colours, icon and level text from here, and the
 * evidence list model takes the impact text.
 */
#include "features/workspace/presentation/widgets/health_card_texts.h"

#include <cmath>

namespace kestrune::health_card {

namespace {

constexpr double kMostPercent = 1e12;

}  // namespace

HealthColors healthColors(WorkspaceHealthLevel level)
{
    switch (level) {
    case WorkspaceHealthLevel::healthy:
        return {QStringLiteral("positivePanel"), QStringLiteral("positiveText"), QStringLiteral("checkCircle")};
    case WorkspaceHealthLevel::warning:
        return {QStringLiteral("cautionPanel"), QStringLiteral("cautionText"), QStringLiteral("warning")};
    // Critical leaves the switch for the return below, which also covers a value outside the enum.
    case WorkspaceHealthLevel::critical: break;
    }
    return {QStringLiteral("errorContainer"), QStringLiteral("onErrorContainer"), QStringLiteral("error")};
}

QString levelText(WorkspaceHealthLevel level)
{
    switch (level) {
    case WorkspaceHealthLevel::healthy: return QStringLiteral("All OK");
    case WorkspaceHealthLevel::warning: return QStringLiteral("Needs Attention");
    case WorkspaceHealthLevel::critical: break;
    }
    return QStringLiteral("Critical Issues");
}

QString impactText(double impact)
{
    // The sign is taken before rounding: -0.2 gives "-20%", and -0.001 gives "-0%".
    const bool negative = impact < 0;
    double percent = std::fabs(impact) * 100;
    // Must come before the cap: fmin returns its other argument when one is not a number, which
    // would show the cap instead of zero.
    if (std::isnan(percent))
        percent = 0;
    // Keeps the figure, infinity included, within what llround can return.
    percent = std::fmin(percent, kMostPercent);
    return (negative ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::llround(percent))
           + QLatin1Char('%');
}

// Zero and not-a-number take the positive colours, in step with the "+" that impactText gives
// them.
ImpactColors impactColors(double impact)
{
    if (impact < 0)
        return {QStringLiteral("errorContainer"), QStringLiteral("error")};
    return {QStringLiteral("positivePill"), QStringLiteral("positiveText")};
}

}  // namespace kestrune::health_card
