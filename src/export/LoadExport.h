#pragma once

#include "db/L3DataExport.h"

#include <QString>
#include <functional>

class QIODevice;

namespace dv {

class LoadSink;
class TdmDataBase;

enum class ExportFormat { Csv, Xlsx };

struct ExportResult {
    enum class Status { Written, NothingToExport, Cancelled };
    Status status = Status::Written;
    qint64 rows = 0;
};

// Exports the loads of a scope: reads them forward from the data module and
// hands each to a writer as it comes. A file is written beside its final
// name and renamed into place only when complete, so a cancelled or failed
// export leaves nothing under that name (an older file there stays as it was);
// with nothing to export no file is touched at all.
class LoadExport {
public:
    explicit LoadExport(TdmDataBase &db) : db_(db) {}

    // Called every progressStep() rows with the rows written so far; answering
    // false cancels the export.
    void setProgress(std::function<bool(qint64 rows)> progress) { progress_ = std::move(progress); }
    static constexpr qint64 progressStep() { return 2000; }
    // Rows per workbook sheet, header included (a test makes it small).
    void setRowsPerSheet(qint64 rows) { rowsPerSheet_ = rows; }

    // throws EInOutError (the file cannot be written) and EDatabaseError
    ExportResult toFile(const ExportScope &scope, ExportFormat format, const QString &path);
    // CSV with no byte-order mark, e.g. to standard output.
    ExportResult toCsvStream(const ExportScope &scope, QIODevice &out);

    // "Nothing to export: ..." for the scope.
    static QString nothingMessage(const ExportScope &scope);

private:
    ExportResult pump(ExportRowSource &source, ExportRow &first, LoadSink &sink);

    TdmDataBase &db_;
    std::function<bool(qint64)> progress_;
    qint64 rowsPerSheet_ = 0;
};

} // namespace dv
