/*
 * Walks a log file's bytes in 15-byte records, each ending with the terminator word, and decodes
 * their fields and dates. next() gives one event per call; after a bad terminator it scans nearby
 * for a terminator, and it may queue an ErrorReading to be given on the following call.
 * decodeLogDateTime turns a record's stamps into calendar fields under the logger's rules.
 */
#include "import/LogReader.h"

#include "core/Errors.h"

#include <QDate>

#include <algorithm>

namespace dv {

std::uint16_t LogReader::wordAt(qsizetype pos) const
{
    // Little-endian: the bytes 0xAA, 0x55 give 0x55AA.
    return std::uint16_t(std::uint8_t(data_[pos])) | std::uint16_t(std::uint8_t(data_[pos + 1])) << 8;
}

bool LogReader::terminatorAt(qsizetype pos) const
{
    // Checking both bytes lets the scan run past the data's end without reading outside it.
    return pos >= 0 && pos + 1 < data_.size() && wordAt(pos) == kLogTermination;
}

bool LogReader::next(LogEvent &event)
{
    // The queued ErrorReading carries the same index and offset as the FoundTermination before it,
    // and index_ is not advanced for it.
    if (pendingError_) {
        pendingError_ = false;
        event = pending_;
        return true;
    }
    const qsizetype size = data_.size();
    if (pos_ >= size)
        return false;

    const qsizetype start = pos_;
    event = LogEvent{};
    event.index = index_++;
    event.offset = start;

    if (size - start < kLogRecordSize) {
        // What is left cannot hold a record; its fields would be partly
        // missing, so nothing of it is stored.
        event.kind = LogEvent::Kind::ErrorReading;
        event.cutShort = true;
        pos_ = size;
        return true;
    }

    event.data = decodeLogRecord(data_, start);

    const qsizetype p = start + kLogRecordSize;
    if (event.data.Termination == kLogTermination) {
        event.kind = LogEvent::Kind::Record;
        pos_ = p;
        return true;
    }

    // Resynchronise: try P-2 .. P+10; j ends one past the last position tried.
    const qsizetype limit = p + 10;
    qsizetype j = p - 2;
    bool found = false;
    do {
        found = terminatorAt(j);
        ++j;
    } while (!found && j <= limit);

    // Example with the record at 0: p is 15 and positions 13 to 25 are tried. A terminator at 20
    // leaves j at 21, so there is no error and reading resumes at 22. One at 24 or 25 leaves j at
    // 25 or 26, which brings both warnings. None leaves j at 26, and reading resumes at 27 or the
    // data's end.
    const bool errorReading = j >= limit;
    pos_ = found ? j + 1 : std::min(p + 12, size);

    if (found) {
        event.kind = LogEvent::Kind::FoundTermination;
        if (errorReading) {
            pending_ = event;
            pending_.kind = LogEvent::Kind::ErrorReading;
            pendingError_ = true;
        }
    } else {
        event.kind = LogEvent::Kind::ErrorReading;
    }
    return true;
}

ExcavData_t decodeLogRecord(QByteArrayView data, qsizetype offset)
{
    // Offsets are relative to the record's start, and words are little-endian.
    const auto byte = [&](qsizetype at) { return std::uint8_t(data[offset + at]); };
    const auto word = [&](qsizetype at) { return std::uint16_t(byte(at) | byte(at + 1) << 8); };
    // Fields in file order; the in-memory record orders them differently.
    ExcavData_t out;
    ExcavRec_t &rec = out.ExcavRecs;
    rec.DataType = byte(0);
    // Bytes 1 to 4 are Secs, Mins, Hours and NU0 in that order.
    rec.Time.setTimeStamp(std::uint32_t(word(1)) | std::uint32_t(word(3)) << 16);
    rec.Date.DateStamp = word(5);
    rec.LoadWght = word(7);
    rec.Machine = word(9);
    rec.LoadID = word(11);
    out.Termination = word(13);
    return out;
}

std::vector<LogEvent> readLogEvents(QByteArrayView data)
{
    std::vector<LogEvent> out;
    LogReader reader(data);
    LogEvent ev;
    // The result includes the queued ErrorReading events.
    while (reader.next(ev))
        out.push_back(ev);
    return out;
}

LogDateTime decodeLogDateTime(const TimeStamp_t &time, const DateStamp_t &date)
{
    const std::uint16_t d = date.DateStamp;
    int day = d & 0x1F;
    if (day == 0)
        day = 1;
    int month = (d >> 5) & 0x0F;
    if (month == 0 || month > 12)
        month = 1;
    int yearBits = d >> 9;
    if (yearBits > 99)
        yearBits = 11;
    const int year = 2000 + yearBits;

    // The five day bits reach 31 at most, so only a day past its month's end fails here, for
    // example 2011-04-31.
    if (!QDate::isValid(year, month, day))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    // Each field is a whole byte, so values up to 255 can arrive here.
    if (time.Hours >= 24 || time.Mins >= 60 || time.Secs >= 60)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return LogDateTime{year, month, day, time.Hours, time.Mins, time.Secs};
}

} // namespace dv
