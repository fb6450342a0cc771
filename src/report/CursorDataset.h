/*
 * Adapts an owned ReportCursor to the ReportDataset interface by forwarding each call to it.
 */
#pragma once

#include "db/ReportCursor.h"
#include "report/ReportDataset.h"

#include <memory>

namespace dv {

// A data module report query as a report dataset.
class CursorDataset : public ReportDataset {
public:
    explicit CursorDataset(std::unique_ptr<ReportCursor> cursor) : cursor_(std::move(cursor)) {}
    void first() override { cursor_->first(); }
    void next() override { cursor_->next(); }
    bool eof() const override { return cursor_->eof(); }
    QStringList fieldNames() override { return cursor_->fieldNames(); }
    QVariant value(const QString &field) const override { return cursor_->value(field); }
    // The cursor lives as long as this dataset.
    ReportCursor &cursor() { return *cursor_; }

private:
    std::unique_ptr<ReportCursor> cursor_;
};

} // namespace dv
