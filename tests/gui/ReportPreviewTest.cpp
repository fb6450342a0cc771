/*
 * Runs a report for one download from a three-download database and opens it with
 * showReportPreview. A zero-delay timer, which fires inside the dialog's event loop, finds the
 * print preview dialog among the top-level widgets. It reads the page count, checks for the
 * save-to-PDF action by its object name, and rejects the dialog so the call returns.
 */
#include "gui/ReportPreview.h"

#include "report/ReportRunner.h"
#include "ViewerTestWorld.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace dv {

TEST(ReportPreview, ShowsEveryPageAndOffersPdf)
{
    dvtest::World w;
    w.openDatabase(w.databaseAt(QStringLiteral("events.db"), dvtest::threeDownloads()));
    ReportRunner runner(w.db, w.prompter, QStringLiteral(DORVANEL_TEMPLATES));
    ReportChoice c;
    c.grouping = 0;
    c.noDateRange = true;
    c.downloadId = QStringLiteral("1");
    // Grouping 0 with no date range, limited to download "1"; the report must be produced.
    std::unique_ptr<PreparedReport> r = runner.run(c);
    ASSERT_TRUE(r);

    int previewPages = -1;
    bool savePdf = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(top)) {
                if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
                    previewPages = view->pageCount();
                savePdf = dialog->findChild<QAction *>(QStringLiteral("SavePdfAction")) != nullptr;
                dialog->reject();
            }
    });
    showReportPreview(r->report, w.prompter, nullptr);
    EXPECT_EQ(previewPages, r->report.totalPages());
    EXPECT_TRUE(savePdf);
    // Previewing must not raise any box.
    EXPECT_TRUE(w.prompter.texts().isEmpty());
}

} // namespace dv
