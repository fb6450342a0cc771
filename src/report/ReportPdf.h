#pragma once

#include <QString>

namespace dv {

class Report;

// Prints a prepared report into a PDF file. The file is written beside its
// final name and renamed over it only when complete, so a failure never
// leaves a half-written file where an older one stood. Throws EInOutError.
void writeReportPdf(Report &report, const QString &fileName);

} // namespace dv
