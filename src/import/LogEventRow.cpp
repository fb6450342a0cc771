#include "import/LogEventRow.h"

#include <charconv>

namespace dv {

namespace {

char *digits(char *p, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + count;
}

// UTF-8 of one UTF-16 code unit; a lone surrogate cannot be stored as text
// and becomes U+FFFD, as Qt's own conversion makes it.
std::size_t utf8(char *out, char16_t unit)
{
    char32_t c = unit;
    if (c >= 0xD800 && c <= 0xDFFF)
        c = 0xFFFD;
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = char(0xE0 | (c >> 12));
    out[1] = char(0x80 | ((c >> 6) & 0x3F));
    out[2] = char(0x80 | (c & 0x3F));
    return 3;
}

} // namespace

const EventValues &LogEventRow::make(QByteArrayView data, qsizetype offset, std::int64_t downLoad)
{
    const ExcavRec_t rec = decodeLogRecord(data, offset).ExcavRecs;
    time_ = decodeLogDateTime(rec.Time, rec.Date);

    // "yyyy-MM-ddTHH:mm:ss.000", the stored wall-clock form.
    char *p = digits(dateTime_, time_.year, 4);
    *p++ = '-';
    p = digits(p, time_.month, 2);
    *p++ = '-';
    p = digits(p, time_.day, 2);
    *p++ = 'T';
    p = digits(p, time_.hours, 2);
    *p++ = ':';
    p = digits(p, time_.mins, 2);
    *p++ = ':';
    p = digits(p, time_.secs, 2);
    *p++ = '.';
    p = digits(p, 0, 3);

    const auto id = std::to_chars(errorStr_, errorStr_ + sizeof errorStr_, unsigned(rec.LoadID));

    values_.downLoad = downLoad;
    values_.dateTime = std::string_view(dateTime_, std::size_t(p - dateTime_));
    values_.errorStr = std::string_view(errorStr_, std::size_t(id.ptr - errorStr_));
    values_.errorCode = std::string_view(errorCode_, utf8(errorCode_, char16_t(rec.Machine)));
    // The load in tonnes, in single precision as the logger's scale gives it.
    values_.peakSpeed = double(float(rec.LoadWght / 100.0));
    return values_;
}

} // namespace dv
