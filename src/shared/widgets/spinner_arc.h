#pragma once
// The arc of a small circular progress indicator: three quarters of a turn from twelve o'clock,
// with round caps, which its QML (ProgressSpinner.qml) turns. Known to QML as SpinnerArc in
// "Kestrune.Widgets". Painted, so that every renderer draws it with the stroke asked for.

#include "shared/widgets/painted_ring.h"

#include <QtQml/qqmlregistration.h>

namespace kestrune {

class SpinnerArc : public kestrune::PaintedRing {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SpinnerArc(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
};

}  // namespace kestrune
