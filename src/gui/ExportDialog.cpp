/*
 * Builds the "Export Loads" dialog and runs the export from it. The constructor lays out three
 * scope buttons with a day range, a format box and a file name, then wires every control through
 * guardedConnect. ExportBtnClick checks the input, counts the rows to size a progress box, hands
 * scope(), format() and the path to a LoadExport, keeps the outcome in last_ and reports it
 * through the prompter. The format box index selects the extension and save filter from two
 * parallel tables, and the file name follows it. Tests swap in the save-file question, a progress
 * watcher and a rows-per-sheet value through the setters.
 */
#include "gui/ExportDialog.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "gui/GuardedConnect.h"
#include "platform/Documents.h"
#include "platform/Prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace dv {

namespace {

// Indexed by FormatCB's current index (0 CSV, 1 workbook); withExtension also scans every entry to
// strip a known ending.
const char *const kExtensions[] = {".csv", ".xlsx"};
// Same order as kExtensions, so one index picks both the extension and the save dialog's filter.
const char *const kFilters[] = {"CSV files (*.csv)", "Excel workbooks (*.xlsx)"};

// The default SaveFileAsk; setSaveFileAsk replaces it, so BrowseBtnClick calls ask_ and never this
// function directly.
QString platformSaveFile(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, proposed, filter);
}

} // namespace

ExportDialog::ExportDialog(TdmDataBase &db, dv::Prompter &prompter, std::optional<qint64> currentDownload,
                           QWidget *parent)
    : QDialog(parent), db_(db), prompter_(prompter), current_(currentDownload), ask_(&platformSaveFile)
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("Export Loads"));

    auto *which = new QGroupBox(QStringLiteral("Loads to export"));
    // The download number shows in the label only when one was passed in; without one the button
    // is also disabled on the next line.
    CurrentRB = new QRadioButton(current_ ? QStringLiteral("The current download (%1)").arg(*current_)
                                          : QStringLiteral("The current download"));
    CurrentRB->setObjectName(QStringLiteral("CurrentRB"));
    CurrentRB->setEnabled(current_.has_value());
    RangeRB = new QRadioButton(QStringLiteral("Events from"));
    RangeRB->setObjectName(QStringLiteral("RangeRB"));
    AllRB = new QRadioButton(QStringLiteral("Everything in the database"));
    AllRB->setObjectName(QStringLiteral("AllRB"));
    // Both ends of the range start at today, which is a valid one-day range because both days are
    // included.
    const QDate today = QDate::currentDate();
    FromDE = new QDateEdit(today);
    FromDE->setObjectName(QStringLiteral("FromDE"));
    ToDE = new QDateEdit(today);
    ToDE->setObjectName(QStringLiteral("ToDE"));
    // One display format and a calendar popup for both ends of the range.
    for (QDateEdit *e : {FromDE, ToDE}) {
        e->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        e->setCalendarPopup(true);
    }
    auto *range = new QHBoxLayout;
    range->addWidget(RangeRB);
    range->addWidget(FromDE);
    range->addWidget(new QLabel(QStringLiteral("to")));
    range->addWidget(ToDE);
    range->addWidget(new QLabel(QStringLiteral("(both days included)")));
    range->addStretch(1);
    // The group box owns this layout, so the choices sit inside the "Loads to export" frame.
    auto *choices = new QVBoxLayout(which);
    choices->addWidget(CurrentRB);
    choices->addLayout(range);
    choices->addWidget(AllRB);
    (current_ ? CurrentRB : AllRB)->setChecked(true);

    FormatCB = new QComboBox;
    FormatCB->setObjectName(QStringLiteral("FormatCB"));
    // Item order must match kExtensions and kFilters: index 0 is CSV, index 1 the workbook.
    FormatCB->addItems({QStringLiteral("CSV (comma-separated values)"), QStringLiteral("Excel workbook (.xlsx)")});
    FileNameED = new QLineEdit;
    FileNameED->setObjectName(QStringLiteral("FileNameED"));
    FileNameED->setMinimumWidth(320);
    BrowseBtn = new QPushButton(QStringLiteral("Browse…"));
    BrowseBtn->setObjectName(QStringLiteral("BrowseBtn"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(FileNameED, 1);
    fileRow->addWidget(BrowseBtn);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Format:"), FormatCB);
    form->addRow(QStringLiteral("File:"), fileRow);

    // Only Export and Cancel are added; both buttons are wired by hand below rather than through
    // the box's accepted and rejected signals.
    auto *buttons = new QDialogButtonBox;
    ExportBtn = buttons->addButton(QStringLiteral("Export"), QDialogButtonBox::AcceptRole);
    ExportBtn->setObjectName(QStringLiteral("ExportBtn"));
    ExportBtn->setDefault(true);
    QPushButton *close = buttons->addButton(QDialogButtonBox::Cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(which);
    layout->addLayout(form);
    layout->addWidget(buttons);

    const QString folder = dv::documentsLocation();
    // Proposes loads.csv in the documents folder, or in the home folder when no documents location
    // is known; the name is ".csv" because the format box starts at CSV.
    FileNameED->setText(QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(QStringLiteral("loads.csv")));

    for (QRadioButton *rb : {CurrentRB, RangeRB, AllRB})
        guardedConnect(rb, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    // A format change rewrites the extension already typed in the file name.
    guardedConnect(FormatCB, &QComboBox::currentIndexChanged, this, [this] { FormatCBChange(); });
    guardedConnect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
    guardedConnect(ExportBtn, &QPushButton::clicked, this, [this] { ExportBtnClick(); });
    guardedConnect(close, &QPushButton::clicked, this, [this] { reject(); });
    // Run once so the date boxes start disabled unless the range button is the checked one.
    updateEnabled();
}

void ExportDialog::updateEnabled()
{
    // The date boxes take input only while "Events from" is checked.
    FromDE->setEnabled(RangeRB->isChecked());
    ToDE->setEnabled(RangeRB->isChecked());
}

ExportScope ExportDialog::scope() const
{
    // current_ is tested as well, so a checked current button with no download behind it falls
    // through to the range or to everything.
    if (CurrentRB->isChecked() && current_)
        return ExportScope::ofDownload(*current_);
    if (RangeRB->isChecked())
        return ExportScope::ofDays(FromDE->date(), ToDE->date());
    return ExportScope::all();
}

ExportFormat ExportDialog::format() const
{
    // Any index other than 1 counts as CSV.
    return FormatCB->currentIndex() == 1 ? ExportFormat::Xlsx : ExportFormat::Csv;
}

// The file name follows the format: "loads.csv" becomes "loads.xlsx".
QString ExportDialog::withExtension(const QString &path) const
{
    // An empty name stays empty, so clearing the field and changing format does not yield a bare
    // ".csv".
    if (path.isEmpty())
        return path;
    // Example: with the workbook chosen, "loads.csv" ends in ".csv", which is cut by its four
    // characters and ".xlsx" appended; "report" matches no ending and becomes "report.xlsx";
    // "A.XLSX" matches without regard to case and is replaced.
    const QString wanted = QString::fromLatin1(kExtensions[FormatCB->currentIndex()]);
    for (const char *ext : kExtensions)
        if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive))
            return path.left(path.size() - qsizetype(std::char_traits<char>::length(ext))) + wanted;
    return path + wanted;
}

void ExportDialog::FormatCBChange() { FileNameED->setText(withExtension(FileNameED->text())); }

void ExportDialog::BrowseBtnClick()
{
    // The current name is the proposed path and the filter matches the chosen format; an empty
    // answer means cancel and leaves the field as it was.
    const QString chosen = ask_(this, QStringLiteral("Export Loads"), FileNameED->text(),
                                QString::fromLatin1(kFilters[FormatCB->currentIndex()]));
    if (!chosen.isEmpty())
        FileNameED->setText(withExtension(chosen));
}

void ExportDialog::ExportBtnClick()
{
    // Surrounding spaces are dropped before the path is tested and used.
    const QString path = FileNameED->text().trimmed();
    if (path.isEmpty()) {
        prompter_.show(MsgKind::Warning, QStringLiteral("Choose the file to export to."));
        return;
    }
    const ExportScope what = scope();
    // Only a date range can be reversed; equal days pass, giving that one day.
    if (what.kind == ExportScope::Kind::DateRange && what.from > what.to) {
        prompter_.show(MsgKind::Warning, QStringLiteral("The first day comes after the last day."));
        return;
    }

    // The exporter reads from the same database the rows are counted from below.
    LoadExport exporter(db_);
    exporter.setRowsPerSheet(rowsPerSheet_);
    // A 0..0 range shows a busy bar until the maximum is set from the row count.
    QProgressDialog progress(QStringLiteral("Exporting loads…"), QStringLiteral("Cancel"), 0, 0, this);
    progress.setObjectName(QStringLiteral("ExportProgress"));
    progress.setWindowTitle(QStringLiteral("Export Loads"));
    progress.setWindowModality(Qt::WindowModal);
    // The box appears only once the export has lasted half a second, so short exports do not flash
    // it.
    progress.setMinimumDuration(500);
    // With auto reset and auto close off, reaching the maximum leaves the box up; it is closed by
    // hand on each path out.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    // Called by the exporter with the rows done so far; the value is capped at the maximum, the
    // test watcher may act, and the answer is true until Cancel has been pressed.
    exporter.setProgress([this, &progress](qint64 rows) {
        progress.setValue(int(std::min<qint64>(rows, progress.maximum())));
        if (watcher_)
            watcher_(progress, rows);
        return !progress.wasCanceled();
    });

    try {
        // The total is counted first so the bar has a maximum; it is capped to int because the box
        // takes int, so 3,000,000,000 rows give a maximum of 2,147,483,647.
        const qint64 total = db_.ExportRows(what).count();
        progress.setMaximum(int(std::min<qint64>(total, std::numeric_limits<int>::max())));
        last_ = exporter.toFile(what, format(), path);
    } catch (const dv::EInOutError &e) {
        last_ = ExportResult{ExportResult::Status::Cancelled, 0};
        progress.close();
        prompter_.show(MsgKind::Error, e.message());
        return;
    }
    progress.close();
    // Only a written file goes on to the success message and closes the dialog; nothing-to-export
    // warns and cancelled returns silently, both leaving the dialog open.
    switch (last_.status) {
    case ExportResult::Status::NothingToExport:
        prompter_.show(MsgKind::Warning, LoadExport::nothingMessage(what));
        return;
    case ExportResult::Status::Cancelled:
        return;
    case ExportResult::Status::Written:
        break;
    }
    prompter_.show(MsgKind::Information,
                   QStringLiteral("%1 loads exported to %2").arg(last_.rows).arg(QDir::toNativeSeparators(path)));
    accept();
}

} // namespace dv
