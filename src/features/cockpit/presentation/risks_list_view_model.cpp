#include "features/cockpit/presentation/risks_list_view_model.h"

#include "features/insights/presentation/insight_providers.h"
#include "features/insights/presentation/insights_controller.h"
#include "platform/async/task.h"
#include "platform/ui/external_links.h"
#include "platform/ui/url_opener.h"

#include <QUrl>

namespace kestrune {

namespace risk_card {

QString colorOf(InsightSeverity severity)
{
    if (severity == InsightSeverity::critical)
        return QStringLiteral("error");
    if (severity == InsightSeverity::high)
        return QStringLiteral("#FFFF9800");
    if (severity == InsightSeverity::medium)
        return QStringLiteral("#FFFFA000");
    return QStringLiteral("outline");
}

QString iconOf(InsightSeverity severity)
{
    if (severity == InsightSeverity::critical)
        return QStringLiteral("error");
    if (severity == InsightSeverity::high)
        return QStringLiteral("warning");
    if (severity == InsightSeverity::medium)
        return QStringLiteral("info");
    return QStringLiteral("lightbulbOutline");
}

}  // namespace risk_card

void RiskListModel::setInsights(const QList<InsightEntity>& insights)
{
    if (insights == insights_)
        return;
    // Only removals: walk both lists and take out what is gone.
    bool onlyRemovals = insights.size() < insights_.size();
    for (qsizetype i = 0, j = 0; onlyRemovals && i < insights.size(); ++i, ++j) {
        while (j < insights_.size() && !(insights_[j] == insights[i]))
            ++j;
        onlyRemovals = j < insights_.size();
    }
    if (!onlyRemovals) {
        beginResetModel();
        insights_ = insights;
        endResetModel();
        return;
    }
    for (qsizetype k = insights_.size() - 1; k >= 0; --k) {
        if (insights.contains(insights_[k]))
            continue;
        beginRemoveRows({}, static_cast<int>(k), static_cast<int>(k));
        insights_.removeAt(k);
        endRemoveRows();
    }
}

int RiskListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(insights_.size());
}

QVariant RiskListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= insights_.size())
        return {};
    const InsightEntity& insight = insights_[index.row()];
    switch (role) {
    case InsightIdRole: return insight.id();
    case TitleRole: return insight.title();
    case ExplanationRole: return insight.explanation();
    case ColorRole: return risk_card::colorOf(insight.severity());
    case IconRole: return risk_card::iconOf(insight.severity());
    case HasLinkRole: return insight.actionUrl().has_value();
    default: return {};
    }
}

QHash<int, QByteArray> RiskListModel::roleNames() const
{
    return {{InsightIdRole, "insightId"}, {TitleRole, "title"}, {ExplanationRole, "explanation"},
            {ColorRole, "severityColor"}, {IconRole, "severityIcon"}, {HasLinkRole, "hasLink"}};
}

RisksListViewModel::RisksListViewModel(ProviderContainer& container, routing::Router* router, QObject* parent)
    : QObject(parent), container_(container), router_(router), model_(new RiskListModel(this))
{
    subscription_ = container.listen(riskInsightsProvider, [this](const QList<InsightEntity>& insights) {
        model_->setInsights(insights);
        notifier_.publish();
    });
    model_->setInsights(container.read(riskInsightsProvider));
}

void RisksListViewModel::back()
{
    if (router_)
        router_->pop();
}

void RisksListViewModel::dismiss(const QString& insightId)
{
    async::startDetached(container_.notifier(insightsControllerProvider)->dismissInsight(insightId),
                         QStringLiteral("[Risks] dismiss"));
}

void RisksListViewModel::open(const QString& insightId)
{
    for (const InsightEntity& insight : model_->insights()) {
        if (insight.id() != insightId || !insight.actionUrl())
            continue;
        const QUrl url(*insight.actionUrl(), QUrl::StrictMode);
        // Links come from outside data: only https pages go to the browser.
        if (!url.isValid() || !ui::isSafeOutsideUrl(url))
            return;
        const std::shared_ptr<ui::UrlOpener> opener = container_.read(ui::urlOpenerProvider);
        if (opener->canOpen(url))
            opener->open(url);
        return;
    }
}

}  // namespace kestrune
