// Where a window opens: where it was designed to when that fits the screen's
// free area, otherwise moved, and if need be shrunk, into that area.
#pragma once

#include <QRect>
#include <QSize>

namespace app {

// The frame rectangle for a window designed as wanted, whose frame may not be
// smaller than minimum, on a screen whose available area is area. Each side
// is handled apart: wanted's position and size are kept along a side where
// they fit; a window too wide or too high is shrunk to the area, not below
// minimum, and then moved in. Should even the minimum not fit, the top-left
// corner (the caption and its buttons) stays on the area.
QRect FitIntoArea(const QRect& wanted, const QSize& minimum, const QRect& area);

}  // namespace app
