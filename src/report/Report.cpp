/*
 * Holds the loaded template, the variables and the borrowed datasets, checks every expression
 * against them, and drives two layout passes. prepare counts pages with a sink that drops them.
 * preparePages and print then lay out again with the real page count and hand each page on. Each
 * pass rewinds every dataset first, because a layout walks its master data from the current row.
 */
#include "report/Report.h"

#include "core/Errors.h"
#include "report/PagePainter.h"
#include "report/ReportLayout.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace dv {

void Report::loadFromFile(const QString &fileName)
{
    // Reading into a local first leaves the previous template in place if reading throws.
    ReportTemplate t = readReportTemplate(fileName);
    template_ = std::move(t);
    // Variables restart from the template's own, so setVariable calls belong after loading.
    variables_ = template_.variables;
    totalPages_ = 0;
    prepared_ = false;
}

void Report::setVariable(const QString &name, const QVariant &value) { variables_.insert(name, value); }

void Report::setDataset(const QString &name, ReportDataset *dataset) { datasets_.insert(name, dataset); }

void Report::check() const
{
    auto fault = [this](const QString &what) {
        return ETemplateError(QStringLiteral("Report template \"%1\": %2").arg(template_.fileName, what));
    };
    QHash<QString, QStringList> fields;
    // Field and SUM parts need a known dataset and a field that it lists, compared without regard
    // to case. Field lists are fetched once per dataset and cached in fields. SUM and COUNT pass
    // only where aggregatesAllowed is set.
    auto checkParts = [&](const QList<TextPart> &parts, bool aggregatesAllowed) {
        for (const TextPart &p : parts) {
            switch (p.kind) {
            case TextPart::Kind::Field:
            case TextPart::Kind::Sum: {
                ReportDataset *ds = datasets_.value(p.dataset);
                if (!ds)
                    throw fault(QStringLiteral("dataset \"%1\" is unknown").arg(p.dataset));
                if (!fields.contains(p.dataset))
                    fields.insert(p.dataset, ds->fieldNames());
                if (!fields[p.dataset].contains(p.field, Qt::CaseInsensitive))
                    throw fault(QStringLiteral("field \"%1\" is not in dataset \"%2\"").arg(p.field, p.dataset));
                if (p.kind == TextPart::Kind::Sum && !aggregatesAllowed)
                    throw fault(QStringLiteral("SUM belongs in a group footer or the report summary"));
                break;
            }
            case TextPart::Kind::Count:
                if (!aggregatesAllowed)
                    throw fault(QStringLiteral("COUNT belongs in a group footer or the report summary"));
                break;
            case TextPart::Kind::Variable:
                if (!variables_.contains(p.text))
                    throw fault(QStringLiteral("variable \"%1\" is unknown").arg(p.text));
                break;
            default:
                break;
            }
        }
    };
    const Band *master = nullptr;
    QStringList groups;
    for (const Band &b : template_.bands) {
        if (b.type == Band::Type::MasterData) {
            if (master)
                throw fault(QStringLiteral("only one MasterData band is allowed"));
            master = &b;
            // A null dataset entry counts as unknown here.
            if (!datasets_.value(b.dataset))
                throw fault(QStringLiteral("dataset \"%1\" is unknown").arg(b.dataset));
        }
        if (b.type == Band::Type::GroupHeader) {
            if (groups.contains(b.name))
                throw fault(QStringLiteral("two groups are named \"%1\"").arg(b.name));
            groups << b.name;
        }
    }
    for (const Band &b : template_.bands) {
        if (b.type == Band::Type::GroupFooter && !groups.contains(b.name))
            throw fault(QStringLiteral("group footer of \"%1\": no group header of that name").arg(b.name));
        if (!master && (b.type == Band::Type::GroupHeader || b.type == Band::Type::GroupFooter))
            throw fault(QStringLiteral("groups need a MasterData band"));
        // Group conditions are always checked with aggregates refused, since layout evaluates them
        // per row with no accumulator.
        const bool aggregates = b.type == Band::Type::GroupFooter || b.type == Band::Type::ReportSummary;
        checkParts(b.condition, false);
        checkParts(b.printIf.left, aggregates);
        checkParts(b.printIf.right, aggregates);
        for (const TextObject &t : b.texts) {
            checkParts(t.parts, aggregates);
            checkParts(t.printIf.left, aggregates);
            checkParts(t.printIf.right, aggregates);
        }
    }
}

namespace {
void rewind(const QHash<QString, ReportDataset *> &datasets)
{
    for (ReportDataset *ds : datasets)
        if (ds)
            ds->first();
}
} // namespace

int Report::prepare()
{
    if (template_.fileName.isEmpty())
        throw ETemplateError(QStringLiteral("No report template is loaded"));
    // The print time is set only once, so both passes and any later prints show the same [Date]
    // and [Time].
    if (!printTime_.isValid())
        printTime_ = QDateTime::currentDateTime();
    rewind(datasets_);
    check();
    // In the first pass totalPages is 0, so [TotalPages] evaluates to 0 here and the pages are
    // thrown away; only the count is kept.
    ReportLayout layout(*this, 0, [](const PreparedPage &) {});
    totalPages_ = layout.run();
    prepared_ = true;
    return totalPages_;
}

void Report::preparePages(const std::function<void(const PreparedPage &)> &sink)
{
    if (!prepared_)
        prepare();
    // Rewinding again is needed because the first pass left the master dataset at its end.
    rewind(datasets_);
    ReportLayout layout(*this, totalPages_, sink);
    layout.run();
}

void Report::print(QPagedPaintDevice &device)
{
    if (!prepared_)
        prepare();
    const PageSetup &p = template_.page;
    // A 210 × 297 mm page uses the standard A4 size. Any other size becomes a custom millimetre
    // size that must match exactly.
    const bool a4 = qFuzzyCompare(p.width, 210.0) && qFuzzyCompare(p.height, 297.0);
    device.setPageSize(a4 ? QPageSize(QPageSize::A4)
                          : QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter, QString(),
                                      QPageSize::ExactMatch));
    device.setPageOrientation(p.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Zero margins put the painter's origin at the paper's corner, which is what paintReportPage
    // expects.
    device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&device))
        throw EInOutError(QStringLiteral("The report cannot be drawn on its output"));
    const double dpi = device.logicalDpiX();
    bool first = true;
    preparePages([&](const PreparedPage &page) {
        // Every page except the first starts a new device page, since the device already has a
        // page when painting begins.
        if (!first)
            device.newPage();
        first = false;
        paintReportPage(painter, page, dpi);
    });
    painter.end();
}

} // namespace dv
