#pragma once
// The activity strip's day cells, painted: one rounded cell per count, side by side, oldest at
// the left; a day without commits in the empty colour, others in the fill colour at their opacity.

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class ActivityHeatmapItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ActivityHeatmap)
    Q_PROPERTY(QList<double> opacities READ opacities WRITE setOpacities NOTIFY opacitiesChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY fillColorChanged)
    Q_PROPERTY(QColor emptyColor READ emptyColor WRITE setEmptyColor NOTIFY emptyColorChanged)

public:
    explicit ActivityHeatmapItem(QQuickItem* parent = nullptr);

    QList<double> opacities() const { return opacities_; }
    void setOpacities(const QList<double>& opacities);
    QColor fillColor() const { return fill_; }
    void setFillColor(const QColor& color);
    QColor emptyColor() const { return empty_; }
    void setEmptyColor(const QColor& color);

    // The cell under x (for tooltips), or -1.
    Q_INVOKABLE int cellAt(double x) const;

    void paint(QPainter* painter) override;

signals:
    void opacitiesChanged();
    void fillColorChanged();
    void emptyColorChanged();

private:
    QList<double> opacities_;
    QColor fill_;
    QColor empty_;
};

}  // namespace kestrune
