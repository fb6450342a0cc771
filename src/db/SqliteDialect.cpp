#include "db/SqliteDialect.h"

#include "core/Errors.h"
#include "db/JetSql.h"
#include "db/RowBatch.h"
#include "db/SqlValues.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace dv {

namespace {

// One prepared INSERT on the connection's own handle, bound positionally.
class SqliteEventBulkInsert : public EventBulkInsert {
public:
    explicit SqliteEventBulkInsert(sqlite3 *db) : db_(db)
    {
        static const char kInsert[] =
            "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) VALUES (?, ?, ?, ?, ?)";
        if (sqlite3_prepare_v2(db_, kInsert, -1, &stmt_, nullptr) != SQLITE_OK)
            fail();
    }
    ~SqliteEventBulkInsert() override { sqlite3_finalize(stmt_); }
    SqliteEventBulkInsert(const SqliteEventBulkInsert &) = delete;
    SqliteEventBulkInsert &operator=(const SqliteEventBulkInsert &) = delete;

    void add(const EventValues &row) override
    {
        sqlite3_bind_int64(stmt_, 1, row.downLoad);
        bindText(2, row.dateTime);
        bindText(3, row.errorStr);
        bindText(4, row.errorCode);
        sqlite3_bind_double(stmt_, 5, row.peakSpeed);
        const int rc = sqlite3_step(stmt_);
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE)
            fail();
    }

private:
    void bindText(int at, std::string_view text)
    {
        if (text.data() == nullptr)
            sqlite3_bind_null(stmt_, at);
        else
            sqlite3_bind_text(stmt_, at, text.data(), int(text.size()), SQLITE_STATIC);
    }
    [[noreturn]] void fail()
    {
        throw EDatabaseError(QStringLiteral("EventTable: ") + QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

class SqliteSelect : public SelectStatement {
public:
    SqliteSelect(sqlite3 *db, const QString &sql) : db_(db)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
            fail();
        for (int i = 0, n = sqlite3_column_count(stmt_); i < n; ++i)
            columns_ << QString::fromUtf8(sqlite3_column_name(stmt_, i));
    }
    ~SqliteSelect() override { sqlite3_finalize(stmt_); }
    SqliteSelect(const SqliteSelect &) = delete;
    SqliteSelect &operator=(const SqliteSelect &) = delete;

    QStringList columns() const override { return columns_; }

    void bind(int index, const QVariant &value) override
    {
        const QVariant v = sqlvalues::toDb(value);
        const int at = index + 1;
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(stmt_, at);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = v.isNull() ? sqlite3_bind_null(stmt_, at) : sqlite3_bind_int64(stmt_, at, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = v.isNull() ? sqlite3_bind_null(stmt_, at) : sqlite3_bind_double(stmt_, at, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(stmt_, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt_, at);
                break;
            }
            const QByteArray b = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail();
    }

    int fetch(RowBatch &into, int maxRows) override
    {
        const int n = int(columns_.size());
        into.reset(n);
        int rows = 0;
        while (rows < maxRows) {
            const int rc = sqlite3_step(stmt_);
            if (rc == SQLITE_DONE) {
                sqlite3_reset(stmt_);
                break;
            }
            if (rc != SQLITE_ROW) {
                sqlite3_reset(stmt_);
                fail();
            }
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(stmt_, c)) {
                case SQLITE_INTEGER: into.addInt(sqlite3_column_int64(stmt_, c)); break;
                case SQLITE_FLOAT: into.addDouble(sqlite3_column_double(stmt_, c)); break;
                case SQLITE_TEXT: {
                    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, c));
                    into.addText(t, sqlite3_column_bytes(stmt_, c));
                    break;
                }
                case SQLITE_BLOB: {
                    const void *b = sqlite3_column_blob(stmt_, c);
                    into.addBlob(b, sqlite3_column_bytes(stmt_, c));
                    break;
                }
                default: into.addNull(); break;
                }
            }
            ++rows;
        }
        return rows;
    }

    void reset() override { sqlite3_reset(stmt_); }

private:
    [[noreturn]] void fail()
    {
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)));
    }

    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
    QStringList columns_;
};

} // namespace

QString SqliteDialect::engineName() const { return QStringLiteral("SQLite"); }

QString SqliteDialect::driverName() const { return QStringLiteral("QSQLITE"); }

QString SqliteDialect::connectOptions() const { return QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"); }

bool SqliteDialect::recognisesFile(const QByteArray &head) const
{
    return head.startsWith(QByteArrayLiteral("SQLite format 3\0"));
}

QString SqliteDialect::catalogueProbe() const { return QStringLiteral("SELECT count(*) FROM sqlite_master"); }

QStringList SqliteDialect::tuneStatements() const
{
    // The rollback journal, not WAL: every committed row is then in the
    // database file itself, so copying that one file (the office's backup)
    // copies everything. A write transaction is short (the import walks its
    // file first), so readers waiting for it lose little.
    return {QStringLiteral("PRAGMA journal_mode=DELETE")};
}

QString SqliteDialect::versionQuery() const { return QStringLiteral("SELECT sqlite_version()"); }

QString SqliteDialect::libraryVersion() const { return QString::fromLatin1(sqlite3_libversion()); }

QString SqliteDialect::schemaVersionQuery() const { return QStringLiteral("PRAGMA user_version"); }

QString SqliteDialect::setSchemaVersion(int version) const
{
    return QStringLiteral("PRAGMA user_version = %1").arg(version);
}

QString SqliteDialect::busyWait(int milliseconds) const
{
    return QStringLiteral("PRAGMA busy_timeout = %1").arg(milliseconds);
}

bool SqliteDialect::isBusy(const QSqlError &error) const
{
    // SQLITE_BUSY and its extended codes.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xFF) == SQLITE_BUSY;
}

QString SqliteDialect::beginWrite() const { return QStringLiteral("BEGIN IMMEDIATE"); }

QString SqliteDialect::rowKey(const QString &) const { return QStringLiteral("rowid"); }

QString SqliteDialect::tableColumnsQuery() const { return QStringLiteral("SELECT name, type FROM pragma_table_info(?)"); }

QString SqliteDialect::allColumnsQuery() const
{
    return QStringLiteral("SELECT p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
                          "WHERE m.type = 'table'");
}

QString SqliteDialect::upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const
{
    QStringList cols, marks, sets, keys;
    for (const QString &c : columns) {
        cols << sqlvalues::quoteIdent(c);
        marks << QStringLiteral("?");
        if (!keyColumns.contains(c, Qt::CaseInsensitive))
            sets << sqlvalues::quoteIdent(c) + QStringLiteral(" = excluded.") + sqlvalues::quoteIdent(c);
    }
    for (const QString &k : keyColumns)
        keys << sqlvalues::quoteIdent(k);
    return QStringLiteral("INSERT INTO ") + sqlvalues::quoteIdent(table) + QStringLiteral(" (") + cols.join(u", ")
        + QStringLiteral(") VALUES (") + marks.join(u", ") + QStringLiteral(") ON CONFLICT (") + keys.join(u", ")
        + (sets.isEmpty() ? QStringLiteral(") DO NOTHING") : QStringLiteral(") DO UPDATE SET ") + sets.join(u", "));
}

QString SqliteDialect::formatDate(const QString &valueExpr, const QString &jetPattern) const
{
    QString pattern = JetSql::strftimePattern(jetPattern);
    pattern.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("strftime('") + pattern + QStringLiteral("', ") + valueExpr + u')';
}

QString SqliteDialect::fromJet(const QString &jetSql) const
{
    return JetSql::rewrite(jetSql, [this](const QString &value, const QString &pattern) {
        return formatDate(value, pattern);
    });
}

// The stored text "yyyy-MM-ddTHH:mm:ss.zzz" is local wall-clock time, so the
// time of day and the calendar day are plain substrings: no time zone enters.
QString SqliteDialect::timeOfDay(const QString &valueExpr) const
{
    return QStringLiteral("substr(") + valueExpr + QStringLiteral(", 12, 5)");
}

QString SqliteDialect::calendarDay(const QString &valueExpr) const
{
    return QStringLiteral("substr(") + valueExpr + QStringLiteral(", 1, 10)");
}

QString SqliteDialect::dayBefore(const QString &valueExpr) const
{
    return QStringLiteral("date(") + calendarDay(valueExpr) + QStringLiteral(", '-1 day')");
}

QString SqliteDialect::sumOrZero(const QString &valueExpr) const
{
    return QStringLiteral("total(") + valueExpr + u')';
}

QString SqliteDialect::firstRowPerGroup(const QString &table, const QString &groupColumn,
                                        const QStringList &columns) const
{
    // The engine takes a bare column from the row min() picks.
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(", min(rowid) FROM ")
        + table + QStringLiteral(" GROUP BY ") + groupColumn;
}

qint64 SqliteDialect::insertNumbered(const QSqlDatabase &db, const QString &insert, const QVariantList &params,
                                     const QString &) const
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(insert);
    for (const QVariant &p : params)
        q.addBindValue(sqlvalues::toDb(p));
    ok = ok && q.exec();
    if (!ok) {
        const QSqlError e = q.lastError();
        throw EDatabaseError(e.databaseText().isEmpty() ? e.text() : e.databaseText());
    }
    return q.lastInsertId().toLongLong();
}

std::unique_ptr<SelectStatement> SqliteDialect::prepareSelect(const QSqlDatabase &db, const QString &sql) const
{
    return std::make_unique<SqliteSelect>(handle(db), sql);
}

std::unique_ptr<EventBulkInsert> SqliteDialect::eventBulkInsert(const QSqlDatabase &db) const
{
    return std::make_unique<SqliteEventBulkInsert>(handle(db));
}

sqlite3 *SqliteDialect::handle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        throw EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    const QVariant h = db.driver()->handle();
    sqlite3 *raw = nullptr;
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        raw = *static_cast<sqlite3 *const *>(h.constData());
    if (!raw)
        throw EDatabaseError(QStringLiteral("The database driver gave no engine handle"));
    return raw;
}

} // namespace dv
