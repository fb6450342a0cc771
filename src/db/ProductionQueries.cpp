// The data module's production summary: one grouped statement over the
// DateTime index.
#include "db/L3Data.h"

#include "core/Errors.h"
#include "db/SqliteDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace dv {

namespace {

// Loads before the day's first start belong to the previous day's last shift.
QString productionDaySql(const SqlDialect &dialect)
{
    // The single ? takes the first shift start. An event whose time of day is earlier than that
    // start counts toward the previous calendar day; for example, 05:30 with a first start of
    // 06:00 goes to the day before.
    const QString at = QStringLiteral("e.DateTime");
    return QStringLiteral("CASE WHEN ") + dialect.timeOfDay(at) + QStringLiteral(" < ? THEN ") + dialect.dayBefore(at)
        + QStringLiteral(" ELSE ") + dialect.calendarDay(at) + QStringLiteral(" END");
}

// The last start at or before the time of day; before the first, the last.
QString shiftSql(const SqlDialect &dialect, const QStringList &starts, QVariantList &params)
{
    const QString timeOfDay = dialect.timeOfDay(QStringLiteral("e.DateTime"));
    QString text = QStringLiteral("CASE");
    // Starts are tried from last to first, so with starts in ascending order the first WHEN that
    // matches is the latest start not after the time of day. For example, with starts 06:00, 14:00
    // and 22:00, a time of 15:10 fails 22:00 and matches 14:00.
    for (qsizetype i = starts.size() - 1; i >= 0; --i) {
        text += QStringLiteral(" WHEN ") + timeOfDay + QStringLiteral(" >= ? THEN CAST(? AS TEXT)");
        // Each WHEN binds the start twice: once for the comparison and once as the returned shift
        // text.
        params << starts[i] << starts[i];
    }
    // A time before every start falls to ELSE and gets the last start, so 03:00 goes to the 22:00
    // shift.
    params << starts.last();
    return text + QStringLiteral(" ELSE CAST(? AS TEXT) END");
}

QString dayText(const QDate &d)
{
    // Zero-padded yyyy-MM-dd matches the stored text's date prefix, so comparing texts orders them
    // like dates.
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

TdmDataBase::Statement TdmDataBase::ProductionSummarySql(const ProductionQuery &query)
{
    // This overload builds the text for the SQLite dialect.
    return ProductionSummarySql(query, SqliteDialect());
}

TdmDataBase::Statement TdmDataBase::ProductionSummarySql(const ProductionQuery &query, const SqlDialect &dialect)
{
    Statement s;
    // Parameters must follow the order of the ? marks in the final text. First comes the
    // production-day start in the SELECT list, then the shift CASE's values, then the WHERE
    // bounds, then the unit.
    const QString first = query.shifts.firstStart();
    s.params << first;
    // Without byShift every row gets an empty shift text, so grouping is by unit and day only.
    const QString shift = query.byShift ? shiftSql(dialect, query.shifts.starts(), s.params) : QStringLiteral("''");
    // Production days From..To begin at From's first start and end before
    // the first start of the day after To: a plain range on the index.
    const QDate after = query.to.addDays(1);
    // The lower bound is From's date joined to the first start, compared as text against stored
    // "yyyy-MM-ddTHH:mm:ss" values.
    s.params << dayText(query.from) + u'T' + first;
    // No day follows the calendar's last: the range then has no upper end.
    const bool open = after.year() > 9999;
    // A five-digit year would sort as text before every stored four-digit date, so the upper bound
    // is left out instead.
    if (!open)
        s.params << dayText(after) + u'T' + first;
    // Rows with a NULL PeakSpeed are left out of counts, sums and first/last times.
    QString where = QStringLiteral("e.DateTime >= ? AND ") + (open ? QString() : QStringLiteral("e.DateTime < ? AND "))
        + QStringLiteral("e.PeakSpeed IS NOT NULL");
    if (!query.unit.isEmpty()) {
        where += QStringLiteral(" AND d.CraneID = ?");
        s.params << query.unit;
    }
    // The inner query groups by unit, production day and shift. The outer query only adds each
    // unit's description from EquipmentTable, taking one row if the serial repeats, and sorts by
    // serial, day and shift as withTotals expects.
    s.text = QStringLiteral(
                 "SELECT g.Serial, g.Day, g.Shift, g.Loads, g.Tonnes, g.Largest, g.FirstLoad, g.LastLoad, "
                 "(SELECT Description FROM EquipmentTable WHERE SerialNumber = g.Serial LIMIT 1) AS Description "
                 "FROM (SELECT d.CraneID AS Serial, ")
        + productionDaySql(dialect) + QStringLiteral(" AS Day, ") + shift + QStringLiteral(" AS Shift, count(*) AS Loads, ")
        + dialect.sumOrZero(QStringLiteral("e.PeakSpeed"))
        + QStringLiteral(" AS Tonnes, max(e.PeakSpeed) AS Largest, ") + dialect.dateTimeText(QStringLiteral("min(e.DateTime)"))
        + QStringLiteral(" AS FirstLoad, ") + dialect.dateTimeText(QStringLiteral("max(e.DateTime)"))
        + QStringLiteral(" AS LastLoad "
                         "FROM EventTable e INNER JOIN DownloadReqTable d ON d.DownLoad = e.DownLoad WHERE ")
        + where + QStringLiteral(" GROUP BY Serial, Day, Shift) g ORDER BY g.Serial, g.Day, g.Shift");
    return s;
}

std::vector<ProductionRow> TdmDataBase::ProductionSummary(const ProductionQuery &query)
{
    if (!L3ADOConnection.connected())
        throw EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    reviveConnection();
    QSqlDatabase db = L3ADOConnection.db();
    const Statement s = ProductionSummarySql(query, L3ADOConnection.dialect());
    QSqlQuery q(db);
    // The rows are read once in order, so the driver need not keep earlier ones.
    q.setForwardOnly(true);
    if (!q.prepare(s.text))
        throw EDatabaseError(QStringLiteral("Production summary: ") + q.lastError().text());
    // Values bind positionally, in the order of s.params.
    for (const QVariant &p : s.params)
        q.addBindValue(p);
    if (!q.exec())
        throw EDatabaseError(QStringLiteral("Production summary: ") + q.lastError().text());
    std::vector<ProductionRow> rows;
    while (q.next()) {
        ProductionRow r;
        r.serial = q.value(0).toString();
        // The day text is read as yyyy-MM-dd; text in any other form gives an invalid QDate.
        r.day = QDate::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd"));
        r.shift = q.value(2).toString();
        r.loads = q.value(3).toLongLong();
        r.tonnes = q.value(4).toDouble();
        r.largest = q.value(5).toDouble();
        // Keeps the first 19 characters, yyyy-MM-ddTHH:mm:ss, dropping anything after the seconds.
        r.firstLoad = q.value(6).toString().left(19);
        r.lastLoad = q.value(7).toString().left(19);
        r.description = q.value(8).toString();
        rows.push_back(std::move(r));
    }
    // A failure while stepping also makes next() return false, as the end of rows does; lastError
    // tells the two apart.
    if (q.lastError().isValid())
        throw EDatabaseError(QStringLiteral("Production summary: ") + q.lastError().text());
    return rows;
}

QStringList TdmDataBase::ProductionUnits()
{
    if (!L3ADOConnection.connected())
        throw EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    reviveConnection();
    QSqlDatabase db = L3ADOConnection.db();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // UNION removes duplicates, so a serial that is both downloaded and registered appears once;
    // ORDER BY 1 sorts the combined list.
    if (!q.exec(QStringLiteral("SELECT CraneID FROM DownloadReqTable WHERE CraneID IS NOT NULL UNION "
                               "SELECT SerialNumber FROM EquipmentTable WHERE SerialNumber IS NOT NULL ORDER BY 1")))
        throw EDatabaseError(QStringLiteral("Production units: ") + q.lastError().text());
    QStringList units;
    while (q.next())
        units << q.value(0).toString();
    return units;
}

} // namespace dv
