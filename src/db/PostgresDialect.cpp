/*
 * Adapts the program's SQL dialect interface to a PostgreSQL server reached through Qt's QPSQL
 * driver. Most methods only build statement text: catalogue probes, a schema version kept in the
 * download table's comment, upserts with ON CONFLICT, to_char date formats, and Jet SQL rewritten
 * with every name folded to lower case. columnLabel works the other way and gives the server's
 * lower-case result names back a mixed-case spelling. For keyed inserts, batched selects and the
 * bulk event copy, handle takes the libpq connection out of the Qt driver. The work then goes
 * straight to libpq, with numberedParameters turning ? and :name markers into $n.
 */
#include "db/PostgresDialect.h"

#include "core/Errors.h"
#include "db/JetSql.h"
#include "db/PostgresEventCopy.h"
#include "db/PostgresSelect.h"
#include "db/PostgresWire.h"
#include "db/SqlValues.h"

#include <QHash>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

#include <vector>

namespace dv {

using namespace pgwire;

namespace {

// Name of the extra key column. rowKey returns it for every table except DownloadReqTable, and
// both column queries filter it out.
constexpr const char *kHidden = "dv_row";

// Maps each lower-case schema name to its mixed-case spelling, for example "errorcode" to
// "ErrorCode". The map is built once, on the first call.
const QHash<QString, QString> &schemaSpelling()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> h;
        for (const char *n :
             {"DownloadReqTable", "EventTable", "EquipmentTable", "ImportLedger", "DownLoad", "CraneID", "DateTime",
              "FromDate", "ToDate", "ErrorStr", "ErrorCode", "EngUnits", "SetLimit", "PeakSpeed", "ErrorState",
              "Program", "FlyFitted", "Data1", "Reeving", "SerialNumber", "Description", "FileName", "FileSize",
              "Sha256", "ImportedAt", "Pending"}) {
            const QString name = QString::fromLatin1(n);
            // Keyed by the lower-case form because that is how the server reports an unquoted
            // name.
            h.insert(name.toLower(), name);
        }
        return h;
    }();
    return names;
}

} // namespace

QString PostgresDialect::engineName() const { return QStringLiteral("PostgreSQL"); }

QString PostgresDialect::driverName() const { return QStringLiteral("QPSQL"); }

QString PostgresDialect::connectOptions() const { return {}; }

// Returns false for every header, so no file is ever taken as a database of this engine.
bool PostgresDialect::recognisesFile(const QByteArray &) const { return false; }

QString PostgresDialect::catalogueProbe() const
{
    // Counts only the tables of the session's current schema, so a new empty schema reads 0.
    return QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema()");
}

QStringList PostgresDialect::tuneStatements() const
{
    // Timestamps travel as text in ISO order whatever the server's defaults.
    return {QStringLiteral("SET DateStyle = 'ISO, YMD'"), QStringLiteral("SET IntervalStyle = 'postgres'")};
}

QString PostgresDialect::versionQuery() const { return QStringLiteral("SHOW server_version"); }

QString PostgresDialect::libraryVersion() const
{
    const int v = PQlibVersion();
    // For libpq 10 and later, PQlibVersion packs major*10000 + minor. For example, 160002 gives 16
    // and 2, shown as "16.2 (client library)".
    return QStringLiteral("%1.%2 (client library)").arg(v / 10000).arg(v % 100);
}

// The version rides on the download table's comment: it travels with the
// table, and a database made by hand without it reads as unstamped.
QString PostgresDialect::schemaVersionQuery() const
{
    // Takes the digits after "schema version " in the DownloadReqTable comment. A missing table
    // (to_regclass gives null), a missing comment or text that doesn't match all end as 0 through
    // coalesce.
    return QStringLiteral("SELECT coalesce(substring(obj_description(to_regclass('downloadreqtable'), 'pg_class') "
                          "from 'schema version ([0-9]+)')::integer, 0)");
}

QString PostgresDialect::setSchemaVersion(int version) const
{
    // schemaVersionQuery's pattern reads back this exact wording, so the two must change together.
    return QStringLiteral("COMMENT ON TABLE DownloadReqTable IS 'Event database, schema version %1'").arg(version);
}

QString PostgresDialect::busyWait(int milliseconds) const
{
    // A negative wait is clamped to 0, and lock_timeout = 0 turns the limit off rather than
    // failing at once.
    return QStringLiteral("SET lock_timeout = %1").arg(std::max(0, milliseconds));
}

bool PostgresDialect::isBusy(const QSqlError &error) const
{
    // Only the SQLSTATE the driver reports is compared. Any other code, or an empty one, is not
    // treated as busy.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("55P03") // lock_not_available
        || code == QLatin1String("40P01") // deadlock_detected
        || code == QLatin1String("57014"); // query_canceled (statement_timeout)
}

// Importers write at once: each takes its own numbers from the identity and
// locks only the rows it writes.
QString PostgresDialect::beginWrite() const { return QStringLiteral("BEGIN"); }

QString PostgresDialect::rowKey(const QString &table) const
{
    // DownloadReqTable is keyed on its own DownLoad column. The comparison ignores case, so
    // "downloadreqtable" matches too.
    if (table.compare(QLatin1String("DownloadReqTable"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DownLoad");
    return QString::fromLatin1(kHidden);
}

QString PostgresDialect::tableColumnsQuery() const
{
    // The ? is bound to a table name, and lower() matches the lower-case form the catalogue holds.
    // The hidden key column is dropped, so callers see only schema columns in declared order.
    return QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                          "WHERE table_schema = current_schema() AND table_name = lower(?) AND column_name <> '")
        + QLatin1String(kHidden) + QStringLiteral("' ORDER BY ordinal_position");
}

QString PostgresDialect::allColumnsQuery() const
{
    // The same listing across every table of the current schema, without table names or ordering.
    return QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                          "WHERE table_schema = current_schema() AND column_name <> '")
        + QLatin1String(kHidden) + u'\'';
}

// Builds INSERT ... ON CONFLICT on the key columns, with every non-key column overwritten from
// excluded. For example, columns A, B with key A give VALUES (?, ?) ON CONFLICT (a) DO UPDATE SET
// b = excluded.b, each name passed through quoteIdent. When every column is a key there is nothing
// to set, so the statement ends DO NOTHING.
QString PostgresDialect::upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const
{
    QStringList cols, marks, sets, keys;
    for (const QString &c : columns) {
        cols << quoteIdent(c);
        marks << QStringLiteral("?");
        if (!keyColumns.contains(c, Qt::CaseInsensitive))
            sets << quoteIdent(c) + QStringLiteral(" = excluded.") + quoteIdent(c);
    }
    for (const QString &k : keyColumns)
        keys << quoteIdent(k);
    return QStringLiteral("INSERT INTO ") + quoteIdent(table) + QStringLiteral(" (") + cols.join(u", ")
        + QStringLiteral(") VALUES (") + marks.join(u", ") + QStringLiteral(") ON CONFLICT (") + keys.join(u", ")
        + (sets.isEmpty() ? QStringLiteral(") DO NOTHING") : QStringLiteral(") DO UPDATE SET ") + sets.join(u", "));
}

QString PostgresDialect::formatDate(const QString &valueExpr, const QString &jetPattern) const
{
    QString pattern = toCharPattern(jetPattern);
    // Single quotes are doubled because the pattern sits inside a SQL string literal.
    pattern.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("to_char(") + valueExpr + QStringLiteral(", '") + pattern + QStringLiteral("')");
}

QString PostgresDialect::fromJet(const QString &jetSql) const
{
    // JetSql::rewrite calls back into formatDate for each date format and into quoteIdent for each
    // name, so the Jet text comes out in this server's syntax.
    return JetSql::rewrite(
        jetSql, [this](const QString &value, const QString &pattern) { return formatDate(value, pattern); },
        [this](const QString &name) { return quoteIdent(name); });
}

QString PostgresDialect::quoteIdent(const QString &name) const
{
    // The schema's names were made unquoted, so the server holds them in lower case.
    return SqlDialect::quoteIdent(name.toLower());
}

// For "errorcode" with sql "SELECT ErrorCode FROM EventTable", the scan finds and returns
// "ErrorCode". Without a match in sql, schemaSpelling supplies the spelling, and a name it doesn't
// know comes back unchanged.
QString PostgresDialect::columnLabel(const QString &engineName, const QString &sql) const
{
    // The server answers a folded name in lower case: the statement's own
    // spelling of it (an alias, a column named), else the schema's.
    if (engineName != engineName.toLower())
        return engineName;
    for (qsizetype at = sql.indexOf(engineName, 0, Qt::CaseInsensitive); at >= 0;
         at = sql.indexOf(engineName, at + 1, Qt::CaseInsensitive)) {
        const auto identChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
        const qsizetype end = at + engineName.size();
        // Skips matches inside a longer identifier and matches right after ':' (a named
        // parameter). For example, "download" inside "DownloadReqTable" is skipped because 'R'
        // follows it.
        if ((at > 0 && (identChar(sql[at - 1]) || sql[at - 1] == u':')) || (end < sql.size() && identChar(sql[end])))
            continue;
        return sql.mid(at, engineName.size());
    }
    return schemaSpelling().value(engineName, engineName);
}

QString PostgresDialect::hiddenColumn() const { return QString::fromLatin1(kHidden); }

QString PostgresDialect::dateTimeText(const QString &valueExpr) const
{
    // Gives ISO text with a literal T and millisecond precision, the same form storedDateTime
    // produces from a timestamp the server sends.
    return QStringLiteral("to_char(") + valueExpr + QStringLiteral(", 'YYYY-MM-DD\"T\"HH24:MI:SS.MS')");
}

QString PostgresDialect::timeOfDay(const QString &valueExpr) const
{
    return QStringLiteral("to_char(") + valueExpr + QStringLiteral(", 'HH24:MI')");
}

QString PostgresDialect::calendarDay(const QString &valueExpr) const
{
    return QStringLiteral("to_char(") + valueExpr + QStringLiteral(", 'YYYY-MM-DD')");
}

QString PostgresDialect::dayBefore(const QString &valueExpr) const
{
    // Subtracts one day before formatting, so the result is the calendar day before the value, as
    // YYYY-MM-DD text.
    return QStringLiteral("to_char(") + valueExpr + QStringLiteral(" - interval '1 day', 'YYYY-MM-DD')");
}

QString PostgresDialect::sumOrZero(const QString &valueExpr) const
{
    // coalesce turns the NULL that sum gives over no rows into 0.0.
    return QStringLiteral("coalesce(sum(") + valueExpr + QStringLiteral("), 0.0)");
}

QString PostgresDialect::firstRowPerGroup(const QString &table, const QString &groupColumn,
                                          const QStringList &columns) const
{
    // DISTINCT ON keeps the first row of each group in ORDER BY order. Ordering by rowKey after
    // the group column makes that the group's row with the lowest key.
    return QStringLiteral("SELECT DISTINCT ON (") + groupColumn + QStringLiteral(") ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY ") + groupColumn + QStringLiteral(", ")
        + rowKey(table);
}

bool PostgresDialect::isConnectionLost(const QSqlError &error) const
{
    const QString code = error.nativeErrorCode();
    // SQLSTATE class 08 holds the connection exceptions, and 57P01 to 57P03 are admin shutdown,
    // crash shutdown and cannot-connect-now. When the code doesn't match, the driver and server
    // texts are searched instead.
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return true;
    const QString text = error.databaseText() + u' ' + error.driverText();
    return text.contains(QLatin1String("server closed the connection"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("no connection to the server"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("terminating connection"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("connection to the database server was lost"), Qt::CaseInsensitive);
}

QString PostgresDialect::downloadKeyNumberedQuery() const
{
    // Returns 1 when DownloadReqTable.DownLoad is an identity column or defaults to nextval of a
    // sequence, and 0 when the key is a plain column.
    return QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
                          "AND table_name = 'downloadreqtable' AND column_name = 'download' "
                          "AND (is_identity = 'YES' OR column_default LIKE 'nextval(%')");
}

qint64 PostgresDialect::insertNumbered(const QSqlDatabase &db, const QString &insert, const QVariantList &params,
                                       const QString &keyColumn) const
{
    // Straight through libpq: no statement is left on the server for the
    // driver to free, even when the connection goes with this insert.
    PGconn *conn = handle(db);
    drainPending(conn);
    // RETURNING makes the server answer with the new key as one row of one value, and the ?
    // markers are renumbered to $n.
    const QByteArray text = numberedParameters(insert + QStringLiteral(" RETURNING ") + keyColumn);
    std::vector<QByteArray> values;
    std::vector<const char *> raw;
    // Reserving keeps values from reallocating, so pointers taken from earlier elements stay valid
    // while later ones are pushed.
    values.reserve(std::size_t(params.size()));
    for (const QVariant &p : params) {
        const QVariant v = sqlvalues::toDb(p);
        // A null goes as a null pointer, which libpq sends as SQL NULL. values holds only the
        // non-null texts, so raw and values are indexed separately.
        if (!v.isValid() || v.isNull()) {
            raw.push_back(nullptr);
            continue;
        }
        // A double is written with 17 significant digits so it reads back exactly. Every other
        // value is sent as its UTF-8 text.
        values.push_back(v.typeId() == QMetaType::Double ? QByteArray::number(v.toDouble(), 'g', 17)
                                                         : v.toString().toUtf8());
        raw.push_back(values.back().constData());
    }
    Result r(PQexecParams(conn, text.constData(), int(raw.size()), nullptr, raw.data(), nullptr, nullptr, 0));
    // Anything other than exactly one returned row throws with the server's message.
    if (r.status() != PGRES_TUPLES_OK || PQntuples(r.res) != 1)
        throw EDatabaseError(serverMessage(conn, r.res));
    // The key arrives as text, so "42" becomes 42.
    return QByteArray(PQgetvalue(r.res, 0, 0)).toLongLong();
}

std::unique_ptr<SelectStatement> PostgresDialect::prepareSelect(const QSqlDatabase &db, const QString &sql) const
{
    return postgresSelect(handle(db), *this, sql);
}

std::unique_ptr<EventBulkInsert> PostgresDialect::eventBulkInsert(const QSqlDatabase &db) const
{
    return postgresEventCopy(handle(db));
}

QString PostgresDialect::toCharPattern(const QString &jetPattern)
{
    // translateDatePattern is handed the server's six field codes along with this lambda, which
    // decides how each literal character is written.
    return JetSql::translateDatePattern(jetPattern, {"YYYY", "MM", "DD", "HH24", "MI", "SS"}, [&](QChar c) {
        // A digit would read as part of a to_char field; a double quote or a
        // backslash would start a to_char literal, so they are escaped.
        if (c.isNumber())
            throw EDatabaseError(QStringLiteral("FORMAT pattern not supported: ") + jetPattern);
        // For example, a literal " is written as \" in the to_char pattern.
        return (c == u'"' || c == u'\\') ? QString(u'\\') + c : QString(c);
    });
}

// For example, "a = :x AND b = ? AND c = :x" becomes "a = $1 AND b = $2 AND c = $1" with count 2.
QByteArray PostgresDialect::numberedParameters(const QString &sql, int *count)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QHash<QString, int> named; // a name used twice is one parameter, as the file engine takes it
    QChar quote;
    const auto identStart = [](QChar c) { return c.isLetter() || c == u'_'; };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside a quote, characters are copied until the same quote character closes it, so a ?
        // or :name inside a literal or quoted name stays text.
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++n);
        } else if (c == u':' && i + 1 < sql.size() && identStart(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
            qsizetype end = i + 1;
            while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == u'_' || sql[end] == u'$'))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            int at = named.value(name, 0);
            if (at == 0) {
                at = ++n;
                named.insert(name, at);
            }
            out += u'$' + QString::number(at);
            // Moves i to the name's last character, so the loop's ++i resumes at end.
            i = end - 1;
        } else {
            out += c;
        }
    }
    if (count)
        *count = n;
    return out.toUtf8();
}

// Fractions are cut or padded to three digits: ".123456" keeps ".123" and no fraction gives
// ".000". Text shorter than 19 bytes, or without a space at index 10, is returned unchanged.
QByteArray PostgresDialect::storedDateTime(QByteArrayView serverText)
{
    // "yyyy-MM-dd HH:mm:ss[.f{1,6}]" -> "yyyy-MM-ddTHH:mm:ss.zzz"
    if (serverText.size() < 19 || serverText[10] != ' ')
        return serverText.toByteArray();
    QByteArray out = serverText.first(19).toByteArray();
    out[10] = 'T';
    out += '.';
    int digits = 0;
    // The size check needs at least one character after the dot.
    if (serverText.size() > 20 && serverText[19] == '.') {
        for (qsizetype i = 20; i < serverText.size() && digits < 3 && serverText[i] >= '0' && serverText[i] <= '9';
             ++i, ++digits)
            out += serverText[i];
    }
    for (; digits < 3; ++digits)
        out += '0';
    return out;
}

PGconn *PostgresDialect::handle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        throw EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    const QVariant h = db.driver()->handle();
    PGconn *raw = nullptr;
    // The driver's handle is accepted under either type name. Any other type, or an invalid
    // handle, leaves raw null and throws below.
    if (h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
        raw = *static_cast<PGconn *const *>(h.constData());
    if (!raw)
        throw EDatabaseError(QStringLiteral("The database driver gave no server connection"));
    return raw;
}

} // namespace dv
