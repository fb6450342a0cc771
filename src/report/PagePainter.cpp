/*
 * Draws one prepared page by turning every millimetre rectangle into device pixels and painting in
 * a fixed order: pictures first, then each text's fill, text and frame, then lines, so later items
 * lie over earlier ones.
 */
#include "report/PagePainter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

namespace dv {

namespace {

// Text keeps this gap (mm) from the left and right edges of its box.
constexpr double kGap = 0.5;

// Widths are given in points (1/72 inch), so at 600 dpi a 1 pt line is 600 / 72 ≈ 8.3 px wide.
// Anything under 0.1 pt is drawn at 0.1 pt so a zero width still shows. Flat caps keep frame edges
// from running past the box corners.
QPen pen(const QColor &color, double points, double dpi)
{
    QPen p(color);
    p.setWidthF(std::max(points, 0.1) * dpi / 72.0);
    p.setCapStyle(Qt::FlatCap);
    return p;
}

} // namespace

void paintReportPage(QPainter &painter, const PreparedPage &page, double dpi)
{
    // Millimetres to pixels: at 600 dpi k is about 23.6, so a 10 mm box becomes 236 px.
    const double k = dpi / 25.4;
    auto px = [k](const QRectF &mm) { return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    for (const PreparedPage::Picture &p : page.pictures)
        painter.drawImage(px(p.rect), p.object->image);

    for (const PreparedPage::Text &t : page.texts) {
        const TextObject &o = *t.object;
        const QRectF r = px(t.rect);
        if (o.fill.isValid()) {
            // A second colour gives a vertical fade, from the fill at the top to gradientTo at the
            // bottom.
            if (o.gradientTo.isValid()) {
                QLinearGradient g(r.topLeft(), r.bottomLeft());
                g.setColorAt(0, o.fill);
                g.setColorAt(1, o.gradientTo);
                painter.fillRect(r, g);
            } else {
                painter.fillRect(r, o.fill);
            }
        }
        if (!t.text.isEmpty()) {
            QFont f(o.fontFamily);
            f.setPointSizeF(o.fontSize);
            f.setBold(o.bold);
            f.setItalic(o.italic);
            f.setUnderline(o.underline);
            painter.setFont(f);
            painter.setPen(o.color);
            int flags = int(o.align);
            if (o.wordWrap)
                flags |= Qt::TextWordWrap;
            // The text is inset 0.5 mm on each side, which is the same 1 mm of lost width that
            // layout uses when it measures wrapped text.
            painter.drawText(r.adjusted(kGap * k, 0, -kGap * k, 0), flags, t.text);
        }
        if (o.frame) {
            painter.setPen(pen(o.frameColor, o.frameWidth, dpi));
            if (o.frame & Qt::TopEdge)
                painter.drawLine(r.topLeft(), r.topRight());
            if (o.frame & Qt::BottomEdge)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
            if (o.frame & Qt::LeftEdge)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (o.frame & Qt::RightEdge)
                painter.drawLine(r.topRight(), r.bottomRight());
        }
    }

    for (const PreparedPage::Line &l : page.lines) {
        painter.setPen(pen(l.object->color, l.object->width, dpi));
        // Line ends are template points shifted by the band's placed position, both in mm, and are
        // then scaled to pixels.
        painter.drawLine((l.object->from + l.offset) * k, (l.object->to + l.offset) * k);
    }
    painter.restore();
}

} // namespace dv
