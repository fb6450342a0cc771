/*
 * Prints a report into a PDF through a save file at 600 dots per inch, titled from the template or
 * with a default title.
 */
#include "report/ReportPdf.h"

#include "core/Errors.h"
#include "report/Report.h"

#include <QPdfWriter>
#include <QSaveFile>

namespace dv {

void writeReportPdf(Report &report, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("%1: cannot be written (%2)").arg(fileName, file.errorString()));
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Dorvanel"));
        const QString &title = report.reportTemplate().title;
        pdf.setTitle(title.isEmpty() ? QStringLiteral("Excavator Event Report") : title);
        report.print(pdf);
    }
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw EInOutError(QStringLiteral("%1: cannot be written (%2)").arg(fileName, file.errorString()));
}

} // namespace dv
