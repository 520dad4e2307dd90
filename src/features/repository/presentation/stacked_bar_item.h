#pragma once
// The ownership card's stacked bar, painted: segments side by side in proportion to their
// weights, each in its colour, on a track, clipped to a bar with rounded corners.

#include <QColor>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class StackedBarItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(StackedBar)
    Q_PROPERTY(QList<double> weights READ weights WRITE setWeights NOTIFY weightsChanged)
    Q_PROPERTY(QList<QColor> colors READ colors WRITE setColors NOTIFY colorsChanged)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY trackColorChanged)

public:
    explicit StackedBarItem(QQuickItem* parent = nullptr);

    QList<double> weights() const { return weights_; }
    void setWeights(const QList<double>& weights);
    QList<QColor> colors() const { return colors_; }
    void setColors(const QList<QColor>& colors);
    QColor trackColor() const { return track_; }
    void setTrackColor(const QColor& color);

    // The segment under x (for tooltips), or -1.
    Q_INVOKABLE int segmentAt(double x) const;

    void paint(QPainter* painter) override;

signals:
    void weightsChanged();
    void colorsChanged();
    void trackColorChanged();

private:
    double totalWeight() const;

    QList<double> weights_;
    QList<QColor> colors_;
    QColor track_;
};

}  // namespace kestrune
