/*
 * Lays a report out in one pass. The constructor sorts the bands by role, pairs each group header
 * with its footer by name, and gathers the master fields and SUM keys the template uses. run then
 * walks the master dataset row by row. For each row it closes the footers of group levels whose
 * key changed, innermost first, with the previous row in view, and opens headers from that level
 * inwards. It then adds the row to the totals and places the master band. Bands flow down the
 * current column, moving to the next column or page when they do not fit, and each finished page
 * goes to the sink.
 */
#include "report/ReportLayout.h"

#include "report/Report.h"
#include "report/ReportValues.h"
#include "core/Format.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

namespace dv {

namespace {

QString sumKey(const TextPart &p) { return p.dataset + u'.' + p.field; }

// Master fields are gathered so each row can be copied with only what the template shows. SUM keys
// take the form "DataSet.Field" and are gathered for any dataset.
void collect(const QList<TextPart> &parts, const QString &master, QStringList &fields, QStringList &sums)
{
    for (const TextPart &p : parts) {
        if ((p.kind == TextPart::Kind::Field || p.kind == TextPart::Kind::Sum) && p.dataset == master
            && !fields.contains(p.field))
            fields << p.field;
        if (p.kind == TextPart::Kind::Sum && !sums.contains(sumKey(p)))
            sums << sumKey(p);
    }
}

// Text measurement on a fixed 300 dpi device, so a layout never depends on
// the screen.
const QImage &measuringDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // 11811 dots per metre is 300 dots per inch (300 / 0.0254).
        i.setDotsPerMeterX(11811);
        i.setDotsPerMeterY(11811);
        return i;
    }();
    return image;
}

} // namespace

double ReportLayout::textHeight(const TextObject &o, const QString &text, double width)
{
    QFont f(o.fontFamily);
    f.setPointSizeF(o.fontSize);
    f.setBold(o.bold);
    f.setItalic(o.italic);
    const QFontMetricsF fm(f, const_cast<QImage *>(&measuringDevice()));
    const double pxPerMm = 300 / 25.4;
    // The box is 1e7 px tall so that only the width limits wrapping. The measured pixel height is
    // then turned back into mm.
    const QRectF r = fm.boundingRect(QRectF(0, 0, width * pxPerMm, 1e7), int(o.align) | Qt::TextWordWrap, text);
    return r.height() / pxPerMm;
}

ReportLayout::ReportLayout(const Report &report, int totalPages, std::function<void(const PreparedPage &)> sink)
    : r_(report), totalPages_(totalPages), sink_(std::move(sink))
{
    for (const Band &b : r_.template_.bands) {
        switch (b.type) {
        case Band::Type::ReportTitle: title_ = &b; break;
        case Band::Type::PageHeader: pageHeader_ = &b; break;
        case Band::Type::PageFooter: pageFooter_ = &b; break;
        case Band::Type::ReportSummary: summary_ = &b; break;
        case Band::Type::MasterData: master_ = &b; break;
        case Band::Type::GroupHeader: groupHeaders_ << &b; break;
        case Band::Type::GroupFooter: break;
        }
    }
    // groupFooters_ stays index-aligned with groupHeaders_. A header without a footer gets null,
    // and when two footers share a name the later one is used.
    for (const Band *h : groupHeaders_) {
        const Band *footer = nullptr;
        for (const Band &b : r_.template_.bands)
            if (b.type == Band::Type::GroupFooter && b.name == h->name)
                footer = &b;
        groupFooters_ << footer;
    }
    const QString master = master_ ? master_->dataset : QString();
    for (const Band &b : r_.template_.bands) {
        collect(b.condition, master, masterFields_, sumKeys_);
        collect(b.printIf.left, master, masterFields_, sumKeys_);
        collect(b.printIf.right, master, masterFields_, sumKeys_);
        for (const TextObject &t : b.texts) {
            collect(t.parts, master, masterFields_, sumKeys_);
            collect(t.printIf.left, master, masterFields_, sumKeys_);
            collect(t.printIf.right, master, masterFields_, sumKeys_);
        }
    }
    // There is one accumulator per group level, plus a last one for the whole report.
    acc_.resize(groupHeaders_.size() + 1);
    const PageSetup &p = r_.template_.page;
    // Columns share the printable width equally; for example, 190 mm over 2 columns gives 95 mm
    // each.
    columnWidth_ = (p.pageWidth() - p.left - p.right) / p.columns;
}

QVariant ReportLayout::partValue(const TextPart &p, const Accumulator *acc) const
{
    switch (p.kind) {
    case TextPart::Kind::Literal:
        return p.text;
    case TextPart::Kind::Field:
        // Master fields come from the row snapshot rather than the dataset, so a footer can still
        // show the previous row after the dataset has moved on.
        if (master_ && p.dataset == master_->dataset)
            return row_ ? row_->value(p.field) : QVariant();
        return r_.datasets_.value(p.dataset)->value(p.field);
    case TextPart::Kind::Variable:
        return r_.variables_.value(p.text);
    case TextPart::Kind::Date:
        return FormatDateTime(QStringLiteral("dd/mm/yyyy"), r_.printTime_);
    case TextPart::Kind::Time:
        return FormatDateTime(QStringLiteral("hh:nn:ss"), r_.printTime_);
    case TextPart::Kind::Page:
        return pageNo_;
    case TextPart::Kind::TotalPages:
        return totalPages_;
    case TextPart::Kind::Line:
        return line_;
    case TextPart::Kind::Sum:
        // Without an accumulator, SUM gives 0.0 and COUNT gives 0.
        return acc ? acc->sums.value(sumKey(p)) : 0.0;
    case TextPart::Kind::Count:
        return acc ? acc->count : 0;
    }
    return {};
}

QString ReportLayout::evaluate(const QList<TextPart> &parts, const TextObject *object, const Accumulator *acc,
                               bool *allZero) const
{
    QString out;
    bool zero = false;
    for (const TextPart &p : parts) {
        const QVariant v = partValue(p, acc);
        switch (p.kind) {
        case TextPart::Kind::Literal:
            out += p.text;
            break;
        case TextPart::Kind::Field:
        case TextPart::Kind::Variable:
        case TextPart::Kind::Sum:
        case TextPart::Kind::Count:
            // zero becomes true as soon as any one of these value parts is zero, and it then stays
            // true.
            zero = zero || reportValueIsZero(v);
            out += object ? reportValueText(v, object->format, object->pattern)
                          : reportValueText(v, DisplayFormat::None, {});
            break;
        default:
            out += v.toString();
        }
    }
    if (allZero)
        *allZero = zero;
    return out;
}

bool ReportLayout::prints(const PrintCondition &c, const Accumulator *acc) const
{
    if (!c.isSet())
        return true;
    // Both sides are evaluated as plain text, without the object's display format, and are then
    // compared.
    return reportCompare(evaluate(c.left, nullptr, acc), c.op, evaluate(c.right, nullptr, acc));
}

ReportLayout::Placed ReportLayout::layOut(const Band &band, const Accumulator *acc) const
{
    Placed out;
    // A hidden band gives height 0 and no objects, which placeFlowing then skips.
    if (!prints(band.printIf, acc))
        return out;
    out.height = band.height;
    for (const TextObject &t : band.texts) {
        if (!prints(t.printIf, acc))
            continue;
        bool zero = false;
        QString text = evaluate(t.parts, &t, acc, &zero);
        if (t.hideZeros && zero)
            text.clear();
        QRectF rect = t.rect;
        // Text is measured 1 mm narrower than its box, the width the painter leaves after its 0.5
        // mm side gaps. A box can only grow, never shrink.
        if (band.stretch && t.wordWrap && !text.isEmpty()) {
            const double h = textHeight(t, text, rect.width() - 1.0);
            if (h > rect.height())
                rect.setHeight(h);
        }
        // A stretching band is as tall as the greater of its design height and its lowest text
        // bottom; a fixed band keeps its design height.
        out.height = std::max(out.height, band.stretch ? rect.bottom() : 0.0);
        out.texts.append(PreparedPage::Text{&t, rect, text});
    }
    // Line offsets are left at zero here; place sets them.
    for (const LineObject &l : band.lines)
        out.lines.append(PreparedPage::Line{&l, {}});
    for (const PictureObject &p : band.pictures)
        out.pictures.append(PreparedPage::Picture{&p, p.rect});
    return out;
}

void ReportLayout::place(const Placed &b, double x)
{
    // Band objects are positioned relative to the band, and this moves them to the column's x and
    // the current y.
    const QPointF at(x, y_);
    for (PreparedPage::Text t : b.texts) {
        t.rect.translate(at);
        page_.texts.append(t);
    }
    for (PreparedPage::Line l : b.lines) {
        l.offset = at;
        page_.lines.append(l);
    }
    for (PreparedPage::Picture p : b.pictures) {
        p.rect.translate(at);
        page_.pictures.append(p);
    }
    y_ += b.height;
}

void ReportLayout::startPage()
{
    ++pageNo_;
    page_ = PreparedPage{};
    page_.number = pageNo_;
    const PageSetup &p = r_.template_.page;
    y_ = p.top;
    // Room for the page footer is reserved before anything is placed, so flowing bands stop above
    // it.
    bottom_ = p.pageHeight() - p.bottom - (pageFooter_ ? pageFooter_->height : 0);
    if (pageNo_ == 1 && title_)
        place(layOut(*title_, nullptr), p.left);
    if (pageHeader_)
        place(layOut(*pageHeader_, nullptr), p.left);
    // Later columns on this page restart at this height, below the title and the page header.
    columnTop_ = y_;
    column_ = 0;
}

void ReportLayout::finishPage()
{
    if (pageFooter_) {
        // The footer sits at the reserved bottom however full the page is.
        y_ = bottom_;
        place(layOut(*pageFooter_, nullptr), r_.template_.page.left);
    }
    sink_(page_);
    page_ = PreparedPage{};
}

void ReportLayout::nextColumnOrPage()
{
    if (column_ + 1 < r_.template_.page.columns) {
        ++column_;
        y_ = columnTop_;
    } else {
        finishPage();
        startPage();
    }
    // Headers of the groups that go on, so a continued table keeps its headings.
    const double x = r_.template_.page.left + column_ * columnWidth_;
    // Only the openGroups_ outer levels are repeated, and only those marked reprint. They are laid
    // out without totals.
    for (int k = 0; k < openGroups_; ++k)
        if (groupHeaders_[k]->reprint)
            place(layOut(*groupHeaders_[k], nullptr), x);
}

void ReportLayout::placeFlowing(const Placed &b, double reserve)
{
    // Worked example of the break test: with y_ at 250 mm, a 20 mm band, no reserve and bottom_ at
    // 262 mm, 270 > 262, so the band moves on unless y_ is still the column top. The 1e-6 mm slack
    // stops rounding from forcing a break.
    if (b.height <= 0 && b.texts.isEmpty())
        return;
    // A band is never split: what does not fit goes whole to the next column
    // or page, unless it stands at the top already.
    if (y_ + b.height + reserve > bottom_ + 1e-6 && y_ > columnTop_ + 1e-6)
        nextColumnOrPage();
    // x is the current column's left edge: the left margin plus column × columnWidth.
    place(b, r_.template_.page.left + column_ * columnWidth_);
}

void ReportLayout::addRow(const QHash<QString, QVariant> &row)
{
    // Every level's accumulator, and the report's, takes each row; a level's totals restart when
    // its header opens. A key such as "ProductionDataSet.Tonnes" adds the row's Tonnes, and a
    // missing value adds 0.
    for (Accumulator &a : acc_) {
        ++a.count;
        for (const QString &key : sumKeys_)
            a.sums[key] += row.value(key.mid(key.indexOf(u'.') + 1)).toDouble();
    }
}

int ReportLayout::run()
{
    startPage();
    if (master_) {
        ReportDataset *ds = r_.datasets_.value(master_->dataset);
        const int levels = int(groupHeaders_.size());
        QStringList keys;
        QHash<QString, QVariant> previous;
        QHash<QString, QVariant> current;
        bool any = false;
        for (; !ds->eof(); ds->next()) {
            current.clear();
            // Only the fields the template uses are copied, and row_ points at this copy while the
            // row is in view.
            for (const QString &f : masterFields_)
                current.insert(f, ds->value(f));
            row_ = &current;
            QStringList now;
            for (const Band *h : groupHeaders_)
                now << evaluate(h->condition, nullptr, nullptr);
            // changed is the outermost level whose key differs. With keys ["A","X"] and now
            // ["A","Y"] it is 1. With no difference it stays at levels, so nothing closes or
            // opens. On the first row it is 0, so every header opens.
            int changed = levels;
            if (!any)
                changed = 0;
            else
                for (int k = 0; k < levels; ++k)
                    if (now[k] != keys[k]) {
                        changed = k;
                        break;
                    }
            if (any && changed < levels) {
                // Footers show their group's last row, so the previous snapshot is in view while
                // they are laid out.
                row_ = &previous;
                for (int k = levels - 1; k >= changed; --k) {
                    if (groupFooters_[k])
                        placeFlowing(layOut(*groupFooters_[k], &acc_[k]), 0);
                    // Lowering openGroups_ as each footer closes means a page break inside a
                    // footer reprints only the headers still open.
                    openGroups_ = k;
                }
                row_ = &current;
            }
            for (int k = changed; k < levels; ++k) {
                // Setting this before placing means a page break caused by this header reprints
                // only the outer headers. After the header is placed, this level counts as open.
                openGroups_ = k;
                acc_[k] = Accumulator{};
                const Band &h = *groupHeaders_[k];
                double reserve = 0;
                // keepWithData reserves room for the inner headers and one master band, so the
                // header is not left alone at the bottom of a page.
                if (h.keepWithData) {
                    for (int j = k + 1; j < levels; ++j)
                        reserve += groupHeaders_[j]->height;
                    reserve += master_->height;
                }
                placeFlowing(layOut(h, nullptr), reserve);
                openGroups_ = k + 1;
            }
            keys = now;
            any = true;
            ++line_;
            addRow(current);
            placeFlowing(layOut(*master_, nullptr), 0);
            // The swap keeps this row as previous; current is cleared at the next row.
            std::swap(previous, current);
        }
        // After the last row, the final footers show that row. With no rows at all, no footer
        // prints.
        row_ = &previous;
        if (any)
            for (int k = levels - 1; k >= 0; --k) {
                if (groupFooters_[k])
                    placeFlowing(layOut(*groupFooters_[k], &acc_[k]), 0);
                openGroups_ = k;
            }
    }
    if (summary_) {
        // This is the report-wide accumulator, which no header resets.
        const Accumulator *all = &acc_.last();
        placeFlowing(layOut(*summary_, all), 0);
    }
    // The last page is always finished, so a report with no rows still produces one page.
    finishPage();
    // row_ pointed at a local of this call, so it is cleared before returning.
    row_ = nullptr;
    return pageNo_;
}

} // namespace dv
