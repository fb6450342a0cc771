#include "export/CsvLoadWriter.h"

#include "core/Errors.h"
#include "export/WallClock.h"

#include <QIODevice>

namespace dv {

namespace {
constexpr qsizetype kFlushAt = 1 << 16;
}

CsvLoadWriter::CsvLoadWriter(QIODevice &out, bool byteOrderMark) : out_(out)
{
    buffer_.reserve(kFlushAt + 4096);
    if (byteOrderMark)
        buffer_.append("\xEF\xBB\xBF");
    for (std::size_t i = 0; i < kExportColumns.size(); ++i) {
        if (i)
            buffer_.append(',');
        appendField(buffer_, QByteArray(kExportColumns[i]));
    }
    buffer_.append("\r\n");
}

void CsvLoadWriter::appendField(QByteArray &line, const QByteArray &utf8)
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
        if (c == '"')
            line.append('"');
        line.append(c);
    }
    line.append('"');
}

void CsvLoadWriter::add(const ExportRow &r)
{
    appendField(buffer_, r.serial.toUtf8());
    buffer_.append(',');
    appendField(buffer_, r.description.toUtf8());
    buffer_.append(',');
    buffer_.append(QByteArray::number(r.download));
    buffer_.append(',');
    buffer_.append(WallClock::fromStored(r.downloadTime).isoText());
    buffer_.append(',');
    buffer_.append(WallClock::fromStored(r.eventTime).isoText());
    buffer_.append(',');
    if (r.hasLoad)
        buffer_.append(QByteArray::number(r.load, 'f', 2)); // always '.', never the locale's mark
    buffer_.append(',');
    appendField(buffer_, r.machine.toUtf8());
    buffer_.append(',');
    appendField(buffer_, r.loadId.toUtf8());
    buffer_.append("\r\n");
    if (buffer_.size() >= kFlushAt)
        flush();
}

void CsvLoadWriter::finish(const std::vector<UnitTotal> &)
{
    flush();
}

void CsvLoadWriter::flush()
{
    if (buffer_.isEmpty())
        return;
    if (out_.write(buffer_) != buffer_.size())
        throw EInOutError(out_.errorString());
    buffer_.clear();
}

} // namespace dv
