/*
 * Checks the database viewer's grid against a small test database: which columns and rows each
 * view shows, the event counter, the unit description label, the navigator, mouse and keyboard
 * moves and sorting. The ViewerTest fixture builds a database from SQL statements and then the
 * viewer, so `open` must run before any helper that reads the grid. Most tests then refresh the
 * way the main window does: move the download table to its last row, then refresh. The helpers
 * read cells, headers and widths through the grid's model, so they see whichever view is current.
 */
#include "gui/DatabaseViewer.h"

#include "gui/ViewerTestWorld.h"

#include <QAbstractItemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace dv {

namespace {

// Download view headers; the first column has no title because it only carries the current-row
// marker.
const QStringList kDownloadHeaders{QString(), QStringLiteral("DownLoad"), QStringLiteral("Plant ID"),
                                   QStringLiteral("DownloadDateTime")};
// Widths in pixels, one per header above, checked column by column by `expectColumns`.
const QList<int> kDownloadWidths{20, 70, 250, 200};
// Event view headers; the first is again the untitled marker column.
const QStringList kEventHeaders{QString(), QStringLiteral("DateTime"), QStringLiteral("ErrorStr"),
                                QStringLiteral("SetLimit"), QStringLiteral("PeakSpeed")};
const QList<int> kEventWidths{20, 147, 170, 100, 120};

// Holds one test world and the two header widgets the viewer writes to, and rebuilds the viewer on
// each `open`.
class ViewerTest : public ::testing::Test {
protected:
    dvtest::World w;
    // The viewer keeps references to these two widgets, so they are declared before `viewer` and
    // are destroyed after it.
    QLabel unitLabel; // header widgets, owned by the main window in the program
    QGroupBox viewBox;
    std::unique_ptr<DatabaseViewer> viewer;

    // The database must exist before the viewer is built, because the constructor takes the open
    // data module.
    void open(const QStringList &rows)
    {
        w.openDatabase(w.databaseAt(QStringLiteral("viewer.mdb"), rows));
        viewer = std::make_unique<DatabaseViewer>(w.db, unitLabel, viewBox);
        // The grid needs a real size and must be shown for `visualRect` and mouse clicks in
        // `clickCell` to land on cells.
        viewer->resize(800, 400);
        viewer->show();
    }
    // What the main window does when it shows: last download, then refresh.
    void showLikeMainWindow()
    {
        // Places the download cursor before the refresh, so the refresh marks and describes the
        // last download.
        w.db.L3DownLoadTbl.last();
        viewer->DBGridDataSetRGClick();
    }
    QAbstractItemModel *model() const { return viewer->EventDBGrid->model(); }
    // Rows and columns here are model indexes counted from 0, with no header row.
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    QStringList columnTexts(int column) const
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << cell(r, column);
        return out;
    }
    // Asserts the column count first, so the loop never indexes past the end of `headers` or
    // `widths`.
    void expectColumns(const QStringList &headers, const QList<int> &widths) const
    {
        ASSERT_EQ(model()->columnCount(), headers.size());
        for (int c = 0; c < headers.size(); ++c) {
            EXPECT_EQ(model()->headerData(c, Qt::Horizontal).toString(), headers[c]) << "column " << c;
            EXPECT_EQ(viewer->EventDBGrid->columnWidth(c), widths[c]) << "column " << c;
        }
    }
    // Reads the download number under the table cursor, which is what every move in these tests is
    // judged by.
    qlonglong currentDownload() const
    {
        return w.db.L3DownLoadTbl.field(QStringLiteral("DownLoad")).toLongLong();
    }
    int gridRow() const { return viewer->EventDBGrid->currentIndex().row(); }
    void clickCell(int row, int column)
    {
        QTableView *g = viewer->EventDBGrid;
        // Clicks the centre of the cell's rectangle in viewport coordinates, so the event passes
        // through the view as a user click would.
        const QRect r = g->visualRect(model()->index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
};

// With no rows, both views still build their full set of columns; only the download view shows the
// navigator.
TEST_F(ViewerTest, EmptyDatabaseShowsBothViewsWithTheirColumnsAndNoRows)
{
    open({});
    showLikeMainWindow();
    expectColumns(kDownloadHeaders, kDownloadWidths);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(viewer->unitDescription(), QString());
    EXPECT_EQ(viewer->DownloadLBL->text(), QStringLiteral("Unit Description : "));
    EXPECT_EQ(viewer->NumEvents->text(), QStringLiteral("0"));
    EXPECT_FALSE(viewer->MainDBNav->isHidden());

    // Switching the index alone changes nothing on screen; the refresh call after it rebuilds the
    // grid.
    viewer->setDataViewIndex(1);
    viewer->DBGridDataSetRGClick();
    expectColumns(kEventHeaders, kEventWidths);
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_TRUE(viewer->MainDBNav->isHidden());
    // With an empty download table, the call reports false.
    EXPECT_FALSE(viewer->ListDownLoads());
}

// Three downloads and five events in all, with a plant ID containing a double quote to check that
// quoting reaches the grid unchanged.
TEST_F(ViewerTest, DownloadsViewListsEveryDownloadAndCountsAllEvents)
{
    open(dvtest::threeDownloads());
    showLikeMainWindow();
    expectColumns(kDownloadHeaders, kDownloadWidths);
    EXPECT_EQ(columnTexts(1), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(columnTexts(2), (QStringList{"A100", "B200", "Q\"7"}));
    EXPECT_EQ(cell(0, 3), QStringLiteral("01/03/2024 08:00:00"));
    // All five events, not the two of the current download.
    EXPECT_EQ(viewer->NumEvents->text(), QStringLiteral("5"));
    // The current row is the last download, marked in the indicator column.
    EXPECT_EQ(gridRow(), 2);
    // Only the current row carries the marker; the other rows hold empty text.
    EXPECT_EQ(columnTexts(0), (QStringList{"", "", QStringLiteral("\u25B6")}));
    EXPECT_EQ(viewer->unitDescription(), QStringLiteral("Quoted unit"));
    EXPECT_EQ(viewer->DownloadLBL->text(), QStringLiteral("Unit Description : Quoted unit"));
}

// Starts from the first download so the event query is built for download 1.
TEST_F(ViewerTest, EventDataViewListsTheEventsOfTheCurrentDownloadInTimeOrder)
{
    open(dvtest::threeDownloads());
    w.db.L3DownLoadTbl.first();
    viewer->setDataViewIndex(1);
    viewer->DBGridDataSetRGClick();
    expectColumns(kEventHeaders, kEventWidths);
    // The exact SQL text, double spaces included, is compared, so any change in how the query is
    // assembled fails here.
    EXPECT_EQ(w.db.L3DownLoadEventQuery.sql(),
              QStringLiteral("select * from EventTable where  DownLoad =  1 ORDER BY EventTable.DateTime"));
    EXPECT_EQ(columnTexts(2), (QStringList{"Load 1", "Load 2", "Load 3"}));
    EXPECT_EQ(columnTexts(3), (QStringList{"10.00t", "10.00t", "10.00t"}));
    // Times are ascending by the query's ORDER BY, so the peak speeds keep the insertion pattern
    // 12.25, 3.00, 7.50.
    EXPECT_EQ(columnTexts(4), (QStringList{"12.25t", "3.00t", "7.50t"}));
    EXPECT_EQ(cell(0, 1), QStringLiteral("01/03/2024 07:01:00"));
    // The counter still shows all five events, not the three in this list.
    EXPECT_EQ(viewer->NumEvents->text(), QStringLiteral("5"));

    // A download without events: an empty list, same five columns.
    w.db.L3DownLoadTbl.next();
    // Moving the table cursor alone does not rebuild the list; the refresh does.
    viewer->DBGridDataSetRGClick();
    expectColumns(kEventHeaders, kEventWidths);
    EXPECT_EQ(model()->rowCount(), 0);
}

// Events refer to downloads 7 and 8, which have no download row, yet the event view still lists
// both.
TEST_F(ViewerTest, EventDataViewWithoutDownloadsListsEveryEvent)
{
    open({QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, PeakSpeed) VALUES "
                         "(7, '2024-01-01T00:00:00.000', 'x', 1), (8, '2024-01-02T00:00:00.000', 'y', 2)")});
    viewer->setDataViewIndex(1);
    viewer->DBGridDataSetRGClick();
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(viewer->NumEvents->text(), QStringLiteral("2"));
    // A null SetLimit shows as an empty cell rather than being formatted with the unit suffix.
    EXPECT_EQ(cell(0, 3), QString()); // SetLimit never written: empty, not "0.00t"
}

TEST_F(ViewerTest, TheDataViewRadioGroupSwitchesViews)
{
    open(dvtest::threeDownloads());
    showLikeMainWindow();
    // The group's two radio buttons are found in child order: DownLoads first, Event Data second.
    auto buttons = viewer->DBGridDataSetRG->findChildren<QRadioButton *>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("DownLoads"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Event Data"));
    buttons[1]->click();
    EXPECT_EQ(viewer->dataViewIndex(), 1);
    // After the refresh the current download is 3, so only its two events are listed.
    EXPECT_EQ(columnTexts(2), (QStringList{"Q load 1", "Q load 2"}));
    buttons[0]->click();
    EXPECT_EQ(model()->columnCount(), 4);
    // Going back to the download view keeps the download cursor where it was.
    EXPECT_EQ(currentDownload(), 3);
}

TEST_F(ViewerTest, StepsWithTheNavigatorUpdateTheUnitDescriptionAndTheGridRow)
{
    open(dvtest::threeDownloads());
    showLikeMainWindow();
    // Looks up a navigator button by object name and fails the step, without crashing the lookup,
    // when it is missing.
    auto button = [this](const char *name) {
        auto *b = viewer->MainDBNav->findChild<QToolButton *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    };
    // Exactly four buttons: First, Next, Prior, Last.
    ASSERT_EQ(viewer->MainDBNav->findChildren<QToolButton *>().size(), 4);

    // Each step names the button, the download expected after the click and the expected unit
    // description.
    struct Step { const char *button; qlonglong download; const char *description; };
    const Step steps[] = {
        {"First", 1, "Excavator north pit"},
        {"Next", 2, ""}, // B200 is in no register row
        {"Next", 3, "Quoted unit"},
        {"Next", 3, "Quoted unit"}, // already at the end
        {"Prior", 2, ""},
        {"Last", 3, "Quoted unit"},
    };
    for (const Step &s : steps) {
        button(s.button)->click();
        EXPECT_EQ(currentDownload(), s.download) << s.button;
        EXPECT_EQ(viewer->unitDescription(), QString::fromUtf8(s.description)) << s.button;
        EXPECT_EQ(viewer->DownloadLBL->text(),
                  QStringLiteral("Unit Description : ") + QString::fromUtf8(s.description));
        // The download grid is in download order here, so download N sits on grid row N-1: Prior
        // from 3 gives download 2 on row 1.
        EXPECT_EQ(gridRow(), s.download - 1) << s.button;
        // The event list follows the navigator, ready for the Event Data view.
        EXPECT_TRUE(w.db.L3DownLoadEventQuery.sql().contains(
            QStringLiteral("DownLoad =  %1 ").arg(s.download)));
    }
    // None of these moves may raise a message box, not even Next at the end.
    EXPECT_TRUE(w.prompter.shown().isEmpty());
}

TEST_F(ViewerTest, ACellClickMovesToThatDownloadAndAHeaderRowClickMovesNothing)
{
    open(dvtest::threeDownloads());
    showLikeMainWindow();
    // This handler counts a header row as row 0, so data row 1 is download 1; model-based
    // `clickCell` counts from 0.
    viewer->EventDBGridClickCell(1, 2); // first data row
    EXPECT_EQ(currentDownload(), 1);
    EXPECT_EQ(viewer->unitDescription(), QStringLiteral("Excavator north pit"));
    // Row 0 is the header, so the cursor stays on download 1.
    viewer->EventDBGridClickCell(0, 1); // the header row
    EXPECT_EQ(currentDownload(), 1);

    // A real click on the grid, through the view.
    clickCell(1, 3);
    // Model row 1 is download 2, which has no register row, so the description is empty.
    EXPECT_EQ(currentDownload(), 2);
    EXPECT_EQ(viewer->unitDescription(), QString());
    clickCell(2, 1);
    EXPECT_EQ(currentDownload(), 3);
    EXPECT_EQ(viewer->unitDescription(), QStringLiteral("Quoted unit"));

    // The keyboard moves the cursor too.
    viewer->EventDBGrid->setFocus();
    // Key_Up from download 3 lands on 2, and Ctrl+Home then goes to the first row, download 1.
    QTest::keyClick(viewer->EventDBGrid, Qt::Key_Up);
    EXPECT_EQ(currentDownload(), 2);
    QTest::keyClick(viewer->EventDBGrid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(currentDownload(), 1);
    EXPECT_EQ(viewer->unitDescription(), QStringLiteral("Excavator north pit"));
}

// One register row for K1 and five downloads whose CraneID differs by a trailing space, by letter
// case, by NULL and by quote characters; only download 5 matches exactly.
TEST_F(ViewerTest, UnitLookupMatchesTheSerialNumberExactly)
{
    open({QStringLiteral("INSERT INTO EquipmentTable VALUES ('K1', 'Kay one')"),
          QStringLiteral("INSERT INTO DownloadReqTable (DownLoad, CraneID) VALUES (1, 'K1 '), (2, 'k1'), (3, NULL), "
                         "(4, '\" OR \"\"=\"'), (5, 'K1')")});
    viewer->DBGridDataSetRGClick();
    // Indexed by download minus one: only the fifth download has a description.
    const char *expected[] = {"", "", "", "", "Kay one"};
    for (int row = 1; row <= 5; ++row) {
        viewer->EventDBGridClickCell(row, 1);
        EXPECT_EQ(currentDownload(), row);
        EXPECT_EQ(viewer->unitDescription(), QString::fromLatin1(expected[row - 1])) << "download " << row;
    }
    // A CraneID with quotes must neither raise a message nor match anything.
    EXPECT_TRUE(w.prompter.shown().isEmpty());
}

TEST_F(ViewerTest, HeaderClickSortsInTheDatabaseAndKeepsTheCurrentDownload)
{
    open(dvtest::threeDownloads());
    showLikeMainWindow();
    // Handler row 2 is download 2, the second data row.
    viewer->EventDBGridClickCell(2, 1); // download 2
    QHeaderView *header = viewer->EventDBGrid->horizontalHeader();

    // Aims 10 pixels into the Plant ID section, halfway down the header, so the click hits that
    // section and not its border.
    const QPoint plantId(header->sectionViewportPosition(2) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, plantId);
    // The first click sorts ascending, which matches the original order A100, B200, Q"7.
    EXPECT_EQ(columnTexts(2), (QStringList{"A100", "B200", "Q\"7"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, plantId);
    // A second click on the same section reverses it.
    EXPECT_EQ(columnTexts(2), (QStringList{"Q\"7", "B200", "A100"}));
    EXPECT_EQ(header->sortIndicatorSection(), 2);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // Sorting is done by the download table's ORDER BY on CraneID, not by a proxy model in the
    // view.
    EXPECT_TRUE(w.db.L3DownLoadTbl.orderBy().startsWith(QStringLiteral("CraneID DESC")));
    EXPECT_EQ(currentDownload(), 2);
    // The cursor stays on download 2, which is row 1 in the descending order as well.
    EXPECT_EQ(gridRow(), 1);

    // The sort outlives a refresh; stepping follows the sorted order.
    viewer->navigate(DatabaseViewer::nbFirst);
    // First follows the sorted order, so it goes to Q"7, which is download 3.
    EXPECT_EQ(currentDownload(), 3);
    EXPECT_EQ(columnTexts(2), (QStringList{"Q\"7", "B200", "A100"}));
    EXPECT_EQ(header->sortIndicatorSection(), 2);

    // The indicator column does not sort.
    viewer->sortGrid(0, Qt::AscendingOrder);
    EXPECT_EQ(columnTexts(2), (QStringList{"Q\"7", "B200", "A100"}));
    EXPECT_EQ(header->sortIndicatorSection(), 2);
}

TEST_F(ViewerTest, EventListSortsByAnyColumnOfTheSameDownload)
{
    open(dvtest::threeDownloads());
    w.db.L3DownLoadTbl.first();
    viewer->setDataViewIndex(1);
    viewer->DBGridDataSetRGClick();
    // Column 4 is PeakSpeed; the events of download 1 have 12.25, 3.00 and 7.50, so descending
    // gives Load 1, Load 3, Load 2.
    viewer->sortGrid(4, Qt::DescendingOrder);
    EXPECT_EQ(columnTexts(2), (QStringList{"Load 1", "Load 3", "Load 2"}));
    viewer->sortGrid(4, Qt::AscendingOrder);
    EXPECT_EQ(columnTexts(2), (QStringList{"Load 2", "Load 3", "Load 1"}));
    // Sorting events does not move the download cursor.
    EXPECT_EQ(currentDownload(), 1);
}

TEST_F(ViewerTest, UpdateDBGridShowsRowsWrittenSinceTheTableOpened)
{
    open(dvtest::threeDownloads());
    showLikeMainWindow();
    // Writes through a separate query on the same connection, outside the viewer's table object.
    QSqlQuery q(w.db.L3ADOConnection.db());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO DownloadReqTable (DownLoad, CraneID) VALUES (4, 'A100')")));
    viewer->UpdateDBGrid();
    // The refresh re-reads the table, so the row added after opening appears as download 4.
    EXPECT_EQ(columnTexts(1), (QStringList{"1", "2", "3", "4"}));
    // The grid's current row stays aligned with the table cursor after the reload.
    EXPECT_EQ(gridRow(), w.db.L3DownLoadTbl.recNo());
}

// Builds the viewer over a data module that failed to connect and expects every action to do
// nothing rather than throw.
TEST(ViewerClosedDatabase, RefreshWithNoDatabaseOpenShowsNothingAndDoesNotFail)
{
    dvtest::World w; // the settings name no file: the data module stays closed
    // Points the database path at a folder that does not exist, so `DataModuleCreate` leaves the
    // module unconnected.
    w.info.SetVariable(ivDATABASEPATH, w.dir + QStringLiteral("/nothing-here"));
    w.db.DataModuleCreate();
    ASSERT_FALSE(w.db.connected());
    QLabel unitLabel;
    QGroupBox viewBox;
    DatabaseViewer viewer(w.db, unitLabel, viewBox);
    // Both views, 0 and 1, must come up empty with a zero count.
    for (int view : {0, 1}) {
        viewer.setDataViewIndex(view);
        EXPECT_NO_THROW(viewer.DBGridDataSetRGClick());
        EXPECT_EQ(viewer.EventDBGrid->model()->rowCount(), 0);
        EXPECT_EQ(viewer.NumEvents->text(), QStringLiteral("0"));
        EXPECT_EQ(viewer.unitDescription(), QString());
    }
    EXPECT_NO_THROW(viewer.navigate(DatabaseViewer::nbNext));
    EXPECT_NO_THROW(viewer.UpdateDBGrid());
}

TEST_F(ViewerTest, SetNumEventsShowsTheGivenCount)
{
    open({});
    // The counter shows whatever text it is given, without checking that it is a number.
    viewer->setNumEvents(QStringLiteral("42"));
    EXPECT_EQ(viewer->NumEvents->text(), QStringLiteral("42"));
    // The count is always shown in bold.
    EXPECT_TRUE(viewer->NumEvents->font().bold());
}

} // namespace

} // namespace dv
