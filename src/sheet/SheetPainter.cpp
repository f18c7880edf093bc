#include "sheet/SheetPainter.h"

#include "encoder/colour.h"
#include "encoder/logo.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace sheet {

namespace {

constexpr double kMmPerPoint = 25.4 / 72;

QColor qColour(encoder::Colour colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

// The dark modules of a symbol as rectangles in module units, the quiet zone
// included: each row's runs of dark modules, a run repeated in the rows below
// it taken into the same rectangle.
QVector<QRectF> moduleRects(const encoder::Modules& modules, int quiet)
{
    QVector<QRectF> rects;
    const int width = modules.width;
    std::vector<unsigned char> done(modules.dark.size(), 0);
    for (int y = 0; y < width; ++y) {
        int x = 0;
        while (x < width) {
            const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
            if (!modules.isDark(x, y) || done[at]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < width && modules.isDark(end, y) &&
                   !done[std::size_t(y) * std::size_t(width) + std::size_t(end)])
                ++end;
            // Rows below with exactly this run (dark from x to end, light beside it).
            int bottom = y + 1;
            const auto sameRun = [&](int row) {
                for (int c = x; c < end; ++c)
                    if (!modules.isDark(c, row) ||
                        done[std::size_t(row) * std::size_t(width) + std::size_t(c)])
                        return false;
                return (x == 0 || !modules.isDark(x - 1, row)) &&
                       (end == width || !modules.isDark(end, row));
            };
            while (bottom < width && sameRun(bottom))
                ++bottom;
            for (int row = y; row < bottom; ++row)
                std::fill_n(done.begin() + std::ptrdiff_t(std::size_t(row) * std::size_t(width) +
                                                          std::size_t(x)),
                            end - x, 1);
            rects.append(QRectF(x + quiet, y + quiet, end - x, bottom - y));
            x = end;
        }
    }
    return rects;
}

} // namespace

void paintPage(QPainter& painter, const SheetPlan& plan, int page, double unitsPerMm)
{
    const SheetOptions& options = plan.options;
    painter.save();
    if (options.cutGuides) {
        QPen guide(QColor(160, 160, 160));
        guide.setWidthF(0.1 * unitsPerMm);
        guide.setStyle(Qt::DashLine);
        painter.setPen(guide);
        painter.setBrush(Qt::NoBrush);
        for (int i = 0; i < options.layout.labelsPerPage(); ++i) {
            const QRectF label = options.layout.labelRect(i);
            painter.drawRect(QRectF(label.topLeft() * unitsPerMm, label.size() * unitsPerMm));
        }
    }

    // In device units, so that the size is the same on every device.
    const QFont font =
        captions::captionFont(int(options.captionPoints * kMmPerPoint * unitsPerMm + 0.5));
    const QFontMetricsF metrics(font);

    // The logo's picture, one image for every code of the page, so that a PDF
    // holds it once.
    QImage logo;
    if (const encoder::LogoPicture* picture = plan.request.logo.get())
        logo = QImage(picture->rgba().data(), picture->width(), picture->height(),
                      qsizetype(picture->width()) * 4, QImage::Format_RGBA8888);

    const qsizetype end = plan.endOfPage(page);
    for (qsizetype i = plan.firstOnPage(page); i < end; ++i) {
        // The symbol is made again here: the plan keeps none.
        const PlacedCode code = placedCode(plan, i, true);
        const double module = code.moduleSize() * unitsPerMm;
        // In module units: a PDF gets one path of small whole numbers ("x y w h
        // re" each) filled once; aliased, the rectangles tile without seams.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(code.code.topLeft() * unitsPerMm);
        painter.scale(module, module);
        painter.setPen(Qt::NoPen);
        // The chosen colours: the background under the symbol and its quiet zone,
        // unless it is transparent or white (paper is white, and no printer
        // prints white: a white square would only cost every reader of the
        // file its drawing), then the dark modules.
        const encoder::Colours& colours = plan.request.colours;
        if (!colours.transparent && colours.background != encoder::kWhite) {
            painter.setBrush(qColour(colours.background));
            const int side = code.modules.width + 2 * code.quietZone;
            painter.drawRect(QRectF(0, 0, side, side));
        }
        painter.setBrush(qColour(colours.foreground));
        const QVector<QRectF> rects = moduleRects(code.modules, code.quietZone);
        painter.drawRects(rects.constData(), int(rects.size()));
        // The logo over its area, which the symbol left light.
        if (const encoder::LogoArea& area = code.modules.logo; !area.empty() && !logo.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(code.quietZone + area.boxLeft, code.quietZone + area.boxTop,
                                     area.boxWidth, area.boxHeight),
                              logo);
        }
        painter.restore();

        if (code.caption.isEmpty())
            continue;
        const QRectF area(code.captionArea.topLeft() * unitsPerMm,
                          code.captionArea.size() * unitsPerMm);
        painter.setPen(Qt::black);
        captions::drawCaptionLines(painter,
                         captions::captionLines(code.caption, font, area.width(),
                                                options.longCaption),
                         font, area.left(), area.width(), area.top() + metrics.ascent(),
                         area.height() / (options.longCaption == LongCaption::Wrap ? 2 : 1));
    }
    painter.restore();
}

QImage pageImage(const SheetPlan& plan, int page, double pixelsPerMm)
{
    const QSizeF size = plan.options.layout.pageMm() * pixelsPerMm;
    QImage image(size.toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintPage(painter, plan, page, pixelsPerMm);
    return image;
}

} // namespace sheet
