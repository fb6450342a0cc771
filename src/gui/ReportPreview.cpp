/*
 * Shows a report in Qt's modal print preview and adds a Save as PDF action to its toolbar. The
 * preview asks for its pages through paintRequested, which prints the report onto the printer it
 * supplies. Errors from printing or saving are shown through the prompter and do not leave the
 * handlers. The lambdas capture report, prompter and dialog by reference, which holds because exec
 * blocks until the dialog closes.
 */
#include "gui/ReportPreview.h"

#include "core/Errors.h"
#include "gui/GuardedConnect.h"
#include "platform/Prompter.h"
#include "report/Report.h"
#include "report/ReportPdf.h"

#include <QAction>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace dv {

void showReportPreview(Report &report, Prompter &prompter, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true); // the template's margins are the only ones
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Preview"));
    dialog.resize(900, 1000);
    guardedConnect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&report, &prompter](QPrinter *p) {
        // Full page is set again on whichever printer the preview passes in, not only on the one
        // built here.
        p->setFullPage(true);
        try {
            report.print(*p);
        } catch (const Error &e) {
            prompter.show(MsgKind::Error, e.message());
        }
    });
    // The action is added only if a toolbar is found inside the preview dialog; otherwise the
    // dialog opens without it.
    if (QToolBar *bar = dialog.findChild<QToolBar *>()) {
        bar->addSeparator();
        QAction *save = bar->addAction(QStringLiteral("Save as PDF"));
        save->setObjectName(QStringLiteral("SavePdfAction"));
        guardedConnect(save, &QAction::triggered, &dialog, [&report, &prompter, &dialog] {
            const QString file = QFileDialog::getSaveFileName(&dialog, QStringLiteral("Save as PDF"), QString(),
                                                              QStringLiteral("PDF files (*.pdf)"));
            if (file.isEmpty())
                return;
            try {
                // ".pdf" is appended unless the name already ends in it, in any case: "plan"
                // becomes "plan.pdf", while "plan.PDF" is kept.
                writeReportPdf(report, file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                                           ? file
                                           : file + QStringLiteral(".pdf"));
            } catch (const Error &e) {
                prompter.show(MsgKind::Error, e.message());
            }
        });
    }
    dialog.exec();
}

} // namespace dv
