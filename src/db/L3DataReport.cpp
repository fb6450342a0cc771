// The data module's report queries. Each answers a forward cursor that the
// report engine walks (twice: once to count pages, once to draw them).
// Serial numbers and download numbers are bound, never spliced.
#include "db/L3Data.h"

#include "core/Errors.h"
#include "db/SqlDialect.h"
#include "db/ReportQueries.h"

namespace dv {

// Adds two values to params: the first day and the day after the last. For example, 2024-03-01 to
// 2024-03-02 binds "2024-03-01" and "2024-03-03", so every stored date-time text of both days
// sorts inside the half-open range.
QString dateRangeTest(const QString &column, const ReportDateRange &range, QVariantList &params)
{
    // The values go after whatever the caller put in params, matching the order of the
    // placeholders in the finished statement.
    params << range.from.toString(QStringLiteral("yyyy-MM-dd")) << range.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    return column + QStringLiteral(" >= ? AND ") + column + QStringLiteral(" < ?");
}

namespace {

// There is no FROM here; each caller adds its own joins, and ReportEventsAllData adds two more
// columns first.
const QString kEventColumns = QStringLiteral(
    "SELECT EventTable.DownLoad, EventTable.PeakSpeed, EventTable.ErrorStr, EventTable.ErrorCode, "
    "EventTable.DateTime, EventTable.SetLimit, DownLoadReqTable.DownLoad");

} // namespace

std::unique_ptr<ReportCursor> TdmDataBase::reportCursor(const QString &name, const QString &jetSql,
                                                        const QVariantList &params)
{
    // A closed database throws before any revive is tried; an open one has a lost server
    // connection made again first.
    if (!connected())
        throw EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    reviveConnection();
    const SqlDialect &dialect = L3ADOConnection.dialect();
    // The statement is written in Jet text and passed through the connection's dialect; the values
    // are bound by position.
    return std::make_unique<ReportCursor>(L3ADOConnection.db(), dialect, name, dialect.fromJet(jetSql), params);
}

std::unique_ptr<ReportCursor> TdmDataBase::ReportDownloadQuery(int downLoad)
{
    return reportCursor(QStringLiteral("L3DownLoadEventQuery"),
                        QStringLiteral("select * from DownLoadReqTable where DownLoad = ?"), {downLoad});
}

std::unique_ptr<ReportCursor> TdmDataBase::ReportAllDownloadsQuery()
{
    return reportCursor(QStringLiteral("L3DownLoadEventQuery"),
                        QStringLiteral("select * from DownLoadReqTable ORDER BY DownLoad"), {});
}

std::unique_ptr<ReportCursor> TdmDataBase::ReportEquipmentQuery(const QString &serialNumber)
{
    return reportCursor(QStringLiteral("L3EquipmentQuery"),
                        QStringLiteral("select * from EquipmentTable where SerialNumber = ?"), {serialNumber});
}

std::unique_ptr<ReportCursor> TdmDataBase::ReportEventsByDownload(int downLoad, const ReportDateRange &range)
{
    // The download number is bound first because its placeholder comes before the two placeholders
    // of the date range.
    QVariantList params{downLoad};
    QString where = QStringLiteral(" where EventTable.DownLoad = ?");
    // With range.all, the report takes every event of the download.
    if (!range.all)
        where += QStringLiteral(" and ") + dateRangeTest(QStringLiteral("EventTable.DateTime"), range, params);
    return reportCursor(QStringLiteral("L3EventQuery"),
                        kEventColumns
                            + QStringLiteral(" FROM DownLoadReqTable INNER JOIN EventTable"
                                             " ON DownLoadReqTable.DownLoad = EventTable.DownLoad")
                            + where + QStringLiteral(" ORDER BY DownLoadReqTable.DownLoad, EventTable.DateTime"),
                        params);
}

std::unique_ptr<ReportCursor> TdmDataBase::ReportEventsAllData(const ReportDateRange &range)
{
    QVariantList params;
    QString where;
    // WHERE is added only for a date range; params stays empty otherwise.
    if (!range.all)
        where = QStringLiteral(" WHERE ") + dateRangeTest(QStringLiteral("EventTable.DateTime"), range, params);
    // The inner joins keep only events that have a download row whose CraneID is in the register.
    return reportCursor(
        QStringLiteral("L3EventQuery"),
        kEventColumns
            + QStringLiteral(", DownLoadReqTable.CraneID, EquipmentTable.Description FROM EquipmentTable INNER JOIN"
                             " (EventTable INNER JOIN DownloadReqTable ON EventTable.DownLoad = DownloadReqTable.DownLoad)"
                             " ON EquipmentTable.SerialNumber = DownloadReqTable.CraneID")
            + where
            + QStringLiteral(" ORDER BY DownloadReqTable.CraneID, DownLoadReqTable.DownLoad,"
                             " EquipmentTable.Description, EventTable.DateTime"),
        params);
}

std::unique_ptr<ReportCursor> TdmDataBase::ReportDownloadTable()
{
    return reportCursor(QStringLiteral("L3DownLoadTbl"),
                        QStringLiteral("select DownLoad, CraneID, DateTime from DownloadReqTable ORDER BY DownLoad"), {});
}

std::unique_ptr<ReportCursor> TdmDataBase::ReportEventTable()
{
    return reportCursor(QStringLiteral("L3EventTbl"),
                        QStringLiteral("select DownLoad, DateTime, ErrorStr, ErrorCode, EngUnits, SetLimit, PeakSpeed"
                                       " from EventTable"),
                        {});
}

QString TdmDataBase::ReportUnitLookup(const QString &serialNumber)
{
    // This runs on the module's own L3EquipmentQuery with a named parameter, not on a report
    // cursor.
    L3EquipmentQuery.close();
    L3EquipmentQuery.setSql(QStringLiteral("select * from EquipmentTable where SerialNumber = :SerialNumber"));
    L3EquipmentQuery.setParam(QStringLiteral("SerialNumber"), serialNumber);
    L3EquipmentQuery.open();
    // The answer is empty when no register row matches; otherwise it is the Description of the
    // first row.
    return L3EquipmentQuery.isEmpty() ? QString() : L3EquipmentQuery.field(QStringLiteral("Description")).toString();
}

QList<ReportDownloadRow> TdmDataBase::UnregisteredDownloads()
{
    // The not-exists test keeps the downloads whose CraneID has no SerialNumber row in the
    // register.
    std::unique_ptr<ReportCursor> c = reportCursor(
        QStringLiteral("L3DownLoadEventQuery"),
        QStringLiteral("select DownLoad, CraneID from DownloadReqTable where not exists (select 1 from EquipmentTable"
                       " where EquipmentTable.SerialNumber = DownloadReqTable.CraneID) ORDER BY DownLoad"),
        {});
    QList<ReportDownloadRow> rows;
    // The cursor is walked once from its first row, copying each DownLoad and CraneID into the
    // list.
    for (c->first(); !c->eof(); c->next())
        rows.append({c->value(QStringLiteral("DownLoad")).toInt(), c->value(QStringLiteral("CraneID")).toString()});
    return rows;
}

} // namespace dv
