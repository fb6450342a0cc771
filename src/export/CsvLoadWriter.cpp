/*
 * Writes the load export as CSV into a memory buffer and hands it to the device whenever the
 * buffer passes 64 KiB, throwing EInOutError when the device accepts fewer bytes than given. The
 * constructor writes the optional byte-order mark and the header row, add() appends one row, and
 * finish() writes what remains. Columns that usually repeat between rows are escaped once and
 * reused while their text stays the same.
 */
#include "export/CsvLoadWriter.h"

#include "core/Errors.h"
#include "export/WallClock.h"

#include <QIODevice>

#include <charconv>

namespace dv {

namespace {
constexpr qsizetype kFlushAt = 1 << 16;
}

CsvLoadWriter::CsvLoadWriter(QIODevice &out, bool byteOrderMark) : out_(out)
{
    // The extra 4096 bytes let the row that crosses the flush threshold fit without a reallocation
    // in the usual case.
    buffer_.reserve(kFlushAt + 4096);
    if (byteOrderMark)
        buffer_.append("\xEF\xBB\xBF");
    for (std::size_t i = 0; i < kExportColumns.size(); ++i) {
        if (i)
            buffer_.append(',');
        appendField(buffer_, QByteArrayView(kExportColumns[i]));
    }
    buffer_.append("\r\n");
}

void CsvLoadWriter::appendField(QByteArray &line, QByteArrayView utf8)
{
    bool quote = false;
    for (const char c : utf8)
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    if (!quote) {
        line.append(utf8);
        return;
    }
    line.append('"');
    for (const char c : utf8) {
        // a"b becomes "a""b".
        if (c == '"')
            line.append('"');
        line.append(c);
    }
    line.append('"');
}

const QByteArray &CsvLoadWriter::cachedField(Cached &cache, QByteArrayView text)
{
    // Compared by content. Only the last value is kept, so alternating values are re-encoded on
    // every row.
    if (!cache.set || QByteArrayView(cache.text) != text) {
        cache.text = text.toByteArray();
        cache.field.resize(0);
        appendField(cache.field, text);
        cache.set = true;
    }
    return cache.field;
}

void CsvLoadWriter::add(const ExportRow &r)
{
    buffer_.append(cachedField(serial_, r.serial));
    buffer_.append(',');
    buffer_.append(cachedField(description_, r.description));
    buffer_.append(',');
    char number[64];
    buffer_.append(number, std::to_chars(number, number + sizeof number, r.download).ptr - number);
    buffer_.append(',');
    // The download time is converted by WallClock and is not passed through appendField.
    if (!downloadTime_.set || QByteArrayView(downloadTime_.text) != r.downloadTime) {
        downloadTime_.text = r.downloadTime.toByteArray();
        downloadTime_.field = WallClock::fromStored(r.downloadTime).isoText();
        downloadTime_.set = true;
    }
    buffer_.append(downloadTime_.field);
    buffer_.append(',');
    // The event time differs on each row, so it is converted every time.
    buffer_.append(WallClock::fromStored(r.eventTime).isoText());
    buffer_.append(',');
    // A row without a load leaves an empty field between the commas.
    if (r.hasLoad) {
        // to_chars never uses the locale's decimal mark.
        const auto end = std::to_chars(number, number + sizeof number, r.load, std::chars_format::fixed, 2);
        if (end.ec == std::errc())
            buffer_.append(number, end.ptr - number);
        else
            buffer_.append(QByteArray::number(r.load, 'f', 2));
    }
    buffer_.append(',');
    buffer_.append(cachedField(machine_, r.machine));
    buffer_.append(',');
    appendField(buffer_, r.loadId);
    buffer_.append("\r\n");
    // Checked after a full row, so each write to the device ends on a line end.
    if (buffer_.size() >= kFlushAt)
        flush();
}

// CSV has no totals section, so the per-unit totals are ignored.
void CsvLoadWriter::finish(const std::vector<UnitTotal> &)
{
    flush();
}

void CsvLoadWriter::flush()
{
    if (buffer_.isEmpty())
        return;
    // On a short write the buffer is kept, and the device's error text goes into the exception.
    if (out_.write(buffer_) != buffer_.size())
        throw EInOutError(out_.errorString());
    buffer_.clear();
}

} // namespace dv
