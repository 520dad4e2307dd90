#pragma once
// The view model of SlippageRiskList: the heading over a milestone's risks and their cards, most
// severe first. The section's open state is set from whether any risk is an error when it first
// has risks, then follows the user's taps, also when a planning sync brings changed risks.

#include "features/planning/domain/slippage_risk.h"
#include "features/planning/presentation/widgets/map_list_model.h"
#include "platform/ui/property_notifier.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class SlippageRiskListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
    Q_PROPERTY(bool hasErrors READ hasErrors NOTIFY hasErrorsChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY headingChanged)
    Q_PROPERTY(QString headingIcon READ headingIcon NOTIFY headingIconChanged)
    // A theme role name.
    Q_PROPERTY(QString headingColor READ headingColor NOTIFY headingColorChanged)
    // One row per card (risk_card::toMap), in severity order.
    Q_PROPERTY(kestrune::MapListModel* cards READ cards CONSTANT)

public:
    explicit SlippageRiskListViewModel(QObject* parent = nullptr);

    // The milestone's risks in stored order and its Stretch points.
    void setRisks(const QList<SlippageRiskEntity>& risks, qint64 stretchPoints);

    bool shown() const { return !risks_.isEmpty(); }
    bool expanded() const { return expanded_; }
    bool hasErrors() const { return SlippageRiskListExtension::hasErrors(risks_); }
    QString heading() const;
    QString headingIcon() const;
    QString headingColor() const;
    MapListModel* cards() const { return cards_; }
    // The risks in the order the cards show them.
    const QList<SlippageRiskEntity>& sortedRisks() const { return sorted_; }

    Q_INVOKABLE void toggle();

signals:
    void shownChanged();
    void expandedChanged();
    void hasErrorsChanged();
    void headingChanged();
    void headingIconChanged();
    void headingColorChanged();

private:
    QList<SlippageRiskEntity> risks_;
    QList<SlippageRiskEntity> sorted_;
    MapListModel* cards_;
    bool expanded_ = false;
    // The open state was set from the first risks shown; cleared while there are none, since the
    // section is then not on the page.
    bool settled_ = false;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
