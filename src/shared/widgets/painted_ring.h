#pragma once
// The base of the rings painted in Qt Quick: their colour and stroke width, the circle that fits
// a side less the stroke, and a share of a turn drawn on it from twelve o'clock clockwise.

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;
class QPen;
class QRectF;

namespace kestrune {

class PaintedRing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)

public:
    QColor color() const { return color_; }
    double strokeWidth() const { return strokeWidth_; }
    // Each repaints only when the value differs.
    void setColor(const QColor& color);
    void setStrokeWidth(double width);

signals:
    void colorChanged();
    void strokeWidthChanged();

protected:
    PaintedRing(double strokeWidth, QQuickItem* parent);

    // The circle centred in the item whose diameter is side less the stroke; empty when nothing
    // is left of it.
    QRectF circleFor(double side) const;
    // Share (clamped to 0-1, not a number reads 0) of a turn from twelve o'clock clockwise with
    // pen: nothing at none, the whole circle at all of it.
    static void drawShare(QPainter* painter, const QRectF& circle, double share, const QPen& pen);

private:
    QColor color_;
    double strokeWidth_;
};

}  // namespace kestrune
