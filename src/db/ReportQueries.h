#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace dv {

// The date range a report is limited to; `all` leaves the dates out.
struct ReportDateRange {
    bool all = true;
    QDate from;
    QDate to;
};

// A test that keeps rows whose date/time column falls on a day from `from`
// to `to`, both whole days included. Stored times are "yyyy-MM-ddTHH:mm:ss"
// text, so the test is a half-open text range the column's index can serve
// (column >= from day, column < the day after `to`), instead of formatting
// every row's date. A `from` later than `to` selects nothing. The test has two
// positional parameters; their day texts are appended to `params`.
QString dateRangeTest(const QString &column, const ReportDateRange &range, QVariantList &params);

} // namespace dv
