#pragma once

#include "report/PreparedPage.h"
#include "report/ReportDataset.h"
#include "report/ReportTemplate.h"

#include <QDateTime>
#include <QHash>
#include <QVariantMap>
#include <functional>

class QPagedPaintDevice;

namespace dv {

// The band report engine. Load a template, hand it datasets by name and
// variables, then prepare (first pass: lays out every page to learn the page
// count) and print (second pass: lays out again and draws each page as it is
// finished, so no more than one page is held at a time).
class Report {
public:
    // Throws ETemplateError (naming the file) for a template that is not usable.
    void loadFromFile(const QString &fileName);
    const QString &fileName() const { return template_.fileName; }
    const ReportTemplate &reportTemplate() const { return template_; }

    // Adds the variable when the template does not declare it.
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const { return variables_.value(name); }

    // Not owned; must outlive the report's passes.
    void setDataset(const QString &name, ReportDataset *dataset);
    // The print date and time shown by [Date] and [Time]; now when not set.
    void setPrintTime(const QDateTime &when) { printTime_ = when; }

    // First pass. Checks every expression against the datasets and variables
    // (throws ETemplateError naming the file and the fault) and answers the
    // number of pages.
    int prepare();
    int totalPages() const { return totalPages_; }

    // Second pass: lays the pages out again and hands each to `sink`.
    void preparePages(const std::function<void(const PreparedPage &)> &sink);
    // Second pass onto a paged device (PDF writer, printer): sets the page
    // size, draws each page and starts the next.
    void print(QPagedPaintDevice &device);

private:
    friend class ReportLayout;
    void check() const;
    ReportTemplate template_;
    QVariantMap variables_;
    QHash<QString, ReportDataset *> datasets_;
    QDateTime printTime_;
    int totalPages_ = 0;
    bool prepared_ = false;
};

} // namespace dv
