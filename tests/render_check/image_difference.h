#pragma once
// Where two pictures of the same window differ, keeping only differences that cover an area:
// antialiased edges and glyphs drawn a little differently are thin and vanish when the mask is
// eroded, a surface missing from one picture stays.

#include <QImage>

namespace kestrune::test {

// A mask (Format_Grayscale8, 255 where set) of the pixels where some colour channel of `a` and
// `b` differs by more than `threshold`, a fraction of the channel's full scale. Both pictures
// have the same size.
QImage differenceMask(const QImage& a, const QImage& b, double threshold);

// The mask eroded with a disk of `radius` pixels: a pixel stays set only when every pixel within
// the radius is set (outside the picture counts as unset).
QImage erode(const QImage& mask, double radius);

// How many pixels of the mask are set.
qsizetype setPixels(const QImage& mask);

}  // namespace kestrune::test
