#pragma once

#include "export/LoadSink.h"

#include <QByteArray>

class QIODevice;

namespace dv {

// Comma-separated values: CRLF line ends, a field holding a comma, a quote or
// a line break in quotes with its quotes doubled, UTF-8 (with a byte-order mark
// when asked: spreadsheet programs need it to read a file as UTF-8),
// date-times "yyyy-MM-ddTHH:mm:ss" local time, loads with '.' and two decimals
// whatever the locale. The header row is written at once.
class CsvLoadWriter : public LoadSink {
public:
    CsvLoadWriter(QIODevice &out, bool byteOrderMark);
    void add(const ExportRow &row) override;
    void finish(const std::vector<UnitTotal> &totals) override;

    // One field as it is written.
    static void appendField(QByteArray &line, QByteArrayView utf8);

private:
    void flush();

    // Fields that repeat from row to row (the unit, the download) are encoded once per run.
    struct Cached {
        QByteArray text;
        QByteArray field;
        bool set = false;
    };
    static const QByteArray &cachedField(Cached &cache, QByteArrayView text);

    QIODevice &out_;
    QByteArray buffer_;
    Cached serial_, description_, downloadTime_, machine_;
};

} // namespace dv
