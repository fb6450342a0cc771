#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace dv {

// The day test "FORMAT(DateTime, 'yyyy/MM/dd') BETWEEN 'from' AND 'to'" compares
// every row's formatted date as text, which no index can serve. On the text the
// program stores in date/time columns ("yyyy-MM-ddTHH:mm:ss.zzz", see
// SqlValues.h) it selects exactly the rows of the range test
//     DateTime >= 'from-day' AND DateTime < 'day-after-to'
// which the column's index answers directly. JetSql applies it to that shape;
// reports and record clearing build their texts with jetDayBetween.
struct DayRange {
    QString lower;          // first day, "yyyy-MM-dd" (before any time of that day)
    QString upperExclusive; // day after the last day, "yyyy-MM-dd"; empty: no upper end
};

// The day text a date picker gives: "yyyy/MM/dd".
QString dayText(const QDate &day);

// True for the pattern of the day test ("yyyy/MM/dd", letters in any case).
bool isDayPattern(const QString &jetPattern);

// The range for two "yyyy/MM/dd" texts; nothing when either is not a real
// date written that way (then the text comparison stays as it is). From
// after To gives an empty range, as BETWEEN does.
std::optional<DayRange> dayRange(const QString &fromText, const QString &toText);

// "(column >= 'lower' AND column < 'upper')", the engine's form of the range;
// plain date texts, so a text column and a timestamp column both take it.
QString dayRangeSql(const QString &column, const DayRange &range);

// The Jet text of the day test on a column:
// "FORMAT (column , 'yyyy/MM/dd') between 'from' and 'to'".
QString jetDayBetween(const QString &column, const QDate &from, const QDate &to);

} // namespace dv
