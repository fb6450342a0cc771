#include "gui/UnitRegisterModel.h"

#include "db/Dataset.h"
#include "db/UnitRegister.h"

namespace dv {

namespace {
const QString kSerialNumber = QStringLiteral("SerialNumber");
const QString kDescription = QStringLiteral("Description");
} // namespace

UnitRegisterModel::UnitRegisterModel(UnitRegister &reg, QObject *parent) : DatasetGridModel(parent), reg_(reg) {}

QVector<GridColumn> UnitRegisterModel::registerColumns()
{
    return {
        {QString(), QString(), 20, false},
        {kSerialNumber, kSerialNumber, 120, false},
        {kDescription, kDescription, 450, false},
    };
}

int UnitRegisterModel::columnOf(const QString &field) const
{
    for (int i = 0; i < columns().size(); ++i)
        if (columns().at(i).field == field)
            return i;
    return -1;
}

QVariant UnitRegisterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= columns().size())
        return {};
    const QString &field = columns().at(index.column()).field;
    if (role == Qt::TextAlignmentRole && field == kSerialNumber)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    Dataset *ds = dataset();
    const bool pending = ds && reg_.editing() && index.row() == ds->recNo() && field == kDescription;
    if (pending && (role == Qt::DisplayRole || role == Qt::EditRole))
        return reg_.description();
    if (role == Qt::EditRole && field == kDescription)
        return DatasetGridModel::data(index, Qt::DisplayRole);
    return DatasetGridModel::data(index, role);
}

Qt::ItemFlags UnitRegisterModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = DatasetGridModel::flags(index);
    // Only the description is typed in the grid; a serial number is added
    // through the entry form, which checks it.
    if (index.isValid() && index.column() < columns().size() && columns().at(index.column()).field == kDescription)
        f |= Qt::ItemIsEditable;
    return f;
}

bool UnitRegisterModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    if (value.toString() == data(index, Qt::EditRole).toString())
        return false; // left as it was: no edit state
    // The page does the work through a guarded handler: nothing may unwind
    // through the view that called this.
    Q_EMIT descriptionTyped(index.row(), value.toString());
    Q_EMIT dataChanged(index, index);
    return true;
}

} // namespace dv
