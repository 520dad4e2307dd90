#pragma once
// The ownership card of the repository screen: the state of the contributor distribution, the
// five largest contributors and the rest, the stacked bar's segments and the bus factor badge.

#include "features/repository/domain/contributor_distribution.h"
#include "features/repository/presentation/contributor_row_list_model.h"
#include "platform/providers/async_value.h"
#include "platform/providers/container.h"
#include "platform/ui/property_notifier.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class ContributorChartModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(kestrune::ContributorRowListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QList<double> weights READ weights NOTIFY weightsChanged)
    Q_PROPERTY(QList<QColor> colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(QStringList tooltips READ tooltips NOTIFY tooltipsChanged)
    Q_PROPERTY(QString busFactorText READ busFactorText NOTIFY busFactorTextChanged)
    Q_PROPERTY(QString busFactorTooltip READ busFactorTooltip NOTIFY busFactorTooltipChanged)
    Q_PROPERTY(QString busFactorColour READ busFactorColour NOTIFY busFactorColourChanged)
    Q_PROPERTY(QString busFactorIcon READ busFactorIcon NOTIFY busFactorIconChanged)

public:
    enum class State { Loading, Error, Data };
    Q_ENUM(State)

    // Follows contributorDistributionProvider and busFunctionProvider of the repository.
    ContributorChartModel(ProviderContainer& container, const QString& repositoryId, QObject* parent = nullptr);
    explicit ContributorChartModel(QObject* parent = nullptr);

    // The bus factor counts 0 while it loads or after it failed.
    void show(const AsyncValue<QList<ContributorDistribution>>& distribution, const AsyncValue<int>& busFactor);

    State state() const { return state_; }
    bool empty() const { return rows_->rows().isEmpty(); }
    // The last is the others row when there are more than five contributors.
    ContributorRowListModel* rows() const { return rows_; }
    QList<double> weights() const { return weights_; }
    QList<QColor> colors() const { return colors_; }
    QStringList tooltips() const { return tooltips_; }
    QString busFactorText() const { return "Bus Factor: " + QString::number(busFactor_); }
    QString busFactorTooltip() const;
    // A colour name: "outline", "error", "caution" or "positive".
    QString busFactorColour() const;
    // "warning" or "group".
    QString busFactorIcon() const;

signals:
    void stateChanged();
    void emptyChanged();
    void weightsChanged();
    void colorsChanged();
    void tooltipsChanged();
    void busFactorTextChanged();
    void busFactorTooltipChanged();
    void busFactorColourChanged();
    void busFactorIconChanged();

private:
    void refresh();

    Subscription distributionSubscription_;
    Subscription busSubscription_;
    AsyncValue<QList<ContributorDistribution>> distribution_ = AsyncValue<QList<ContributorDistribution>>::loading();
    AsyncValue<int> bus_ = AsyncValue<int>::loading();
    State state_ = State::Loading;
    int busFactor_ = 0;
    ContributorRowListModel* rows_;
    QList<double> weights_;
    QList<QColor> colors_;
    QStringList tooltips_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
