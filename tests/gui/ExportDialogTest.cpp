/*
 * Drives the export dialog end to end against a small event database: the three scopes (current
 * download, date range, all), the file and format choice, cancelling through the progress window,
 * refused inputs reported in a message box, and the menu entries that open it. DialogWorld gives
 * each test a fresh output folder and an open database, by default three downloads with five
 * loads. The dialog is built with the data module, the prompter and an optional current download;
 * when none is given, the current scope is disabled and All is chosen. The save dialog and the
 * progress hook are replaced through setters so the tests can answer and cancel without a user.
 */
#include "gui/ExportDialog.h"

#include "gui/LogFileListPage.h"
#include "gui/MainFormTestFixture.h"
#include "gui/ViewerTestWorld.h"
#include "support/ExportProbe.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace dv {

namespace {

// A test world with an open database and an empty output folder of its own, so `written` only
// lists what the export produced.
struct DialogWorld : dvtest::World {
    QString out = dvtest::freshDir(QStringLiteral("export"));
    explicit DialogWorld(const QStringList &statements = dvtest::threeDownloads())
    {
        openDatabase(databaseAt(QStringLiteral("events.db"), statements));
    }
    QString file(const char *name) const { return out + u'/' + QLatin1String(name); }
    // Hidden files are listed too, so a leftover temporary file from a cancelled export would also
    // fail the checks.
    QStringList written() const { return QDir(out).entryList(QDir::Files | QDir::Hidden); }
};

// Data lines of a CSV file (header and byte-order mark left out).
int csvRows(const QString &path)
{
    const QByteArray bytes = dvtest::readFile(path);
    // Each line ends in CRLF, so a header plus three rows gives 4 breaks and 3 rows; an empty read
    // gives -1, which never equals a row count of 0.
    return bytes.isEmpty() ? -1 : int(bytes.count("\r\n")) - 1;
}

TEST(ExportDialog, eachScopeWritesTheRowsTheDatabaseHoldsForIt)
{
    DialogWorld w;
    // Each case names its output file, sets the scope on a fresh dialog and gives the expected
    // number of loads.
    const struct {
        const char *name;
        std::function<void(ExportDialog &)> choose;
        int rows;
    } cases[] = {
        {"current.csv", [](ExportDialog &) {}, 3},
        {"range.csv",
         [](ExportDialog &d) {
             d.RangeRB->setChecked(true);
             // A two-day range that covers two of the five loads.
             d.FromDE->setDate(QDate(2024, 3, 2));
             d.ToDE->setDate(QDate(2024, 3, 3));
         },
         2},
        {"all.csv", [](ExportDialog &d) { d.AllRB->setChecked(true); }, 5},
    };
    for (const auto &c : cases) {
        // Download 1 is current, so the dialog opens with the current scope checked and three
        // loads to export.
        ExportDialog dialog(w.db, w.prompter, 1);
        EXPECT_TRUE(dialog.CurrentRB->isChecked());
        c.choose(dialog);
        dialog.FileNameED->setText(w.file(c.name));
        dialog.ExportBtn->click();
        // The dialog closes as accepted only when the file was written.
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(dialog.lastResult().rows, c.rows) << c.name;
        // The count in the result and the data lines in the file must agree.
        EXPECT_EQ(csvRows(w.file(c.name)), c.rows) << c.name;
    }
    // One success message per export, in case order, naming the count and the full path.
    EXPECT_EQ(w.prompter.texts(), (QStringList{QStringLiteral("3 loads exported to ") + w.file("current.csv"),
                                               QStringLiteral("2 loads exported to ") + w.file("range.csv"),
                                               QStringLiteral("5 loads exported to ") + w.file("all.csv")}));
}

TEST(ExportDialog, theSaveDialogChoosesTheFileAndTheFormatItsExtension)
{
    // Checks the workbook through a python helper, so the test is skipped where python3 is
    // missing.
    if (!dvtest::havePython())
        GTEST_SKIP() << "python3 is missing";
    DialogWorld w;
    // No current download: the current scope is greyed out and All is preselected.
    ExportDialog dialog(w.db, w.prompter, std::nullopt);
    EXPECT_FALSE(dialog.CurrentRB->isEnabled());
    EXPECT_TRUE(dialog.AllRB->isChecked());
    QStringList asked;
    QString answer = w.file("fleet");
    // Stands in for the save dialog, records the proposed name and the filter, and returns
    // `answer`; an empty answer acts as Cancel.
    dialog.setSaveFileAsk([&](QWidget *, const QString &, const QString &proposed, const QString &filter) {
        asked << proposed + u'|' + filter;
        return answer;
    });
    // Choosing the second format rewrites the proposed file name with the xlsx extension.
    dialog.FormatCB->setCurrentIndex(1);
    EXPECT_TRUE(dialog.FileNameED->text().endsWith(QLatin1String("/loads.xlsx")));
    dialog.BrowseBtn->click();
    // The returned name had no extension, and the dialog added the one of the chosen format.
    EXPECT_EQ(dialog.FileNameED->text(), w.file("fleet.xlsx"));
    answer.clear(); // cancelled: the name stays
    dialog.BrowseBtn->click();
    EXPECT_EQ(dialog.FileNameED->text(), w.file("fleet.xlsx"));
    ASSERT_EQ(asked.size(), 2);
    // The proposal passed to the save dialog is the default name with the Excel filter.
    EXPECT_TRUE(asked[0].endsWith(QLatin1String("loads.xlsx|Excel workbooks (*.xlsx)"))) << asked[0].toStdString();

    // Four rows per sheet splits the five loads over two data sheets.
    dialog.setRowsPerSheet(4);
    dialog.ExportBtn->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QJsonArray sheets = dvtest::readWorkbook(w.file("fleet.xlsx"))[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheets.size(), 3);
    // The sum 5 + 2 counts the five loads plus one extra row on each of the two data sheets.
    EXPECT_EQ(sheets[0][QStringLiteral("rows")].toArray().size() + sheets[1][QStringLiteral("rows")].toArray().size(), 5 + 2);
    EXPECT_EQ(sheets[2][QStringLiteral("name")].toString(), QStringLiteral("Totals"));
    // Only the workbook remains, with no temporary files left next to it.
    EXPECT_EQ(w.written(), QStringList{"fleet.xlsx"});
}

TEST(ExportDialog, cancellingTheProgressLeavesNoFile)
{
    // One download holding 5000 events, made with a recursive query so the progress window has a
    // known maximum.
    DialogWorld w({QStringLiteral("INSERT INTO DownloadReqTable (DownLoad, CraneID, DateTime) VALUES (1, 'A', '2024-01-01T00:00:00.000')"),
                   QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                  "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, PeakSpeed) "
                                  "SELECT 1, '2024-01-02T00:00:00.000', 'L' || i, i FROM n")});
    for (int format : {0, 1}) {
        ExportDialog dialog(w.db, w.prompter, 1);
        dialog.FormatCB->setCurrentIndex(format);
        dialog.FileNameED->setText(w.file(format ? "big.xlsx" : "big.csv"));
        int maximum = 0;
        // Called with the progress window once the export starts; it records the maximum and
        // cancels at once.
        dialog.setProgressWatcher([&maximum](QProgressDialog &progress, qint64) {
            maximum = progress.maximum();
            progress.cancel();
        });
        dialog.ExportBtn->click();
        // The maximum is the number of events to export.
        EXPECT_EQ(maximum, 5000);
        EXPECT_EQ(dialog.lastResult().status, ExportResult::Status::Cancelled);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // A cancelled export leaves no file, partial or complete, in either format.
    EXPECT_TRUE(w.written().isEmpty()) << w.written().join(u' ').toStdString();
    // Cancelling is silent: no message box.
    EXPECT_TRUE(w.prompter.texts().isEmpty()) << w.prompter.texts().join(u'\n').toStdString();
}

TEST(ExportDialog, aFileThatCannotBeWrittenOrNothingToExportIsSaidInABox)
{
    DialogWorld w;
    // A folder named like the target file makes that name unwritable.
    QDir(w.out).mkdir(QStringLiteral("taken.csv"));
    // Download 2 has no events, so the first click must refuse with "nothing to export".
    ExportDialog dialog(w.db, w.prompter, 2); // download 2 has no events
    dialog.FileNameED->setText(w.file("none.csv"));
    dialog.ExportBtn->click();
    dialog.AllRB->setChecked(true);
    // The parent folder does not exist, so the check must fail before any file is made.
    dialog.FileNameED->setText(w.file("missing/all.csv"));
    dialog.ExportBtn->click();
    dialog.FileNameED->setText(w.file("taken.csv"));
    dialog.ExportBtn->click();
    // An empty file name is refused with a request to choose one.
    dialog.FileNameED->clear();
    dialog.ExportBtn->click();
    dialog.RangeRB->setChecked(true);
    dialog.FromDE->setDate(QDate(2024, 3, 3));
    // A range whose first day comes after its last is refused.
    dialog.ToDE->setDate(QDate(2024, 3, 1));
    dialog.FileNameED->setText(w.file("range.csv"));
    dialog.ExportBtn->click();
    // One message per refused click, in click order.
    EXPECT_EQ(w.prompter.texts(),
              (QStringList{"Nothing to export: download 2 holds no loads or does not exist.",
                           "Cannot write " + w.file("missing/all.csv") + ": the folder " + w.out + "/missing does not exist.",
                           "Cannot write " + w.file("taken.csv") + ": a folder of that name is in the way.",
                           "Choose the file to export to.", "The first day comes after the last day."}));
    // The missing-folder message is shown as an error.
    EXPECT_EQ(w.prompter.shown()[1].kind, MsgKind::Error);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // None of the refused exports wrote anything.
    EXPECT_TRUE(w.written().isEmpty()) << w.written().join(u' ').toStdString();
}

TEST(ExportDialog, theViewerPopupAndTheDataBaseMenuOfferIt)
{
    // Starts the full main window to check where the Export action is offered.
    apptest::Start s;
    s.show();
    ASSERT_TRUE(s.window->LogFiles->FileLoadPopupMenu->actions().contains(s.window->Export1));
    ASSERT_TRUE(s.window->DataBase1->actions().contains(s.window->Export1));
    QString seen;
    // The timer fires inside the modal loop that `trigger` starts, records what the dialog shows
    // and rejects it so `trigger` can return.
    QTimer::singleShot(0, [&seen] {
        if (auto *d = qobject_cast<ExportDialog *>(QApplication::activeModalWidget())) {
            // No download yet: everything is what there is to export.
            seen = d->windowTitle() + (d->CurrentRB->isEnabled() ? "|current" : "|no current")
                + (d->AllRB->isChecked() ? "|all" : "");
            d->reject();
        }
    });
    s.window->Export1->trigger();
    // With no download read yet, the current scope is disabled and All is chosen.
    EXPECT_EQ(seen, QStringLiteral("Export Loads|no current|all"));
}

} // namespace

} // namespace dv
