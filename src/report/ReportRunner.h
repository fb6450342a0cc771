#pragma once

#include "db/ProductionSummary.h"
#include "report/CursorDataset.h"
#include "report/Report.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace dv {

class Prompter;
class TdmDataBase;

// The choices of the report selection form.
struct ReportChoice {
    int grouping = -1;        // 0: by download; anything else: all data
    bool noDateRange = false; // "No Date (All)"
    QDateTime from;           // the pickers; the queries use their dates
    QDateTime to;
    QString downloadId;       // "Download ID" of the current download
    QString plantId;          // "Plant ID" of the current download
};

// A loaded and prepared (first pass done) report with the datasets it walks.
struct PreparedReport {
    std::vector<std::unique_ptr<CursorDataset>> datasets;
    std::vector<std::unique_ptr<ReportDataset>> computed; // figures worked out before printing
    Report report;
};

// Fills the report queries, loads the template from the template folder,
// sets the variables and prepares the report. Every reason not to print is
// said through the prompter and answers null. Widget-free: the selection
// form shows the result in the preview, the CLI writes it to a PDF.
class ReportRunner {
public:
    static constexpr const char *kByDownloadTemplate = "Excavator Event Dwnl_Report.fr3";
    static constexpr const char *kAllDataTemplate = "Excavator Event All_Report.fr3";
    static constexpr const char *kProductionTemplate = "Excavator Production Report.fr3";

    ReportRunner(TdmDataBase &db, Prompter &prompter, QString templateDir);

    // Print: grouping 0 runs the by-download report, anything else the all-data one.
    std::unique_ptr<PreparedReport> run(const ReportChoice &choice);
    std::unique_ptr<PreparedReport> ReportByDownload(const ReportChoice &choice);
    std::unique_ptr<PreparedReport> ReportAllData(const ReportChoice &choice);
    // The production report of `rows`, the summary `query` asked for with its
    // totals (withTotals): a group per unit with its total, the grand total,
    // and the query's range, unit, grouping and shift starts in the header.
    std::unique_ptr<PreparedReport> ProductionReport(const ProductionQuery &query,
                                                     const std::vector<ProductionRow> &rows);

    // Where a template is looked for: the template folder, then the installed
    // share folder beside it. Empty when it is in neither.
    QString templatePath(const QString &name) const;
    // Why the last run printed nothing (the last box's text), for the CLI.
    const QString &lastNotice() const { return lastNotice_; }

private:
    std::unique_ptr<PreparedReport> finish(std::unique_ptr<PreparedReport> r, const QString &templateName,
                                           const ReportChoice &choice, int printDownloadDate);
    // Loads the template, sets the variables and prepares the report; false
    // (after the box) when the template is missing or not usable.
    bool load(PreparedReport &r, const QString &templateName, const QVariantMap &variables);
    void notice(int kind, const QString &text);
    TdmDataBase &db_;
    Prompter &prompter_;
    QString templateDir_;
    QString lastNotice_;
};

} // namespace dv
