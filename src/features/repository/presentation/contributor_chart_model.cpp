/*
 * Combines two separately loaded values, the contributor distribution and the bus factor, into
 * list rows, bar segments and a badge. Each subscription stores its latest value and calls
 * refresh, which rebuilds everything from both stored values, so they may arrive in either order.
 * The badge's texts are worked out from the stored number when they are read.
 */
#include "features/repository/presentation/contributor_chart_model.h"

#include "core/theme/palette_colors.h"
#include "features/repository/presentation/repository_activity_providers.h"
#include "features/repository/presentation/repository_detail_texts.h"
#include "platform/base/single_line.h"

namespace kestrune {

namespace {

// Indexed by place in the list, not by person, so a contributor who changes rank changes colour.
// The number of entries must cover the limit of five used in refresh.
const QColor positionColours[] = {
    QColor::fromRgba(palette::contributorFirst), QColor::fromRgba(palette::contributorSecond),
    QColor::fromRgba(palette::contributorThird), QColor::fromRgba(palette::contributorFourth),
    QColor::fromRgba(palette::contributorFifth)};
const QColor othersColour = QColor::fromRgba(palette::contributorOthers);

}  // namespace

ContributorChartModel::ContributorChartModel(QObject* parent)
    : QObject(parent), rows_(new ContributorRowListModel(this))
{
}

ContributorChartModel::ContributorChartModel(ProviderContainer& container, const QString& repositoryId, QObject* parent)
    : QObject(parent), rows_(new ContributorRowListModel(this))
{
    const auto distribution = contributorDistributionProvider(repositoryId);
    const auto bus = busFunctionProvider(repositoryId);
    distributionSubscription_ =
        container.listen(distribution, [this](const AsyncValue<QList<ContributorDistribution>>& value) {
            distribution_ = value;
            refresh();
        });
    busSubscription_ = container.listen(bus, [this](const AsyncValue<int>& value) {
        bus_ = value;
        refresh();
    });
    // Sets the starting state from both providers with a single refresh.
    show(container.read(distribution), container.read(bus));
}

void ContributorChartModel::show(const AsyncValue<QList<ContributorDistribution>>& distribution,
                                 const AsyncValue<int>& busFactor)
{
    distribution_ = distribution;
    bus_ = busFactor;
    refresh();
}

void ContributorChartModel::refresh()
{
    QList<ContributorRow> rows;
    weights_.clear();
    colors_.clear();
    tooltips_.clear();
    // Done before the early return below, so the badge follows its own provider even while the
    // distribution is loading or has failed.
    busFactor_ = bus_.hasData() ? bus_.requireValue() : 0;
    if (!distribution_.hasData()) {
        state_ = distribution_.hasError() ? State::Error : State::Loading;
        rows_->setRows(rows);
        notifier_.publish();
        return;
    }
    state_ = State::Data;
    const QList<ContributorDistribution>& list = distribution_.requireValue();
    // The first five are taken in the order given, without sorting here, so the provider must
    // deliver the largest first. The explicit qsizetype is needed because std::min cannot deduce
    // one type from an int and a qsizetype.
    const qsizetype top = std::min<qsizetype>(5, list.size());
    for (qsizetype i = 0; i < top; ++i) {
        const ContributorDistribution& c = list.at(i);
        const QColor colour = positionColours[i];
        rows.append({singleLine(c.login()), QString::number(c.contributions()),
                     repository::percentageText(c.percentage()), colour});
        weights_.append(repository::segmentWeight(c.percentage()));
        colors_.append(colour);
        tooltips_.append(c.login() + ": " + repository::percentageText(c.percentage()));
    }
    // With 8 contributors, indexes 5 to 7 are summed into one row named "Others (3)"; with exactly
    // five there is no such row.
    if (list.size() > 5) {
        double percentage = 0;
        qint64 contributions = 0;
        for (qsizetype i = 5; i < list.size(); ++i) {
            percentage += list.at(i).percentage();
            contributions += list.at(i).contributions();
        }
        rows.append({"Others (" + QString::number(list.size() - 5) + ")", QString::number(contributions),
                     repository::percentageText(percentage), othersColour});
        // The weight is taken from the summed percentage, so the rest forms one segment of the
        // bar.
        weights_.append(repository::segmentWeight(percentage));
        colors_.append(othersColour);
        tooltips_.append("Others: " + repository::percentageText(percentage));
    }
    // Rows go in before publishing because the empty property is read from this list.
    rows_->setRows(rows);
    notifier_.publish();
}

QString ContributorChartModel::busFactorTooltip() const
{
    return repository::busFactorVerdict(busFactor_).tooltip;
}

QString ContributorChartModel::busFactorColour() const
{
    return repository::busFactorVerdict(busFactor_).colour;
}

QString ContributorChartModel::busFactorIcon() const
{
    return repository::busFactorVerdict(busFactor_).icon;
}

}  // namespace kestrune
