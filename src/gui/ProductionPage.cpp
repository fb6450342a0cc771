/*
 * Builds and drives the Production page. The constructor lays out two filter rows, plus a
 * read-only table and the chart in a vertical splitter. Changing a date alone does not query. Only
 * Show, a grouping change, a unit picked by the user or an accepted shift-starts edit calls
 * refresh. refresh builds a ProductionQuery from the controls, runs it only while the database is
 * connected, adds the totals, then fills the table model and redraws the chart from the same
 * rows_. printReport refreshes first, then hands that query and those rows to a ReportRunner.
 */
#include "gui/ProductionPage.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "db/ShiftRule.h"
#include "export/ProductionTable.h"
#include "gui/GuardedConnect.h"
#include "gui/ProductionChart.h"
#include "gui/ReportPreview.h"
#include "platform/Prompter.h"
#include "report/ReportRunner.h"
#include "settings/L3Registry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace dv {

namespace {

// First item of the unit box, stored without item data; index 0 means no unit filter in query()
// and loadUnits().
const QString kAllUnits = QStringLiteral("All units");
// Cells in columns 4..7 hold numbers and are right-aligned; cells after column 7 get their 'T'
// replaced by a space in showRows.
constexpr int kFirstNumberColumn = 4;
constexpr int kLastNumberColumn = 7;

QDateEdit *dateEdit(const QString &name, const QDate &day)
{
    auto *e = new QDateEdit(day);
    e->setObjectName(name);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    return e;
}

} // namespace

ProductionPage::ProductionPage(tInfo &info, TdmDataBase &db, Prompter &prompter, QWidget *parent)
    : QWidget(parent), info_(info), db_(db), prompter_(prompter), templateDir_(QCoreApplication::applicationDirPath())
{
    const QDate today = QDate::currentDate();
    // The default range is the last seven days, today included.
    FromDate = dateEdit(QStringLiteral("FromDate"), today.addDays(-6));
    ToDate = dateEdit(QStringLiteral("ToDate"), today);
    UnitCB = new QComboBox;
    UnitCB->setObjectName(QStringLiteral("UnitCB"));
    UnitCB->addItem(kAllUnits);
    UnitCB->setMinimumContentsLength(12);
    GroupCB = new QComboBox;
    GroupCB->setObjectName(QStringLiteral("GroupCB"));
    GroupCB->addItems({QStringLiteral("Day"), QStringLiteral("Shift")});
    ShiftStartsED = new QLineEdit;
    ShiftStartsED->setObjectName(QStringLiteral("ShiftStartsED"));
    ShiftStartsED->setToolTip(QStringLiteral("Start times of the day's shifts, HH:mm separated by commas"));
    ShowBTN = new QPushButton(QStringLiteral("&Show"));
    ShowBTN->setObjectName(QStringLiteral("ShowBTN"));
    PrintBTN = new QPushButton(QStringLiteral("&Print"));
    PrintBTN->setObjectName(QStringLiteral("PrintBTN"));
    PrintBTN->setToolTip(QStringLiteral("Print the production report of the table"));

    // Two rows, so the pickers keep their width in the window's usual size.
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("From")));
    bar->addWidget(FromDate);
    bar->addWidget(new QLabel(QStringLiteral("To")));
    bar->addWidget(ToDate);
    bar->addWidget(new QLabel(QStringLiteral("Unit")));
    bar->addWidget(UnitCB);
    bar->addWidget(new QLabel(QStringLiteral("Group by")));
    bar->addWidget(GroupCB);
    bar->addStretch();
    auto *bar2 = new QHBoxLayout;
    bar2->addWidget(new QLabel(QStringLiteral("Shift Starts")));
    bar2->addWidget(ShiftStartsED, 1);
    bar2->addStretch(1);
    bar2->addWidget(ShowBTN);
    bar2->addWidget(PrintBTN);

    model_ = new QStandardItemModel(this);
    model_->setHorizontalHeaderLabels(productionHeader());
    SummarySG = new QTableView;
    SummarySG->setObjectName(QStringLiteral("SummarySG"));
    SummarySG->setModel(model_);
    SummarySG->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SummarySG->setSelectionBehavior(QAbstractItemView::SelectRows);
    SummarySG->verticalHeader()->setVisible(false);
    SummarySG->verticalHeader()->setDefaultSectionSize(20);
    Chart = new ProductionChart;

    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(SummarySG);
    split->addWidget(Chart);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(bar2);
    layout->addWidget(split, 1);

    // Default display of a printed report; tests can assign their own function to showReport.
    showReport = [this](PreparedReport &r) { showReportPreview(r.report, prompter_, this); };

    guardedConnect(ShowBTN, &QPushButton::clicked, this, [this] { refresh(); });
    guardedConnect(PrintBTN, &QPushButton::clicked, this, [this] { printReport(); });
    guardedConnect(GroupCB, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    // activated fires only on a user's pick, so loadUnits setting the index in code never triggers
    // a refresh.
    guardedConnect(UnitCB, &QComboBox::activated, this, [this] { refresh(); });
    guardedConnect(ShiftStartsED, &QLineEdit::editingFinished, this, [this] { shiftStartsEdited(); });
}

void ProductionPage::enterPage()
{
    // The field is reset from the settings on every entry, dropping any text left unaccepted
    // there.
    ShiftStartsED->setText(info_.shiftStarts());
    loadUnits();
    refresh();
}

void ProductionPage::loadUnits()
{
    // The chosen serial is remembered by text; "All units" is remembered as an empty string.
    const QString current = UnitCB->currentIndex() > 0 ? UnitCB->currentText() : QString();
    QStringList units;
    if (db_.connected())
        units = db_.ProductionUnits();
    // Signals are blocked so clearing and refilling the box emits no index or text changes.
    UnitCB->blockSignals(true);
    UnitCB->clear();
    UnitCB->addItem(kAllUnits);
    for (const QString &u : units)
        UnitCB->addItem(u, u);
    // Restores the earlier serial if the database still lists it; otherwise, or when none was
    // chosen, the box falls back to "All units". at must be > 0 because index 0 carries no data.
    const int at = current.isEmpty() ? -1 : UnitCB->findData(current);
    UnitCB->setCurrentIndex(at > 0 ? at : 0);
    UnitCB->blockSignals(false);
}

void ProductionPage::shiftStartsEdited()
{
    const QString text = ShiftStartsED->text();
    QString why;
    const std::optional<ShiftRule> rule = ShiftRule::parse(text, &why);
    if (!rule) {
        // Rejected text: warn with the parser's reason, restore the stored value and keep the
        // table as it is.
        prompter_.show(MsgKind::Warning, QStringLiteral("Shift Starts: ") + why);
        ShiftStartsED->setText(info_.shiftStarts());
        return;
    }
    // Same rule as the one stored: the field shows the rule's own text, but there is nothing to
    // requery.
    if (rule->text() == info_.shiftStarts()) {
        ShiftStartsED->setText(rule->text());
        return;
    }
    // Stored before refresh because query() reads the shift starts from info_, not from the field.
    info_.setShiftStarts(rule->text());
    ShiftStartsED->setText(rule->text());
    refresh();
}

ProductionQuery ProductionPage::query() const
{
    ProductionQuery q;
    q.from = FromDate->date();
    q.to = ToDate->date();
    // The unit comes from the item data; an empty string asks for all units.
    q.unit = UnitCB->currentIndex() > 0 ? UnitCB->currentData().toString() : QString();
    // Index 1 is "Shift"; any other index groups by day.
    q.byShift = GroupCB->currentIndex() == 1;
    // A stored value that is no longer usable counts as one shift a day.
    q.shifts = ShiftRule::parse(info_.shiftStarts()).value_or(ShiftRule());
    return q;
}

void ProductionPage::refresh()
{
    // Cleared first, so with no connection both the table and the chart come out empty.
    rows_.clear();
    if (db_.connected())
        rows_ = withTotals(db_.ProductionSummary(query()));
    showRows();
    // The chart gets the pickers' dates, which decide whether its axis lists every day or only the
    // days with loads.
    Chart->showRows(rows_, FromDate->date(), ToDate->date());
}

void ProductionPage::printReport()
{
    // Dates changed without Show would otherwise print what the table does not show.
    refresh();
    // A runner is built per print, so a setTemplateDir call takes effect on the next print.
    ReportRunner runner(db_, prompter_, templateDir_);
    std::unique_ptr<PreparedReport> report = runner.ProductionReport(query(), rows_);
    // Nothing is shown when the runner returns no report or showReport has been cleared.
    if (report && showReport)
        showReport(*report);
}

void ProductionPage::showRows()
{
    model_->removeRows(0, model_->rowCount());
    for (const ProductionRow &r : rows_) {
        const QStringList cells = productionCells(r);
        QList<QStandardItem *> items;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            QString text = cells[c];
            // Columns past the last number column get their 'T' replaced by a space.
            if (c >= kLastNumberColumn + 1)
                text.replace(u'T', u' ');
            auto *item = new QStandardItem(text);
            if (c >= kFirstNumberColumn && c <= kLastNumberColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Rows other than detail rows, i.e. the totals, are drawn bold.
            if (r.kind != ProductionRow::Kind::Detail) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            items << item;
        }
        model_->appendRow(items);
    }
    SummarySG->resizeColumnsToContents();
}

} // namespace dv
