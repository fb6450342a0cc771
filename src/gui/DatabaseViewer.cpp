/*
 * Shows the data module's downloads or events in one table view, chosen by the "Data View" radio
 * group. DBGridDataSetRGClick does the rebuild: it picks the dataset and columns, points the
 * DatasetGridModel at them, links the dataset's currentChanged to followCursor, and restores the
 * sort indicator from the data module. Cursor and grid move together both ways: a new grid row
 * moves the dataset's cursor, and a cursor move selects the grid row. Impl's syncing flag stops
 * each direction from echoing the other, and settingSort marks indicator changes made by code, so
 * they are not taken as clicks.
 */
#include "gui/GuardedConnect.h"
#include "gui/DatabaseViewer.h"

#include "db/L3Data.h"
#include "gui/DatasetGridModel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace dv {

namespace {

// DownloadLBL always shows this caption and separator, followed by the unit description, which may
// be empty.
const QString kUnitCaption = QStringLiteral("Unit Description");
const QString kUnitSeparator = QStringLiteral(" : ");

// Column 0 has no field and is 20 pixels wide; sortSection and sortGrid never treat it as a sort
// column.
QVector<GridColumn> downloadColumns()
{
    return {
        {QString(), QString(), 20, false},
        {QStringLiteral("DownLoad"), QStringLiteral("DownLoad"), 70, false},
        {QStringLiteral("CraneID"), QStringLiteral("Plant ID"), 250, false},
        {QStringLiteral("DateTime"), QStringLiteral("DownloadDateTime"), 200, false},
    };
}

QVector<GridColumn> eventColumns()
{
    return {
        {QString(), QString(), 20, false},
        {QStringLiteral("DateTime"), QStringLiteral("DateTime"), 147, false},
        {QStringLiteral("ErrorStr"), QStringLiteral("ErrorStr"), 170, false},
        {QStringLiteral("SetLimit"), QStringLiteral("SetLimit"), 100, true},
        {QStringLiteral("PeakSpeed"), QStringLiteral("PeakSpeed"), 120, true},
    };
}

// Keeps the grid from repainting until the rebuild is over, whatever ends it.
class UpdateBracket {
public:
    // Updates are switched off on construction and back on in the destructor, so an exception
    // during a rebuild still re-enables painting.
    explicit UpdateBracket(QWidget *w) : w_(w) { w_->setUpdatesEnabled(false); }
    ~UpdateBracket() { w_->setUpdatesEnabled(true); }
    UpdateBracket(const UpdateBracket &) = delete;
    UpdateBracket &operator=(const UpdateBracket &) = delete;

private:
    QWidget *w_;
};

} // namespace

struct DatabaseViewer::Impl {
    explicit Impl(TdmDataBase &database) : db(database) {}
    TdmDataBase &db;
    DatasetGridModel *model = nullptr;
    QButtonGroup *viewGroup = nullptr;
    QString description;
    // The link from the current dataset's currentChanged to followCursor; each rebuild replaces
    // it, and the destructor cuts it.
    QMetaObject::Connection cursorLink;
    // The header pieces live in the main window's header once it places them.
    bool syncing = false;      // the grid is being moved to the cursor
    bool settingSort = false;  // the sort indicator is being set by code

    // Puts the grid's current row where the dataset's cursor is.
    void followCursor(QTableView *grid)
    {
        // syncing stays true for the whole call, so the currentRowChanged handler ignores the
        // selection made here instead of moving the cursor back.
        QScopedValueRollback guard(syncing, true);
        dv::Dataset *ds = model->dataset();
        // With no rows, or a cursor not on a row, nothing is selected.
        if (!ds || model->rowCount() == 0 || ds->recNo() < 0)
            return;
        // The current column is kept but never below 1: with no current index the column is -1 and
        // becomes 1, so the narrow column 0 never becomes current.
        const int col = qMax(1, grid->currentIndex().column());
        const QModelIndex idx = model->index(ds->recNo(), col);
        grid->selectionModel()->setCurrentIndex(
            idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->scrollTo(idx);
    }

    // The header section of the sort the data module keeps for a dataset; -1 for none.
    int sortSection(const dv::Dataset *ds, const QVector<GridColumn> &columns, Qt::SortOrder &order) const
    {
        order = Qt::AscendingOrder;
        if (!ds)
            return -1;
        const TdmDataBase::GridSort sort = db.CurrentSort(*ds);
        if (sort.field.isEmpty())
            return -1;
        order = sort.order;
        // The search starts at 1 because column 0 has no field; a sort on a field that is not
        // shown gives -1, which shows no indicator.
        for (int i = 1; i < columns.size(); ++i)
            if (columns.at(i).field == sort.field)
                return i;
        return -1;
    }
};

DatabaseViewer::DatabaseViewer(TdmDataBase &db, QLabel &unitLabel, QGroupBox &viewBox, QWidget *parent)
    : QWidget(parent), d(new Impl(db))
{
    DownloadLBL = &unitLabel;
    DownloadLBL->setText(kUnitCaption + kUnitSeparator);
    DownloadLBL->setObjectName(QStringLiteral("DownloadLBL"));

    DBGridDataSetRG = &viewBox;
    DBGridDataSetRG->setTitle(QStringLiteral("Data View"));
    DBGridDataSetRG->setObjectName(QStringLiteral("DBGridDataSetRG"));
    d->viewGroup = new QButtonGroup(DBGridDataSetRG);
    auto *rgLayout = new QVBoxLayout(DBGridDataSetRG);
    const QStringList views{QStringLiteral("DownLoads"), QStringLiteral("Event Data")};
    for (int i = 0; i < views.size(); ++i) {
        auto *b = new QRadioButton(views.at(i), DBGridDataSetRG);
        d->viewGroup->addButton(b, i);
        rgLayout->addWidget(b);
    }
    // Checking a button from code does not emit idClicked, so the grid stays without a source
    // until DBGridDataSetRGClick is called.
    d->viewGroup->button(0)->setChecked(true);
    guardedConnect(d->viewGroup, &QButtonGroup::idClicked, this, [this] { DBGridDataSetRGClick(); });

    auto *top = new QWidget(this);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);

    MainDBNav = new QWidget(top);
    MainDBNav->setObjectName(QStringLiteral("MainDBNav"));
    auto *navLayout = new QHBoxLayout(MainDBNav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(0);
    struct NavSpec { NavButton button; const char *name; const char *tip; QStyle::StandardPixmap icon; };
    const NavSpec navs[] = {
        {nbFirst, "First", "First record", QStyle::SP_MediaSkipBackward},
        {nbPrior, "Prior", "Prior record", QStyle::SP_MediaSeekBackward},
        {nbNext, "Next", "Next record", QStyle::SP_MediaSeekForward},
        {nbLast, "Last", "Last record", QStyle::SP_MediaSkipForward},
    };
    for (const NavSpec &n : navs) {
        auto *b = new QToolButton(MainDBNav);
        b->setObjectName(QString::fromLatin1(n.name));
        b->setText(QString::fromLatin1(n.name));
        b->setToolTip(QString::fromLatin1(n.tip));
        b->setIcon(style()->standardIcon(n.icon));
        const NavButton which = n.button;
        // Each button's lambda captures its own NavButton by value.
        guardedConnect(b, &QToolButton::clicked, this, [this, which] { navigate(which); });
        navLayout->addWidget(b);
    }
    topLayout->addWidget(MainDBNav);

    auto *info = new QWidget(top);
    auto *infoLayout = new QHBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(new QLabel(QStringLiteral("Number of logged data entries :"), info));
    NumEvents = new QLabel(QStringLiteral("0"), info);
    NumEvents->setObjectName(QStringLiteral("NumEvents"));
    QFont bold = NumEvents->font();
    bold.setBold(true);
    NumEvents->setFont(bold);
    infoLayout->addWidget(NumEvents);
    topLayout->addWidget(info);
    topLayout->addStretch(1);

    d->model = new DatasetGridModel(this);
    EventDBGrid = new QTableView(this);
    EventDBGrid->setObjectName(QStringLiteral("EventDBGrid"));
    EventDBGrid->setModel(d->model);
    EventDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EventDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    EventDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    EventDBGrid->verticalHeader()->hide();
    EventDBGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6 pixels.
    EventDBGrid->verticalHeader()->setDefaultSectionSize(EventDBGrid->fontMetrics().height() + 6);
    QHeaderView *header = EventDBGrid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Section -1 shows no indicator until a sort is known.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    // The indicator column is narrower than the style's default minimum.
    header->setMinimumSectionSize(16);
    guardedConnect(header, &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder order) {
                // Only a user's click sorts; indicator changes made by code come with settingSort
                // set.
                if (!d->settingSort)
                    sortGrid(section, order);
            });
    guardedConnect(EventDBGrid, &QTableView::clicked, this,
            [this](const QModelIndex &idx) { EventDBGridClickCell(idx.row() + 1, idx.column()); });
    guardedConnect(EventDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // The keyboard moves the cursor as a click does.
                dv::Dataset *ds = d->model->dataset();
                // Skips echoes of followCursor, invalid rows, inactive datasets, and rows the
                // cursor is already on.
                if (d->syncing || !current.isValid() || !ds || !ds->active()
                    || ds->recNo() == current.row())
                    return;
                ds->moveTo(current.row());
                // In the downloads view a new row can name another unit, so the label is
                // refreshed.
                if (dataViewIndex() == 0)
                    DownloadPlantIDQuery();
            });
    // The viewport is the connection's context, so the connection ends when the viewport is
    // destroyed.
    guardedConnect(&d->db, &TdmDataBase::EventDSUpdateData, EventDBGrid->viewport(),
            [this] { EventDBGrid->viewport()->update(); });

    DBCtrls1Panel = new QWidget(this);
    DBCtrls1Panel->setObjectName(QStringLiteral("DBCtrls1Panel"));

    auto *l = new QVBoxLayout(this);
    l->addWidget(top);
    l->addWidget(DBCtrls1Panel);
    l->addWidget(EventDBGrid, 1);
}

DatabaseViewer::~DatabaseViewer()
{
    // The grid's signals reach into d: let it go first.
    disconnect(d->cursorLink);
    delete EventDBGrid;
    delete d;
}

int DatabaseViewer::dataViewIndex() const { return d->viewGroup->checkedId(); }

void DatabaseViewer::setDataViewIndex(int index)
{
    // An unknown index is ignored; checking a button from code does not rebuild the grid.
    if (QAbstractButton *b = d->viewGroup->button(index))
        b->setChecked(true);
}

QString DatabaseViewer::unitDescription() const { return d->description; }

void DatabaseViewer::DownloadPlantIDQuery()
{
    QString description;
    dv::Dataset &downloads = d->db.L3DownLoadTbl;
    // A closed or empty download table gives an empty description, and the label shows only the
    // caption.
    if (downloads.active() && !downloads.isEmpty())
        description = d->db.UnitDescription(downloads.field(QStringLiteral("CraneID")));
    d->description = description;
    DownloadLBL->setText(kUnitCaption + kUnitSeparator + description);
}

bool DatabaseViewer::ListDownLoads()
{
    dv::Dataset &downloads = d->db.L3DownLoadTbl;
    if (!downloads.active() || downloads.isEmpty())
        return false;
    DownloadPlantIDQuery();
    // Lists the events of the current download by its DownLoad number; when this returns true, the
    // event view shows L3DownLoadEventQuery.
    d->db.ListDownloadEvents(downloads.field(QStringLiteral("DownLoad")).toLongLong());
    return true;
}

void DatabaseViewer::DBGridDataSetRGClick()
{
    DownloadPlantIDQuery();
    // The count is read again on every rebuild, and is 0 when nothing is connected.
    NumEvents->setText(QString::number(d->db.connected() ? d->db.EventCount() : 0));

    dv::Dataset *source = nullptr;
    QVector<GridColumn> columns;
    // Painting is held until this function returns, whichever way it ends.
    UpdateBracket bracket(EventDBGrid);
    if (dataViewIndex() == 1) {
        MainDBNav->hide();
        // The event view shows the current download's events when there is a download, and
        // otherwise the whole event table; the navigator is hidden.
        source = ListDownLoads() ? &d->db.L3DownLoadEventQuery : &d->db.L3EventTbl;
        columns = eventColumns();
    } else {
        source = &d->db.L3DownLoadTbl;
        DownloadPlantIDQuery();
        MainDBNav->show();
        columns = downloadColumns();
    }

    {
        // Changing the source can move the selection; syncing keeps that from moving the dataset's
        // cursor.
        QScopedValueRollback guard(d->syncing, true);
        d->model->setSource(source, columns);
    }
    for (int i = 0; i < columns.size(); ++i)
        EventDBGrid->setColumnWidth(i, columns.at(i).width);

    // The old link is dropped, so only the new source's cursor moves drive the grid.
    disconnect(d->cursorLink);
    d->cursorLink = guardedConnect(source, &dv::Dataset::currentChanged, this,
                            [this] { d->followCursor(EventDBGrid); });

    // The database keeps a sort a header click gave; show it again.
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    // The indicator follows the sort the data module keeps for this dataset; it is -1 when there
    // is none or its field is not among these columns.
    const int sortSection = d->sortSection(source, columns, sortOrder);
    {
        QScopedValueRollback guard(d->settingSort, true);
        EventDBGrid->horizontalHeader()->setSortIndicator(sortSection, sortOrder);
    }
    // The rebuild ends with the grid row placed on the dataset's cursor.
    d->followCursor(EventDBGrid);
}

void DatabaseViewer::MainDBNavClick(int)
{
    // Acts only while the model shows the download table.
    if (d->model->dataset() != &d->db.L3DownLoadTbl)
        return;
    ListDownLoads();
    // After a move the current download's events are listed again, the grid is rebuilt, and the
    // label is refreshed.
    DBGridDataSetRGClick();
    DownloadPlantIDQuery();
}

void DatabaseViewer::navigate(NavButton button)
{
    dv::Dataset *ds = d->model->dataset();
    if (ds && ds->active()) {
        switch (button) {
        case nbFirst: ds->first(); break;
        case nbPrior: ds->prior(); break;
        case nbNext: ds->next(); break;
        case nbLast: ds->last(); break;
        }
    }
    // Called even when the dataset is inactive; it returns at once unless downloads are shown.
    MainDBNavClick(button);
}

void DatabaseViewer::EventDBGridClickCell(int ARow, int)
{
    // Only the downloads view reacts, and rows count from 1.
    if (dataViewIndex() != 0 || ARow < 1)
        return;
    dv::Dataset *ds = d->model->dataset();
    const int row = ARow - 1;
    if (!ds || !ds->active() || row >= d->model->rowCount() || d->model->columnCount() < 2)
        return;
    // Locates by the text shown in column 1: "42" parses and is looked up as the integer 42, and
    // any other text is looked up as text.
    const QString shown = d->model->data(d->model->index(row, 1)).toString();
    bool isNumber = false;
    const qlonglong number = shown.toLongLong(&isNumber);
    ds->locate(d->model->columns().at(1).field, isNumber ? QVariant(number) : QVariant(shown));
    DownloadPlantIDQuery();
}

void DatabaseViewer::sortGrid(int column, Qt::SortOrder order)
{
    dv::Dataset *ds = d->model->dataset();
    const QVector<GridColumn> columns = d->model->columns();
    bool sorted = false;
    // A click on column 0, an out-of-range column or an inactive dataset sorts nothing, but the
    // indicator below is still reset.
    if (ds && ds->active() && column > 0 && column < columns.size()) {
        UpdateBracket bracket(EventDBGrid);
        {
            QScopedValueRollback guard(d->syncing, true);
            // syncing is held while the data module sorts, so cursor moves made during the sort do
            // not come back through the grid.
            sorted = d->db.SortGrid(*ds, columns.at(column).field, order);
        }
        if (sorted)
            d->model->reload();
    }
    // The indicator shows the sort the data is in, also when nothing sorted.
    Qt::SortOrder shownOrder = Qt::AscendingOrder;
    // When nothing sorted, e.g. after a click on column 0, this puts back the indicator of the
    // sort the data module still keeps.
    const int section = d->sortSection(ds, columns, shownOrder);
    {
        QScopedValueRollback guard(d->settingSort, true);
        EventDBGrid->horizontalHeader()->setSortIndicator(section, shownOrder);
    }
    // The grid row is moved to the cursor only after a sort that took place.
    if (sorted)
        d->followCursor(EventDBGrid);
}

void DatabaseViewer::UpdateDBGrid()
{
    dv::Dataset *ds = d->model->dataset();
    if (!ds)
        return;
    // An inactive dataset is not refreshed, but the model is still reloaded and the row placed on
    // the cursor.
    if (ds->active())
        ds->refresh();
    d->model->reload();
    d->followCursor(EventDBGrid);
}

void DatabaseViewer::setNumEvents(const QString &text) { NumEvents->setText(text); }

} // namespace dv
