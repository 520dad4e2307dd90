#pragma once
// The risk list at "/risks": the selected workspace's risk insights, most severe first, as cards
// with their severity colour and icon, dismissed with the insights controller; a card with an
// action link opens it in the browser. The rows change by insight id, so a dismissal removes one card.

#include "features/insights/domain/insight.h"
#include "platform/async/stream.h"
#include "platform/providers/container.h"
#include "platform/routing/router.h"
#include "platform/ui/keyed_list_model.h"
#include "platform/ui/property_notifier.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

namespace risk_card {

// A theme role name: "error", "caution", "mildCaution" or "outline".
QString colorOf(InsightSeverity severity);
// The glyph's name in the QML singleton Icons: error, warning, info or lightbulbOutline.
QString iconOf(InsightSeverity severity);

}  // namespace risk_card

class RiskListModel : public ui::KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    enum Role { InsightIdRole = Qt::UserRole + 1, TitleRole, ExplanationRole, ColorRole, IconRole, HasLinkRole };

    using ui::KeyedListModel::KeyedListModel;

    void setInsights(const QList<InsightEntity>& insights);
    const QList<InsightEntity>& insights() const { return insights_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    static QVariant valueOf(const InsightEntity& insight, int role);

    QList<InsightEntity> insights_;
};

class RisksListViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)
    Q_PROPERTY(kestrune::RiskListModel* risks READ risks CONSTANT)

public:
    RisksListViewModel(ProviderContainer& container, routing::Router* router, QObject* parent = nullptr);

    int count() const { return model_->rowCount(); }
    bool isEmpty() const { return count() == 0; }
    RiskListModel* risks() const { return model_; }

    Q_INVOKABLE void back();
    // Dismisses without waiting; a failure is logged and the card stays.
    Q_INVOKABLE void dismiss(const QString& insightId);
    // Opens the insight's action link when it has one that is https and can be opened.
    Q_INVOKABLE void open(const QString& insightId);

signals:
    void countChanged();
    void isEmptyChanged();

private:
    ProviderContainer& container_;
    QPointer<routing::Router> router_;
    RiskListModel* model_;
    Subscription subscription_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
