/*
 * Paints a strip of equally wide cells, one per entry of the opacity list, and maps an x position
 * back to a cell index. Painting and hit testing both derive the cell width from the item's width
 * and the list's size, so they agree. The setters store a changed value, signal it and request a
 * repaint.
 */
#include "features/repository/presentation/activity_heatmap_item.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kestrune {

ActivityHeatmapItem::ActivityHeatmapItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ActivityHeatmapItem::setOpacities(const QList<double>& opacities)
{
    if (opacities_ == opacities)
        return;
    opacities_ = opacities;
    emit opacitiesChanged();
    update();
}

void ActivityHeatmapItem::setFillColor(const QColor& color)
{
    if (fill_ == color)
        return;
    fill_ = color;
    emit fillColorChanged();
    update();
}

void ActivityHeatmapItem::setEmptyColor(const QColor& color)
{
    if (empty_ == color)
        return;
    empty_ = color;
    emit emptyColorChanged();
    update();
}

int ActivityHeatmapItem::cellAt(double x) const
{
    const auto n = opacities_.size();
    if (n == 0 || width() <= 0 || !std::isfinite(x) || x < 0 || x >= width())
        return -1;
    // The gaps belong to their cells: with width 300 and 30 cells, a cell is 10 wide and x = 25
    // gives index 2, painted from 21 to 29.
    const double cell = width() / static_cast<double>(n);
    const double index = std::floor(x / cell);
    // Checked again because the division can round up to n when x lies just below the width.
    return index >= 0 && index < static_cast<double>(n) ? static_cast<int>(index) : -1;
}

void ActivityHeatmapItem::paint(QPainter* painter)
{
    const auto n = opacities_.size();
    if (n == 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const double cell = width() / static_cast<double>(n);
    for (qsizetype i = 0; i < n; ++i) {
        const double opacity = opacities_.at(i);
        QColor colour = empty_;
        if (opacity > 0) {
            colour = fill_;
            // Scales the fill's own alpha: opacity 0.5 on a fill of alpha 0.8 gives 0.4.
            colour.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0, 1.0) * fill_.alphaF()));
        }
        // 1 logical pixel of space on either side of each cell.
        const QRectF rect(static_cast<double>(i) * cell + 1.0, 0, std::max(0.0, cell - 2.0), height());
        painter->setBrush(colour);
        painter->drawRoundedRect(rect, 2, 2);
    }
}

}  // namespace kestrune
