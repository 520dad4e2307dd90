/*
 * Draws a list of weights as adjoining segments and tells which segment lies under a point. Both
 * paint and segmentAt divide each weight by totalWeight and walk the same running edge, so
 * changing one alone would make hits disagree with the picture. Setters signal and schedule a
 * repaint only when the value differs.
 */
#include "features/repository/presentation/stacked_bar_item.h"

#include "core/theme/palette_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrune {

StackedBarItem::StackedBarItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void StackedBarItem::setWeights(const QList<double>& weights)
{
    if (weights_ == weights)
        return;
    weights_ = weights;
    emit weightsChanged();
    update();
}

void StackedBarItem::setColors(const QList<QColor>& colors)
{
    if (colors_ == colors)
        return;
    colors_ = colors;
    emit colorsChanged();
    update();
}

void StackedBarItem::setTrackColor(const QColor& color)
{
    if (track_ == color)
        return;
    track_ = color;
    emit trackColorChanged();
    update();
}

double StackedBarItem::totalWeight() const
{
    double total = 0;
    // Negative weights count as 0 here and in both walks: 3, -1, 1 total 4.
    for (const double w : weights_)
        total += std::max(0.0, w);
    return total;
}

int StackedBarItem::segmentAt(double x) const
{
    const double total = totalWeight();
    // NaN would slip past both range comparisons, hence the isfinite check.
    if (total <= 0 || width() <= 0 || !std::isfinite(x) || x < 0 || x >= width())
        return -1;
    double start = 0;
    for (qsizetype i = 0; i < weights_.size(); ++i) {
        start += std::max(0.0, weights_.at(i)) / total * width();
        // Weights 1, 0, 3 at width 100 end at 25, 25 and 100, so x = 25 gives index 2 and the
        // empty segment is never hit.
        if (x < start)
            return static_cast<int>(i);
    }
    // Rounding may leave the last edge just short of width(); that gap belongs to the last
    // segment.
    return static_cast<int>(weights_.size()) - 1;
}

void StackedBarItem::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(0, 0, width(), height()), 4, 4);
    painter->setClipPath(bar);
    painter->fillRect(QRectF(0, 0, width(), height()), track_);
    const double total = totalWeight();
    if (total <= 0)
        return;
    double x = 0;
    for (qsizetype i = 0; i < weights_.size(); ++i) {
        const double w = std::max(0.0, weights_.at(i)) / total * width();
        const QColor colour = i < colors_.size() ? colors_.at(i) : QColor::fromRgba(palette::contributorOthers);
        painter->fillRect(QRectF(x, 0, w, height()), colour);
        x += w;
    }
}

}  // namespace kestrune
