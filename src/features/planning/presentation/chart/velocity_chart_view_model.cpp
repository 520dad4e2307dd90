/*
 * Holds the latest chart figures and exposes them to QML as texts, colours and bar rows. Each new
 * snapshot list recomputes the figures, then replaces the rows, then publishes the properties.
 */
#include "features/planning/presentation/chart/velocity_chart_view_model.h"

#include "core/theme/palette_colors.h"

#include <QVariantMap>

namespace kestrune {

// The role names must match the keys setSnapshots puts in each row. The model is a child of this
// object and is deleted with it.
VelocityChartViewModel::VelocityChartViewModel(double chartHeight, qint64 maxBars, QObject* parent)
    : QObject(parent),
      chartHeight_(chartHeight),
      maxBars_(maxBars),
      bars_(
          new MapListModel({"height", "completionRatio", "label", "tooltip", "spoken"}, QStringLiteral("label"), this))
{
}

void VelocityChartViewModel::setSnapshots(const QList<VelocitySnapshotEntity>& snapshots)
{
    figures_ = velocityChartFigures(snapshots, maxBars_, plotHeight());
    QList<QVariantMap> bars;
    for (const VelocityBar& bar : figures_.bars) {
        bars.append(QVariantMap{{QStringLiteral("height"), bar.height},
                                {QStringLiteral("completionRatio"), bar.completionRatio},
                                {QStringLiteral("label"), bar.label},
                                {QStringLiteral("tooltip"), bar.tooltip},
                                {QStringLiteral("spoken"), bar.spoken}});
    }
    // Rows and figures are both in place before publishing, since the property getters read
    // figures_.
    bars_->setRows(bars);
    notifier_.publish();
}

QString VelocityChartViewModel::trendText() const
{
    if (figures_.trend > 0)
        return QStringLiteral("Improving");
    if (figures_.trend < 0)
        return QStringLiteral("Declining");
    return {};
}

QColor VelocityChartViewModel::trendColor() const
{
    // A flat trend takes the positive colour as well, although its text is empty.
    return QColor::fromRgba(figures_.trend < 0 ? palette::caution : palette::positive);
}

}  // namespace kestrune
