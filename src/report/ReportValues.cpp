/*
 * Turns report values into printed text according to a text object's display format and pattern,
 * and gives the two tests templates rely on: whether a value counts as zero, and how a condition's
 * two sides compare. Dates may arrive as date-times, dates, day numbers or ISO text. Numbers are
 * formatted by first trying the value's own integral or floating form.
 */
#include "report/ReportValues.h"

#include "core/Format.h"

#include <QDateTime>

namespace dv {

namespace {

// Any value that converts to double, including numeric text, is treated as a day number. Only
// non-numeric text reaches the ISO parse.
QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok) // report variables carry dates as day numbers
        return fromDelphiDateTime(d);
    return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
}

bool isIntegral(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

// Null and invalid values print as empty text whatever the format.
QString reportValueText(const QVariant &value, DisplayFormat format, const QString &pattern)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (format) {
    case DisplayFormat::DateTime: {
        const QDateTime dt = asDateTime(value);
        return dt.isValid() ? FormatDateTime(pattern, dt) : value.toString();
    }
    case DisplayFormat::Number: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        try {
            // If the first form fails, the other is tried. 2.5 with "%d" retries as qint64 2 and
            // prints "2". A failure on the retry propagates.
            return Format(pattern, {isIntegral(value) ? value : QVariant(d)});
        } catch (const Error &) {
            // "%d" given a fractional value, or "%f" an integer: the other form.
            return Format(pattern, {isIntegral(value) ? QVariant(d) : QVariant(qint64(d))});
        }
    }
    case DisplayFormat::Float: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? FormatFloat(pattern, d) : value.toString();
    }
    case DisplayFormat::None:
        break;
    }
    if (value.typeId() == QMetaType::QDateTime)
        return FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value.toDateTime());
    // With no format, doubles print with up to 15 significant digits, so 0.1 prints "0.1" and not
    // a long binary expansion.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

// Null, blank, and numeric text equal to zero count as zero, e.g. "0.00". Non-numeric text such as
// "abc" does not.
bool reportValueIsZero(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return true;
    const QString s = value.toString().trimmed();
    if (s.isEmpty())
        return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && d == 0;
}

// With no operator, the left side is true unless it is blank, numerically zero, or "false" in any
// case.
bool reportCompare(const QString &left, const QString &op, const QString &right)
{
    if (op.isEmpty()) {
        const QString l = left.trimmed();
        bool ok = false;
        const double d = l.toDouble(&ok);
        return !l.isEmpty() && !(ok && d == 0) && l.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    bool okL = false, okR = false;
    const double l = left.trimmed().toDouble(&okL);
    const double r = right.trimmed().toDouble(&okR);
    // Both sides are compared as numbers only if both parse, so "10" > "9". Otherwise the
    // comparison is case-sensitive text, where "10" < "9a".
    const int c = okL && okR ? (l < r ? -1 : l > r ? 1 : 0) : left.trimmed().compare(right.trimmed());
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    // Any operator not matched above, ">=" included, is evaluated as >=.
    return c >= 0;
}

} // namespace dv
