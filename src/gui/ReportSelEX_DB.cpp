/*
 * Report selection dialog: date range, grouping and, for by-download reports, a navigator over
 * db_.L3DownLoadTbl whose current row fills read-only fields. The navigator buttons move the
 * dataset's cursor. The dataset's currentChanged and rowsChanged signals refresh the plant, date
 * and download fields. Each show re-centres the dialog and reloads the fields and the unit
 * description. Print builds a ReportChoice from the widgets, asks the ReportRunner for the report
 * of the chosen grouping and passes any result to showReport. Widget values are kept between
 * shows.
 */
#include "gui/ReportSelEX_DB.h"

#include "core/Format.h"
#include "db/L3Data.h"
#include "gui/GuardedConnect.h"
#include "gui/ReportPreview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace dv {

namespace {

QDateTimeEdit *datePicker(QWidget *parent, const char *name)
{
    auto *p = new QDateTimeEdit(QDateTime::currentDateTime(), parent);
    p->setObjectName(QString::fromLatin1(name));
    // The time part stays at creation time because the user can edit only the date, and choice()
    // passes it on in from and to.
    p->setDisplayFormat(QStringLiteral("dd/MM/yyyy")); // dates only; the time of day rides along unseen
    p->setCalendarPopup(true);
    return p;
}

QLineEdit *skyBlueEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Read-only and disabled: these fields only show the current download and are filled in code.
    e->setReadOnly(true);
    e->setEnabled(false);
    QPalette pal = e->palette();
    const QColor skyBlue(0xA6, 0xCA, 0xF0);
    pal.setColor(QPalette::Base, skyBlue);
    // The disabled group also gets the blue background and black text, which the disabled style
    // would otherwise grey out.
    pal.setColor(QPalette::Disabled, QPalette::Base, skyBlue);
    pal.setColor(QPalette::Disabled, QPalette::Text, Qt::black);
    e->setPalette(pal);
    return e;
}

QToolButton *navButton(QWidget *parent, const char *name, const char *text, const char *tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setToolTip(QString::fromLatin1(tip));
    return b;
}

} // namespace

// Frameless, so there is no title bar; the Close button is the visible way out.
TReportSelectEX::TReportSelectEX(TdmDataBase &db, Prompter &prompter, QString templateDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , db_(db)
    , prompter_(prompter)
    , runner_(db, prompter, std::move(templateDir))
{
    setObjectName(QStringLiteral("ReportSelectEX"));
    setWindowTitle(QStringLiteral("Select Report"));
    setModal(true);
    auto *outer = new QVBoxLayout(this);

    auto *range = new QGroupBox(QStringLiteral("Report Date Range From.."), this);
    auto *rl = new QHBoxLayout(range);
    FromDateTimePicker = datePicker(range, "FromDateTimePicker");
    ToDateTimePicker = datePicker(range, "ToDateTimePicker");
    NoDateRangeCB = new QCheckBox(QStringLiteral("No Date (All)"), range);
    NoDateRangeCB->setObjectName(QStringLiteral("NoDateRangeCB"));
    rl->addWidget(FromDateTimePicker);
    rl->addWidget(new QLabel(QStringLiteral("To Date:"), range));
    rl->addWidget(ToDateTimePicker);
    rl->addWidget(NoDateRangeCB);
    outer->addWidget(range);

    ReportGroupingRG = new QGroupBox(QStringLiteral("Select Report Grouping"), this);
    ReportGroupingRG->setObjectName(QStringLiteral("ReportGroupingRG"));
    auto *gl = new QVBoxLayout(ReportGroupingRG);
    ByDownloadRB = new QRadioButton(QStringLiteral("..by Equipment Download"), ReportGroupingRG);
    AllDataRB = new QRadioButton(QStringLiteral("..all Equipment Data"), ReportGroupingRG);
    // The button ids 0 and 1 are what groupingIndex returns. No button is checked at start, so it
    // returns -1 until the user picks one.
    grouping_ = new QButtonGroup(this);
    grouping_->addButton(ByDownloadRB, 0);
    grouping_->addButton(AllDataRB, 1);
    gl->addWidget(ByDownloadRB);
    gl->addWidget(AllDataRB);
    outer->addWidget(ReportGroupingRG);

    DBAdvGlowNavigator1 = new QWidget(this);
    DBAdvGlowNavigator1->setObjectName(QStringLiteral("DBAdvGlowNavigator1"));
    auto *nl = new QHBoxLayout(DBAdvGlowNavigator1);
    nl->setContentsMargins(0, 0, 0, 0);
    NavFirst = navButton(DBAdvGlowNavigator1, "NavFirst", "|<", "First");
    NavPrior = navButton(DBAdvGlowNavigator1, "NavPrior", "<", "Prior");
    NavNext = navButton(DBAdvGlowNavigator1, "NavNext", ">", "Next");
    NavLast = navButton(DBAdvGlowNavigator1, "NavLast", ">|", "Last");
    for (QToolButton *b : {NavFirst, NavPrior, NavNext, NavLast})
        nl->addWidget(b);
    nl->addStretch();
    outer->addWidget(DBAdvGlowNavigator1);

    SelectDownloadGB = new QGroupBox(QStringLiteral("Select Download"), this);
    SelectDownloadGB->setObjectName(QStringLiteral("SelectDownloadGB"));
    auto *dl = new QGridLayout(SelectDownloadGB);
    PlantIDEdit = skyBlueEdit(SelectDownloadGB, "PlantIDEdit");
    DownloadDateEdit = skyBlueEdit(SelectDownloadGB, "DownloadDateEdit");
    DownloadIDEdit = skyBlueEdit(SelectDownloadGB, "DownloadIDEdit");
    UnitDescriptionEdit = skyBlueEdit(SelectDownloadGB, "UnitDescriptionEdit");
    int row = 0;
    for (auto [label, edit] : {std::pair{"Plant ID", PlantIDEdit}, std::pair{"Download Date", DownloadDateEdit},
                               std::pair{"Download ID", DownloadIDEdit}, std::pair{"Unit Description", UnitDescriptionEdit}}) {
        dl->addWidget(new QLabel(QString::fromLatin1(label), SelectDownloadGB), row, 0);
        dl->addWidget(edit, row++, 1);
    }
    outer->addWidget(SelectDownloadGB);

    auto *buttons = new QHBoxLayout;
    PrintGB = new QPushButton(QStringLiteral("Print"), this);
    PrintGB->setObjectName(QStringLiteral("PrintGB"));
    ClosePrintGB = new QPushButton(QStringLiteral("Close"), this);
    ClosePrintGB->setObjectName(QStringLiteral("ClosePrintGB"));
    buttons->addStretch();
    buttons->addWidget(PrintGB);
    buttons->addWidget(ClosePrintGB);
    outer->addLayout(buttons);

    showReport = [this](PreparedReport &r) { showReportPreview(r.report, prompter_, this); };

    // idClicked fires only on a user's click, not when a button is checked in code.
    guardedConnect(grouping_, &QButtonGroup::idClicked, this, [this] { ReportGroupingRGClick(); });
    guardedConnect(NoDateRangeCB, &QCheckBox::clicked, this, [this] { NoDateRangeCBClick(); });
    // A reference into db_ taken once; the navigator lambdas capture it by reference, so the
    // database object must outlive the dialog.
    Dataset &downloads = db_.L3DownLoadTbl;
    guardedConnect(NavFirst, &QToolButton::clicked, this, [this, &downloads] {
        // Move the cursor first, then refresh the fields and look up the unit description for the
        // new plant.
        downloads.first();
        DBAdvGlowNavigator1Click();
    });
    guardedConnect(NavPrior, &QToolButton::clicked, this, [this, &downloads] {
        downloads.prior();
        DBAdvGlowNavigator1Click();
    });
    guardedConnect(NavNext, &QToolButton::clicked, this, [this, &downloads] {
        downloads.next();
        DBAdvGlowNavigator1Click();
    });
    guardedConnect(NavLast, &QToolButton::clicked, this, [this, &downloads] {
        downloads.last();
        DBAdvGlowNavigator1Click();
    });
    // Cursor moves or data changes made elsewhere refresh the plant, date and download fields; the
    // unit description is refreshed only by the navigator and on show.
    guardedConnect(&downloads, &Dataset::currentChanged, this, [this] { showDownload(); });
    guardedConnect(&downloads, &Dataset::rowsChanged, this, [this] { showDownload(); });
    guardedConnect(PrintGB, &QPushButton::clicked, this, [this] { PrintGBClick(); });
    guardedConnect(ClosePrintGB, &QPushButton::clicked, this, [this] { ClosePrintGBClick(); });
    // Applies the initial states once: the pickers are enabled by the unchecked box, and the
    // download widgets are hidden while no grouping is chosen.
    NoDateRangeCBClick();
    ReportGroupingRGClick();
}

int TReportSelectEX::groupingIndex() const { return grouping_->checkedId(); }

void TReportSelectEX::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the primary screen's available area each time the dialog shows, after the base
    // class has handled the event.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // showEvent runs from Qt's event dispatch, not through guardedConnect, so FormShow's
    // exceptions are caught and handed to reportHandlerException here.
    try {
        FormShow();
    } catch (...) {
        reportHandlerException();
    }
}

void TReportSelectEX::FormShow()
{
    ReportGroupingRGClick();
    showDownload();
    // Runs after showDownload because it reads the plant ID that showDownload just wrote.
    unitLookup();
}

void TReportSelectEX::ReportGroupingRGClick()
{
    // -1, no grouping chosen, hides the download widgets just like "all data".
    const bool byDownload = groupingIndex() == 0;
    SelectDownloadGB->setVisible(byDownload);
    DBAdvGlowNavigator1->setVisible(byDownload);
}

void TReportSelectEX::DBAdvGlowNavigator1Click()
{
    showDownload();
    unitLookup();
}

void TReportSelectEX::NoDateRangeCBClick()
{
    const bool all = NoDateRangeCB->isChecked();
    FromDateTimePicker->setEnabled(!all);
    ToDateTimePicker->setEnabled(!all);
}

void TReportSelectEX::showDownload()
{
    const Dataset &d = db_.L3DownLoadTbl;
    // A closed or empty dataset clears the fields.
    const bool row = d.active() && !d.isEmpty();
    PlantIDEdit->setText(row ? d.field(QStringLiteral("CraneID")).toString() : QString());
    const QVariant when = row ? d.field(QStringLiteral("DateTime")) : QVariant();
    // A DateTime value is formatted with FormatDateTime; any other value, including the empty one
    // of a missing row, goes through toString, which gives empty text for a missing row.
    DownloadDateEdit->setText(when.typeId() == QMetaType::QDateTime
                                  ? FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), when.toDateTime())
                                  : when.toString());
    DownloadIDEdit->setText(row ? d.field(QStringLiteral("DownLoad")).toString() : QString());
}

void TReportSelectEX::unitLookup()
{
    // The description is looked up by the plant ID shown; it is empty when the database is not
    // connected.
    UnitDescriptionEdit->setText(db_.connected() ? db_.ReportUnitLookup(PlantIDEdit->text()) : QString());
}

ReportChoice TReportSelectEX::choice() const
{
    ReportChoice c;
    // Download and plant come from the displayed fields, so the report covers the download on
    // screen; from and to are filled even when No Date is checked.
    c.grouping = groupingIndex();
    c.noDateRange = NoDateRangeCB->isChecked();
    c.from = FromDateTimePicker->dateTime();
    c.to = ToDateTimePicker->dateTime();
    c.downloadId = DownloadIDEdit->text();
    c.plantId = PlantIDEdit->text();
    return c;
}

void TReportSelectEX::present(std::unique_ptr<PreparedReport> report)
{
    // Nothing is shown when the runner returns no report or showReport has been cleared.
    if (report && showReport)
        showReport(*report);
}

void TReportSelectEX::PrintGBClick()
{
    // Any index other than 0, including -1 with no grouping chosen, prints the all-data report.
    if (groupingIndex() == 0)
        ReportByDownload();
    else
        ReportAllData();
}

void TReportSelectEX::ClosePrintGBClick() { close(); }

void TReportSelectEX::ReportByDownload() { present(runner_.ReportByDownload(choice())); }

void TReportSelectEX::ReportAllData() { present(runner_.ReportAllData(choice())); }

} // namespace dv
