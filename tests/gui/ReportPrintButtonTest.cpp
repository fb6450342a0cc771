/*
 * Checks that Print on the main window shows the program's one report form, modal and frameless,
 * resets both pickers to now, and keeps the grouping and no-date-range choices. A zero-delay timer
 * checks and closes the form from inside its modal loop, because the click returns only after the
 * form closes.
 */
#include "MainFormTestFixture.h"

#include "gui/ReportSelEX_DB.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace dv {

TEST(ReportPrintButton, OpensTheOneBorderlessFormWithPickersAtNowAndItsChoicesKept)
{
    apptest::Start s;
    TReportSelectEX *form = s.program->ReportSelectEX.get();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    form->FromDateTimePicker->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(1, 0)));
    form->ToDateTimePicker->setDateTime(QDateTime(QDate(2020, 1, 2), QTime(1, 0)));
    form->AllDataRB->setChecked(true);
    form->NoDateRangeCB->setChecked(true);

    bool wasModal = false;
    QTimer::singleShot(0, form, [form, &wasModal] {
        wasModal = form->isVisible() && form->isModal();
        form->ClosePrintGB->click();
    });
    // One second earlier, so a clock tick before the pickers are reset cannot fail the two checks
    // below.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    s.window->PrintBtn->click();
    EXPECT_TRUE(wasModal);
    EXPECT_GE(form->FromDateTimePicker->dateTime(), before);
    EXPECT_GE(form->ToDateTimePicker->dateTime(), before);
    EXPECT_EQ(form->groupingIndex(), 1);
    EXPECT_TRUE(form->NoDateRangeCB->isChecked());
    EXPECT_EQ(form, s.program->ReportSelectEX.get());
}

} // namespace dv
