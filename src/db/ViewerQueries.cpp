// The data module's statements for the database viewer.
#include "db/L3Data.h"

#include "db/SqlValues.h"

#include <QRegularExpression>

namespace dv {

namespace {

const QString kEventListHead = QStringLiteral("select * from EventTable where  DownLoad =  ");

QString eventListSql(qint64 downLoad, const QString &order)
{
    return kEventListHead + QString::number(downLoad) + QStringLiteral(" ORDER BY ") + order;
}

// A column name as it goes into an ORDER BY: as it is when it is a plain
// name, quoted otherwise.
QString orderName(const QString &field)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(field).hasMatch() ? field : dv::sqlvalues::quoteIdent(field);
}

QString direction(Qt::SortOrder order)
{
    return order == Qt::AscendingOrder ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
}

} // namespace

void TdmDataBase::ListDownloadEvents(qint64 downLoad)
{
    if (connected())
        reviveConnection();
    dv::Dataset &q = L3DownLoadEventQuery;
    q.close();
    q.clearSql();
    q.setSql(eventListSql(downLoad, QStringLiteral("EventTable.DateTime")));
    eventListDownload_ = downLoad;
    sorts_.remove(&q);
    q.open();
}

QString TdmDataBase::UnitDescription(const QVariant &craneId)
{
    if (connected())
        reviveConnection();
    dv::Dataset &q = L3UnitQuery;
    q.close();
    // The serial number is bound, never spliced: it may hold any character.
    q.setSql(QStringLiteral("SELECT * FROM EquipmentTable WHERE EquipmentTable.SerialNumber = :CraneID"));
    q.setParam(QStringLiteral("CraneID"), craneId);
    q.open();
    QString description;
    if (!q.isEmpty()) {
        q.first();
        description = q.field(QStringLiteral("Description")).toString();
    }
    q.close();
    return description;
}

bool TdmDataBase::SortGrid(dv::Dataset &dataset, const QString &field, Qt::SortOrder order)
{
    if (!dataset.active() || !dataset.hasField(field))
        return false;
    QString text;
    if (&dataset == &L3DownLoadTbl || &dataset == &L3EventTbl) {
        const bool downloads = &dataset == &L3DownLoadTbl;
        const QVariant current =
            downloads && !dataset.isEmpty() ? dataset.field(QStringLiteral("DownLoad")) : QVariant();
        text = orderName(field) + direction(order);
        // Equal plant IDs or dates keep one fixed order, so rows do not swap between reads.
        if (downloads && field.compare(QLatin1String("DownLoad"), Qt::CaseInsensitive) != 0)
            text += QStringLiteral(", DownLoad ASC");
        dataset.setOrderBy(text);
        if (current.isValid())
            dataset.locate(QStringLiteral("DownLoad"), current);
    } else if (&dataset == &L3DownLoadEventQuery && eventListDownload_ >= 0
               && dataset.sql().startsWith(kEventListHead + QString::number(eventListDownload_) + u' ')) {
        // The event list of the same download, in another order.
        text = eventListSql(eventListDownload_, QStringLiteral("EventTable.") + orderName(field) + direction(order));
        dataset.close();
        dataset.setSql(text);
        dataset.open();
    } else {
        return false;
    }
    sorts_.insert(&dataset, AppliedSort{GridSort{field, order}, text});
    return true;
}

TdmDataBase::GridSort TdmDataBase::CurrentSort(const dv::Dataset &dataset) const
{
    const auto it = sorts_.constFind(&dataset);
    if (it == sorts_.constEnd())
        return {};
    const QString now = dataset.kind() == dv::Dataset::Kind::Table ? dataset.orderBy() : dataset.sql();
    return now == it->text ? it->sort : GridSort{};
}

} // namespace dv
