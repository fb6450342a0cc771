#pragma once

#include "gui/DatasetGridModel.h"

namespace dv {

class UnitRegister;

// The register grid's model: the viewer's read-only model with the serial
// number right-aligned and the description editable. An edited description
// goes to the UnitRegister (edit state, saved on Post or on moving away);
// a unit being edited shows its pending description.
class UnitRegisterModel : public DatasetGridModel {
    Q_OBJECT
public:
    UnitRegisterModel(UnitRegister &reg, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    static QVector<GridColumn> registerColumns();
    // Column holding a field, or -1.
    int columnOf(const QString &field) const;

Q_SIGNALS:
    // A description was typed into the grid for the unit of a row.
    void descriptionTyped(int row, const QString &text);

private:
    UnitRegister &reg_;
};

} // namespace dv
