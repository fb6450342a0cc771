#include "db/DayRange.h"

#include <QRegularExpression>

namespace dv {

namespace {

const QString kDayPattern = QStringLiteral("yyyy/MM/dd");

// Four-digit year, so the text sorts as the engine's "%Y" does.
QString isoDay(const QDate &d)
{
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QDate> parseDay(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})/(\\d{2})/(\\d{2})$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Year 0 is no date of the calendar the engine uses for "%Y".
    if (!d.isValid() || d.year() < 1)
        return std::nullopt;
    return d;
}

QString quoted(const QString &text)
{
    QString v = text;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

} // namespace

QString dayText(const QDate &day)
{
    return QStringLiteral("%1/%2/%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

bool isDayPattern(const QString &jetPattern)
{
    return jetPattern.compare(kDayPattern, Qt::CaseInsensitive) == 0;
}

std::optional<DayRange> dayRange(const QString &fromText, const QString &toText)
{
    const std::optional<QDate> from = parseDay(fromText);
    const std::optional<QDate> to = parseDay(toText);
    if (!from || !to)
        return std::nullopt;
    DayRange r;
    r.lower = isoDay(*from);
    // Past the year 9999 the day after has five digits and no longer sorts
    // as text: up to the last day of the calendar there is no upper end.
    const bool lastDay = to->year() >= 9999 && to->month() == 12 && to->day() == 31;
    if (!lastDay)
        r.upperExclusive = isoDay(to->addDays(1));
    if (*from > *to)
        r.upperExclusive = r.lower; // empty, as BETWEEN with its ends reversed
    return r;
}

QString dayRangeSql(const QString &column, const DayRange &range)
{
    if (range.upperExclusive.isEmpty())
        return u'(' + column + QStringLiteral(" >= ") + quoted(range.lower) + u')';
    return u'(' + column + QStringLiteral(" >= ") + quoted(range.lower) + QStringLiteral(" AND ") + column
        + QStringLiteral(" < ") + quoted(range.upperExclusive) + u')';
}

QString jetDayBetween(const QString &column, const QDate &from, const QDate &to)
{
    return QStringLiteral("FORMAT (") + column + QStringLiteral(" , '") + kDayPattern + QStringLiteral("') between '")
        + dayText(from) + QStringLiteral("'") + QStringLiteral(" and ") + QStringLiteral("'") + dayText(to)
        + QStringLiteral("'");
}

} // namespace dv
