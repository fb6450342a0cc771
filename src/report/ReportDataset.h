#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace dv {

// A dataset as the report engine walks it: forward only, restartable
// (a report walks its master data once per pass).
class ReportDataset {
public:
    virtual ~ReportDataset() = default;
    virtual void first() = 0; // (re)starts at the first row
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual QStringList fieldNames() = 0;
    virtual QVariant value(const QString &field) const = 0;
};

} // namespace dv
