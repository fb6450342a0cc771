#include "db/L3DataExport.h"

#include "core/Errors.h"
#include "db/ForwardCursor.h"
#include "db/L3Data.h"
#include "db/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>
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

ExportRowSource::ExportRowSource(const QSqlDatabase &db, const SqlDialect &dialect, const ExportScope &scope)
    : db_(db), dialect_(&dialect), scope_(scope)
{
}

ExportRowSource::~ExportRowSource() = default;
ExportRowSource::ExportRowSource(ExportRowSource &&) noexcept = default;

QString ExportRowSource::where() const
{
    switch (scope_.kind) {
    case ExportScope::Kind::Download:
        return QStringLiteral(" WHERE e.DownLoad = ?");
    case ExportScope::Kind::DateRange:
        return QStringLiteral(" WHERE e.DateTime >= ? AND e.DateTime < ?");
    case ExportScope::Kind::All:
        break;
    }
    return QString();
}

QVariantList ExportRowSource::params() const
{
    switch (scope_.kind) {
    case ExportScope::Kind::Download:
        return {scope_.download};
    case ExportScope::Kind::DateRange:
        return {isoDay(scope_.from), isoDay(scope_.to.addDays(1))};
    case ExportScope::Kind::All:
        break;
    }
    return {};
}

qint64 ExportRowSource::count()
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT count(*) FROM EventTable e") + where()))
        throw EDatabaseError(QStringLiteral("Export: ") + q.lastError().text());
    const QVariantList values = params();
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec() || !q.next())
        throw EDatabaseError(QStringLiteral("Export: ") + q.lastError().text());
    return q.value(0).toLongLong();
}

QByteArrayView ExportRowSource::text(int column)
{
    const RowBatch &b = cursor_->rows();
    if (b.isNull(row_, column))
        return {};
    const QByteArrayView stored = b.bytes(row_, column);
    if (!stored.isEmpty())
        return stored;
    scratch_[std::size_t(column)] = b.text(row_, column).toUtf8();
    return scratch_[std::size_t(column)];
}

bool ExportRowSource::next(ExportRow &row)
{
    if (!cursor_) {
        // The first register row of a serial names the unit, as in the viewer
        // (the engine takes a bare column from the row min() picks). The register
        // is joined once as a small derived table, which the engine indexes,
        // rather than searched per event. An event whose download row is gone
        // still leaves the database. The walk has its own order (time, then
        // download, then the order of writing), so it runs as one statement.
        const QString key = dialect_->rowKey(QStringLiteral("EventTable"));
        const QString sql = QStringLiteral(
            "SELECT d.CraneID, u.Description, e.DownLoad, d.DateTime, e.DateTime, e.PeakSpeed, e.ErrorCode, e.ErrorStr"
            " FROM EventTable e LEFT JOIN DownloadReqTable d ON d.DownLoad = e.DownLoad"
            " LEFT JOIN (%1) u"
            " ON u.SerialNumber = d.CraneID")
                                .arg(dialect_->firstRowPerGroup(QStringLiteral("EquipmentTable"),
                                                                QStringLiteral("SerialNumber"),
                                                                {QStringLiteral("SerialNumber"),
                                                                 QStringLiteral("Description")}))
            + where() + QStringLiteral(" ORDER BY e.DateTime, e.DownLoad, e.") + key;
        cursor_ = std::make_unique<ForwardCursor>(db_, *dialect_, sql, QStringList{}, params());
        row_ = 0;
        if (!cursor_->next())
            return false;
    } else if (++row_ >= cursor_->rows().rowCount()) {
        row_ = 0;
        if (!cursor_->next())
            return false;
    }
    const RowBatch &b = cursor_->rows();
    row.serial = text(0);
    row.description = text(1);
    row.download = b.toInt(row_, 2);
    row.downloadTime = text(3);
    row.eventTime = text(4);
    row.hasLoad = !b.isNull(row_, 5);
    row.load = row.hasLoad ? b.toDouble(row_, 5) : 0.0;
    row.machine = text(6);
    row.loadId = text(7);
    return true;
}

ExportRowSource TdmDataBase::ExportRows(const ExportScope &scope)
{
    if (!connected())
        throw EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    reviveConnection();
    return ExportRowSource(L3ADOConnection.db(), L3ADOConnection.dialect(), scope);
}

} // namespace dv
