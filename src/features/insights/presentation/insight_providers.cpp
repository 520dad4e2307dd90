#include "features/insights/presentation/insight_providers.h"

#include "features/rows/entity_rows.g.h"

#include <algorithm>

namespace kestrune {

namespace insight_rows {

namespace {

// Every stored row as a record, in row order, without evidence (its stored text is not read back)
// and without an action URL. A type name or severity number that names no value fails with an
// ArgumentError.
QList<InsightEntity> _mapToEntities(const std::vector<Insight>& rows)
{
    QList<InsightEntity> insights;
    insights.reserve(static_cast<qsizetype>(rows.size()));
    for (const Insight& row : rows)
        insights.append(toInsightEntity(row, QList<InsightEvidence>()));
    return insights;
}

}  // namespace

}  // namespace insight_rows

namespace {

// Most severe first; insights of equal severity keep their order.
QList<InsightEntity> bySeverity(QList<InsightEntity> insights)
{
    std::stable_sort(insights.begin(), insights.end(), [](const InsightEntity& a, const InsightEntity& b) {
        return a.severity().value() > b.severity().value();
    });
    return insights;
}

}  // namespace

std::optional<InsightEntity> heroInsightOf(const AsyncValue<QList<InsightEntity>>& insights)
{
    if (!insights.hasData() || insights.requireValue().isEmpty())
        return std::nullopt;
    const QList<InsightEntity>& list = insights.requireValue();
    for (const InsightEntity& insight : list) {
        if (insight.type() == InsightType::hero)
            return insight;
    }
    return bySeverity(list).first();
}

QList<InsightEntity> riskInsightsOf(const AsyncValue<QList<InsightEntity>>& insights,
                                    const std::optional<InsightEntity>& hero)
{
    if (!insights.hasData())
        return {};
    QList<InsightEntity> risks;
    for (const InsightEntity& insight : insights.requireValue()) {
        if (insight.type() == InsightType::risk && (!hero || insight.id() != hero->id()))
            risks.append(insight);
    }
    return bySeverity(std::move(risks));
}

}  // namespace kestrune

namespace kestrune {

const StreamProvider<QList<InsightEntity>> workspaceInsightsProvider{
    "workspaceInsightsProvider", [](Ref& ref) {
        const std::optional<QString> workspaceId = ref.watch(selectedWorkspaceIdProvider);
        std::shared_ptr<AppDatabase> database = ref.watch(databaseProvider);
        if (!workspaceId)
            return singleValueStream(QList<InsightEntity>());
        return mapStream<QList<InsightEntity>>(database->watchInsightsByWorkspace(*workspaceId),
                                               &insight_rows::_mapToEntities);
    }};

const Provider<std::optional<InsightEntity>> heroInsightProvider{
    "heroInsightProvider", [](Ref& ref) { return heroInsightOf(ref.watch(workspaceInsightsProvider)); }};

const Provider<QList<InsightEntity>> riskInsightsProvider{
    "riskInsightsProvider", [](Ref& ref) {
        const AsyncValue<QList<InsightEntity>> insights = ref.watch(workspaceInsightsProvider);
        return riskInsightsOf(insights, ref.watch(heroInsightProvider));
    }};

}  // namespace kestrune
