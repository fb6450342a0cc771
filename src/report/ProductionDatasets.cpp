/*
 * Flattens the summary rows into two memory datasets. Detail rows are held until their unit's
 * total row arrives, and then each one is emitted with that total's figures appended. The grand
 * total becomes the single row of the second dataset. Detail rows still held when the input ends
 * are not emitted.
 */
#include "report/ProductionDatasets.h"

#include <QDateTime>

namespace dv {

namespace {

// "yyyy-MM-ddTHH:mm:ss" as a date-time whose fields stay as written: UTC has
// no daylight-saving gap that could move a stored 02:30.
QVariant storedTime(const QString &text)
{
    // The date comes from the first ten characters and the time from characters 11 to 18. If
    // either fails to parse, the result is a null value.
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time, Qt::UTC);
}

QVariantList figures(const ProductionRow &r)
{
    // This order must match figureFields, because rows are matched to field names by position.
    return {r.loads, r.tonnes, r.average(), r.largest, storedTime(r.firstLoad), storedTime(r.lastLoad)};
}

} // namespace

ProductionDatasets productionDatasets(const std::vector<ProductionRow> &rows)
{
    const QStringList figureFields{QStringLiteral("Loads"),   QStringLiteral("Tonnes"),    QStringLiteral("Average"),
                                   QStringLiteral("Largest"), QStringLiteral("FirstLoad"), QStringLiteral("LastLoad")};
    QStringList rowFields{QStringLiteral("SerialNumber"), QStringLiteral("Description"), QStringLiteral("Date"),
                          QStringLiteral("Shift")};
    // A row holds the 4 descriptive fields, the 6 figures, and then the 6 again prefixed "Unit"
    // (UnitLoads … UnitLastLoad), 16 fields in all. That is a detail row plus its unit's figures.
    rowFields << figureFields;
    for (const QString &f : figureFields)
        rowFields << QStringLiteral("Unit") + f;
    ProductionDatasets out;
    out.rows = std::make_unique<MemoryDataset>(rowFields);
    out.total = std::make_unique<MemoryDataset>(figureFields);

    QList<QVariantList> unit; // the current unit's detail rows, waiting for its total
    for (const ProductionRow &r : rows) {
        switch (r.kind) {
        case ProductionRow::Kind::Detail:
            unit.append(QVariantList{r.serial, r.description, r.day, r.shift} + figures(r));
            break;
        case ProductionRow::Kind::UnitTotal:
            for (QVariantList &detail : unit)
                out.rows->append(detail + figures(r));
            unit.clear();
            break;
        case ProductionRow::Kind::GrandTotal:
            out.total->append(figures(r));
            break;
        }
    }
    return out;
}

} // namespace dv
