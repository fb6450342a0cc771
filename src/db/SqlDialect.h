#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <string_view>

namespace dv {

// One event row in the form the bulk insert binds it: plain values, no
// QVariant. Texts are UTF-8 and only need to live until add() returns.
struct EventValues {
    std::int64_t downLoad = 0;
    std::string_view dateTime; // "yyyy-MM-ddTHH:mm:ss.zzz"; empty is stored as NULL
    std::string_view errorStr;
    std::string_view errorCode;
    double peakSpeed = 0.0;
};

// Appends event rows at the engine's own speed inside the caller's write
// transaction. Throws EDatabaseError when the engine refuses a row.
class EventBulkInsert {
public:
    virtual ~EventBulkInsert() = default;
    virtual void add(const EventValues &row) = 0;
    // Hands the rows still buffered to the engine; called before the
    // transaction commits, so a refused row fails here and not at COMMIT.
    virtual void finish() {}
};

class RowBatch;

// A prepared SELECT on the engine, read a batch of rows at a time.
class SelectStatement {
public:
    virtual ~SelectStatement() = default;
    virtual QStringList columns() const = 0;
    // Positional parameters, from 0; they stay bound across reset().
    virtual void bind(int index, const QVariant &value) = 0;
    // Reads up to `maxRows` further rows into `into` (cleared first); fewer
    // than asked means the result has ended. Throws EDatabaseError.
    virtual int fetch(RowBatch &into, int maxRows) = 0;
    // Ends the current run (releasing what the engine holds for it); the next
    // fetch starts the statement again.
    virtual void reset() = 0;
};

// Every text and call that differs between database engines. The rest of the
// data layer speaks through this, so another engine means another dialect,
// not edits all over the cursor and the import.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;

    // Name shown to people ("SQLite") and the Qt driver that serves it.
    virtual QString engineName() const = 0;
    virtual QString driverName() const = 0;
    // Options given to the driver before the connection opens.
    virtual QString connectOptions() const = 0;
    // True when the first bytes of a file are this engine's file header.
    virtual bool recognisesFile(const QByteArray &head) const = 0;
    // A statement that reads the catalogue: proves a file is sound enough to use.
    virtual QString catalogueProbe() const = 0;
    // Statements run once the file is accepted (journal mode and the like);
    // failures are ignored, since a medium may not support them.
    virtual QStringList tuneStatements() const = 0;
    // A query answering the engine's version as one value, and the version of
    // the engine the program carries, known without any connection.
    virtual QString versionQuery() const = 0;
    virtual QString libraryVersion() const = 0;

    // The version stamped into a file by the schema, and the statement that stamps it.
    virtual QString schemaVersionQuery() const = 0;
    virtual QString setSchemaVersion(int version) const = 0;

    // How long a statement waits for another program's write to end before
    // it fails, set on an open connection; and whether an error is that failure.
    virtual QString busyWait(int milliseconds) const = 0;
    virtual bool isBusy(const QSqlError &error) const = 0;

    // Transactions. beginWrite() takes the write lock at once, so a second
    // writer waits at the start instead of failing half-way.
    virtual QString beginWrite() const = 0;
    virtual QString commit() const { return QStringLiteral("COMMIT"); }
    virtual QString rollback() const { return QStringLiteral("ROLLBACK"); }

    // The identity of a row of `table`, as a column expression a SELECT can
    // name and a WHERE can compare.
    virtual QString rowKey(const QString &table) const = 0;
    // (name, type) of every column of one table, in column order; one bound
    // parameter, the table's name.
    virtual QString tableColumnsQuery() const = 0;
    // (name, type) of every column of every table.
    virtual QString allColumnsQuery() const = 0;

    // INSERT that updates the row whose `keyColumns` already exist; the
    // values are positional parameters in the order of `columns`.
    virtual QString upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const = 0;
    // An expression giving `valueExpr` (a stored date-time) as text in the
    // Jet/VB pattern (e.g. "yyyy/mm/dd"). Throws EDatabaseError for a
    // pattern the engine cannot express.
    virtual QString formatDate(const QString &valueExpr, const QString &jetPattern) const = 0;
    // A Jet SQL text rewritten for this engine.
    virtual QString fromJet(const QString &jetSql) const = 0;

    // Runs an INSERT of one row (positional parameters taking `params`) and
    // answers the number the engine gave its auto-numbered `keyColumn`.
    // Throws EDatabaseError with the engine's message.
    virtual qint64 insertNumbered(const QSqlDatabase &db, const QString &insert, const QVariantList &params,
                                  const QString &keyColumn) const = 0;
    // A name quoted as the engine finds the objects the schema made.
    virtual QString quoteIdent(const QString &name) const
    {
        QString n = name;
        n.replace(u'"', QStringLiteral("\"\""));
        return u'"' + n + u'"';
    }
    // The name a result column of `sql` shows, given the name the engine
    // answers (an engine that folds names gives back the spelling the
    // statement or the schema uses here).
    virtual QString columnLabel(const QString &engineName, const QString &sql = {}) const
    {
        Q_UNUSED(sql);
        return engineName;
    }
    // A column the engine keeps for row identity only: never shown, never
    // exported (empty when the engine has its own row identity).
    virtual QString hiddenColumn() const { return {}; }
    // An expression giving a stored date-time as the text the program
    // stores ("yyyy-MM-ddTHH:mm:ss.zzz"), whatever the engine keeps.
    virtual QString dateTimeText(const QString &valueExpr) const { return valueExpr; }
    // Of a stored date-time: the time of day "HH:MM" and the day "yyyy-MM-dd",
    // and the day before it as "yyyy-MM-dd".
    virtual QString timeOfDay(const QString &valueExpr) const = 0;
    virtual QString calendarDay(const QString &valueExpr) const = 0;
    virtual QString dayBefore(const QString &valueExpr) const = 0;
    // The sum of a column, 0.0 (not NULL) over no rows.
    virtual QString sumOrZero(const QString &valueExpr) const = 0;
    // `columns` of the first row (in row order) of each value of `groupColumn` of `table`.
    virtual QString firstRowPerGroup(const QString &table, const QString &groupColumn,
                                     const QStringList &columns) const = 0;
    // A query answering 1 when DownloadReqTable's DownLoad is numbered by
    // the engine, read from the catalogue; empty when only a trial insert
    // tells (an engine whose numbers a rolled-back insert would use up says here).
    virtual QString downloadKeyNumberedQuery() const { return {}; }
    // True when the error says the connection itself is gone (the server
    // ended it or the network broke), not that a statement was refused.
    virtual bool isConnectionLost(const QSqlError &error) const { Q_UNUSED(error); return false; }
    // Statements run after rows were written with numbers of their own into
    // the engine-numbered `keyColumn` of `table`, so the next row the engine
    // numbers comes after `highest`. Part of the copy's write transaction.
    // An engine that numbers past every number ever written needs none.
    virtual QStringList afterKeyedCopy(const QString & /*table*/, const QString & /*keyColumn*/,
                                       qint64 /*highest*/) const
    {
        return {};
    }

    // A SELECT prepared on an open connection of this dialect. Throws EDatabaseError.
    virtual std::unique_ptr<SelectStatement> prepareSelect(const QSqlDatabase &db, const QString &sql) const = 0;
    // The bulk event insert on an open connection of this dialect.
    virtual std::unique_ptr<EventBulkInsert> eventBulkInsert(const QSqlDatabase &db) const = 0;
};

} // namespace dv
