/*
 * Drives the report selection form against a small database of three downloads, recording each
 * report the form prepares instead of displaying it. The fixture copies the two report templates
 * into a temporary folder and hands that folder to the form as its template location. The tests
 * cover first use, printing by download with navigation, the no-date-range switch, and where
 * templates are looked up.
 */
#include "gui/ReportSelEX_DB.h"

#include "support/ReportFixture.h"
#include "ViewerTestWorld.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace dv {

namespace {

struct FormWorld : dvtest::World {
    QTemporaryDir templates;
    std::unique_ptr<TReportSelectEX> form;
    QStringList shown; // template file of every report the form showed

    FormWorld()
    {
        for (const char *name : {ReportRunner::kByDownloadTemplate, ReportRunner::kAllDataTemplate})
            QFile::copy(QStringLiteral(DORVANEL_TEMPLATES "/") + QString::fromLatin1(name),
                        templates.filePath(QString::fromLatin1(name)));
        openDatabase(databaseAt(QStringLiteral("events.db"), dvtest::threeDownloads()));
        // The download table is made active before the form is built; the by-download test then
        // reads its rows through the form's fields.
        db.ActivateDataSourceDownLoadTable();
        form = std::make_unique<TReportSelectEX>(db, prompter, templates.path());
        // Only the template's file name is kept, so the tests compare against the template
        // constants whatever the temporary folder's path.
        form->showReport = [this](PreparedReport &r) { shown << QFileInfo(r.report.fileName()).fileName(); };
    }
};

} // namespace

TEST(ReportSelect, FirstUsePrintsAllDataWithTheDownloadBoxHidden)
{
    FormWorld w;
    w.form->show();
    // On first use neither grouping is chosen, which groupingIndex reports as -1.
    EXPECT_EQ(w.form->groupingIndex(), -1);
    EXPECT_FALSE(w.form->ByDownloadRB->isChecked());
    EXPECT_FALSE(w.form->AllDataRB->isChecked());
    EXPECT_FALSE(w.form->SelectDownloadGB->isVisible());
    EXPECT_FALSE(w.form->DBAdvGlowNavigator1->isVisible());
    w.form->NoDateRangeCB->click(); // the events are from 2024; the pickers start at today
    w.form->PrintGB->click();
    EXPECT_EQ(w.shown, QStringList{QString::fromLatin1(ReportRunner::kAllDataTemplate)});
    // B200 is not registered; the report still comes for the others.
    EXPECT_EQ(w.prompter.texts(), QStringList{QStringLiteral("Unit Serial Number B200 not Setup and Won't be printed!")});
    EXPECT_TRUE(w.form->isVisible()); // the form stays open after Print
}

TEST(ReportSelect, ByDownloadShowsTheCurrentDownloadAndMovesTheViewersCursor)
{
    FormWorld w;
    w.form->show();
    w.form->ByDownloadRB->click();
    EXPECT_TRUE(w.form->SelectDownloadGB->isVisible());
    EXPECT_TRUE(w.form->DBAdvGlowNavigator1->isVisible());
    // The four download fields are display only: each is disabled, and only the navigator moves
    // the record.
    for (QLineEdit *e : {w.form->PlantIDEdit, w.form->DownloadDateEdit, w.form->DownloadIDEdit,
                         w.form->UnitDescriptionEdit})
        EXPECT_FALSE(e->isEnabled());
    w.form->NavFirst->click();
    EXPECT_EQ(w.form->DownloadIDEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(w.form->UnitDescriptionEdit->text(), QStringLiteral("Excavator north pit"));
    w.form->NavLast->click();
    EXPECT_EQ(w.db.L3DownLoadTbl.field(QStringLiteral("DownLoad")).toInt(), 3);
    // The third download's plant ID holds a double quote, checking that the edit shows it
    // unchanged.
    EXPECT_EQ(w.form->PlantIDEdit->text(), QStringLiteral("Q\"7"));
    EXPECT_EQ(w.form->UnitDescriptionEdit->text(), QStringLiteral("Quoted unit"));
    w.form->PrintGB->click();
    EXPECT_EQ(w.shown, QStringList{QString::fromLatin1(ReportRunner::kByDownloadTemplate)});
    w.form->ClosePrintGB->click();
    EXPECT_FALSE(w.form->isVisible());
}

TEST(ReportSelect, NoDateRangeDisablesBothPickers)
{
    FormWorld w;
    w.form->show();
    EXPECT_TRUE(w.form->FromDateTimePicker->isEnabled());
    w.form->NoDateRangeCB->click();
    EXPECT_FALSE(w.form->FromDateTimePicker->isEnabled());
    EXPECT_FALSE(w.form->ToDateTimePicker->isEnabled());
    w.form->NoDateRangeCB->click();
    EXPECT_TRUE(w.form->ToDateTimePicker->isEnabled());
}

TEST(ReportSelect, TemplatesAreLookedUpInTheProgramsFolderNotTheWorkingFolder)
{
    FormWorld w;
    QTemporaryDir programFolder; // holds no templates
    // A second form whose template folder is empty, while the working folder is switched to one
    // that holds the templates; if the form looked in the working folder, shown would not stay
    // empty.
    TReportSelectEX form(w.db, w.prompter, programFolder.path());
    form.showReport = [&w](PreparedReport &) { w.shown << QStringLiteral("shown"); };
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(w.templates.path());
    form.AllDataRB->click();
    form.NoDateRangeCB->click();
    form.PrintGB->click();
    // Restored right after the print, so later tests run in the original working folder.
    QDir::setCurrent(cwd);
    EXPECT_TRUE(w.shown.isEmpty());
    // The missing template is named in the last message, with \r separating its lines.
    EXPECT_EQ(w.prompter.texts().last(),
              QStringLiteral("Report Framework\r\"Excavator Event All_Report.fr3\"\rfile Not found!"));
}

} // namespace dv
