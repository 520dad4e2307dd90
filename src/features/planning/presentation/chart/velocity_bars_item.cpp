/*
 * Paints the average line and the velocity bars from the rows of a model. Changes to the model, to
 * the model's rows or to the appearance properties schedule a repaint with update(), and paint()
 * then reads the current rows afresh, so no geometry is kept between frames.
 */
#include "features/planning/presentation/chart/velocity_bars_item.h"

#include "features/planning/presentation/chart/velocity_chart.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>

#include <algorithm>

namespace kestrune {

VelocityBarsItem::VelocityBarsItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &VelocityBarsItem::barsChanged, this, [this] { update(); });
    connect(this, &VelocityBarsItem::appearanceChanged, this, [this] { update(); });
}

void VelocityBarsItem::setBars(MapListModel* bars)
{
    if (bars_ == bars)
        return;
    // Drops all connections from the old model to this item; otherwise its later changes would
    // still cause repaints.
    if (bars_)
        disconnect(bars_, nullptr, this, nullptr);
    bars_ = bars;
    if (bars_) {
        // Every change of the rows is a new picture.
        const auto repaint = [this] { update(); };
        connect(bars_, &QAbstractItemModel::dataChanged, this, repaint);
        connect(bars_, &QAbstractItemModel::rowsInserted, this, repaint);
        connect(bars_, &QAbstractItemModel::rowsRemoved, this, repaint);
        connect(bars_, &QAbstractItemModel::rowsMoved, this, repaint);
    }
    emit barsChanged();
}

void VelocityBarsItem::paint(QPainter* painter)
{
    const double w = width();
    const double h = height();
    painter->setRenderHint(QPainter::Antialiasing);

    QColor line = outlineColor_;
    line.setAlphaF(line.alphaF() * 0.5f);
    // Keeps the one-pixel line inside the item: at height 100 an average of 0 gives y = 99, not
    // 100. The inner max keeps the clamp's bounds in order when the item is less than one pixel
    // high.
    const double lineY = std::clamp(h - averageLineHeight_, 0.0, std::max(0.0, h - 1));
    painter->fillRect(QRectF(0, lineY, w, 1), line);

    const QList<QVariantMap> bars = bars_ ? bars_->rows() : QList<QVariantMap>();
    if (bars.isEmpty())
        return;
    // Six bars in a width of 120 get slots of 20; each bar is 16 wide and the third starts at x =
    // 42.
    const double slot = w / static_cast<double>(bars.size());
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const QVariantMap& bar = bars.at(i);
        const double barHeight = std::clamp(bar.value(QStringLiteral("height")).toDouble(), 0.0, h);
        const double barWidth = slot - 2 * slotPadding;
        if (barHeight <= 0 || barWidth <= 0)
            continue;
        const QRectF rect(static_cast<double>(i) * slot + slotPadding, h - barHeight, barWidth, barHeight);
        // The radius shrinks with small bars so that the two corner arcs neither overlap nor reach
        // below the base: a bar 3 high gets at most radius 3.
        const double r = std::min({cornerRadius, barHeight, barWidth / 2});
        // Rounded top corners, square bottom corners.
        QPainterPath path;
        path.moveTo(rect.bottomLeft());
        path.lineTo(rect.left(), rect.top() + r);
        // Angles count counter-clockwise from three o'clock, so this runs clockwise from the left
        // edge to the top.
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(rect.right() - r, rect.top());
        path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(rect.bottomRight());
        path.closeSubpath();
        painter->fillPath(path, velocityBarColor(bar.value(QStringLiteral("completionRatio")).toDouble(), primaryColor_,
                                                 errorColor_));
    }
}

}  // namespace kestrune
