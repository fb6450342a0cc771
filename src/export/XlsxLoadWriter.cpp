/*
 * Writes export rows into an xlsx workbook through libxlsxwriter. The constructor creates the
 * workbook in constant-memory mode with its formats and the first sheet. add writes one row and
 * starts a new sheet when the current one reaches rowsPerSheet_. finish closes the last load
 * sheet, adds the Totals sheet and closes the workbook, which writes the file. widths_ tracks the
 * widest value per column of the current sheet while rows go in, and closeSheet applies those
 * widths; every library status passes through check, which throws EInOutError.
 */
#include "export/XlsxLoadWriter.h"

#include "core/Errors.h"
#include "export/WallClock.h"

#include <xlsxwriter.h>

#include <algorithm>

namespace dv {

namespace {

// A date cell is sized for the 19 characters of "yyyy-mm-dd hh:mm:ss".
constexpr int kDateWidth = 19;
// Caps a column's width in characters, whatever the length of its texts.
constexpr int kMaxWidth = 60;

// Characters of a UTF-8 text (continuation bytes not counted), at most kMaxWidth.
int widthOf(QByteArrayView utf8)
{
    // Counts only bytes that are not UTF-8 continuation bytes, so "Zürich" is 7 bytes but counts
    // 6, and counting stops at 60.
    int n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++n >= kMaxWidth)
            break;
    return n;
}

} // namespace

// The clamp keeps at least 2 rows per sheet (the header and one load) and at most the format's
// limit; for example, 3 gives a header and two loads per sheet.
XlsxLoadWriter::XlsxLoadWriter(const QString &path, qint64 rowsPerSheet)
    : path_(path.toUtf8()), rowsPerSheet_(std::clamp<qint64>(rowsPerSheet, 2, kSheetRows))
{
    lxw_workbook_options options{};
    // In constant-memory mode the library expects rows in ascending order; add only ever moves
    // forward, one row at a time.
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(path_.constData(), &options);
    if (!book_)
        throw EInOutError(QStringLiteral("Cannot start the workbook ") + path);
    dateFormat_ = workbook_add_format(book_);
    format_set_num_format(dateFormat_, "yyyy-mm-dd hh:mm:ss");
    loadFormat_ = workbook_add_format(book_);
    format_set_num_format(loadFormat_, "0.00");
    boldFormat_ = workbook_add_format(book_);
    format_set_bold(boldFormat_);
    newSheet();
}

XlsxLoadWriter::~XlsxLoadWriter()
{
    // A workbook never finished is dropped without writing its file.
    if (book_)
        lxw_workbook_free(book_);
}

// Turns any status other than LXW_NO_ERROR into EInOutError naming the step, e.g. "Writing the
// workbook (date): " followed by the library's text.
void XlsxLoadWriter::check(int status, const char *what) const
{
    if (status != LXW_NO_ERROR)
        throw EInOutError(QStringLiteral("Writing the workbook (%1): %2")
                              .arg(QString::fromLatin1(what), QString::fromUtf8(lxw_strerror(lxw_error(status)))));
}

void XlsxLoadWriter::newSheet()
{
    // The previous sheet is closed first, so its widths are applied before the header loop below
    // resets widths_.
    closeSheet();
    ++sheets_;
    // The first sheet is "Loads", then "Loads 2", "Loads 3" and so on.
    const QByteArray name = sheets_ == 1 ? QByteArray("Loads") : "Loads " + QByteArray::number(sheets_);
    sheet_ = workbook_add_worksheet(book_, name.constData());
    if (!sheet_)
        throw EInOutError(QStringLiteral("Cannot add the sheet ") + QString::fromLatin1(name));
    row_ = 0;
    for (int c = 0; c < kColumns; ++c) {
        check(worksheet_write_string(sheet_, 0, lxw_col_t(c), kExportColumns[c], boldFormat_), "header");
        // Each width starts at the header text's length; data rows can only widen it.
        widths_[c] = int(std::char_traits<char>::length(kExportColumns[c]));
    }
    worksheet_freeze_panes(sheet_, 1, 0);
    // Load rows start at row 1, below the frozen header.
    row_ = 1;
}

// Column widths are only known once the sheet's rows are in; the library
// writes them when it assembles the workbook, so they may come last.
void XlsxLoadWriter::closeSheet()
{
    // With no open sheet (before the first one, or a second call) there is nothing to size.
    if (!sheet_)
        return;
    // Two characters of padding are added to each tracked width.
    for (int c = 0; c < kColumns; ++c)
        worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c), widths_[c] + 2, nullptr);
    sheet_ = nullptr;
}

void XlsxLoadWriter::text(int col, QByteArrayView utf8)
{
    // An empty text leaves the cell blank instead of writing an empty string.
    if (utf8.isEmpty())
        return;
    // The text is copied so the library gets a zero-terminated string, since the view need not end
    // in a zero; resize(0) keeps the buffer's capacity for the next cell.
    scratch_.resize(0);
    scratch_.append(utf8.data(), utf8.size());
    check(worksheet_write_string(sheet_, lxw_row_t(row_), lxw_col_t(col), scratch_.constData(), nullptr), "text");
    widths_[col] = std::max(widths_[col], widthOf(utf8));
}

void XlsxLoadWriter::dateTime(int col, QByteArrayView stored)
{
    const WallClock w = WallClock::fromStored(stored);
    // An unreadable date-time is written as the stored text itself.
    if (!w.valid) {
        text(col, stored);
        return;
    }
    if (w.year < 1900) {
        // The format's dates start in 1900: an earlier one stays readable as text.
        text(col, w.isoText());
        return;
    }
    // The fields are passed as wall-clock values with no time zone; whole seconds become a double.
    lxw_datetime dt{w.year, w.month, w.day, w.hour, w.minute, double(w.second)};
    check(worksheet_write_datetime(sheet_, lxw_row_t(row_), lxw_col_t(col), &dt, dateFormat_), "date");
    widths_[col] = std::max(widths_[col], kDateWidth);
}

void XlsxLoadWriter::add(const ExportRow &r)
{
    // row_ reaches rowsPerSheet_ when the sheet is full: with 3, rows 1 and 2 hold loads and the
    // third load opens "Loads 2".
    if (row_ >= rowsPerSheet_)
        newSheet();
    text(0, r.serial);
    text(1, r.description);
    check(worksheet_write_number(sheet_, lxw_row_t(row_), 2, double(r.download), nullptr), "number");
    // The download column's width is its number of digits, e.g. 5 for 12345.
    widths_[2] = std::max(widths_[2], int(QByteArray::number(r.download).size()));
    dateTime(3, r.downloadTime);
    dateTime(4, r.eventTime);
    // Without a load, the load cell stays empty.
    if (r.hasLoad) {
        check(worksheet_write_number(sheet_, lxw_row_t(row_), 5, r.load, loadFormat_), "number");
        widths_[5] = std::max(widths_[5], int(QByteArray::number(r.load, 'f', 2).size()));
    }
    text(6, r.machine);
    text(7, r.loadId);
    ++row_;
}

void XlsxLoadWriter::finish(const std::vector<UnitTotal> &totals)
{
    closeSheet();
    lxw_worksheet *sheet = workbook_add_worksheet(book_, "Totals");
    if (!sheet)
        throw EInOutError(QStringLiteral("Cannot add the sheet Totals"));
    const char *header[] = {"Serial Number", "Unit Description", "Loads", "Tonnes"};
    // The starting widths fit the header texts plus some padding; serials and descriptions can
    // widen the first two.
    int widths[4] = {14, 17, 8, 10};
    for (int c = 0; c < 4; ++c)
        check(worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], boldFormat_), "header");
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t row = 1;
    qint64 loads = 0;
    double tonnes = 0.0;
    for (const UnitTotal &t : totals) {
        // An empty serial or description leaves its cell blank.
        if (!t.serial.isEmpty())
            check(worksheet_write_string(sheet, row, 0, t.serial.constData(), nullptr), "text");
        if (!t.description.isEmpty())
            check(worksheet_write_string(sheet, row, 1, t.description.constData(), nullptr), "text");
        check(worksheet_write_number(sheet, row, 2, double(t.loads), nullptr), "number");
        check(worksheet_write_number(sheet, row, 3, t.tonnes, loadFormat_), "number");
        widths[0] = std::max(widths[0], widthOf(t.serial) + 2);
        widths[1] = std::max(widths[1], widthOf(t.description) + 2);
        loads += t.loads;
        tonnes += t.tonnes;
        ++row;
    }
    // The Total row comes right after the last unit: with two units it is row 3, holding the sums
    // of loads and tonnes.
    check(worksheet_write_string(sheet, row, 0, "Total", boldFormat_), "text");
    check(worksheet_write_number(sheet, row, 2, double(loads), boldFormat_), "number");
    check(worksheet_write_number(sheet, row, 3, tonnes, loadFormat_), "number");
    for (int c = 0; c < 4; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);

    // book_ is cleared before check can throw, so the destructor does not free the workbook a
    // second time.
    lxw_workbook *book = book_;
    book_ = nullptr; // workbook_close frees it, whatever it answers
    check(workbook_close(book), "file");
}

} // namespace dv
