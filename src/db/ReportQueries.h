#pragma once

#include <QDate>
#include <QString>
#include <QVariantMap>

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
// every row's date. A `from` later than `to` selects nothing. The two day
// texts are added to `binds` as :FromDay and :ToDayAfter.
QString dateRangeTest(const QString &column, const ReportDateRange &range, QVariantMap &binds);

} // namespace dv
