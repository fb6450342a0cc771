/*
 * Turns production summary rows into text cells and then into one of two outputs: CSV bytes, which
 * can be written to a file through a save file, or a plain-text table aligned with spaces.
 * productionHeader and productionCells give the same ten columns, and each output starts from the
 * header followed by one cell list per row. productionCsv quotes each cell only when it needs it,
 * and productionText pads each cell to the widest cell of its column.
 */
#include "export/ProductionTable.h"

#include <QSaveFile>

#include <algorithm>

namespace dv {

namespace {

// Header columns 4 to 7 are Loads, Tonnes, Average (t) and Largest (t); productionText
// right-aligns only these.
constexpr int kFirstNumberColumn = 4; // Loads .. Largest
constexpr int kLastNumberColumn = 7;

// Fixed notation with two decimals, so 3.456 gives "3.46" and 12 gives "12.00".
QString tonnes(double t) { return QString::number(t, 'f', 2); }

QString csvField(const QString &text)
{
    // A field is left bare unless it holds a comma, a double quote, CR or LF; otherwise each quote
    // is doubled and the whole field is wrapped, so a"b,c becomes "a""b,c".
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString v = text;
    v.replace(u'"', QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

} // namespace

QStringList productionHeader()
{
    return {QStringLiteral("Serial Number"), QStringLiteral("Unit Description"), QStringLiteral("Date"),
            QStringLiteral("Shift"),         QStringLiteral("Loads"),            QStringLiteral("Tonnes"),
            QStringLiteral("Average (t)"),   QStringLiteral("Largest (t)"),      QStringLiteral("First Load"),
            QStringLiteral("Last Load")};
}

QStringList productionCells(const ProductionRow &row)
{
    // The kind decides which identifying cells show: a detail row has a date and a shift, a unit
    // total puts "Total" in the date column and leaves the shift blank, and the grand total puts
    // "Total" in place of the serial and blanks the description, date and shift.
    const QString total = QStringLiteral("Total");
    QString serial = row.serial, description = row.description, date, shift;
    switch (row.kind) {
    case ProductionRow::Kind::Detail:
        date = row.day.toString(QStringLiteral("yyyy-MM-dd"));
        shift = row.shift;
        break;
    case ProductionRow::Kind::UnitTotal:
        date = total;
        break;
    case ProductionRow::Kind::GrandTotal:
        serial = total;
        description.clear();
        break;
    }
    return {serial,
            description,
            date,
            shift,
            QString::number(row.loads),
            tonnes(row.tonnes),
            tonnes(row.average()),
            tonnes(row.largest),
            row.firstLoad,
            row.lastLoad};
}

QByteArray productionCsv(const std::vector<ProductionRow> &rows)
{
    // The output starts with the three UTF-8 byte-order-mark bytes, before the header line.
    QByteArray out("\xEF\xBB\xBF");
    auto line = [&out](const QStringList &cells) {
        QStringList fields;
        for (const QString &c : cells)
            fields << csvField(c);
        out += fields.join(u',').toUtf8();
        out += "\r\n";
    };
    line(productionHeader());
    for (const ProductionRow &r : rows)
        line(productionCells(r));
    return out;
}

bool writeProductionCsv(const QString &path, const std::vector<ProductionRow> &rows, QString *why)
{
    // QSaveFile writes to a temporary file, and commit() puts it in place under path. A failed
    // open, a short write or a failed commit leaves any older file as it was and fills why from
    // the save file's error string.
    QSaveFile file(path);
    const QByteArray bytes = productionCsv(rows);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (why)
            *why = QStringLiteral("cannot write '") + path + QStringLiteral("': ") + file.errorString();
        return false;
    }
    return true;
}

QString productionText(const std::vector<ProductionRow> &rows)
{
    std::vector<QStringList> table{productionHeader()};
    for (const ProductionRow &r : rows)
        table.push_back(productionCells(r));
    // Each column's width is its longest cell across the header and all rows; for example, "Serial
    // Number" (13 characters) against serials such as "A1" gives 13.
    const qsizetype columns = table.front().size();
    std::vector<qsizetype> width(static_cast<size_t>(columns), 0);
    for (const QStringList &cells : table)
        for (qsizetype c = 0; c < columns; ++c)
            width[static_cast<size_t>(c)] = std::max(width[static_cast<size_t>(c)], cells[c].size());
    QString out;
    for (const QStringList &cells : table) {
        QString line;
        for (qsizetype c = 0; c < columns; ++c) {
            const int w = static_cast<int>(width[static_cast<size_t>(c)]);
            const bool number = c >= kFirstNumberColumn && c <= kLastNumberColumn;
            if (c > 0)
                line += QStringLiteral("  ");
            line += number ? cells[c].rightJustified(w) : cells[c].leftJustified(w);
        }
        // The padding of the last column is chopped, so each line ends at its last text.
        while (line.endsWith(u' '))
            line.chop(1);
        out += line + u'\n';
    }
    return out;
}

} // namespace dv
