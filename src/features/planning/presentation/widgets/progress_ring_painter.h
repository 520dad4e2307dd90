#pragma once
// One arc of a progress ring, painted: from twelve o'clock clockwise by progress x 360 degrees, with
// round caps, on the circle that fits the item less the stroke. The milestone ring draws two (the
// full track, then the progress) under its label. Known to QML as ProgressRingPainter in
// "Kestrune.Widgets".

#include "shared/widgets/painted_ring.h"

namespace kestrune {

class ProgressRingPainter : public PaintedRing {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    explicit ProgressRingPainter(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    double progress() const { return progress_; }
    // Repaints only when the value differs.
    void setProgress(double progress);

signals:
    void progressChanged();

private:
    double progress_ = 0;
};

}  // namespace kestrune
