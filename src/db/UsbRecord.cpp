/*
 * Unpacks the bit fields of a display-unit record. GetLogEvent splits word 0 into class, code and
 * on/off flag, and GetUSBDateTime takes minute, hour, day, month and year from words 5 and 6,
 * forcing each into range. UsbStamp then checks the date against the calendar and formats it.
 */
#include "db/UsbRecord.h"

#include <QDate>
#include <QTime>

namespace dv {

UsbLogEvent GetLogEvent(const USBRecord &rec, bool &SetState)
{
    const std::uint16_t w = rec.Words[0];
    UsbLogEvent e;
    // Only the low eight bits survive, so code 0x105 becomes 5.
    e.Code = static_cast<std::uint8_t>(w & 0x7FF & 0xFF);
    // For w = 0x9805: class 3, code 5, SetState true.
    e.Class = static_cast<std::uint8_t>((w & 0x7800) >> 11);
    SetState = (w & 0x8000) != 0;
    return e;
}

UsbStamp GetUSBDateTime(const USBRecord &rec)
{
    const std::uint16_t t = rec.Words[5];
    const std::uint16_t d = rec.Words[6];
    UsbStamp s;
    s.minute = t & 0x3F;
    if (s.minute > 59)
        s.minute = 59;
    s.hour = (t & 0x7C0) >> 6;
    if (s.hour > 23)
        s.hour = 23;
    s.day = d & 0x1F;
    if (s.day == 0)
        s.day = 1;
    s.month = (d & 0x1E0) >> 5;
    if (s.month == 0 || s.month > 12)
        s.month = 1;
    s.year = (d & 0xFE00) >> 9;
    // Seven bits allow up to 127; any value above 99 becomes 11, giving 2011.
    if (s.year > 99)
        s.year = 11;
    s.year += 2000;
    return s;
}

bool UsbStamp::valid() const { return QDate::isValid(year, month, day); }

QDateTime UsbStamp::dateTime() const
{
    if (!valid())
        return {};
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 0, 0));
}

QString UsbStamp::text() const
{
    return QStringLiteral("%1/%2/%3 %4:%5:00")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

} // namespace dv
