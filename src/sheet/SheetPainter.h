#pragma once

#include "sheet/SheetPlan.h"

#include <QImage>

class QPainter;

namespace sheet {

// Draws one page of a plan on a painter whose device has unitsPerMm device
// units to the millimetre, from the page's top left corner: every code as one
// filled path of rectangles over its dark modules (no gaps between them), its
// caption, and the cut guides when asked. The page's symbols are made as it
// is drawn.
void paintPage(QPainter& painter, const SheetPlan& plan, int page, double unitsPerMm);

// A page drawn into an image, pixelsPerMm to the millimetre, for a preview.
QImage pageImage(const SheetPlan& plan, int page, double pixelsPerMm);

} // namespace sheet
