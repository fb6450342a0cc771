/*
 * Gives the current row's value for a field matched case-insensitively by name, else an invalid
 * QVariant.
 */
#include "report/MemoryDataset.h"

namespace dv {

QVariant MemoryDataset::value(const QString &field) const
{
    if (eof())
        return {};
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0)
            return rows_[at_].value(i);
    return {};
}

} // namespace dv
