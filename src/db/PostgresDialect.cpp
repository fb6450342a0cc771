#include "db/PostgresDialect.h"

#include "core/Errors.h"
#include "db/JetSql.h"
#include "db/RowBatch.h"
#include "db/SqlValues.h"

#include <QHash>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

#include <atomic>
#include <charconv>
#include <string>
#include <vector>

namespace dv {

namespace {

// Type numbers of the server's built-in types that are read as numbers or as dates.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700, kTimestamp = 1114, kBytea = 17;

constexpr const char *kHidden = "dv_row";

// Statement and cursor names unique within the process.
QByteArray uniqueName(const char *prefix)
{
    static std::atomic<unsigned> counter{0};
    return QByteArray(prefix) + QByteArray::number(++counter);
}

QString serverMessage(PGconn *conn, const PGresult *res)
{
    QString text = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (PQstatus(conn) == CONNECTION_BAD)
        return QStringLiteral("The connection to the database server was lost (") + text + u')';
    return text;
}

// Results the driver left unread would make the next command fail.
void drainPending(PGconn *conn)
{
    if (PQtransactionStatus(conn) != PQTRANS_ACTIVE)
        return;
    while (PGresult *r = PQgetResult(conn))
        PQclear(r);
}

struct Result {
    PGresult *res = nullptr;
    explicit Result(PGresult *r) : res(r) {}
    ~Result() { PQclear(res); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    ExecStatusType status() const { return PQresultStatus(res); }
};

void run(PGconn *conn, const QByteArray &command, const QString &context)
{
    drainPending(conn);
    Result r(PQexec(conn, command.constData()));
    if (r.status() != PGRES_COMMAND_OK && r.status() != PGRES_TUPLES_OK)
        throw EDatabaseError(context + QStringLiteral(": ") + serverMessage(conn, r.res));
}

// One SELECT read through a server-side cursor, a batch per FETCH: the
// client holds one batch at a time however large the result.
class PostgresSelect : public SelectStatement {
public:
    PostgresSelect(PGconn *conn, const PostgresDialect &dialect, const QString &sql)
        : conn_(conn), name_(uniqueName("dv_stmt_")), cursor_(uniqueName("dv_cur_"))
    {
        int params = 0;
        text_ = PostgresDialect::numberedParameters(sql, &params);
        drainPending(conn_);
        {
            Result r(PQprepare(conn_, name_.constData(), text_.constData(), 0, nullptr));
            if (r.status() != PGRES_COMMAND_OK)
                throw EDatabaseError(serverMessage(conn_, r.res));
        }
        prepared_ = true;
        Result d(PQdescribePrepared(conn_, name_.constData()));
        if (d.status() != PGRES_COMMAND_OK)
            throw EDatabaseError(serverMessage(conn_, d.res));
        for (int i = 0, n = PQnfields(d.res); i < n; ++i) {
            columns_ << dialect.columnLabel(QString::fromUtf8(PQfname(d.res, i)), sql);
            types_.push_back(PQftype(d.res, i));
        }
        values_.resize(std::size_t(std::max(params, PQnparams(d.res))));
        nulls_.assign(values_.size(), true);
    }
    ~PostgresSelect() override
    {
        if (PQstatus(conn_) != CONNECTION_OK)
            return;
        try {
            closeCursor();
            if (prepared_)
                run(conn_, "DEALLOCATE " + name_, QString());
        } catch (...) {
            // the server drops both with the session
        }
    }
    PostgresSelect(const PostgresSelect &) = delete;
    PostgresSelect &operator=(const PostgresSelect &) = delete;

    QStringList columns() const override { return columns_; }

    void bind(int index, const QVariant &value) override
    {
        if (index < 0)
            throw EDatabaseError(QStringLiteral("Parameter %1 out of range").arg(index));
        if (std::size_t(index) >= values_.size()) {
            values_.resize(std::size_t(index) + 1);
            nulls_.resize(values_.size(), true);
        }
        const QVariant v = sqlvalues::toDb(value);
        const bool isNull = !v.isValid() || v.isNull();
        nulls_[std::size_t(index)] = isNull;
        if (isNull)
            values_[std::size_t(index)].clear();
        else if (v.typeId() == QMetaType::Bool)
            values_[std::size_t(index)] = v.toBool() ? "1" : "0";
        else if (v.typeId() == QMetaType::Double)
            values_[std::size_t(index)] = QByteArray::number(v.toDouble(), 'g', 17);
        else
            values_[std::size_t(index)] = v.toString().toUtf8();
    }

    int fetch(RowBatch &into, int maxRows) override
    {
        into.reset(int(columns_.size()));
        if (!open_)
            openCursor();
        Result r(PQexec(conn_, ("FETCH FORWARD " + QByteArray::number(maxRows) + " FROM " + cursor_).constData()));
        if (r.status() != PGRES_TUPLES_OK) {
            open_ = false;
            throw EDatabaseError(serverMessage(conn_, r.res));
        }
        const int rows = PQntuples(r.res);
        const int cols = PQnfields(r.res);
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < cols; ++c)
                addValue(into, r.res, row, c);
        if (rows < maxRows)
            closeCursor();
        return rows;
    }

    void reset() override { closeCursor(); }

private:
    void openCursor()
    {
        drainPending(conn_);
        // Outside a transaction the cursor must outlive the statement's own
        // one; inside, it ends with the caller's transaction.
        const bool inTransaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        const QByteArray declare = "DECLARE " + cursor_ + " NO SCROLL CURSOR "
            + (inTransaction ? QByteArray() : QByteArrayLiteral("WITH HOLD ")) + "FOR " + text_;
        std::vector<const char *> values(values_.size());
        for (std::size_t i = 0; i < values_.size(); ++i)
            values[i] = nulls_[i] ? nullptr : values_[i].constData();
        Result r(PQexecParams(conn_, declare.constData(), int(values.size()), nullptr, values.data(), nullptr,
                              nullptr, 0));
        if (r.status() != PGRES_COMMAND_OK)
            throw EDatabaseError(serverMessage(conn_, r.res));
        open_ = true;
    }

    void closeCursor()
    {
        if (!open_)
            return;
        open_ = false;
        // A cursor of an ended transaction is gone already.
        if (PQtransactionStatus(conn_) == PQTRANS_INERROR)
            return;
        Result r(PQexec(conn_, ("CLOSE " + cursor_).constData()));
        (void)r;
    }

    void addValue(RowBatch &into, const PGresult *res, int row, int c) const
    {
        if (PQgetisnull(res, row, c)) {
            into.addNull();
            return;
        }
        const char *text = PQgetvalue(res, row, c);
        const int size = PQgetlength(res, row, c);
        switch (types_[std::size_t(c)]) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid: {
            std::int64_t v = 0;
            std::from_chars(text, text + size, v);
            into.addInt(v);
            return;
        }
        case kBool:
            into.addInt(text[0] == 't' ? 1 : 0);
            return;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            into.addDouble(QByteArray::fromRawData(text, size).toDouble());
            return;
        case kTimestamp: {
            const QByteArray stored = PostgresDialect::storedDateTime(QByteArrayView(text, size));
            into.addText(stored.constData(), int(stored.size()));
            return;
        }
        case kBytea: {
            std::size_t length = 0;
            unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
            into.addBlob(raw, int(length));
            PQfreemem(raw);
            return;
        }
        default:
            into.addText(text, size);
            return;
        }
    }

    PGconn *conn_;
    QByteArray name_;
    QByteArray cursor_;
    QByteArray text_;
    QStringList columns_;
    std::vector<Oid> types_;
    std::vector<QByteArray> values_;
    std::vector<bool> nulls_;
    bool prepared_ = false;
    bool open_ = false;
};

// The events of a file through COPY FROM STDIN, in the caller's transaction.
class PostgresEventCopy : public EventBulkInsert {
public:
    explicit PostgresEventCopy(PGconn *conn) : conn_(conn)
    {
        drainPending(conn_);
        Result r(PQexec(conn_, "COPY EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) FROM STDIN"));
        if (r.status() != PGRES_COPY_IN)
            throw EDatabaseError(QStringLiteral("EventTable: ") + serverMessage(conn_, r.res));
        copying_ = true;
        buffer_.reserve(kFlushAt + 1024);
    }
    ~PostgresEventCopy() override
    {
        if (!copying_)
            return;
        // Unfinished: the server refuses the whole COPY, the caller rolls back.
        PQputCopyEnd(conn_, "cancelled");
        while (PGresult *r = PQgetResult(conn_))
            PQclear(r);
    }
    PostgresEventCopy(const PostgresEventCopy &) = delete;
    PostgresEventCopy &operator=(const PostgresEventCopy &) = delete;

    void add(const EventValues &row) override
    {
        if (!copying_)
            throw EDatabaseError(QStringLiteral("EventTable: the insert has already ended"));
        // The table's text limits, checked here as well: a row the server
        // would refuse fails alone, as a refused insert does, instead of
        // ending the whole COPY with it.
        checkLength(row.errorStr, 30, "ErrorStr: at most 30 characters");
        checkLength(row.errorCode, 50, "ErrorCode: at most 50 characters");
        char number[32];
        const auto n = std::to_chars(number, number + sizeof number, row.downLoad);
        buffer_.append(number, n.ptr);
        buffer_ += '\t';
        if (row.dateTime.empty())
            buffer_ += "\\N";
        else
            buffer_.append(row.dateTime);
        buffer_ += '\t';
        appendText(row.errorStr);
        buffer_ += '\t';
        appendText(row.errorCode);
        buffer_ += '\t';
        const auto d = std::to_chars(number, number + sizeof number, row.peakSpeed);
        buffer_.append(number, d.ptr);
        buffer_ += '\n';
        if (buffer_.size() >= kFlushAt)
            flush();
    }

    void finish() override
    {
        if (!copying_)
            return;
        flush();
        copying_ = false;
        if (PQputCopyEnd(conn_, nullptr) != 1)
            throw EDatabaseError(QStringLiteral("EventTable: ") + serverMessage(conn_, nullptr));
        QString failure;
        while (PGresult *r = PQgetResult(conn_)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && failure.isEmpty())
                failure = serverMessage(conn_, r);
            PQclear(r);
        }
        if (!failure.isEmpty())
            throw EDatabaseError(QStringLiteral("EventTable: ") + failure);
    }

private:
    static constexpr std::size_t kFlushAt = 256 * 1024;

    static void checkLength(std::string_view text, std::size_t limit, const char *constraint)
    {
        if (text.size() <= limit)
            return;
        std::size_t characters = 0;
        for (const char c : text)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (characters > limit)
            throw EDatabaseError(QStringLiteral("EventTable: new row violates check constraint \"")
                                 + QLatin1String(constraint) + u'"');
    }

    void appendText(std::string_view text)
    {
        if (text.data() == nullptr) {
            buffer_ += "\\N";
            return;
        }
        for (const char c : text) {
            switch (c) {
            case '\\': buffer_ += "\\\\"; break;
            case '\t': buffer_ += "\\t"; break;
            case '\n': buffer_ += "\\n"; break;
            case '\r': buffer_ += "\\r"; break;
            default: buffer_ += c; break;
            }
        }
    }

    void flush()
    {
        if (buffer_.empty())
            return;
        if (PQputCopyData(conn_, buffer_.data(), int(buffer_.size())) != 1) {
            copying_ = false;
            throw EDatabaseError(QStringLiteral("EventTable: ") + serverMessage(conn_, nullptr));
        }
        buffer_.clear();
    }

    PGconn *conn_;
    std::string buffer_;
    bool copying_ = false;
};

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

bool PostgresDialect::recognisesFile(const QByteArray &) const { return false; }

QString PostgresDialect::catalogueProbe() const
{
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
    return QStringLiteral("%1.%2 (client library)").arg(v / 10000).arg(v % 100);
}

// The version rides on the download table's comment: it travels with the
// table, and a database made by hand without it reads as unstamped.
QString PostgresDialect::schemaVersionQuery() const
{
    return QStringLiteral("SELECT coalesce(substring(obj_description(to_regclass('downloadreqtable'), 'pg_class') "
                          "from 'schema version ([0-9]+)')::integer, 0)");
}

QString PostgresDialect::setSchemaVersion(int version) const
{
    return QStringLiteral("COMMENT ON TABLE DownloadReqTable IS 'Event database, schema version %1'").arg(version);
}

QString PostgresDialect::busyWait(int milliseconds) const
{
    return QStringLiteral("SET lock_timeout = %1").arg(std::max(0, milliseconds));
}

bool PostgresDialect::isBusy(const QSqlError &error) const
{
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
    if (table.compare(QLatin1String("DownloadReqTable"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DownLoad");
    return QString::fromLatin1(kHidden);
}

QString PostgresDialect::tableColumnsQuery() const
{
    return QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                          "WHERE table_schema = current_schema() AND table_name = lower(?) AND column_name <> '")
        + QLatin1String(kHidden) + QStringLiteral("' ORDER BY ordinal_position");
}

QString PostgresDialect::allColumnsQuery() const
{
    return QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                          "WHERE table_schema = current_schema() AND column_name <> '")
        + QLatin1String(kHidden) + u'\'';
}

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
    pattern.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("to_char(") + valueExpr + QStringLiteral(", '") + pattern + QStringLiteral("')");
}

QString PostgresDialect::fromJet(const QString &jetSql) const
{
    return JetSql::rewrite(
        jetSql, [this](const QString &value, const QString &pattern) { return formatDate(value, pattern); },
        [this](const QString &name) { return quoteIdent(name); });
}

QString PostgresDialect::quoteIdent(const QString &name) const
{
    // The schema's names were made unquoted, so the server holds them in lower case.
    return SqlDialect::quoteIdent(name.toLower());
}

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
        if ((at > 0 && (identChar(sql[at - 1]) || sql[at - 1] == u':')) || (end < sql.size() && identChar(sql[end])))
            continue;
        return sql.mid(at, engineName.size());
    }
    return schemaSpelling().value(engineName, engineName);
}

QString PostgresDialect::hiddenColumn() const { return QString::fromLatin1(kHidden); }

QString PostgresDialect::dateTimeText(const QString &valueExpr) const
{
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
    return QStringLiteral("to_char(") + valueExpr + QStringLiteral(" - interval '1 day', 'YYYY-MM-DD')");
}

QString PostgresDialect::sumOrZero(const QString &valueExpr) const
{
    return QStringLiteral("coalesce(sum(") + valueExpr + QStringLiteral("), 0.0)");
}

QString PostgresDialect::firstRowPerGroup(const QString &table, const QString &groupColumn,
                                          const QStringList &columns) const
{
    return QStringLiteral("SELECT DISTINCT ON (") + groupColumn + QStringLiteral(") ") + columns.join(QStringLiteral(", "))
        + QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY ") + groupColumn + QStringLiteral(", ")
        + rowKey(table);
}

bool PostgresDialect::isConnectionLost(const QSqlError &error) const
{
    const QString code = error.nativeErrorCode();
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
    const QByteArray text = numberedParameters(insert + QStringLiteral(" RETURNING ") + keyColumn);
    std::vector<QByteArray> values;
    std::vector<const char *> raw;
    values.reserve(std::size_t(params.size()));
    for (const QVariant &p : params) {
        const QVariant v = sqlvalues::toDb(p);
        if (!v.isValid() || v.isNull()) {
            raw.push_back(nullptr);
            continue;
        }
        values.push_back(v.typeId() == QMetaType::Double ? QByteArray::number(v.toDouble(), 'g', 17)
                                                         : v.toString().toUtf8());
        raw.push_back(values.back().constData());
    }
    Result r(PQexecParams(conn, text.constData(), int(raw.size()), nullptr, raw.data(), nullptr, nullptr, 0));
    if (r.status() != PGRES_TUPLES_OK || PQntuples(r.res) != 1)
        throw EDatabaseError(serverMessage(conn, r.res));
    return QByteArray(PQgetvalue(r.res, 0, 0)).toLongLong();
}

std::unique_ptr<SelectStatement> PostgresDialect::prepareSelect(const QSqlDatabase &db, const QString &sql) const
{
    return std::make_unique<PostgresSelect>(handle(db), *this, sql);
}

std::unique_ptr<EventBulkInsert> PostgresDialect::eventBulkInsert(const QSqlDatabase &db) const
{
    return std::make_unique<PostgresEventCopy>(handle(db));
}

QString PostgresDialect::toCharPattern(const QString &jetPattern)
{
    static const struct { const char *jet; const char *server; } map[] = {
        {"yyyy", "YYYY"}, {"mm", "MM"}, {"dd", "DD"}, {"hh", "HH24"}, {"nn", "MI"}, {"ss", "SS"},
    };
    QString out;
    qsizetype i = 0;
    while (i < jetPattern.size()) {
        bool matched = false;
        for (const auto &m : map) {
            const QLatin1String token(m.jet);
            if (jetPattern.mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
                out += QLatin1String(m.server);
                i += token.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const QChar c = jetPattern[i];
        if (c.isLetterOrNumber())
            throw EDatabaseError(QStringLiteral("FORMAT pattern not supported: ") + jetPattern);
        // Anything else is written as it stands; a double quote or a
        // backslash would start a to_char literal, so they are escaped.
        if (c == u'"' || c == u'\\')
            out += u'\\';
        out += c;
        ++i;
    }
    return out;
}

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
            i = end - 1;
        } else {
            out += c;
        }
    }
    if (count)
        *count = n;
    return out.toUtf8();
}

QByteArray PostgresDialect::storedDateTime(QByteArrayView serverText)
{
    // "yyyy-MM-dd HH:mm:ss[.f{1,6}]" -> "yyyy-MM-ddTHH:mm:ss.zzz"
    if (serverText.size() < 19 || serverText[10] != ' ')
        return serverText.toByteArray();
    QByteArray out = serverText.first(19).toByteArray();
    out[10] = 'T';
    out += '.';
    int digits = 0;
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
    if (h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
        raw = *static_cast<PGconn *const *>(h.constData());
    if (!raw)
        throw EDatabaseError(QStringLiteral("The database driver gave no server connection"));
    return raw;
}

} // namespace dv
