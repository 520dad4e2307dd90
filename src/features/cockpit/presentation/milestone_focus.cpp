/*
 * Turns active milestones into risk pairs and display texts with free functions that keep no
 * state. The order of calls matters: criticalPairs filters without sorting, so it passes on
 * whatever order riskPairs produced.
 */
#include "features/cockpit/presentation/milestone_focus.h"

#include <algorithm>

namespace kestrune::milestone_focus {

QList<RiskPair> riskPairs(const QList<MilestoneEntity>& active)
{
    QList<RiskPair> pairs;
    for (const MilestoneEntity& milestone : active)
        for (const SlippageRiskEntity& risk : milestone.slippageRisks())
            pairs.append({milestone, risk});
    // The enumeration's order is the severity order.
    std::stable_sort(pairs.begin(), pairs.end(), [](const RiskPair& a, const RiskPair& b) {
        // A strict less-than leaves equal severities unordered, and the stable sort then keeps
        // milestone order and, within a milestone, risk order.
        return a.risk.severity().index() < b.risk.severity().index();
    });
    return pairs;
}

QList<RiskPair> criticalPairs(const QList<RiskPair>& sorted)
{
    QList<RiskPair> critical;
    for (const RiskPair& pair : sorted)
        if (pair.risk.severity() == SlippageRiskSeverity::error)
            critical.append(pair);
    return critical;
}

QString criticalCountText(qsizetype count)
{
    return count == 1 ? QStringLiteral("Critical Risk") : QString::number(count) + QStringLiteral(" Critical Risks");
}

QString atRiskText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" milestone") + (count == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" at risk");
}

QString moreText(qsizetype activeCount)
{
    // Five active milestones with three tiles give "View 2 more milestones"; three give an empty
    // text.
    if (activeCount <= kTileCount)
        return {};
    return QStringLiteral("View ") + QString::number(activeCount - kTileCount) + QStringLiteral(" more milestones");
}

}  // namespace kestrune::milestone_focus
