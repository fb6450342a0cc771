/*
 * Builds ready-to-print reports for three kinds: by download, all data, and production. Each
 * builder fills a PreparedReport with datasets and registers them with its report under the names
 * the templates use. load then reads the template, sets the variables and runs the first pass. The
 * PreparedReport keeps the datasets, which the report only borrows. An expected failure is shown
 * through the prompter, kept as the last notice, and answered with null.
 */
#include "report/ReportRunner.h"

#include "core/Format.h"
#include "db/L3Data.h"
#include "db/ReportQueries.h"
#include "platform/Prompter.h"
#include "report/ProductionDatasets.h"

#include <QDir>
#include <QFileInfo>

namespace dv {

namespace {

// noDateRange selects all dates; only the date part of the chosen times is used.
ReportDateRange rangeOf(const ReportChoice &c)
{
    ReportDateRange r;
    r.all = c.noDateRange;
    r.from = c.from.date();
    r.to = c.to.date();
    return r;
}

// One cursor may be registered under several names, and those names then share one dataset and its
// position.
CursorDataset *add(PreparedReport &r, std::unique_ptr<ReportCursor> cursor, const QStringList &names)
{
    r.datasets.push_back(std::make_unique<CursorDataset>(std::move(cursor)));
    CursorDataset *ds = r.datasets.back().get();
    for (const QString &n : names)
        r.report.setDataset(n, ds);
    return ds;
}

} // namespace

ReportRunner::ReportRunner(TdmDataBase &db, Prompter &prompter, QString templateDir)
    : db_(db), prompter_(prompter), templateDir_(std::move(templateDir))
{
}

void ReportRunner::notice(int kind, const QString &text)
{
    lastNotice_ = text;
    prompter_.show(MsgKind(kind), text);
}

QString ReportRunner::templatePath(const QString &name) const
{
    const QDir dir(templateDir_);
    // The template directory is tried first, then a shared templates folder beside it. If neither
    // holds the file, the result is an empty path.
    for (const QString &candidate :
         {dir.filePath(name), dir.filePath(QStringLiteral("../share/dorvanel/templates/") + name)})
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    return {};
}

std::unique_ptr<PreparedReport> ReportRunner::run(const ReportChoice &choice)
{
    // Grouping 0 reports a single download; any other value reports all data.
    return choice.grouping == 0 ? ReportByDownload(choice) : ReportAllData(choice);
}

std::unique_ptr<PreparedReport> ReportRunner::ReportByDownload(const ReportChoice &choice)
{
    lastNotice_.clear();
    bool ok = false;
    // A download id that is not a number gives no dataset, and so leads to the "no download"
    // notice.
    const int downLoad = choice.downloadId.trimmed().toInt(&ok);
    auto r = std::make_unique<PreparedReport>();
    CursorDataset *download = ok ? add(*r, db_.ReportDownloadQuery(downLoad), {QStringLiteral("DownLoadEventQueryDataSet")})
                                 : nullptr;
    if (download)
        download->first();
    if (!download || download->eof()) {
        notice(int(MsgKind::Information), QStringLiteral("There is no download to print."));
        return nullptr;
    }
    // The download's first row names the unit whose equipment rows are fetched.
    const QString craneId = download->value(QStringLiteral("CraneID")).toString();
    add(*r, db_.ReportEquipmentQuery(craneId),
        {QStringLiteral("EquipmentQueryDataSet"), QStringLiteral("EquipmentDataSet")});
    add(*r, db_.ReportEventsByDownload(downLoad, rangeOf(choice)), {QStringLiteral("EventQueryDataSet")});
    // The final 1 sets PrintDownloadDate; the all-data report passes 0.
    return finish(std::move(r), QString::fromLatin1(kByDownloadTemplate), choice, 1);
}

std::unique_ptr<PreparedReport> ReportRunner::ReportAllData(const ReportChoice &choice)
{
    lastNotice_.clear();
    // There is one notice per unregistered download. lastNotice_ is cleared afterwards, so these
    // never remain as the last notice.
    for (const ReportDownloadRow &d : db_.UnregisteredDownloads())
        notice(int(MsgKind::Information),
               QStringLiteral("Unit Serial Number ") + d.CraneID + QStringLiteral(" not Setup and Won't be printed!"));
    lastNotice_.clear();
    auto r = std::make_unique<PreparedReport>();
    add(*r, db_.ReportAllDownloadsQuery(), {QStringLiteral("DownLoadEventQueryDataSet")});
    add(*r, db_.ReportEquipmentQuery(choice.plantId),
        {QStringLiteral("EquipmentQueryDataSet"), QStringLiteral("EquipmentDataSet")});
    CursorDataset *events = add(*r, db_.ReportEventsAllData(rangeOf(choice)), {QStringLiteral("EventQueryDataSet")});
    events->first();
    // With no event rows there is nothing to print.
    if (events->eof()) {
        notice(int(MsgKind::Information), QStringLiteral("Please Setup Descriptions for Unit Serial Numbers"));
        return nullptr;
    }
    return finish(std::move(r), QString::fromLatin1(kAllDataTemplate), choice, 0);
}

std::unique_ptr<PreparedReport> ReportRunner::finish(std::unique_ptr<PreparedReport> r, const QString &templateName,
                                                     const ReportChoice &choice, int printDownloadDate)
{
    if (!templatePath(templateName).isEmpty()) { // else load() says so; no need to read the tables
        add(*r, db_.ReportDownloadTable(), {QStringLiteral("DownLoadDataSet")});
        add(*r, db_.ReportEventTable(), {QStringLiteral("EventDataSet")});
    }
    // Without a date range, both dates are passed as 0.0.
    const QVariantMap variables{
        {QStringLiteral("FromDate"), choice.noDateRange ? 0.0 : toDelphiDateTime(choice.from)},
        {QStringLiteral("ToDate"), choice.noDateRange ? 0.0 : toDelphiDateTime(choice.to)},
        {QStringLiteral("PrintDownloadDate"), printDownloadDate}};
    return load(*r, templateName, variables) ? std::move(r) : nullptr;
}

std::unique_ptr<PreparedReport> ReportRunner::ProductionReport(const ProductionQuery &query,
                                                               const std::vector<ProductionRow> &rows)
{
    lastNotice_.clear();
    const QString format = QStringLiteral("yyyy/MM/dd");
    if (rows.empty()) {
        notice(int(MsgKind::Information), QStringLiteral("There are no loads from ") + query.from.toString(format)
                                              + QStringLiteral(" to ") + query.to.toString(format)
                                              + QStringLiteral(" to print."));
        return nullptr;
    }
    auto r = std::make_unique<PreparedReport>();
    ProductionDatasets data = productionDatasets(rows);
    // The report gets raw pointers before ownership moves into computed. Moving a unique_ptr
    // leaves the object where it is, so the pointers stay valid.
    r->report.setDataset(QString::fromLatin1(ProductionDatasets::kRows), data.rows.get());
    r->report.setDataset(QString::fromLatin1(ProductionDatasets::kTotal), data.total.get());
    r->computed.push_back(std::move(data.rows));
    r->computed.push_back(std::move(data.total));
    // Both dates are taken at the start of their day.
    const QVariantMap variables{
        {QStringLiteral("FromDate"), toDelphiDateTime(query.from.startOfDay())},
        {QStringLiteral("ToDate"), toDelphiDateTime(query.to.startOfDay())},
        {QStringLiteral("GroupBy"), query.byShift ? QStringLiteral("shift") : QStringLiteral("day")},
        {QStringLiteral("ShiftStarts"), query.shifts.starts().join(QStringLiteral(", "))},
        {QStringLiteral("Unit"), query.unit}};
    return load(*r, QString::fromLatin1(kProductionTemplate), variables) ? std::move(r) : nullptr;
}

bool ReportRunner::load(PreparedReport &r, const QString &templateName, const QVariantMap &variables)
{
    const QString path = templatePath(templateName);
    if (path.isEmpty()) {
        // The message is split into lines with carriage returns.
        notice(int(MsgKind::Warning),
               QStringLiteral("Report Framework\r\"") + templateName + QStringLiteral("\"\rfile Not found!"));
        return false;
    }
    try {
        r.report.loadFromFile(path);
        // Variables go in after loading, because loading resets them to the template's own.
        for (auto v = variables.cbegin(); v != variables.cend(); ++v)
            r.report.setVariable(v.key(), v.value());
        r.report.prepare();
    } catch (const ETemplateError &e) {
        notice(int(MsgKind::Warning), e.message());
        return false;
    }
    return true;
}

} // namespace dv
