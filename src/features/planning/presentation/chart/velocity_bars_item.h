#pragma once
// The painted plot of the velocity chart (QML type VelocityBars in "Kestrune.Charts"): the average
// line, then one bar per slot, bottom-aligned, rounded at the top only, coloured by completion.

#include "features/planning/presentation/widgets/map_list_model.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class VelocityBarsItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(VelocityBars)
    // The view model's bars (roles height and completionRatio).
    Q_PROPERTY(kestrune::MapListModel* bars READ bars WRITE setBars NOTIFY barsChanged)
    Q_PROPERTY(qreal averageLineHeight MEMBER averageLineHeight_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor primaryColor MEMBER primaryColor_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor errorColor MEMBER errorColor_ NOTIFY appearanceChanged)
    Q_PROPERTY(QColor outlineColor MEMBER outlineColor_ NOTIFY appearanceChanged)

public:
    static constexpr double slotPadding = 2;
    static constexpr double cornerRadius = 4;

    explicit VelocityBarsItem(QQuickItem* parent = nullptr);

    MapListModel* bars() const { return bars_; }
    void setBars(MapListModel* bars);

    void paint(QPainter* painter) override;

signals:
    void barsChanged();
    void appearanceChanged();

private:
    QPointer<MapListModel> bars_;
    qreal averageLineHeight_ = 0;
    QColor primaryColor_;
    QColor errorColor_;
    QColor outlineColor_;
};

}  // namespace kestrune
