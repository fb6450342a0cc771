/*
 * Builds a local QDateTime from its fields, reusing the epoch milliseconds of the last hour asked
 * for.
 */
#include "import/LocalDateTimeCache.h"

namespace dv {

QDateTime LocalDateTimeCache::make(int year, int month, int day, int hours, int mins, int secs)
{
    const QDate date(year, month, day);
    const QTime time(hours, mins, secs);
    if (date != date_ || hours != hour_) {
        date_ = date;
        hour_ = hours;
        const QDateTime start(date, QTime(hours, 0, 0));
        // The hour start is usable only if the zone gives back the same wall clock; when it does
        // not, every record of that hour takes the slow path below.
        hourStartValid_ = start.isValid() && start.time() == QTime(hours, 0, 0) && start.date() == date;
        hourStartMs_ = hourStartValid_ ? start.toMSecsSinceEpoch() : 0;
    }
    if (hourStartValid_) {
        const QDateTime fast = QDateTime::fromMSecsSinceEpoch(
            hourStartMs_ + (qint64(mins) * 60 + secs) * 1000, Qt::LocalTime);
        if (fast.time() == time && fast.date() == date)
            return fast;
    }
    return QDateTime(date, time);
}

} // namespace dv
