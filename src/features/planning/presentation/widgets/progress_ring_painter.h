#pragma once
// One arc of a progress ring, painted: from twelve o'clock clockwise by progress x 360 degrees, with
// round caps, on the circle that fits the item less the stroke, over the full circle in the track
// colour when that is not transparent (one painted item, one image, per ring). The milestone ring
// draws it under its label. Known to QML as ProgressRingPainter in "Kestrune.Widgets".

#include "shared/widgets/painted_ring.h"
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class ProgressRingPainter : public kestrune::PaintedRing {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY trackColorChanged)

public:
    explicit ProgressRingPainter(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    double progress() const { return progress_; }
    // Repaints only when the value differs.
    void setProgress(double progress);
    QColor trackColor() const { return trackColor_; }
    void setTrackColor(const QColor& color);

signals:
    void progressChanged();
    void trackColorChanged();

private:
    double progress_ = 0;
    QColor trackColor_ = Qt::transparent;
};

}  // namespace kestrune
