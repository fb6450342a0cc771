/*
 * Walks a SELECT's rows in batches of batchSize_, 1000 when none is given. Without keys one
 * prepared statement is fetched from on each call; with keys the select becomes a subquery ordered
 * by them with a LIMIT, and after the first batch a second statement resumes past the last keys
 * seen. The caller's parameters take the first positions in both statements, and the remembered
 * keys take the positions after them.
 */
#include "db/ForwardCursor.h"

#include "core/Errors.h"
#include "db/SqlDialect.h"
#include "db/SqlValues.h"

namespace dv {

namespace {

// A trailing semicolon would break the text once it is wrapped as a subquery: "SELECT * FROM t ;;"
// becomes "SELECT * FROM t".
QString stripped(QString s)
{
    s = s.trimmed();
    while (s.endsWith(u';'))
        s = s.left(s.size() - 1).trimmed();
    return s;
}

} // namespace

ForwardCursor::ForwardCursor(const QSqlDatabase &db, const SqlDialect &dialect, const QString &select,
                             const QStringList &keys, const QVariantList &params, int batchSize)
    : params_(params), batchSize_(batchSize > 0 ? batchSize : 1000)
{
    const QString base = stripped(select);
    if (keys.isEmpty()) {
        first_ = dialect.prepareSelect(db, base);
    } else {
        QStringList quoted, marks;
        for (const QString &k : keys) {
            quoted << dialect.quoteIdent(k);
            marks << QStringLiteral("?");
        }
        const QString keyList = quoted.join(QStringLiteral(", "));
        const QString order = QStringLiteral(" ORDER BY ") + keyList + QStringLiteral(" LIMIT %1").arg(batchSize_);
        const QString source = QStringLiteral("SELECT * FROM (") + base + QStringLiteral(") AS walk");
        // One key gives "Id > ?"; several give a row comparison "(A, B) > (?, ?)" in the same
        // order as the ORDER BY, so with last keys A=5, B=9 the next batch starts at the first row
        // after (5, 9).
        const QString after = keys.size() == 1
            ? quoted.first() + QStringLiteral(" > ?")
            : u'(' + keyList + QStringLiteral(") > (") + marks.join(QStringLiteral(", ")) + u')';
        first_ = dialect.prepareSelect(db, source + order);
        after_ = dialect.prepareSelect(db, source + QStringLiteral(" WHERE ") + after + order);
    }
    columns_ = first_->columns();
    for (const QString &k : keys) {
        const int at = column(k);
        if (at < 0)
            throw EDatabaseError(QStringLiteral("Key column '") + k + QStringLiteral("' is not in the rows of: ")
                                 + base);
        keyColumns_ << at;
    }
    // Parameters are bound once here; only the key positions after them are rebound for each
    // batch.
    for (int i = 0; i < params_.size(); ++i) {
        first_->bind(i, params_[i]);
        if (after_)
            after_->bind(i, params_[i]);
    }
}

ForwardCursor::~ForwardCursor() = default;

QStringList ForwardCursor::columns() const { return columns_; }

int ForwardCursor::column(const QString &name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ForwardCursor::next()
{
    if (done_) {
        batch_.reset(int(columns_.size()));
        return false;
    }
    SelectStatement *stmt = first_.get();
    if (started_ && after_) {
        stmt = after_.get();
        for (int i = 0; i < last_.size(); ++i)
            stmt->bind(int(params_.size()) + i, last_[i]);
    }
    started_ = true;
    const int n = stmt->fetch(batch_, batchSize_);
    if (after_) {
        stmt->reset(); // nothing stays open between batches
        if (n > 0) {
            last_.clear();
            for (const int k : keyColumns_)
                last_ << batch_.value(n - 1, k);
        }
    }
    // A short batch ends the walk: with 1000 rows in all and a size of 1000, the first call gets
    // 1000 rows, the second gets 0 past the last key, sets done_ and answers false.
    if (n < batchSize_) {
        done_ = true;
        first_->reset();
    }
    return n > 0;
}

} // namespace dv
