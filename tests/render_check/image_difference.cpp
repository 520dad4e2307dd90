/*
 * Compares two pictures in three steps: differenceMask marks the pixels that differ, erode keeps
 * those with a fully marked surrounding, and setPixels counts what is left. Each step returns a
 * new image or a number and leaves its input unchanged.
 */
#include "image_difference.h"

#include <QPoint>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kestrune::test {

QImage differenceMask(const QImage& a, const QImage& b, double threshold)
{
    // RGB32 holds one QRgb per pixel, which the row casts below rely on.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    QImage mask(left.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    // Rounded down and compared with a strict greater-than: a threshold of 0.08 gives 20.4, so 20
    // passes as equal and 21 is marked.
    const int limit = static_cast<int>(std::floor(threshold * 255.0));
    for (int y = 0; y < left.height(); ++y) {
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        uchar* m = mask.scanLine(y);
        for (int x = 0; x < left.width(); ++x) {
            const int difference = std::max({std::abs(qRed(l[x]) - qRed(r[x])), std::abs(qGreen(l[x]) - qGreen(r[x])),
                                             std::abs(qBlue(l[x]) - qBlue(r[x]))});
            if (difference > limit)
                m[x] = 255;
        }
    }
    return mask;
}

QImage erode(const QImage& mask, double radius)
{
    std::vector<QPoint> disk;
    const int reach = static_cast<int>(std::floor(radius));
    // With radius 2.5 the reach is 2 and the bound 6.25, so the corners (2, 2), at 8, fall out and
    // 21 offsets remain.
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= radius * radius)
                disk.emplace_back(dx, dy);
    // The result is a separate image because later pixels still need their neighbours' uneroded
    // values.
    QImage eroded(mask.size(), QImage::Format_Grayscale8);
    eroded.fill(0);
    const auto isSet = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < mask.width() && y < mask.height() && mask.constScanLine(y)[x] != 0;
    };
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < mask.width(); ++x) {
            if (row[x] == 0)
                continue;
            if (std::all_of(disk.begin(), disk.end(), [&](QPoint d) { return isSet(x + d.x(), y + d.y()); }))
                eroded.scanLine(y)[x] = 255;
        }
    }
    return eroded;
}

qsizetype setPixels(const QImage& mask)
{
    qsizetype count = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        // Counts up to the width, not the row's byte length, which may include padding.
        count += std::count_if(row, row + mask.width(), [](uchar v) { return v != 0; });
    }
    return count;
}

}  // namespace kestrune::test
