/*
 * Fits a window rectangle into a screen area by solving x and y separately with the same
 * one-dimensional Fit.
 */
#include "app/placement.h"

#include <algorithm>

namespace app {
namespace {

struct Span {
  int start;
  int length;
};

// One side of FitIntoArea.
Span Fit(Span wanted, int minimum, Span area) {
  Span fitted = wanted;
  if (fitted.length > area.length) fitted.length = std::max(area.length, minimum);
  const int areaEnd = area.start + area.length;
  if (fitted.start + fitted.length > areaEnd) fitted.start = areaEnd - fitted.length;
  // Comes last so the start edge wins: length 500 in an area from 0 to 400 is first moved to -100,
  // then back to 0.
  fitted.start = std::max(fitted.start, area.start);
  return fitted;
}

}  // namespace

QRect FitIntoArea(const QRect& wanted, const QSize& minimum, const QRect& area) {
  const Span x = Fit({wanted.x(), wanted.width()}, minimum.width(), {area.x(), area.width()});
  const Span y = Fit({wanted.y(), wanted.height()}, minimum.height(), {area.y(), area.height()});
  return QRect(x.start, y.start, x.length, y.length);
}

}  // namespace app
