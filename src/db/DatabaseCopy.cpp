/*
 * Copies the four event tables from one database to another, whether file or server. openSource
 * and then openTarget connect the two ends; openTarget creates a missing target file, or gives an
 * empty server database the schema. run reads the source inside one transaction and writes the
 * target inside one write transaction, and refuses if any target table already holds rows. Each
 * table gets a Plan that maps source column names to the target's spelling. Events take the
 * engine's bulk insert when only its five columns carry values; other tables go through batched
 * multi-row INSERTs. Row counts are checked before the commit, and an uncommitted target file this
 * copy created is deleted by the destructor.
 */
#include "db/DatabaseCopy.h"

#include "db/CreateDatabase.h"
#include "db/DatabaseLocation.h"
#include "db/ForwardCursor.h"
#include "db/L3Data.h"
#include "db/SchemaVersion.h"
#include "db/SqlDialect.h"
#include "db/SqlValues.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <string_view>

namespace dv {

namespace {

// Rows fetched from the source per cursor batch, and the unit after which progress is reported.
constexpr int kReadBatch = 5000;
// Parameters of one multi-row INSERT stay under the smallest limit an engine has.
constexpr int kParamsPerInsert = 900;

const QString kDownloads = QStringLiteral("DownloadReqTable");
const QString kEvents = QStringLiteral("EventTable");
const QString kLedger = QStringLiteral("ImportLedger");
const QString kKey = QStringLiteral("DownLoad");

// These columns go through dateValue. Names compare case-insensitively because engines may report
// them in another case.
bool isDateColumn(const QString &name)
{
    for (const char *c : {"DateTime", "FromDate", "ToDate", "ImportedAt"})
        if (name.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Names read from a database go into statement texts; only plain ones are taken.
bool isPlainName(const QString &name)
{
    // Requires a letter or underscore first, then letters, digits or underscores only. "Error Str"
    // or "a;b" are refused.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString why(const QSqlQuery &q) { return q.lastError().text(); }

// A stored date-time as the local wall-clock text every engine reads back
// unchanged. A server gives "yyyy-MM-dd HH:mm:ss[.ffffff]" or a QDateTime;
// the file's own text form is kept as it stands.
QVariant dateValue(const QVariant &v)
{
    if (v.isNull())
        return v;
    // A date or date-time value is rebuilt from its own date and time fields to millisecond
    // precision. An invalid one becomes NULL.
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return QVariant();
        const QDate d = dt.date();
        const QTime t = dt.time();
        return sqlvalues::dateTimeText(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec());
    }
    static const QRegularExpression spaced(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d+))?$"));
    const QString text = v.toString();
    const QRegularExpressionMatch m = spaced.match(text);
    // Text not in the spaced server form passes unchanged, including text already in the file's
    // own form.
    if (!m.hasMatch())
        return v;
    // The fraction is padded or cut to three digits. "2021-03-04 05:06:07.5" becomes
    // "2021-03-04T05:06:07.500", and a missing fraction gives ".000".
    const QString fraction = (m.captured(3) + QStringLiteral("000")).left(3);
    return QString(m.captured(1) + u'T' + m.captured(2) + u'.' + fraction);
}

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    // WHERE 1 = 0 returns no rows, but the result record still carries the column names.
    if (!q.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0")))
        throw EDatabaseError(table + QStringLiteral(": ") + why(q));
    QStringList out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

// Returns the first column of the first row. An error or an empty result throws with the statement
// text.
qint64 scalar(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        throw EDatabaseError(sql + QStringLiteral(": ") + why(q));
    return q.value(0).toLongLong();
}

bool hasTable(const QSqlDatabase &db, const QString &table)
{
    // Case-insensitive because an engine may report table names in another case.
    return db.tables().contains(table, Qt::CaseInsensitive);
}

} // namespace

struct DatabaseCopy::Private {
    Connection source{QStringLiteral("copy-from")};
    Connection target{QStringLiteral("copy-to")};
    QString sourceLocation, targetLocation;
    QString createdFile; // a target file this copy made
    // Set only once run has committed. Until then the destructor deletes `createdFile`.
    bool committed = false;

    struct Plan {
        QString table;
        QStringList sourceColumns; // as the source names them
        QStringList targetColumns; // the same columns as the target names them
        QString order;             // " ORDER BY ..." in the source's row order, when it has one
        // Source row count, passed to progress as the total.
        qint64 total = 0;
    };

    Plan plan(const QString &table) const;
    bool fitsBulkInsert(const Plan &p) const;
    qint64 copyGeneric(const Plan &p, const Progress &progress);
    qint64 copyEventsInBulk(const Plan &p, const Progress &progress);
};

DatabaseCopy::DatabaseCopy() : d(std::make_unique<Private>()) {}

DatabaseCopy::~DatabaseCopy()
{
    // Both connections are closed before a created file is deleted.
    d->source.close();
    d->target.close();
    if (!d->createdFile.isEmpty() && !d->committed)
        QFile::remove(d->createdFile);
}

const QStringList &DatabaseCopy::tableNames()
{
    // The list order is also the order run copies and checks the tables in.
    static const QStringList names{kDownloads, kEvents, QStringLiteral("EquipmentTable"), kLedger};
    return names;
}

void DatabaseCopy::openSource(const QString &location)
{
    d->source.open(location);
    d->sourceLocation = location;
}

void DatabaseCopy::openTarget(const QString &location)
{
    const bool server = isServerLocation(location);
    // Servers count as the same when their display locations match. Files count as the same only
    // when the target exists and both canonical paths are equal.
    const bool same = server ? isServerLocation(d->sourceLocation) && displayLocation(location) == displayLocation(d->sourceLocation)
                             : !isServerLocation(d->sourceLocation) && QFileInfo::exists(location)
            && QFileInfo(location).canonicalFilePath() == QFileInfo(d->sourceLocation).canonicalFilePath();
    if (same)
        throw EDatabaseError(displayLocation(location) + QStringLiteral(" is the database copied from"));

    // Only a file target that is fully absent is created; a dangling symlink is left to the open
    // below. Recording it lets the destructor delete it if the copy never commits.
    if (!server && !QFileInfo::exists(location) && !QFileInfo(location).isSymLink()) {
        createDatabase(location);
        d->createdFile = location;
    }
    try {
        d->target.open(location);
    } catch (const EPasswordRequired &) {
        throw;
    } catch (const EDatabaseError &refused) {
        if (!server)
            throw;
        // An empty server database gets the tables; one that cannot take
        // them was refused for the first reason.
        try {
            // On a server whose open failed, the schema is tried. If that fails too, the original
            // open error is what the caller sees.
            createDatabase(location);
        } catch (const Error &) {
            throw refused;
        }
        d->target.open(location);
    }
    d->targetLocation = location;
}

DatabaseCopy::Private::Plan DatabaseCopy::Private::plan(const QString &table) const
{
    Plan p;
    p.table = table;
    const SqlDialect &dialect = source.dialect();
    // Empty when the source engine keeps no hidden row column.
    const QString hidden = dialect.hiddenColumn();
    const QStringList from = columnsOf(source.db(), table);
    const QStringList to = columnsOf(target.db(), table);
    // The engine's own row identity is no data: the target numbers its rows itself.
    const QString key = dialect.rowKey(table);
    // Orders by the row key unless that key is the hidden column and the source's column list does
    // not show it. Without such a key, rows come in whatever order the engine returns them.
    if (hidden.isEmpty() || key.compare(hidden, Qt::CaseInsensitive) != 0 || from.contains(hidden, Qt::CaseInsensitive))
        p.order = QStringLiteral(" ORDER BY ") + key;
    for (const QString &c : from) {
        if (!hidden.isEmpty() && c.compare(hidden, Qt::CaseInsensitive) == 0)
            continue;
        qsizetype at = -1;
        for (qsizetype i = 0; i < to.size() && at < 0; ++i)
            if (to[i].compare(c, Qt::CaseInsensitive) == 0)
                at = i;
        // A source column with no match in the target stops the copy rather than drop its values.
        // Target columns the source lacks are simply left out of the INSERT.
        if (at < 0)
            throw EDatabaseError(table + QStringLiteral(": the target has no column ") + c
                                 + QStringLiteral(", so its values would be lost"));
        // Checked because the name is pasted into statement texts.
        if (!isPlainName(c))
            throw EDatabaseError(table + QStringLiteral(": cannot copy a column named '") + c + u'\'');
        p.sourceColumns << c;
        p.targetColumns << to[at];
    }
    p.total = scalar(source.db(), QStringLiteral("SELECT count(*) FROM ") + table);
    return p;
}

// The engine's bulk event insert takes DownLoad, DateTime, ErrorStr,
// ErrorCode and PeakSpeed; it serves when no row has anything else.
bool DatabaseCopy::Private::fitsBulkInsert(const Plan &p) const
{
    // Every bulk column must exist in the source. Then one query looks for any row with a NULL
    // DownLoad or PeakSpeed, or a value in any other column. Example: a non-null value in an extra
    // column Note forces the generic path.
    static const QStringList bulk{QStringLiteral("DownLoad"), QStringLiteral("DateTime"), QStringLiteral("ErrorStr"),
                                  QStringLiteral("ErrorCode"), QStringLiteral("PeakSpeed")};
    for (const QString &c : bulk)
        if (!p.sourceColumns.contains(c, Qt::CaseInsensitive))
            return false;
    QStringList outside{QStringLiteral("DownLoad IS NULL"), QStringLiteral("PeakSpeed IS NULL")};
    for (const QString &c : p.sourceColumns)
        if (!bulk.contains(c, Qt::CaseInsensitive))
            outside << c + QStringLiteral(" IS NOT NULL");
    QSqlQuery q(source.db());
    if (!q.exec(QStringLiteral("SELECT 1 FROM ") + p.table + QStringLiteral(" WHERE ")
                + outside.join(QStringLiteral(" OR ")) + QStringLiteral(" LIMIT 1")))
        throw EDatabaseError(p.table + QStringLiteral(": ") + why(q));
    // No such row means every row fits the bulk insert.
    return !q.next();
}

qint64 DatabaseCopy::Private::copyGeneric(const Plan &p, const Progress &progress)
{
    const SqlDialect &from = source.dialect();
    ForwardCursor cursor(source.db(), from,
                         QStringLiteral("SELECT ") + p.sourceColumns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                             + p.table + p.order,
                         {}, {}, kReadBatch);
    const int columns = int(p.sourceColumns.size());
    QList<bool> dates;
    for (const QString &c : p.sourceColumns)
        dates << isDateColumn(c);

    // Rows per full INSERT stay within kParamsPerInsert parameters. With 5 columns that is 900 / 5
    // = 180 rows; with more than 900 columns it is still 1.
    const int perInsert = qMax(1, kParamsPerInsert / qMax(1, columns));
    const QString row = u'(' + QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
    const QString head = QStringLiteral("INSERT INTO ") + p.table + QStringLiteral(" (")
        + p.targetColumns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    QSqlQuery full(target.db());
    // Prepared once for full batches; leftover rows get their own statement at the end.
    if (!full.prepare(head + QStringList(perInsert, row).join(QStringLiteral(", "))))
        throw EDatabaseError(p.table + QStringLiteral(": ") + why(full));

    QVariantList pending; // values of rows not yet written, row after row
    qint64 written = 0;
    // Binds the first rows × columns pending values by position and executes. Only then does it
    // drop them from `pending` and count the rows.
    auto write = [&](QSqlQuery &q, int rows) {
        for (int i = 0; i < rows * columns; ++i)
            q.bindValue(i, pending[i]);
        if (!q.exec())
            throw EDatabaseError(p.table + QStringLiteral(": ") + why(q));
        pending.remove(0, qsizetype(rows) * columns);
        written += rows;
    };
    while (cursor.next()) {
        const RowBatch &b = cursor.rows();
        for (int r = 0; r < b.rowCount(); ++r) {
            for (int c = 0; c < columns; ++c)
                pending << (dates[c] ? dateValue(b.value(r, c)) : b.value(r, c));
            // Writes as soon as exactly one full statement's worth of values is pending.
            if (pending.size() == qsizetype(perInsert) * columns)
                write(full, perInsert);
        }
        // Reported after each read batch and counts only written rows, so it can lag by up to
        // perInsert − 1 rows.
        if (progress)
            progress(p.table, written, p.total);
    }
    if (!pending.isEmpty()) {
        QSqlQuery rest(target.db());
        // `pending` always holds whole rows, so this division is exact.
        const int rows = int(pending.size() / columns);
        if (!rest.prepare(head + QStringList(rows, row).join(QStringLiteral(", "))))
            throw EDatabaseError(p.table + QStringLiteral(": ") + why(rest));
        write(rest, rows);
    }
    if (progress)
        progress(p.table, written, p.total);
    return written;
}

qint64 DatabaseCopy::Private::copyEventsInBulk(const Plan &p, const Progress &progress)
{
    const SqlDialect &from = source.dialect();
    const QStringList cols{QStringLiteral("DownLoad"), QStringLiteral("DateTime"), QStringLiteral("ErrorStr"),
                           QStringLiteral("ErrorCode"), QStringLiteral("PeakSpeed")};
    ForwardCursor cursor(source.db(), from,
                         QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + p.table
                             + p.order,
                         {}, {}, kReadBatch);
    // Rows go straight to the target dialect's bulk insert, not through prepared statements.
    std::unique_ptr<EventBulkInsert> insert = target.dialect().eventBulkInsert(target.db());
    qint64 written = 0;
    // Texts as UTF-8 views; a NULL stays NULL (a view without data), an empty text stays empty.
    QByteArray held[3];
    // Slots 0 and 1 hold the ErrorStr and ErrorCode bytes, and slot 2 the date text. Each view
    // points into its slot until the next row overwrites it.
    auto text = [&held](const RowBatch &b, int r, int c, int slot) -> std::string_view {
        if (b.isNull(r, c))
            return {};
        held[slot] = b.text(r, c).toUtf8();
        return std::string_view(held[slot].constData(), std::size_t(held[slot].size()));
    };
    while (cursor.next()) {
        const RowBatch &b = cursor.rows();
        for (int r = 0; r < b.rowCount(); ++r) {
            bool number = false;
            const qint64 downLoad = b.value(r, 0).toLongLong(&number);
            // fitsBulkInsert has ruled out NULL here, so a failed conversion means text that is
            // not a number.
            if (!number)
                throw EDatabaseError(p.table + QStringLiteral(": DownLoad '") + b.text(r, 0)
                                     + QStringLiteral("' is not a number"));
            EventValues v;
            v.downLoad = downLoad;
            const QVariant when = dateValue(b.value(r, 1));
            // A NULL date leaves v.dateTime at its default.
            if (!when.isNull()) {
                held[2] = when.toString().toUtf8();
                v.dateTime = std::string_view(held[2].constData(), std::size_t(held[2].size()));
            }
            v.errorStr = text(b, r, 2, 0);
            v.errorCode = text(b, r, 3, 1);
            v.peakSpeed = b.toDouble(r, 4);
            insert->add(v);
            ++written;
        }
        if (progress)
            progress(p.table, written, p.total);
    }
    // Called once, after the last row and before run compares the counts.
    insert->finish();
    return written;
}

QList<DatabaseCopy::TableCount> DatabaseCopy::run(const Progress &progress)
{
    // Both openSource and openTarget must have connected before a copy runs.
    if (!d->source.connected() || !d->target.connected())
        throw EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    const QSqlDatabase to = d->target.db();
    const SqlDialect &dialect = d->target.dialect();
    QSqlDatabase from = d->source.db();
    // The counts and the rows read come from one moment of the source.
    from.transaction();
    QSqlQuery q(to);
    // All target writes share this one transaction; any exception below rolls it back.
    if (!q.exec(dialect.beginWrite()))
        throw EDatabaseError(displayLocation(d->targetLocation) + QStringLiteral(": ") + why(q));
    QList<TableCount> done;
    try {
        QStringList holding;
        for (const QString &table : tableNames()) {
            if (!hasTable(to, table))
                continue;
            // Every existing target table with rows is named, for example "3 rows in EventTable".
            if (const qint64 n = scalar(to, QStringLiteral("SELECT count(*) FROM ") + table); n > 0)
                holding << QStringLiteral("%1 %2 in %3").arg(n).arg(n == 1 ? QStringLiteral("row") : QStringLiteral("rows"), table);
        }
        if (!holding.isEmpty())
            throw ECopyTargetNotEmpty(displayLocation(d->targetLocation) + QStringLiteral(" already holds data (")
                                      + holding.join(QStringLiteral(", "))
                                      + QStringLiteral("); nothing was copied. Copy into a new or empty database."));

        for (const QString &table : tableNames()) {
            if (!hasTable(from, table))
                continue; // a file written before the ledger existed
            // A target table that is missing gets every statement of the schema step to version 2,
            // run inside this transaction.
            if (!hasTable(to, table)) {
                for (const SchemaStep &step : schemaSteps())
                    if (step.toVersion == 2)
                        for (const QString &statement : step.statements)
                            if (!q.exec(statement))
                                throw EDatabaseError(table + QStringLiteral(": ") + why(q));
            }
            const Private::Plan p = d->plan(table);
            // Events use the bulk path only when fitsBulkInsert finds every row within its five
            // columns.
            const qint64 n = table == kEvents && d->fitsBulkInsert(p) ? d->copyEventsInBulk(p, progress)
                                                                       : d->copyGeneric(p, progress);
            // Every row read is there before anything is committed.
            const qint64 there = scalar(to, QStringLiteral("SELECT count(*) FROM ") + table);
            // A mismatch throws, so the whole target transaction rolls back.
            if (there != n)
                throw EDatabaseError(QStringLiteral("%1: %2 rows were read but %3 are in the target")
                                         .arg(table).arg(n).arg(there));
            done << TableCount{table, n};
        }

        qint64 highest = 0;
        // The largest DownLoad over the tables present is taken, 0 when they are empty. It is
        // handed with DownloadReqTable and its key column to the dialect's afterKeyedCopy
        // statements.
        for (const QString &table : {kDownloads, kEvents, kLedger})
            if (hasTable(to, table))
                highest = qMax(highest, scalar(to, QStringLiteral("SELECT coalesce(max(DownLoad), 0) FROM ") + table));
        for (const QString &statement : dialect.afterKeyedCopy(kDownloads, kKey, highest))
            if (!q.exec(statement))
                throw EDatabaseError(kDownloads + QStringLiteral(": ") + why(q));
        if (!q.exec(dialect.commit()))
            throw EDatabaseError(displayLocation(d->targetLocation) + QStringLiteral(": ") + why(q));
    } catch (...) {
        // Both sides are rolled back, and the source transaction only ever read.
        q.exec(dialect.rollback());
        from.rollback();
        throw;
    }
    // The source transaction is ended without changes, since the copy only read from it.
    from.rollback();
    // Keeps a created target file, which the destructor would otherwise delete.
    d->committed = true;
    return done;
}

} // namespace dv
