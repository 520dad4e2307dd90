#pragma once
// An indeterminate circular progress indicator that costs the window little: three quarters of a
// ring, 16 x 16 unless told otherwise, that turns in twelve steps a second, each step repainting
// the spinner alone. Qt Quick's own busy indicator asks for a new frame of the whole window after
// every frame while it runs, which kept the window drawing as fast as it could for as long as a
// sync showed it. Known to QML as ProgressSpinner in "Kestrune.Widgets"; it turns while it is running and visible.

#include "shared/widgets/painted_ring.h"

#include <QBasicTimer>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class ProgressSpinner : public kestrune::PaintedRing {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int step READ step NOTIFY stepChanged)

public:
    static constexpr int stepsPerTurn = 12;
    static constexpr int stepIntervalMs = 1000 / stepsPerTurn;

    explicit ProgressSpinner(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    bool running() const { return running_; }
    void setRunning(bool running);
    // Which of the twelve positions the arc is at.
    int step() const { return step_; }

signals:
    void runningChanged();
    void stepChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Turns while running and shown.
    void follow();

    bool running_ = true;
    int step_ = 0;
    QBasicTimer timer_;
};

}  // namespace kestrune
