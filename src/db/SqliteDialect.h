/*
 * Declares the dialect for the embedded SQLite engine. Each override answers, for this engine, one
 * question that the shared SqlDialect interface asks, mostly by returning text for the caller to
 * run or by judging a file or an error. Besides the overrides, it offers a static handle() for
 * code that needs the engine's own connection behind a Qt connection.
 */
#pragma once

#include "db/SqlDialect.h"

// Declared only, so that handle() can name the engine's connection type without this header
// including the engine's header.
struct sqlite3;

namespace dv {

// The embedded engine the program ships with.
class SqliteDialect : public SqlDialect {
public:
    QString engineName() const override;
    QString driverName() const override;
    QString connectOptions() const override;
    // Judges a file from the bytes passed in as its head, not from the whole file.
    bool recognisesFile(const QByteArray &head) const override;
    QString catalogueProbe() const override;
    QStringList tuneStatements() const override;
    QString versionQuery() const override;
    QString libraryVersion() const override;
    QString schemaVersionQuery() const override;
    QString setSchemaVersion(int version) const override;
    QString busyWait(int milliseconds) const override;
    // Tells from a Qt error whether the engine reported itself busy; busyWait() above gives the
    // text that sets how long to wait.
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
    QString timeOfDay(const QString &valueExpr) const override;
    QString calendarDay(const QString &valueExpr) const override;
    QString dayBefore(const QString &valueExpr) const override;
    QString sumOrZero(const QString &valueExpr) const override;
    QString firstRowPerGroup(const QString &table, const QString &groupColumn,
                             const QStringList &columns) const override;
    QStringList afterKeyedCopy(const QString &table, const QString &keyColumn, qint64 highest) const override;
    // The caller owns the returned statement, and the unique_ptr frees it.
    std::unique_ptr<SelectStatement> prepareSelect(const QSqlDatabase &db, const QString &sql) const override;
    // The caller owns the returned bulk inserter in the same way.
    std::unique_ptr<EventBulkInsert> eventBulkInsert(const QSqlDatabase &db) const override;

    // The engine's handle under a Qt connection of this dialect; throws
    // EDatabaseError when the connection is not open.
    static sqlite3 *handle(const QSqlDatabase &db);
};

} // namespace dv
