#pragma once

#include "export/LoadSink.h"

#include <QByteArray>
#include <QString>
#include <array>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace dv {

// An Excel workbook written row by row in constant memory: sheets "Loads",
// "Loads 2", ... (a new one each time a sheet is full), header row frozen,
// serials and load identifiers as text, download numbers and loads as
// numbers, date-times as date cells; then the sheet "Totals", one row per
// unit and a last "Total" row of sums, all stored values.
//
// The workbook is assembled at finish(); nothing is on disk under `path`
// before that, so the caller writes to a temporary name and renames.
class XlsxLoadWriter : public LoadSink {
public:
    static constexpr qint64 kSheetRows = 1048576; // the format's limit, header included

    explicit XlsxLoadWriter(const QString &path, qint64 rowsPerSheet = kSheetRows);
    ~XlsxLoadWriter() override;
    XlsxLoadWriter(const XlsxLoadWriter &) = delete;
    XlsxLoadWriter &operator=(const XlsxLoadWriter &) = delete;

    void add(const ExportRow &row) override;
    void finish(const std::vector<UnitTotal> &totals) override;

private:
    static constexpr int kColumns = 8;
    void newSheet();
    void closeSheet();
    void text(int col, QByteArrayView utf8);
    void dateTime(int col, QByteArrayView stored);
    void check(int status, const char *what) const;

    QByteArray path_;
    qint64 rowsPerSheet_;
    lxw_workbook *book_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *dateFormat_ = nullptr;
    lxw_format *loadFormat_ = nullptr;
    lxw_format *boldFormat_ = nullptr;
    int sheets_ = 0;
    qint64 row_ = 0; // next row of the current sheet
    std::array<int, kColumns> widths_{};
    QByteArray scratch_; // a text with its terminating zero, for the library
};

} // namespace dv
