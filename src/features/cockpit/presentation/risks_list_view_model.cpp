/*
 * Feeds the risk insights into a keyed list model and carries out the actions of each card. The
 * provider's subscription is the only route by which rows change after construction: dismiss()
 * just starts the request, and open() only reads the model. Each call names its card by insight id
 * and not by row, so it still means the same card after the list has shifted.
 */
#include "features/cockpit/presentation/risks_list_view_model.h"

#include "features/insights/presentation/insight_providers.h"
#include "features/insights/presentation/insights_controller.h"
#include "platform/async/task.h"
#include "platform/ui/external_links.h"
#include "platform/ui/url_opener.h"

#include <QUrl>

namespace kestrune {

namespace risk_card {

// Severities are compared one by one, and whatever is not critical, high or medium gets the
// neutral "outline". iconOf() falls back in the same way.
QString colorOf(InsightSeverity severity)
{
    if (severity == InsightSeverity::critical)
        return QStringLiteral("error");
    if (severity == InsightSeverity::high)
        return QStringLiteral("caution");
    if (severity == InsightSeverity::medium)
        return QStringLiteral("mildCaution");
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
    // Rows are paired by insight id. The same valueOf() also answers data(), so the update and the
    // view work from identical role values.
    updateItems(
        insights_, insights, [](const InsightEntity& insight) { return insight.id(); }, valueOf);
}

int RiskListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(insights_.size());
}

QVariant RiskListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= insights_.size())
        return {};
    return valueOf(insights_[index.row()], role);
}

QVariant RiskListModel::valueOf(const InsightEntity& insight, int role)
{
    switch (role) {
    case InsightIdRole: return insight.id();
    case TitleRole: return insight.title();
    case ExplanationRole: return insight.explanation();
    case ColorRole: return risk_card::colorOf(insight.severity());
    case IconRole: return risk_card::iconOf(insight.severity());
    // Says only that a link is present; open() makes its own checks on it before anything is
    // opened.
    case HasLinkRole: return insight.actionUrl().has_value();
    default: return {};
    }
}

QHash<int, QByteArray> RiskListModel::roleNames() const
{
    return {{InsightIdRole, "insightId"}, {TitleRole, "title"},       {ExplanationRole, "explanation"},
            {ColorRole, "severityColor"}, {IconRole, "severityIcon"}, {HasLinkRole, "hasLink"}};
}

RisksListViewModel::RisksListViewModel(ProviderContainer& container, routing::Router* router, QObject* parent)
    : QObject(parent), container_(container), router_(router), model_(new RiskListModel(this))
{
    // The model is updated before publishing, because count and isEmpty are read from it.
    subscription_ = container.listen(riskInsightsProvider, [this](const QList<InsightEntity>& insights) {
        model_->setInsights(insights);
        notifier_.publish();
    });
    // Fills the list with what is already known. Nothing is published, as no one can be connected
    // to this object's signals yet.
    model_->setInsights(container.read(riskInsightsProvider));
}

void RisksListViewModel::back()
{
    if (router_)
        router_->pop();
}

void RisksListViewModel::dismiss(const QString& insightId)
{
    // No row is removed here: the card goes when the provider delivers a list without it.
    async::startDetached(container_.notifier(insightsControllerProvider)->dismissInsight(insightId),
                         QStringLiteral("[Risks] dismiss"));
}

void RisksListViewModel::open(const QString& insightId)
{
    for (const InsightEntity& insight : model_->insights()) {
        // An insight without a link is passed over like one with another id, so an unknown id or a
        // missing link ends the loop with nothing opened.
        if (insight.id() != insightId || !insight.actionUrl())
            continue;
        // Strict parsing makes a malformed link invalid, where the tolerant mode would try to
        // repair it.
        const QUrl url(*insight.actionUrl(), QUrl::StrictMode);
        // Links come from outside data: only https pages go to the browser.
        if (!url.isValid() || !ui::isSafeOutsideUrl(url))
            return;
        // The opener is read at the time of the tap and held for the length of both calls.
        const std::shared_ptr<ui::UrlOpener> opener = container_.read(ui::urlOpenerProvider);
        if (opener->canOpen(url))
            opener->open(url);
        return;
    }
}

}  // namespace kestrune
