#include "db/L3DataExport.h"

#include "core/Errors.h"
#include "db/L3Data.h"

#include <QSqlError>
#include <QVariant>

namespace dv {

namespace {

QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

// Stored date-times are "yyyy-MM-ddTHH:mm:ss.zzz" text, so a day test is a
// text range: every text of day D sorts at or after "D" and before "D+1".
// Written as a range (not a function of the column) so the DateTime index serves it.
QString isoDay(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

QString ExportScope::describe() const
{
    switch (kind) {
    case Kind::Download:
        return QStringLiteral("download %1").arg(download);
    case Kind::DateRange:
        return QStringLiteral("from %1 to %2").arg(dayText(from), dayText(to));
    case Kind::All:
        break;
    }
    return QStringLiteral("the whole database");
}

ExportRowSource::ExportRowSource(const QSqlDatabase &db, const ExportScope &scope)
    : db_(db), scope_(scope), query_(db)
{
}

QString ExportRowSource::where() const
{
    switch (scope_.kind) {
    case ExportScope::Kind::Download:
        return QStringLiteral(" WHERE e.DownLoad = :download");
    case ExportScope::Kind::DateRange:
        return QStringLiteral(" WHERE e.DateTime >= :fromDay AND e.DateTime < :afterToDay");
    case ExportScope::Kind::All:
        break;
    }
    return QString();
}

void ExportRowSource::bind(QSqlQuery &q) const
{
    switch (scope_.kind) {
    case ExportScope::Kind::Download:
        q.bindValue(QStringLiteral(":download"), scope_.download);
        break;
    case ExportScope::Kind::DateRange:
        q.bindValue(QStringLiteral(":fromDay"), isoDay(scope_.from));
        q.bindValue(QStringLiteral(":afterToDay"), isoDay(scope_.to.addDays(1)));
        break;
    case ExportScope::Kind::All:
        break;
    }
}

qint64 ExportRowSource::count()
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT count(*) FROM EventTable e") + where()))
        throw EDatabaseError(QStringLiteral("Export: ") + q.lastError().text());
    bind(q);
    if (!q.exec() || !q.next())
        throw EDatabaseError(QStringLiteral("Export: ") + q.lastError().text());
    return q.value(0).toLongLong();
}

bool ExportRowSource::next(ExportRow &row)
{
    if (!started_) {
        started_ = true;
        query_.setForwardOnly(true);
        // The first register row of a serial names the unit, as in the viewer
        // (the engine takes a bare column from the row min() picks). The register
        // is joined once as a small derived table, which the engine indexes,
        // rather than searched per event. An event whose download row is gone
        // still leaves the database.
        const QString sql = QStringLiteral(
            "SELECT d.CraneID, u.Description, e.DownLoad, d.DateTime, e.DateTime, e.PeakSpeed, e.ErrorCode, e.ErrorStr"
            " FROM EventTable e LEFT JOIN DownloadReqTable d ON d.DownLoad = e.DownLoad"
            " LEFT JOIN (SELECT SerialNumber, Description, min(rowid) FROM EquipmentTable GROUP BY SerialNumber) u"
            " ON u.SerialNumber = d.CraneID")
            + where() + QStringLiteral(" ORDER BY e.DateTime, e.DownLoad, e.rowid");
        if (!query_.prepare(sql))
            throw EDatabaseError(QStringLiteral("Export: ") + query_.lastError().text());
        bind(query_);
        if (!query_.exec())
            throw EDatabaseError(QStringLiteral("Export: ") + query_.lastError().text());
    }
    if (!query_.next()) {
        if (query_.lastError().isValid())
            throw EDatabaseError(QStringLiteral("Export: ") + query_.lastError().text());
        query_.finish();
        return false;
    }
    row.serial = query_.value(0).toString();
    row.description = query_.value(1).toString();
    row.download = query_.value(2).toLongLong();
    row.downloadTime = query_.value(3).toString();
    row.eventTime = query_.value(4).toString();
    const QVariant load = query_.value(5);
    row.hasLoad = !load.isNull();
    row.load = row.hasLoad ? load.toDouble() : 0.0;
    row.machine = query_.value(6).toString();
    row.loadId = query_.value(7).toString();
    return true;
}

ExportRowSource TdmDataBase::ExportRows(const ExportScope &scope)
{
    if (!connected())
        throw EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    return ExportRowSource(L3ADOConnection.db(), scope);
}

} // namespace dv
