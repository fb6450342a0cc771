#pragma once

#include "report/ReportDataset.h"

#include <QList>

namespace dv {

// Rows held in memory as a report dataset, for reports over figures the
// program has already worked out. Field names match without regard to case,
// as they do on a query.
class MemoryDataset : public ReportDataset {
public:
    explicit MemoryDataset(QStringList fields) : fields_(std::move(fields)) {}

    // A row holds one value per field, in the order of the field names.
    void append(QVariantList row) { rows_.append(std::move(row)); }
    qsizetype size() const { return rows_.size(); }

    void first() override { at_ = 0; }
    void next() override { ++at_; }
    bool eof() const override { return at_ >= rows_.size(); }
    QStringList fieldNames() override { return fields_; }
    QVariant value(const QString &field) const override;

private:
    QStringList fields_;
    QList<QVariantList> rows_;
    qsizetype at_ = 0;
};

} // namespace dv
