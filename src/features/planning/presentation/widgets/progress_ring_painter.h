#pragma once
// One arc of a progress ring, painted: from twelve o'clock clockwise by progress x 360 degrees, with
// round caps, on the circle that fits the item less the stroke. The milestone ring draws two (the
// full track, then the progress) under its label. Known to QML as ProgressRingPainter in
// "Kestrune.Widgets".

#include <QColor>
#include <QQuickPaintedItem>

namespace kestrune {

class ProgressRingPainter : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)

public:
    explicit ProgressRingPainter(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    double progress() const { return progress_; }
    QColor color() const { return color_; }
    double strokeWidth() const { return strokeWidth_; }
    // Each repaints only when the value differs.
    void setProgress(double progress);
    void setColor(const QColor& color);
    void setStrokeWidth(double width);

signals:
    void progressChanged();
    void colorChanged();
    void strokeWidthChanged();

private:
    double progress_ = 0;
    QColor color_;
    double strokeWidth_ = 6;
};

}  // namespace kestrune
