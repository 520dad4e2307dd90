#include "features/workspace/presentation/widgets/health_card_texts.h"

#include <cmath>

namespace kestrune::health_card {

namespace {

constexpr double kMostPercent = 1e12;

}  // namespace

HealthColors healthColors(WorkspaceHealthLevel level, bool dark)
{
    switch (level) {
    case WorkspaceHealthLevel::healthy:
        // Green 50 / green 900 at 30 %, green 700 / green 300.
        return {dark ? QStringLiteral("#4D1B5E20") : QStringLiteral("#FFE8F5E9"),
                dark ? QStringLiteral("#FF81C784") : QStringLiteral("#FF388E3C"), QStringLiteral("checkCircle")};
    case WorkspaceHealthLevel::warning:
        // Orange 50 / orange 900 at 30 %, orange 700 / orange 300.
        return {dark ? QStringLiteral("#4DE65100") : QStringLiteral("#FFFFF3E0"),
                dark ? QStringLiteral("#FFFFB74D") : QStringLiteral("#FFF57C00"), QStringLiteral("warning")};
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
    const bool negative = impact < 0;
    double percent = std::fabs(impact) * 100;
    if (std::isnan(percent))
        percent = 0;
    percent = std::fmin(percent, kMostPercent);
    return (negative ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::llround(percent))
           + QLatin1Char('%');
}

ImpactColors impactColors(double impact, bool dark)
{
    if (impact < 0)
        return {QStringLiteral("errorContainer"), QStringLiteral("error")};
    // Green 100 / green 900 at 50 %, text green 700 / green 300.
    return {dark ? QStringLiteral("#801B5E20") : QStringLiteral("#FFC8E6C9"),
            dark ? QStringLiteral("#FF81C784") : QStringLiteral("#FF388E3C")};
}

}  // namespace kestrune::health_card
