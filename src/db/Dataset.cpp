/*
 * Presents one table or one SQL query as a cursor over rows, read lazily in windows of kWindow
 * rows, with the SQL rewritten for the engine by a SqlDialect. setConnection, and setTableName or
 * setSql, must come before open. open learns the columns and which of them hold date/time values,
 * builds the select list and puts the cursor on the first row. Navigation only moves an index and
 * the bof/eof flags; valueAt and field fetch the window holding that index on demand. Table
 * datasets can be changed: append or edit fills a field buffer, post writes it in one statement
 * and reseats the cursor, and every write drops the cached count and window.
 */
#include "db/Dataset.h"

#include "core/Errors.h"
#include "db/ForwardCursor.h"
#include "db/JetSql.h"
#include "db/SqlDialect.h"
#include "db/SqlValues.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>

#include <algorithm>

namespace dv {

namespace {

// Rows fetched per window; the window is placed so that moving a little
// backwards does not refetch.
constexpr int kWindow = 256;
// Example: a jump to row 300 loads rows 236 to 491, so stepping back up to 64 rows stays inside
// the window.
constexpr int kBehind = 64;

// The text is later wrapped as a subquery or given a LIMIT, which a trailing semicolon would
// break; "SELECT 1 ; ;" becomes "SELECT 1".
QString stripTrailingSemicolons(QString s)
{
    s = s.trimmed();
    while (s.endsWith(u';'))
        s = s.left(s.size() - 1).trimmed();
    return s;
}

// Only the first word decides, with an opening parenthesis treated as a separator, so "(SELECT
// ..." counts as returning rows while UPDATE or DELETE do not.
bool returnsRows(const QString &sql)
{
    const QString head = sql.trimmed().section(QRegularExpression(QStringLiteral("\\s|\\(")), 0, 0, QString::SectionSkipEmpty);
    return head.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0
        || head.compare(QLatin1String("with"), Qt::CaseInsensitive) == 0
        || head.compare(QLatin1String("values"), Qt::CaseInsensitive) == 0;
}

} // namespace

struct Dataset::Impl {
    QSqlDatabase db;
    const SqlDialect *dialect = nullptr;
    QString table;
    QString sql;       // Jet text as given
    QString engineSql; // rewritten, without trailing semicolons
    QHash<QString, QVariant> params;
    QStringList declared;
    QString orderBy;

    bool active = false;
    State state = State::Inactive;
    QStringList columns;
    QHash<QString, int> columnIndex; // lower-case name -> first column of that name
    QVector<bool> dateColumn;
    // The column list a read names (the table's columns, dates as stored
    // text), and for a query the outer SELECT over it; empty: every column as it comes.
    QString selectList;

    // -1 until recordCount asks the engine; it is mutable so const readers can fill the cache.
    mutable int count = -1;
    int cur = -1;
    bool bof = true;
    bool eof = true;

    // winKeys holds the row key of each window row and is filled only for tables; edit, remove and
    // the onward read take keys from it.
    mutable int winStart = -1;
    mutable QVector<QVector<QVariant>> win;
    mutable QVector<qint64> winKeys;

    QStringList bufOrder; // fields set in Insert/Edit state, in order
    QHash<QString, QVariant> buf;
    // The key of the row edit() began on, so post updates that row even after the window has been
    // reloaded.
    qint64 editKey = -1;

    // Forgets the cached row count and row window, so the next read asks the engine.
    void dropCache()
    {
        count = -1;
        winStart = -1;
        win.clear();
        winKeys.clear();
    }

    // The engine's own text is preferred over Qt's wrapper message; the context is normally the
    // dataset name.
    [[noreturn]] void fail(const QString &context, const QSqlError &e) const
    {
        QString msg = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        throw EDatabaseError(context + QStringLiteral(": ") + msg);
    }

    void prepare(QSqlQuery &q, const QString &text, const QString &context) const
    {
        q.setForwardOnly(true);
        if (!q.prepare(text))
            fail(context, q.lastError());
    }

    // Binds every named parameter the text mentions; one never given to setParam is bound as null
    // rather than refused.
    void bindParams(QSqlQuery &q, const QString &text) const
    {
        for (const QString &p : JetSql::parameters(text)) {
            const auto it = params.constFind(p.toLower());
            q.bindValue(u':' + p, it == params.constEnd() ? QVariant() : sqlvalues::toDb(*it));
        }
    }

    // The key always comes last as a tie-breaker, so rows with equal sort values keep one fixed
    // order and row positions stay stable between windows. Example: orderBy "Name" gives "Name, "
    // followed by the key.
    QString tableOrder() const
    {
        return orderBy.trimmed().isEmpty() ? key() : orderBy + QStringLiteral(", ") + key();
    }

    // The engine's identity of a row of the table.
    QString key() const { return dialect->rowKey(table); }
    QString quoteIdent(const QString &name) const { return dialect->quoteIdent(name); }

    // Values of the query's named parameters, in the order the text first names them.
    QVariantList paramValues(const QString &text) const
    {
        // Lookups match setParam, which stores names in lower case; the values come out in the
        // order ForwardCursor binds them.
        QVariantList out;
        for (const QString &p : JetSql::parameters(text))
            out << params.value(p.toLower());
        return out;
    }

    QString rowSource() const
    {
        // Query rows, sorted in the database when an order is set.
        if (!selectList.isEmpty()) {
            const QString text = QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM (") + engineSql
                + QStringLiteral(") AS dv_rows");
            return orderBy.trimmed().isEmpty() ? text : text + QStringLiteral(" ORDER BY ") + orderBy;
        }
        if (orderBy.trimmed().isEmpty())
            return engineSql;
        return QStringLiteral("SELECT * FROM (") + engineSql + QStringLiteral(") AS dv_rows ORDER BY ") + orderBy;
    }

    // -1 for an unknown name; names match case-insensitively through the lower-case index.
    int rowIndex(const QString &name) const
    {
        return columnIndex.value(name.toLower(), -1);
    }
};

Dataset::Dataset(Kind kind, QString name, QObject *parent)
    : QObject(parent), kind_(kind), name_(std::move(name)), d(std::make_unique<Impl>())
{
}

Dataset::~Dataset() = default;

void Dataset::setTableName(const QString &table) { d->table = table; }
QString Dataset::tableName() const { return d->table; }
void Dataset::setSql(const QString &jetSql) { d->sql = jetSql; }
QString Dataset::sql() const { return d->sql; }
QString Dataset::engineSql() const { return d->engineSql; }

// A leading colon is dropped and the name lower-cased, so ":From" and "from" set the same
// parameter.
void Dataset::setParam(const QString &name, const QVariant &value)
{
    QString n = name.startsWith(u':') ? name.mid(1) : name;
    d->params.insert(n.toLower(), value);
}

void Dataset::setDeclaredFields(const QStringList &fields) { d->declared = fields; }
const QStringList &Dataset::declaredFields() const { return d->declared; }

// Setting the same order again does nothing. A new order on an open dataset refreshes it, which
// keeps the row number but not necessarily the row.
void Dataset::setOrderBy(const QString &orderBy)
{
    if (d->orderBy == orderBy)
        return;
    d->orderBy = orderBy;
    if (d->active)
        refresh();
}

QString Dataset::orderBy() const { return d->orderBy; }

// The dialect is held by address, so it must stay alive for as long as the dataset uses it.
void Dataset::setConnection(const QSqlDatabase &db, const SqlDialect &dialect)
{
    d->db = db;
    d->dialect = &dialect;
}

void Dataset::open()
{
    if (d->active)
        return;
    if (!d->db.isValid() || !d->db.isOpen() || !d->dialect)
        throw EDatabaseError(name_ + QStringLiteral(": the database connection is not open"));

    QStringList cols;
    QVector<bool> dates;
    QStringList selected;
    // An engine that keeps dates as its own type gives them back as the
    // stored text here; one that keeps the text needs no list.
    const bool datesAsText = d->dialect->dateTimeText(QStringLiteral("v")) != QLatin1String("v");
    // Query columns bearing this name are left out of the field list; when it is empty, nothing is
    // skipped.
    const QString hidden = d->dialect->hiddenColumn();
    if (kind_ == Kind::Table) {
        if (d->table.isEmpty())
            throw EDatabaseError(name_ + QStringLiteral(": no table name"));
        QSqlQuery q(d->db);
        // Each result row gives a column's name and declared type for the bound table; a type
        // containing DATE or TIME marks a date column.
        d->prepare(q, d->dialect->tableColumnsQuery(), name_);
        q.addBindValue(d->table);
        if (!q.exec())
            d->fail(name_, q.lastError());
        while (q.next()) {
            const QString name = q.value(0).toString();
            const QString type = q.value(1).toString().toUpper();
            const bool date = type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME"));
            cols << d->dialect->columnLabel(name);
            dates << date;
            const QString column = sqlvalues::quoteIdent(name);
            // Date columns are selected through dateTimeText under their own name, so the row read
            // back keeps the column order of cols.
            selected << (date && datesAsText ? d->dialect->dateTimeText(column) + QStringLiteral(" AS ") + column
                                             : column);
        }
        // No columns at all means the table does not exist.
        if (cols.isEmpty())
            throw EDatabaseError(name_ + QStringLiteral(": Table '") + d->table + QStringLiteral("' not found"));
        // Every declared field must be a column of the table, compared case-insensitively; the
        // first one missing aborts open and leaves the dataset closed.
        for (const QString &f : d->declared) {
            const bool found = std::any_of(cols.cbegin(), cols.cend(), [&](const QString &c) {
                return c.compare(f, Qt::CaseInsensitive) == 0;
            });
            if (!found)
                throw EDatabaseError(name_ + QStringLiteral(": Field '") + f + QStringLiteral("' not found in table '")
                                     + d->table + u'\'');
        }
    } else {
        if (d->sql.trimmed().isEmpty())
            throw EDatabaseError(name_ + QStringLiteral(": no SQL text"));
        d->engineSql = stripTrailingSemicolons(d->dialect->fromJet(d->sql));
        if (!returnsRows(d->engineSql)) {
            // A statement without rows: run it, and stay open on an empty result.
            execSql();
        } else {
            // Column names and which of them hold date/time text: a column is
            // read as date/time when some table declares a column of its name so.
            QSet<QString> dateNames;
            {
                QSqlQuery t(d->db);
                t.setForwardOnly(true);
                // If listing the columns fails, the error is ignored and the query simply has no
                // date columns.
                if (t.exec(d->dialect->allColumnsQuery())) {
                    while (t.next()) {
                        const QString type = t.value(1).toString().toUpper();
                        if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
                            dateNames.insert(t.value(0).toString().toLower());
                    }
                }
            }
            QSqlQuery q(d->db);
            // LIMIT 0 runs the query only to learn its column names, reading no row.
            const QString probe =
                QStringLiteral("SELECT * FROM (") + d->engineSql + QStringLiteral(") AS dv_rows LIMIT 0");
            d->prepare(q, probe, name_);
            d->bindParams(q, probe);
            if (!q.exec())
                d->fail(name_, q.lastError());
            const QSqlRecord rec = q.record();
            QSet<QString> seen;
            bool unique = true;
            for (int i = 0; i < rec.count(); ++i) {
                const QString name = rec.fieldName(i);
                if (!hidden.isEmpty() && name == hidden)
                    continue;
                const bool date = dateNames.contains(name.toLower());
                // unique becomes false at the first repeated name; the test is case-sensitive,
                // since seen holds names as given.
                unique = unique && !seen.contains(name);
                seen.insert(name);
                cols << d->dialect->columnLabel(name, d->engineSql);
                dates << date;
                const QString column = sqlvalues::quoteIdent(name);
                selected << (date && datesAsText ? d->dialect->dateTimeText(column) + QStringLiteral(" AS ") + column
                                                 : column);
            }
            // Columns of one name cannot be named apart: such a query is read as it comes.
            if (!unique || (!datesAsText && hidden.isEmpty()))
                selected.clear();
        }
    }

    d->columns = cols;
    d->dateColumn = dates;
    // An empty list makes rowSource read the query as written.
    d->selectList = selected.join(QStringLiteral(", "));
    d->columnIndex.clear();
    // The index is filled from the last column back, so for a repeated name the first column wins:
    // columns A, B, a give index 0 for "a".
    for (int i = cols.size() - 1; i >= 0; --i)
        d->columnIndex.insert(cols[i].toLower(), i);
    d->active = true;
    d->state = State::Browse;
    // The cache is dropped before first(), so recordCount asks the engine about the new source.
    d->dropCache();
    d->cur = -1;
    first();
    Q_EMIT rowsChanged();
}

void Dataset::close()
{
    if (!d->active)
        return;
    d->active = false;
    d->state = State::Inactive;
    d->dropCache();
    d->cur = -1;
    d->bof = d->eof = true;
    d->buf.clear();
    d->bufOrder.clear();
    Q_EMIT rowsChanged();
}

bool Dataset::active() const { return d->active; }
Dataset::State Dataset::state() const { return d->state; }

int Dataset::recordCount() const
{
    if (!d->active)
        return 0;
    if (d->count >= 0)
        return d->count;
    // A statement that returns no rows is never counted, so an open query of that kind stays
    // empty.
    if (kind_ == Kind::Query && !returnsRows(d->engineSql)) {
        d->count = 0;
        return 0;
    }
    QSqlQuery q(d->db);
    // The count is cached until dropCache, so rows written elsewhere are not seen until refresh.
    const QString text = kind_ == Kind::Table
        ? QStringLiteral("SELECT count(*) FROM ") + d->quoteIdent(d->table)
        : QStringLiteral("SELECT count(*) FROM (") + d->engineSql + QStringLiteral(") AS dv_rows");
    d->prepare(q, text, name_);
    d->bindParams(q, text);
    if (!q.exec() || !q.next())
        d->fail(name_, q.lastError());
    d->count = q.value(0).toInt();
    return d->count;
}

int Dataset::recNo() const { return d->cur; }

// bof is always set here; eof is set only when there are no rows, in which case cur is -1.
void Dataset::first()
{
    const int n = recordCount();
    d->cur = n > 0 ? 0 : -1;
    d->bof = true;
    d->eof = n == 0;
    Q_EMIT currentChanged();
}

// On an empty dataset, cur becomes -1 and both flags are set.
void Dataset::last()
{
    const int n = recordCount();
    d->cur = n - 1;
    d->eof = true;
    d->bof = n == 0;
    Q_EMIT currentChanged();
}

// At the last row the cursor stays put and only eof is set, with no currentChanged, so a loop on
// eof ends after the last row has been read.
void Dataset::next()
{
    const int n = recordCount();
    if (d->cur < n - 1) {
        ++d->cur;
        d->bof = false;
        d->eof = false;
        Q_EMIT currentChanged();
    } else {
        d->eof = true;
    }
}

void Dataset::prior()
{
    if (d->cur > 0) {
        --d->cur;
        d->bof = false;
        d->eof = false;
        Q_EMIT currentChanged();
    } else {
        d->bof = true;
    }
}

bool Dataset::bof() const { return !d->active || d->bof; }
bool Dataset::eof() const { return !d->active || d->eof; }

// Out-of-range rows are clamped: with 10 rows, moveTo(25) lands on 9 and moveTo(-3) on 0.
void Dataset::moveTo(int row)
{
    const int n = recordCount();
    if (n == 0) {
        d->cur = -1;
        d->bof = d->eof = true;
    } else {
        d->cur = std::clamp(row, 0, n - 1);
        d->bof = d->eof = false;
    }
    Q_EMIT currentChanged();
}

// Loads the window of rows holding `row` (0-based); false when out of range.
bool Dataset::loadWindow(int row) const
{
    const Kind kind = kind_;
    if (row < 0)
        return false;
    // A row already in the window costs no query.
    if (d->winStart >= 0 && row >= d->winStart && row < d->winStart + d->win.size())
        return true;
    // Reading on from the end of the window of a table in key order (a walk
    // with next()) starts after the last key read: the cost of a window stays
    // the same however deep the walk is, where an OFFSET re-reads every row before it.
    const bool onward = kind == Dataset::Kind::Table && d->orderBy.trimmed().isEmpty() && !d->winKeys.isEmpty()
        && row == d->winStart + d->win.size();
    // Example: with rows 0 to 255 loaded, next() reaching 256 reads the 256 rows after the last
    // key. A jump to row 300 instead reads with OFFSET 236, keeping 64 rows behind.
    const int start = onward ? row : std::max(0, row - kBehind);
    const qint64 afterKey = onward ? d->winKeys.last() : 0;
    QString text;
    if (kind == Dataset::Kind::Table) {
        // The key is selected ahead of the columns; it is skipped when values are copied and goes
        // to winKeys.
        text = QStringLiteral("SELECT ") + d->key() + QStringLiteral(", ") + d->selectList + QStringLiteral(" FROM ")
            + d->quoteIdent(d->table);
        if (onward)
            text += QStringLiteral(" WHERE ") + d->key() + QStringLiteral(" > ?");
        text += QStringLiteral(" ORDER BY ") + d->tableOrder();
    } else {
        text = d->rowSource();
    }
    text += onward ? QStringLiteral(" LIMIT %1").arg(kWindow)
                   : QStringLiteral(" LIMIT %1 OFFSET %2").arg(kWindow).arg(start);
    QSqlQuery q(d->db);
    d->prepare(q, text, name_);
    // The onward form has a single positional placeholder, the last key read; the other form
    // carries the query's named parameters.
    if (onward)
        q.addBindValue(afterKey);
    else
        d->bindParams(q, text);
    if (!q.exec())
        d->fail(name_, q.lastError());
    d->win.clear();
    d->winKeys.clear();
    const int skip = kind == Dataset::Kind::Table ? 1 : 0;
    const int ncols = int(d->columns.size());
    while (q.next()) {
        QVector<QVariant> r(ncols);
        for (int c = 0; c < ncols; ++c) {
            const QVariant v = q.value(c + skip);
            // Date columns are converted from their stored form as the window fills, so every
            // reader gets the converted value.
            r[c] = d->dateColumn.value(c) ? sqlvalues::fromDbDateTime(v) : v;
        }
        d->win.push_back(std::move(r));
        if (skip)
            d->winKeys.push_back(q.value(0).toLongLong());
    }
    d->winStart = start;
    // Past the last row the window comes back short or empty, and this returns false.
    return row < d->winStart + d->win.size();
}

// Throws on a closed dataset or an unknown field; a row out of range gives a null value.
QVariant Dataset::valueAt(int row, const QString &name) const
{
    if (!d->active)
        throw EDatabaseError(name_ + QStringLiteral(": Cannot perform this operation on a closed dataset"));
    const int c = d->rowIndex(name);
    if (c < 0)
        throw EDatabaseError(name_ + QStringLiteral(": Field '") + name + QStringLiteral("' not found"));
    if (!loadWindow(row))
        return QVariant();
    return d->win[row - d->winStart][c];
}

QVariant Dataset::field(const QString &name) const
{
    // While editing, a field set since edit() or append() is read from the buffer. In Edit, an
    // unset field falls back to the stored row; in Insert, it is null.
    if (d->state == State::Insert || d->state == State::Edit) {
        if (d->rowIndex(name) < 0)
            throw EDatabaseError(name_ + QStringLiteral(": Field '") + name + QStringLiteral("' not found"));
        const auto it = d->buf.constFind(name.toLower());
        if (it != d->buf.constEnd())
            return *it;
        if (d->state == State::Insert)
            return QVariant();
    }
    return valueAt(d->cur, name);
}

void Dataset::setField(const QString &name, const QVariant &value)
{
    if (d->state != State::Insert && d->state != State::Edit)
        throw EDatabaseError(name_ + QStringLiteral(": Dataset not in edit or insert mode"));
    const int c = d->rowIndex(name);
    if (c < 0)
        throw EDatabaseError(name_ + QStringLiteral(": Field '") + name + QStringLiteral("' not found"));
    // The buffer is keyed by the column's lower-case name, while bufOrder keeps the column's own
    // spelling once, in the order first set. Setting a field twice keeps its first place and its
    // last value.
    const QString key = d->columns[c].toLower();
    if (!d->buf.contains(key))
        d->bufOrder << d->columns[c];
    d->buf.insert(key, value);
}

QStringList Dataset::fieldNames() const { return d->columns; }

bool Dataset::hasField(const QString &name) const { return d->rowIndex(name) >= 0; }

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    if (!d->active)
        throw EDatabaseError(name_ + QStringLiteral(": Cannot perform this operation on a closed dataset"));
    const int c = d->rowIndex(fieldName);
    if (c < 0)
        throw EDatabaseError(name_ + QStringLiteral(": Field '") + fieldName + QStringLiteral("' not found"));
    // row_number over the cursor's own order, minus 1, gives the 0-based position that moveTo
    // expects.
    if (kind_ == Kind::Table) {
        // Position of the first match in the cursor's order, found by the engine.
        const QString col = d->quoteIdent(d->columns[c]);
        const QString text = QStringLiteral("SELECT rn FROM (SELECT ") + col
            + QStringLiteral(" AS v, row_number() OVER (ORDER BY ") + d->tableOrder()
            + QStringLiteral(") - 1 AS rn FROM ") + d->quoteIdent(d->table)
            + QStringLiteral(") AS dv_rows WHERE v = ? ORDER BY rn LIMIT 1");
        QSqlQuery q(d->db);
        d->prepare(q, text, name_);
        q.addBindValue(sqlvalues::toDb(value));
        if (!q.exec())
            d->fail(name_, q.lastError());
        if (!q.next())
            return false;
        moveTo(q.value(0).toInt());
        return true;
    }
    // One pass over the query's rows in its own order: the row number is
    // where the match is found.
    if (!returnsRows(d->engineSql))
        return false;
    // Values are compared as text. A date column's cell goes through the same toDb conversion as
    // the wanted value, so both sides share one form.
    const QString wantText = sqlvalues::toDb(value).toString();
    const bool dateColumn = d->dateColumn.value(c);
    const QString text = d->rowSource();
    ForwardCursor walk(d->db, *d->dialect, text, {}, d->paramValues(text));
    int row = 0;
    while (walk.next()) {
        const RowBatch &rows = walk.rows();
        for (int r = 0; r < rows.rowCount(); ++r, ++row) {
            // Null cells never match.
            if (rows.isNull(r, c))
                continue;
            const QVariant have = dateColumn ? sqlvalues::toDb(sqlvalues::fromDbDateTime(rows.value(r, c)))
                                             : rows.value(r, c);
            if (have.toString() == wantText) {
                moveTo(row);
                return true;
            }
        }
    }
    return false;
}

// Any pending insert or edit is dropped without being written.
void Dataset::append()
{
    if (!d->active)
        throw EDatabaseError(name_ + QStringLiteral(": Cannot perform this operation on a closed dataset"));
    if (kind_ != Kind::Table)
        throw EDatabaseError(name_ + QStringLiteral(": Cannot modify a read-only dataset"));
    if (d->state != State::Browse)
        cancel();
    d->buf.clear();
    d->bufOrder.clear();
    d->state = State::Insert;
}

void Dataset::edit()
{
    if (!d->active)
        throw EDatabaseError(name_ + QStringLiteral(": Cannot perform this operation on a closed dataset"));
    if (kind_ != Kind::Table)
        throw EDatabaseError(name_ + QStringLiteral(": Cannot modify a read-only dataset"));
    // Calling edit again while editing keeps the buffer as it is.
    if (d->state == State::Edit || d->state == State::Insert)
        return;
    if (!loadWindow(d->cur))
        throw EDatabaseError(name_ + QStringLiteral(": Dataset is empty"));
    // The row's key is taken now, because later reads may replace the window before post.
    d->editKey = d->winKeys[d->cur - d->winStart];
    d->buf.clear();
    d->bufOrder.clear();
    d->state = State::Edit;
}

void Dataset::post()
{
    if (d->state != State::Insert && d->state != State::Edit)
        return;
    QSqlQuery q(d->db);
    QString text;
    const QString tbl = d->quoteIdent(d->table);
    if (d->state == State::Insert) {
        // An insert with no field set still adds a row, with every column at its default.
        if (d->bufOrder.isEmpty()) {
            text = QStringLiteral("INSERT INTO ") + tbl + QStringLiteral(" DEFAULT VALUES");
        } else {
            QStringList cols, marks;
            for (const QString &f : d->bufOrder) {
                cols << d->quoteIdent(f);
                marks << QStringLiteral("?");
            }
            text = QStringLiteral("INSERT INTO ") + tbl + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
                + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
        }
    } else {
        // An edit with nothing changed returns to Browse without running a statement.
        if (d->bufOrder.isEmpty()) {
            d->state = State::Browse;
            return;
        }
        QStringList sets;
        for (const QString &f : d->bufOrder)
            sets << d->quoteIdent(f) + QStringLiteral(" = ?");
        text = QStringLiteral("UPDATE ") + tbl + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
            + QStringLiteral(" WHERE ") + d->key() + QStringLiteral(" = ?");
    }
    d->prepare(q, text, name_);
    // Values are bound in bufOrder, matching the column list or the SET list; for an edit, the key
    // is bound last, for WHERE.
    for (const QString &f : d->bufOrder)
        q.addBindValue(sqlvalues::toDb(d->buf.value(f.toLower())));
    if (d->state == State::Edit)
        q.addBindValue(d->editKey);
    if (!q.exec())
        d->fail(name_, q.lastError()); // the row stays in Insert/Edit state, so the caller may correct it

    // For an insert, lastInsertId gives the new row's key. The cache is dropped afterwards, so the
    // next read sees the written row.
    const qint64 rowKey = d->state == State::Insert ? q.lastInsertId().toLongLong() : d->editKey;
    q.finish();
    d->state = State::Browse;
    d->buf.clear();
    d->bufOrder.clear();
    d->dropCache();

    // Put the cursor on the written row. In physical order that is the number
    // of rows before it, which the engine counts from the key's index.
    int pos = -1;
    QSqlQuery p(d->db);
    if (d->orderBy.trimmed().isEmpty()) {
        // Without an order, rows come in key order, so the position is the total row count minus
        // one minus the rows with a larger key: 10 rows with 2 larger keys give 7.
        d->prepare(p, QStringLiteral("SELECT count(*) FROM ") + tbl + QStringLiteral(" WHERE ") + d->key()
                          + QStringLiteral(" > ?"),
                   name_);
        p.addBindValue(rowKey);
        if (p.exec() && p.next())
            pos = recordCount() - 1 - p.value(0).toInt();
    } else {
        d->prepare(p, QStringLiteral("SELECT rn FROM (SELECT ") + d->key()
                          + QStringLiteral(" AS r, row_number() OVER (ORDER BY ")
                          + d->tableOrder() + QStringLiteral(") - 1 AS rn FROM ") + tbl
                          + QStringLiteral(") AS dv_rows WHERE r = ?"),
                   name_);
        p.addBindValue(rowKey);
        if (p.exec() && p.next())
            pos = p.value(0).toInt();
    }
    // If the position cannot be found, the cursor goes to the last row.
    d->cur = pos >= 0 ? pos : std::max(0, recordCount() - 1);
    d->bof = d->eof = false;
    Q_EMIT afterPost();
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

void Dataset::cancel()
{
    if (d->state == State::Insert || d->state == State::Edit) {
        d->state = State::Browse;
        d->buf.clear();
        d->bufOrder.clear();
    }
}

// Any pending edit is dropped first. After the delete the cursor keeps its number, moves back one
// when the last row went, and becomes -1 when no rows are left.
void Dataset::remove()
{
    if (!d->active)
        throw EDatabaseError(name_ + QStringLiteral(": Cannot perform this operation on a closed dataset"));
    if (kind_ != Kind::Table)
        throw EDatabaseError(name_ + QStringLiteral(": Cannot modify a read-only dataset"));
    cancel();
    if (!loadWindow(d->cur))
        throw EDatabaseError(name_ + QStringLiteral(": Dataset is empty"));
    const qint64 rowKey = d->winKeys[d->cur - d->winStart];
    QSqlQuery q(d->db);
    d->prepare(q, QStringLiteral("DELETE FROM ") + d->quoteIdent(d->table) + QStringLiteral(" WHERE ") + d->key()
                      + QStringLiteral(" = ?"),
               name_);
    q.addBindValue(rowKey);
    if (!q.exec())
        d->fail(name_, q.lastError());
    q.finish();
    const int row = d->cur;
    d->dropCache();
    const int n = recordCount();
    d->cur = std::min(row, n - 1);
    d->bof = d->eof = n == 0;
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

// Re-reads the count and keeps the row number, clamped, rather than the row itself, so rows
// written before it shift what it shows.
void Dataset::refresh()
{
    if (!d->active)
        return;
    cancel();
    const int row = d->cur;
    d->dropCache();
    const int n = recordCount();
    d->cur = n == 0 ? -1 : std::clamp(row, 0, n - 1);
    d->bof = d->eof = n == 0;
    Q_EMIT rowsChanged();
    Q_EMIT currentChanged();
}

// The text is translated again on every call; open also takes this path for a statement without
// rows. Returns the affected-row count the driver reports.
int Dataset::execSql()
{
    if (!d->db.isValid() || !d->db.isOpen() || !d->dialect)
        throw EDatabaseError(name_ + QStringLiteral(": the database connection is not open"));
    if (d->sql.trimmed().isEmpty())
        throw EDatabaseError(name_ + QStringLiteral(": no SQL text"));
    d->engineSql = stripTrailingSemicolons(d->dialect->fromJet(d->sql));
    QSqlQuery q(d->db);
    d->prepare(q, d->engineSql, name_);
    d->bindParams(q, d->engineSql);
    if (!q.exec())
        d->fail(name_, q.lastError());
    return q.numRowsAffected();
}

} // namespace dv
