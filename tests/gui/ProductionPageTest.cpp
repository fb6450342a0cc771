/*
 * Drives the Production tab of a started program over a small fixed database. ProductionWorld
 * inserts equipment, downloads and loads, reopens the tables, sets a date range and clicks the
 * tab. Its table() and bars() helpers flatten the grid and the chart into strings the tests
 * compare. The tests cover the default daily grouping, shift starts that move a night load to the
 * day before, refused shift starts, and Print, whose report is captured through the page's
 * showReport hook instead of a preview.
 */
#include "gui/MainFormTestFixture.h"

#include "gui/ProductionChart.h"
#include "gui/LogFileGroup.h"
#include "gui/ProductionPage.h"
#include "report/ReportRunner.h"

#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace dv {

using namespace apptest;

namespace {

// The program on a database with L1 (registered) and N9 (not registered),
// loads on 1 and 2 June 2026 and a night load at 02:00 on 3 June; the
// Production tab clicked as the operator does it.
struct ProductionWorld {
    // Declaration order matters: w and page are bound from s, so s must come first.
    Start s;
    TMainFrm &w = *s.window;
    ProductionPage &page = *w.Production;

    ProductionWorld()
    {
        // Rows go straight into the database file after create(). ReopenEventAndDownloadTables is
        // needed so the program sees them.
        dvtest::sqlRows(productFolder() + QStringLiteral("/ExLoggerDB.mdb"),
                        {QStringLiteral("INSERT INTO EquipmentTable VALUES ('L1', 'North pit')"),
                         QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('L1'), ('N9')"),
                         QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, PeakSpeed) VALUES "
                                        "(1, '2026-06-01T08:00:00.000', 10.0), (1, '2026-06-01T20:00:00.000', 5.0), "
                                        "(1, '2026-06-03T02:00:00.000', 2.5), (2, '2026-06-02T09:00:00.000', 4.0)")});
        s.db->ReopenEventAndDownloadTables();
        s.show();
        page.FromDate->setDate(QDate(2026, 6, 1));
        page.ToDate->setDate(QDate(2026, 6, 3));
        QTabBar *bar = w.PageCtrl->tabBar();
        // Clicks the tab's centre on the tab bar, the way an operator does, rather than setting
        // the current index.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w.PageCtrl->indexOf(w.ProductionSHT)).center());
        QCoreApplication::processEvents();
    }

    // Flattens each model row into its six cells joined by '|'; each of those cells must have an
    // item.
    QStringList table() const
    {
        QStringList out;
        const QStandardItemModel *m = page.model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c : {0, 1, 2, 3, 4, 5})
                cells << m->item(r, c)->text();
            out << cells.join(u'|');
        }
        return out;
    }

    // Tonnes per chart day for each unit's bar set.
    QStringList bars() const
    {
        QStringList out;
        // No series yet gives an empty list.
        if (!page.Chart->series())
            return out;
        for (QBarSet *set : page.Chart->series()->barSets()) {
            QStringList values;
            for (int i = 0; i < set->count(); ++i)
                values << QString::number(set->at(i));
            out << set->label() + u':' + values.join(u',');
        }
        return out;
    }
};

TEST(ProductionPage, TabShowsTheTableAndChartWithHeaderGroupsHidden)
{
    ProductionWorld x;
    EXPECT_EQ(x.w.PageCtrl->currentWidget(), x.w.ProductionSHT);
    EXPECT_FALSE(x.w.DownloadGB->isVisible());
    EXPECT_FALSE(x.w.LogFileGB->isVisible());
    EXPECT_EQ(x.page.ShiftStartsED->text(), "00:00");
    // L1 on 1 June has two loads, 10 + 5 = 15.00, and on 3 June one load of 2.50, for a total of 3
    // loads and 17.50. N9 is not in EquipmentTable, so its name is empty. The grand total is 4
    // loads and 21.50.
    EXPECT_EQ(x.table(), (QStringList{"L1|North pit|2026-06-01||2|15.00", "L1|North pit|2026-06-03||1|2.50",
                                      "L1|North pit|Total||3|17.50", "N9||2026-06-02||1|4.00", "N9||Total||1|4.00",
                                      "Total||||4|21.50"}));
    EXPECT_EQ(x.page.Chart->days(), (QStringList{"06/01", "06/02", "06/03"}));
    // One value per chart day: L1 has 15 on 06/01, 0 on 06/02 and 2.5 on 06/03.
    EXPECT_EQ(x.bars(), (QStringList{"L1:15,0,2.5", "N9:0,4,0"}));
}

TEST(ProductionPage, ShiftStartsAreStoredAndMoveTheNightLoad)
{
    ProductionWorld x;
    x.page.ShiftStartsED->setText(QStringLiteral("06:00,18:00"));
    Q_EMIT x.page.ShiftStartsED->editingFinished();
    // editingFinished is what stores the text into the settings.
    EXPECT_EQ(x.s.info->shiftStarts(), "06:00,18:00");
    x.page.GroupCB->setCurrentIndex(1);
    const int l1 = x.page.UnitCB->findData(QStringLiteral("L1"));
    // Index 0 is not L1; the found index must be greater than 0.
    ASSERT_GT(l1, 0);
    x.page.UnitCB->setCurrentIndex(l1);
    x.page.refresh();
    // With shifts at 06:00 and 18:00, the 08:00 load falls in the 06:00 shift and the 20:00 load
    // in the 18:00 shift. The 02:00 load on 3 June comes before 06:00, so it belongs to the 18:00
    // shift of 2 June, and its chart bar moves to 06/02.
    EXPECT_EQ(x.table(), (QStringList{"L1|North pit|2026-06-01|06:00|1|10.00", "L1|North pit|2026-06-01|18:00|1|5.00",
                                      "L1|North pit|2026-06-02|18:00|1|2.50", "L1|North pit|Total||3|17.50",
                                      "Total||||3|17.50"}));
    EXPECT_EQ(x.bars(), (QStringList{"L1:15,2.5,0"}));
}

TEST(ProductionPage, UnusableShiftStartsAreRefusedWithABox)
{
    ProductionWorld x;
    x.s.prompter.clear();
    // Starts not in rising order are refused: one warning box, and both the field and the stored
    // setting go back to 00:00.
    x.page.ShiftStartsED->setText(QStringLiteral("18:00,06:00"));
    Q_EMIT x.page.ShiftStartsED->editingFinished();
    ASSERT_EQ(x.s.prompter.shown().size(), 1);
    EXPECT_EQ(x.s.prompter.shown().first().kind, MsgKind::Warning);
    EXPECT_EQ(x.page.ShiftStartsED->text(), "00:00");
    EXPECT_EQ(x.s.info->shiftStarts(), "00:00");
}

// Every report the page shows, as the lines of its first page: the texts at
// one height joined by " | ".
void showReportsTo(ProductionPage &page, QList<QStringList> &shown)
{
    // Replaces the page's report hook with a collector. It keeps page 1 only, groups texts by
    // their top rounded to tenths, and orders each group by left. For example, tops 12.34 and
    // 12.31 both round to 123 and join on one line.
    page.showReport = [&shown](PreparedReport &r) {
        QStringList lines;
        r.report.preparePages([&lines](const PreparedPage &p) {
            if (p.number != 1)
                return;
            QMap<int, QMap<double, QString>> rows;
            for (const PreparedPage::Text &t : p.texts)
                if (!t.text.isEmpty())
                    rows[qRound(t.rect.top() * 10)].insert(t.rect.left(), t.text);
            for (const auto &row : rows)
                lines << QStringList(row.values()).join(QStringLiteral(" | "));
        });
        shown << lines;
    };
}

TEST(ProductionPage, PrintShowsTheReportOfTheRangeEvenBeforeShow)
{
    ProductionWorld x;
    x.page.setTemplateDir(QStringLiteral(DORVANEL_TEMPLATES));
    QList<QStringList> shown;
    showReportsTo(x.page, shown);
    // No Show is clicked, so Print itself must rebuild the table for the new range.
    x.page.ToDate->setDate(QDate(2026, 6, 2)); // no Show: Print shows the table anew
    x.s.prompter.clear();
    x.page.PrintBTN->click();
    EXPECT_TRUE(x.s.prompter.shown().isEmpty());
    // The range now ends on 2 June and drops the 3 June load: L1 has 2 loads and 15.00, and the
    // grand total is 3 loads and 19.00.
    EXPECT_EQ(x.table(), (QStringList{"L1|North pit|2026-06-01||2|15.00", "L1|North pit|Total||2|15.00",
                                      "N9||2026-06-02||1|4.00", "N9||Total||1|4.00", "Total||||3|19.00"}));
    ASSERT_EQ(shown.size(), 1);
    const QStringList lines = shown[0];
    // The averages follow from the totals: 15 / 2 = 7.50 and 19 / 3 = 6.33.
    for (const char *expected :
         {"Production days 01 Jun 2026 to 02 Jun 2026 | Grouped by day", "Shift starts: 00:00 | All units",
          "01 Jun 2026 | 2 | 15.00 | 7.50 | 10.00 | 01 Jun 2026 08:00:00 | 01 Jun 2026 20:00:00",
          "Total L1 | 2 | 15.00 | 7.50 | 10.00 | 01 Jun 2026 08:00:00 | 01 Jun 2026 20:00:00",
          "S/N: N9 | Not in the unit register",
          "Grand total | 3 | 19.00 | 6.33 | 10.00 | 01 Jun 2026 08:00:00 | 02 Jun 2026 09:00:00"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                 << lines.join(u'\n').toStdString();
}

TEST(ProductionPage, PrintWithoutLoadsOrTemplateShowsABoxAndNoReport)
{
    // An empty folder, so no template can be found there.
    QTemporaryDir noTemplates;
    const struct {
        const char *name;
        QString templateDir;
        QDate from, to;
        MsgKind kind;
        QString text;
    } cases[] = {
        {"no loads", QStringLiteral(DORVANEL_TEMPLATES), QDate(2026, 7, 1), QDate(2026, 7, 2), MsgKind::Information,
         QStringLiteral("There are no loads from 2026/07/01 to 2026/07/02 to print.")},
        {"no template", noTemplates.path(), QDate(2026, 6, 1), QDate(2026, 6, 3), MsgKind::Warning,
         QStringLiteral("Report Framework\r\"Excavator Production Report.fr3\"\rfile Not found!")},
    };
    for (const auto &c : cases) {
        // A fresh world per case keeps one case's prompts and dates from reaching the next.
        ProductionWorld x;
        x.page.setTemplateDir(c.templateDir);
        QList<QStringList> shown;
        showReportsTo(x.page, shown);
        x.page.FromDate->setDate(c.from);
        x.page.ToDate->setDate(c.to);
        x.s.prompter.clear();
        x.page.PrintBTN->click();
        // Each case must end with exactly one box of the expected kind and text, and no report.
        EXPECT_TRUE(shown.isEmpty()) << c.name;
        ASSERT_EQ(x.s.prompter.shown().size(), 1) << c.name;
        EXPECT_EQ(x.s.prompter.shown().first().kind, c.kind) << c.name;
        EXPECT_EQ(x.s.prompter.shown().first().text.toStdString(), c.text.toStdString()) << c.name;
    }
}

} // namespace
} // namespace dv
