#pragma once

#include "db/ProductionSummary.h"

#include <QByteArray>
#include <QStringList>

#include <vector>

namespace dv {

// The production summary as a table of texts, the same for the CSV file,
// the CLI's text output and the page: '.' decimals whatever the locale,
// tonnes with two decimals, times "yyyy-MM-ddTHH:mm:ss".
QStringList productionHeader();
QStringList productionCells(const ProductionRow &row);

// RFC 4180: CRLF line ends, UTF-8 with a byte-order mark, fields quoted
// when they hold a comma, a double quote or a line break.
QByteArray productionCsv(const std::vector<ProductionRow> &rows);

// Writes the CSV beside `path` and renames it into place, so a failed write
// leaves no half file. False, with the reason in `why`, when it cannot.
bool writeProductionCsv(const QString &path, const std::vector<ProductionRow> &rows, QString *why);

// Columns aligned with spaces, numbers right-aligned, one line a row.
QString productionText(const std::vector<ProductionRow> &rows);

} // namespace dv
