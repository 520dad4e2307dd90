#pragma once
// The view model of VelocityChart: the texts of its header and axis, the trend mark, and the bars
// and average line for VelocityBarsItem, from the snapshot list its owner hands over.

#include "features/planning/domain/velocity.h"
#include "features/planning/presentation/chart/velocity_chart.h"
#include "features/planning/presentation/widgets/map_list_model.h"
#include "platform/ui/property_notifier.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrune {

class VelocityChartViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(qreal chartHeight READ chartHeight CONSTANT)
    Q_PROPERTY(qreal plotHeight READ plotHeight CONSTANT)
    Q_PROPERTY(QString averageText READ averageText NOTIFY averageTextChanged)
    Q_PROPERTY(int trend READ trend NOTIFY trendChanged)
    Q_PROPERTY(QString trendText READ trendText NOTIFY trendTextChanged)
    Q_PROPERTY(QColor trendColor READ trendColor NOTIFY trendColorChanged)
    Q_PROPERTY(QString axisMaxText READ axisMaxText NOTIFY axisMaxTextChanged)
    Q_PROPERTY(QString axisMidText READ axisMidText NOTIFY axisMidTextChanged)
    Q_PROPERTY(qreal averageLineHeight READ averageLineHeight NOTIFY averageLineHeightChanged)
    // One row per bar: height, completionRatio, label, tooltip, spoken.
    Q_PROPERTY(kestrune::MapListModel* bars READ bars CONSTANT)

public:
    VelocityChartViewModel(double chartHeight, qint64 maxBars, QObject* parent = nullptr);

    void setSnapshots(const QList<VelocitySnapshotEntity>& snapshots);
    const VelocityChartFigures& figures() const { return figures_; }

    bool empty() const { return figures_.bars.isEmpty(); }
    QString emptyText() const { return QStringLiteral("No velocity data yet"); }
    QString title() const { return QStringLiteral("Velocity"); }
    qreal chartHeight() const { return chartHeight_; }
    // The bars' share of the chart: the chart less the room for the labels under them.
    qreal plotHeight() const { return chartHeight_ - 24; }
    QString averageText() const { return oneDecimal(figures_.average) + QStringLiteral(" pts/day avg"); }
    int trend() const { return figures_.trend; }
    QString trendText() const;
    QColor trendColor() const;
    QString axisMaxText() const { return oneDecimal(figures_.maxVelocity); }
    QString axisMidText() const { return oneDecimal(figures_.maxVelocity / 2); }
    qreal averageLineHeight() const { return figures_.averageLineHeight; }
    MapListModel* bars() const { return bars_; }

signals:
    void emptyChanged();
    void averageTextChanged();
    void trendChanged();
    void trendTextChanged();
    void trendColorChanged();
    void axisMaxTextChanged();
    void axisMidTextChanged();
    void averageLineHeightChanged();

private:
    double chartHeight_;
    qint64 maxBars_;
    VelocityChartFigures figures_;
    MapListModel* bars_;
    ui::PropertyNotifier notifier_{this};
};

}  // namespace kestrune
