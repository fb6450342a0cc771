/*
 * Reads a stored date-time text into plain year-to-second fields and writes them back as fixed ISO
 * text. fromStored first tries a positional read of the characters; if that fails, it uses the
 * database value parser and converts the result to local time. isoText then builds exactly 19
 * characters from the fields.
 */
#include "export/WallClock.h"

#include "db/SqlValues.h"

#include <QDateTime>

namespace dv {

namespace {

// Reads count decimal digits starting at at. Any non-digit returns false and leaves out unchanged;
// the caller has already checked the length.
bool digits(QByteArrayView s, int at, int count, int &out)
{
    int v = 0;
    for (int i = at; i < at + count; ++i) {
        const char c = s[i];
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    out = v;
    return true;
}

// Writes value as exactly width digits, filled from the right and padded with zeros: 7 with width
// 2 gives "07". It then moves p past them.
void put(char *&p, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    p += width;
}

} // namespace

WallClock WallClock::fromStored(QByteArrayView s)
{
    WallClock w;
    if (s.isEmpty())
        return w;
    // Requires '-' at 4 and 7, 'T' or a blank at 10, and ':' at 13 and 16; anything from position
    // 19 on, such as ".123", is ignored.
    if (s.size() >= 19 && s[4] == '-' && s[7] == '-' && (s[10] == 'T' || s[10] == ' ') && s[13] == ':'
        && s[16] == ':' && digits(s, 0, 4, w.year) && digits(s, 5, 2, w.month) && digits(s, 8, 2, w.day)
        && digits(s, 11, 2, w.hour) && digits(s, 14, 2, w.minute) && digits(s, 17, 2, w.second)) {
        w.valid = QDate::isValid(w.year, w.month, w.day) && w.hour < 24 && w.minute < 60 && w.second < 60;
        if (w.valid)
            return w;
    }
    // Reached when the positional read fails or gives an impossible value such as month 13 or hour
    // 24.
    const QVariant v = sqlvalues::fromDbDateTime(QVariant(QString::fromUtf8(s)));
    if (v.typeId() != QMetaType::QDateTime)
        return WallClock{};
    const QDateTime dt = v.toDateTime().toLocalTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Years outside 1..9999 give an invalid value, so the four-digit year in isoText always fits.
    if (d.year() < 1 || d.year() > 9999)
        return WallClock{};
    return WallClock{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), true};
}

QByteArray WallClock::isoText() const
{
    if (!valid)
        return QByteArray();
    // The 19 bytes are filled completely by the put calls and the four separators, so nothing
    // uninitialised remains.
    QByteArray out(19, Qt::Uninitialized);
    char *p = out.data();
    put(p, year, 4);
    *p++ = '-';
    put(p, month, 2);
    *p++ = '-';
    put(p, day, 2);
    *p++ = 'T';
    put(p, hour, 2);
    *p++ = ':';
    put(p, minute, 2);
    *p++ = ':';
    put(p, second, 2);
    return out;
}

} // namespace dv
