#pragma once

#include "db/SqlDialect.h"

typedef struct pg_conn PGconn;

namespace dv {

// A database on a PostgreSQL server, reached through Qt's driver; the bulk
// insert and the batched reads talk to the server through the driver's own
// libpq connection. The schema's names are kept unquoted on the server (so
// it holds them in lower case) and given back in the schema's spelling.
class PostgresDialect : public SqlDialect {
public:
    QString engineName() const override;
    QString driverName() const override;
    QString connectOptions() const override;
    bool recognisesFile(const QByteArray &head) const override;
    QString catalogueProbe() const override;
    QStringList tuneStatements() const override;
    QString versionQuery() const override;
    QString libraryVersion() const override;
    QString schemaVersionQuery() const override;
    QString setSchemaVersion(int version) const override;
    QString busyWait(int milliseconds) const override;
    bool isBusy(const QSqlError &error) const override;
    QString beginWrite() const override;
    QString rowKey(const QString &table) const override;
    QString tableColumnsQuery() const override;
    QString allColumnsQuery() const override;
    QString upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const override;
    QString formatDate(const QString &valueExpr, const QString &jetPattern) const override;
    QString fromJet(const QString &jetSql) const override;
    qint64 insertNumbered(const QSqlDatabase &db, const QString &insert, const QVariantList &params,
                          const QString &keyColumn) const override;
    QString quoteIdent(const QString &name) const override;
    QString columnLabel(const QString &engineName, const QString &sql = {}) const override;
    QString hiddenColumn() const override;
    QString dateTimeText(const QString &valueExpr) const override;
    QString timeOfDay(const QString &valueExpr) const override;
    QString calendarDay(const QString &valueExpr) const override;
    QString dayBefore(const QString &valueExpr) const override;
    QString sumOrZero(const QString &valueExpr) const override;
    QString firstRowPerGroup(const QString &table, const QString &groupColumn,
                             const QStringList &columns) const override;
    bool isConnectionLost(const QSqlError &error) const override;
    QString downloadKeyNumberedQuery() const override;
    QStringList afterKeyedCopy(const QString &table, const QString &keyColumn, qint64 highest) const override;
    std::unique_ptr<SelectStatement> prepareSelect(const QSqlDatabase &db, const QString &sql) const override;
    std::unique_ptr<EventBulkInsert> eventBulkInsert(const QSqlDatabase &db) const override;

    // A Jet/VB date pattern as the server's to_char() pattern ("yyyy/MM/dd" -> "YYYY/MM/DD").
    static QString toCharPattern(const QString &jetPattern);
    // "?" placeholders as the server's numbered ones ($1, $2, ...), outside
    // literals and quoted names; `count` gets how many there were.
    static QByteArray numberedParameters(const QString &sql, int *count = nullptr);
    // A timestamp as the server writes it ("2024-03-31 02:30:00.5") in the
    // program's stored form ("2024-03-31T02:30:00.500").
    static QByteArray storedDateTime(QByteArrayView serverText);

    // The libpq connection under a Qt connection of this dialect; throws
    // EDatabaseError when it is not open.
    static PGconn *handle(const QSqlDatabase &db);
};

} // namespace dv
