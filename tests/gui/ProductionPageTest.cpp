#include "gui/MainFormTestFixture.h"

#include "gui/ProductionChart.h"
#include "gui/LogFileGroup.h"
#include "gui/ProductionPage.h"

#include <QBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace dv {

using namespace apptest;

namespace {

// The program on a database with L1 (registered) and N9 (not registered),
// loads on 1 and 2 June 2026 and a night load at 02:00 on 3 June; the
// Production tab clicked as the operator does it.
struct ProductionWorld {
    Start s;
    TMainFrm &w = *s.window;
    ProductionPage &page = *w.Production;

    ProductionWorld()
    {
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
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w.PageCtrl->indexOf(w.ProductionSHT)).center());
        QCoreApplication::processEvents();
    }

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
    EXPECT_EQ(x.table(), (QStringList{"L1|North pit|2026-06-01||2|15.00", "L1|North pit|2026-06-03||1|2.50",
                                      "L1|North pit|Total||3|17.50", "N9||2026-06-02||1|4.00", "N9||Total||1|4.00",
                                      "Total||||4|21.50"}));
    EXPECT_EQ(x.page.Chart->days(), (QStringList{"06/01", "06/02", "06/03"}));
    EXPECT_EQ(x.bars(), (QStringList{"L1:15,0,2.5", "N9:0,4,0"}));
}

TEST(ProductionPage, ShiftStartsAreStoredAndMoveTheNightLoad)
{
    ProductionWorld x;
    x.page.ShiftStartsED->setText(QStringLiteral("06:00,18:00"));
    Q_EMIT x.page.ShiftStartsED->editingFinished();
    EXPECT_EQ(x.s.info->shiftStarts(), "06:00,18:00");
    x.page.GroupCB->setCurrentIndex(1);
    const int l1 = x.page.UnitCB->findData(QStringLiteral("L1"));
    ASSERT_GT(l1, 0);
    x.page.UnitCB->setCurrentIndex(l1);
    x.page.refresh();
    EXPECT_EQ(x.table(), (QStringList{"L1|North pit|2026-06-01|06:00|1|10.00", "L1|North pit|2026-06-01|18:00|1|5.00",
                                      "L1|North pit|2026-06-02|18:00|1|2.50", "L1|North pit|Total||3|17.50",
                                      "Total||||3|17.50"}));
    EXPECT_EQ(x.bars(), (QStringList{"L1:15,2.5,0"}));
}

TEST(ProductionPage, UnusableShiftStartsAreRefusedWithABox)
{
    ProductionWorld x;
    x.s.prompter.clear();
    x.page.ShiftStartsED->setText(QStringLiteral("18:00,06:00"));
    Q_EMIT x.page.ShiftStartsED->editingFinished();
    ASSERT_EQ(x.s.prompter.shown().size(), 1);
    EXPECT_EQ(x.s.prompter.shown().first().kind, MsgKind::Warning);
    EXPECT_EQ(x.page.ShiftStartsED->text(), "00:00");
    EXPECT_EQ(x.s.info->shiftStarts(), "00:00");
}

} // namespace
} // namespace dv
