/*
 * Walks a report statement through a ForwardCursor in batches of 500 rows. first opens a new
 * cursor and loads the first batch, next moves row_ within the batch and fetches another when it
 * runs out, and value reads the current row by column name. Columns named DateTime, FromDate or
 * ToDate, in any letter case, are converted with sqlvalues::fromDbDateTime.
 */
#include "db/ReportCursor.h"

#include "db/SqlValues.h"

namespace dv {

namespace {

// Batches of this many rows keep the walk's memory flat and small.
constexpr int kBatch = 500;

bool isDateColumn(const QString &name)
{
    return name.compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("FromDate"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("ToDate"), Qt::CaseInsensitive) == 0;
}

} // namespace

ReportCursor::ReportCursor(QSqlDatabase db, const SqlDialect &dialect, QString name, QString sql, QVariantList params)
    : db_(std::move(db)), dialect_(dialect), name_(std::move(name)), sql_(std::move(sql)), params_(std::move(params))
{
}

ReportCursor::~ReportCursor() = default;

void ReportCursor::fetch()
{
    row_ = 0;
    // An empty batch also counts as the end, so eof_ is set rather than row_ pointing at a row
    // that does not exist.
    eof_ = !cursor_->next() || cursor_->rows().rowCount() == 0;
}

void ReportCursor::first()
{
    cursor_.reset(); // ends the previous run before the next starts
    cursor_ = std::make_unique<ForwardCursor>(db_, dialect_, sql_, QStringList{}, params_, kBatch);
    dateColumns_.clear();
    for (const QString &c : cursor_->columns())
        dateColumns_ << isDateColumn(c);
    fetch();
}

void ReportCursor::next()
{
    if (eof_)
        return;
    if (++row_ >= cursor_->rows().rowCount())
        fetch();
}

QStringList ReportCursor::fieldNames()
{
    if (!cursor_)
        first();
    return cursor_->columns();
}

QVariant ReportCursor::value(const QString &name) const
{
    if (eof_ || !cursor_)
        return {};
    const int c = cursor_->column(name);
    if (c < 0)
        return {};
    const QVariant v = cursor_->rows().value(row_, c);
    return dateColumns_.value(c) ? sqlvalues::fromDbDateTime(v) : v;
}

} // namespace dv
