/*
 * Tests the unit register page by driving it as an operator would. RegisterWorld starts the
 * program on a database seeded with two units and two downloads and clicks the register tab. Its
 * helpers answer the serial number form, press navigator buttons and read EquipmentTable back from
 * the file by SQL. Because rows are read from the file rather than the grid, an edit still pending
 * in the page shows up as no change. The tests cover layout, inserting, cancelling, refused
 * serials, over-long descriptions, confirmed deletion, and the rule that edits are stored on Post
 * or on moving to another row.
 */
#include "gui/MainFormTestFixture.h"

#include "gui/CraneInfo.h"
#include "gui/DatabaseViewer.h"
#include "gui/EditSerial.h"
#include "gui/UnitRegisterModel.h"
#include "gui/UnitRegisterPage.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace dv {

using namespace apptest;

namespace {

// The program started on a database with two units and two downloads (the
// current one, the last, is of the unregistered unit "N9"); the Unit Register
// tab selected as the operator does it.
struct RegisterWorld {
    // Declared first because members initialise in declaration order, so the program exists before
    // the two references below bind to its window and page.
    Start s;
    TMainFrm &w = *s.window;
    UnitRegisterPage &page = *w.Register;

    RegisterWorld()
    {
        // The rows are written to the file directly by SQL, which is why the next lines reopen the
        // event, download and equipment tables before anything is shown.
        dvtest::sqlRows(productFolder() + QStringLiteral("/ExLoggerDB.mdb"),
                        {QStringLiteral("INSERT INTO EquipmentTable VALUES ('A100', 'North pit'), ('B7', 'Quarry')"),
                         QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('A100'), ('N9')")});
        s.db->ReopenEventAndDownloadTables();
        s.db->L3EquipmentTbl.close();
        s.db->L3EquipmentTbl.open();
        // Shown before clicking so the tab bar has laid out its tabs and tabRect gives a real
        // place to click.
        s.show();
        QTabBar *bar = w.PageCtrl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(w.PageCtrl->indexOf(w.UnitRegisterSHT)).center());
        // Lets the page react to the tab change before a test inspects it.
        QCoreApplication::processEvents();
    }

    // Insert, with the serial number form answered by `answer` once it is up.
    void insert(const std::function<void(TSerialNumberFRM &)> &answer)
    {
        TSerialNumberFRM &form = *s.program->SerialNumberFRM;
        // Queued with a zero timer because the Insert click does not return until the form is
        // answered; the answer runs from the event loop that the click enters, once the form is
        // up.
        QTimer::singleShot(0, &form, [&form, answer] { answer(form); });
        click(UnitRegisterPage::nbInsert);
    }
    // The answer types the serial and presses Add; an empty QString exercises the no-entry case.
    static std::function<void(TSerialNumberFRM &)> enter(const QString &serial)
    {
        return [serial](TSerialNumberFRM &f) {
            f.SerialNumEDT->setText(serial);
            QTest::mouseClick(f.AddBTN, Qt::LeftButton);
        };
    }
    void click(UnitRegisterPage::NavButton b) { QTest::mouseClick(page.navButton(b), Qt::LeftButton); }

    // Rows come in rowid order, that is insertion order, as "serial|description"; a unit without a
    // description reads "N9|".
    QStringList units() const
    {
        QStringList out;
        for (const QVariantList &r : dvtest::sqlRows(productFolder() + QStringLiteral("/ExLoggerDB.mdb"),
                                                     {QStringLiteral("SELECT SerialNumber, Description FROM "
                                                                     "EquipmentTable ORDER BY rowid")}))
            out << r[0].toString() + u'|' + r[1].toString();
        return out;
    }
    QString selectedSerial() const
    {
        // Column 1 of the current row is the serial; column 0 is the narrow 20-pixel column.
        const QModelIndex i = page.UnitRegisterSG->currentIndex();
        return page.model()->index(i.row(), 1).data().toString();
    }
};

// The seeded rows, expected unchanged after every refused action.
const QStringList kUnits{"A100|North pit", "B7|Quarry"};

TEST(UnitRegisterPage, GridNavigatorAndEditAreLaidOutAsTheRegisterNeeds)
{
    RegisterWorld r;
    QTableView *grid = r.page.UnitRegisterSG;
    ASSERT_EQ(grid->model()->columnCount(), 3);
    EXPECT_EQ(grid->columnWidth(0), 20);
    EXPECT_EQ(grid->columnWidth(1), 120);
    EXPECT_EQ(grid->columnWidth(2), 450);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("SerialNumber"));
    EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Description"));
    // The serial column is right-aligned and read-only in the grid, while the description column
    // can be edited in place.
    EXPECT_EQ(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("A100"));
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid->model()->flags(grid->model()->index(0, 2)) & Qt::ItemIsEditable);

    QStringList names;
    for (QToolButton *b : r.page.UnitRegisterNavigator->findChildren<QToolButton *>())
        names << b->objectName();
    // The expected list fixes both the set of seven buttons and their order.
    EXPECT_EQ(names, (QStringList{"First", "Prior", "Next", "Last", "Insert", "Delete", "Post"}));
    EXPECT_FALSE(r.page.navButton(UnitRegisterPage::nbPost)->isEnabled()); // nothing being edited
    EXPECT_EQ(r.page.DescriptionLBL->text(), QStringLiteral("Unit Description"));
    // The label sits above the edit.
    EXPECT_LT(r.page.DescriptionLBL->y(), r.page.DBAdvEdit1->y());
    // The first row is current at start, so the edit shows A100's description.
    EXPECT_EQ(r.page.DBAdvEdit1->text(), QStringLiteral("North pit"));
    EXPECT_TRUE(errorLogLines().isEmpty()) << errorLogLines().join('\n').toStdString();
}

TEST(UnitRegisterPage, ANewUnitIsSelectedUndescribedAndTheViewerFollowsItsDescription)
{
    RegisterWorld r;
    ASSERT_EQ(r.w.Viewer->unitDescription(), QString()); // current download: N9, not registered
    r.insert(RegisterWorld::enter(QStringLiteral("N9")));
    // A successful insert raises no message box.
    EXPECT_TRUE(r.s.prompter.shown().isEmpty()) << r.s.prompter.texts().join('|').toStdString();
    // The new unit is appended with an empty description, becomes current, and clears the edit.
    EXPECT_EQ(r.units(), kUnits + QStringList{"N9|"});
    EXPECT_EQ(r.selectedSerial(), QStringLiteral("N9"));
    EXPECT_EQ(r.page.DBAdvEdit1->text(), QString());

    // Typed into the edit: edit state, Post enabled, nothing stored yet.
    r.page.DBAdvEdit1->setFocus();
    // Typing puts the row into edit state. The table stays unchanged until Post stores the text
    // and disables Post again.
    QTest::keyClicks(r.page.DBAdvEdit1, QStringLiteral("Night shift"));
    EXPECT_TRUE(r.page.navButton(UnitRegisterPage::nbPost)->isEnabled());
    EXPECT_EQ(r.units(), kUnits + QStringList{"N9|"});
    r.click(UnitRegisterPage::nbPost);
    EXPECT_EQ(r.units(), kUnits + QStringList{"N9|Night shift"});
    EXPECT_FALSE(r.page.navButton(UnitRegisterPage::nbPost)->isEnabled());
    // the viewer's unit description follows at once
    EXPECT_EQ(r.w.Viewer->unitDescription(), QStringLiteral("Night shift"));
    EXPECT_TRUE(errorLogLines().isEmpty()) << errorLogLines().join('\n').toStdString();
}

TEST(UnitRegisterPage, CancelAddsNothingAndTheFormKeepsItsLastEntry)
{
    RegisterWorld r;
    // This first insert leaves "C3" in the form's serial field.
    r.insert(RegisterWorld::enter(QStringLiteral("C3")));
    ASSERT_EQ(r.units(), kUnits + QStringList{"C3|"});

    QString shownOnReopen;
    // The reopened form is checked for its captions, then given a different serial and cancelled.
    r.insert([&](TSerialNumberFRM &f) {
        shownOnReopen = f.SerialNumEDT->text();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Serial Number Entry"));
        EXPECT_EQ(f.SerialNumLBL->text(), QStringLiteral("Unit Serial Number"));
        EXPECT_EQ(f.AddBTN->text(), QStringLiteral("Add"));
        f.SerialNumEDT->setText(QStringLiteral("D4"));
        QTest::mouseClick(f.CancelBTN, Qt::LeftButton);
    });
    // The form keeps its last entry and is not cleared between uses.
    EXPECT_EQ(shownOnReopen, QStringLiteral("C3"));
    // Cancel shows nothing and stores nothing; the typed "D4" is dropped.
    EXPECT_TRUE(r.s.prompter.shown().isEmpty());
    EXPECT_EQ(r.units(), kUnits + QStringList{"C3|"});
}

TEST(UnitRegisterPage, DuplicateEmptyAndOverLongSerialNumbersAddNothing)
{
    RegisterWorld r;
    // Moving to B7 first lets the final duplicate insert show the selection jumping back to A100.
    r.click(UnitRegisterPage::nbLast);
    const struct {
        QString serial;
        QString says;
    } cases[] = {
        {QStringLiteral("A100"), QStringLiteral("Duplicate Unit Serial Number")},
        {QString(), QStringLiteral("No Unit Serial Number entered")},
        {QStringLiteral("1234567890123456"), QStringLiteral("at most 15 characters")},
    };
    for (const auto &c : cases) {
        // Cleared for each case so that shown() counts only that case's message.
        r.s.prompter.clear();
        r.insert(RegisterWorld::enter(c.serial));
        // Each refusal is exactly one warning and leaves the table as seeded. The third case is 16
        // characters, one over the 15 allowed.
        ASSERT_EQ(r.s.prompter.shown().size(), 1) << qPrintable(c.serial);
        EXPECT_EQ(r.s.prompter.shown()[0].kind, MsgKind::Warning);
        EXPECT_TRUE(r.s.prompter.shown()[0].text.contains(c.says)) << qPrintable(r.s.prompter.shown()[0].text);
        EXPECT_EQ(r.units(), kUnits);
    }
    // the duplicate left the existing unit selected
    r.s.prompter.clear();
    // After a duplicate the existing unit becomes current, with its own description in the edit.
    r.insert(RegisterWorld::enter(QStringLiteral("A100")));
    EXPECT_EQ(r.selectedSerial(), QStringLiteral("A100"));
    EXPECT_EQ(r.page.DBAdvEdit1->text(), QStringLiteral("North pit"));
}

TEST(UnitRegisterPage, AnOverLongDescriptionIsRefusedAndStaysForCorrection)
{
    RegisterWorld r;
    r.page.DBAdvEdit1->setFocus();
    r.page.DBAdvEdit1->selectAll();
    // Selecting all first makes the 51 characters replace "North pit"; the edit does not cap the
    // length while typing.
    QTest::keyClicks(r.page.DBAdvEdit1, QString(51, u'z'));
    EXPECT_EQ(r.page.DBAdvEdit1->text().size(), 51); // nothing cut while typing
    // Post is refused with one warning. The row stays in edit state with Post enabled, and the
    // text is kept for correction.
    r.click(UnitRegisterPage::nbPost);
    ASSERT_EQ(r.s.prompter.shown().size(), 1);
    EXPECT_EQ(r.s.prompter.shown()[0].kind, MsgKind::Warning);
    EXPECT_TRUE(r.s.prompter.shown()[0].text.contains(QStringLiteral("at most 50 characters")));
    EXPECT_EQ(r.units(), kUnits);
    EXPECT_TRUE(r.page.navButton(UnitRegisterPage::nbPost)->isEnabled());
    EXPECT_EQ(r.page.DBAdvEdit1->text().size(), 51);

    // One backspace leaves exactly 50 characters, the limit. Moving to the next row then stores it
    // without Post.
    QTest::keyClick(r.page.DBAdvEdit1, Qt::Key_Backspace);
    r.click(UnitRegisterPage::nbNext); // moving on saves it
    EXPECT_EQ(r.units(), (QStringList{"A100|" + QString(50, u'z'), "B7|Quarry"}));
    EXPECT_EQ(r.selectedSerial(), QStringLiteral("B7"));
}

TEST(UnitRegisterPage, DeleteAsksFirstAndCancelKeepsTheUnit)
{
    RegisterWorld r;
    // Scripts the answer to the next box before the click that raises it.
    r.s.prompter.answerNext(mbCancel);
    r.click(UnitRegisterPage::nbDelete);
    ASSERT_EQ(r.s.prompter.texts(), QStringList{"Delete record?"});
    EXPECT_EQ(r.s.prompter.shown()[0].buttons, MsgButtons(mbOK | mbCancel));
    EXPECT_EQ(r.units(), kUnits);

    r.s.prompter.answerNext(mbOK);
    // The current row is the first, A100. After OK it is removed and B7 becomes current.
    r.click(UnitRegisterPage::nbDelete);
    EXPECT_EQ(r.units(), QStringList{"B7|Quarry"});
    EXPECT_EQ(r.selectedSerial(), QStringLiteral("B7"));
}

TEST(UnitRegisterPage, ADescriptionTypedInTheGridIsSavedOnMovingToAnotherUnit)
{
    RegisterWorld r;
    QAbstractItemModel *m = r.page.UnitRegisterSG->model();
    // Setting the model directly acts like typing in the grid cell and makes row 1 current. The
    // quote characters check that the text is stored exactly as given.
    EXPECT_TRUE(m->setData(m->index(1, 2), QStringLiteral("Quarry; east \"face\"")));
    EXPECT_EQ(r.selectedSerial(), QStringLiteral("B7"));
    EXPECT_EQ(r.units(), kUnits); // pending
    // Moving to the first row is what writes the pending grid edit.
    r.click(UnitRegisterPage::nbFirst);
    EXPECT_EQ(r.units(), (QStringList{"A100|North pit", "B7|Quarry; east \"face\""}));
    EXPECT_TRUE(errorLogLines().isEmpty()) << errorLogLines().join('\n').toStdString();
}

TEST(UnitRegisterPage, TheEntryFormsExistFromStartUpAndTheCraneFormIsNeverShown)
{
    RegisterWorld r;
    // Both forms are built at start-up and neither is visible at this point.
    ASSERT_TRUE(r.s.program->fCraneInfo && r.s.program->SerialNumberFRM);
    EXPECT_EQ(r.s.program->fCraneInfo->windowTitle(), QStringLiteral("Crane Information"));
    EXPECT_FALSE(r.s.program->fCraneInfo->isVisible());
    EXPECT_EQ(r.s.program->SerialNumberFRM->windowTitle(), QStringLiteral("Serial Number Entry"));
    EXPECT_FALSE(r.s.program->SerialNumberFRM->isVisible());
}

} // namespace

} // namespace dv
