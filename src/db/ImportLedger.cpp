// The data module's ledger of imported files, and the check that the tables
// take what the import writes.
#include "db/L3Data.h"

#include "core/Errors.h"
#include "db/SchemaVersion.h"
#include "db/SqlDialect.h"
#include "db/SqlValues.h"

#include <QSqlError>
#include <QSqlQuery>

namespace dv {

namespace {

// Prefers the driver's own message and falls back to Qt's general text when the driver gave none,
// so each EDatabaseError carries the engine's wording.
QString why(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// The match ignores case because engines can report table names in a different case. A database
// that has no ledger table is treated as having recorded nothing.
bool hasLedgerTable(const QSqlDatabase &db)
{
    return db.tables().contains(QStringLiteral("ImportLedger"), Qt::CaseInsensitive);
}

} // namespace

// Returns the newest ledger row for a hash. Rows are sorted by DownLoad descending and only the
// first is read, so when a hash appears twice the row with the higher DownLoad wins. Returns
// nothing when there is no ledger table or no matching row, and throws when not connected or when
// a statement fails.
std::optional<LedgerEntry> TdmDataBase::FindImportedFile(const QString &sha256)
{
    if (!connected())
        throw dv::EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    // Reopens a lost server connection and sets its busy wait again before any statement runs on
    // it.
    reviveConnection();
    const QSqlDatabase db = L3ADOConnection.db();
    if (!hasLedgerTable(db))
        return std::nullopt; // a file from before the ledger: nothing was recorded
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The time as stored text: a driver's own date conversion could move it.
    if (!q.prepare(QStringLiteral("SELECT FileName, FileSize, Sha256, DownLoad, ")
                   + L3ADOConnection.dialect().dateTimeText(QStringLiteral("ImportedAt"))
                   + QStringLiteral(", Pending FROM ImportLedger WHERE Sha256 = ? ORDER BY DownLoad DESC")))
        throw dv::EDatabaseError(QStringLiteral("ImportLedger: ") + why(q));
    q.addBindValue(sha256);
    if (!q.exec())
        throw dv::EDatabaseError(QStringLiteral("ImportLedger: ") + why(q));
    if (!q.next())
        return std::nullopt;
    LedgerEntry e;
    e.fileName = q.value(0).toString();
    e.size = q.value(1).toLongLong();
    e.sha256 = q.value(2).toString();
    e.downLoad = q.value(3).toInt();
    // Text in any form other than ISO with milliseconds gives an invalid QDateTime instead of an
    // error.
    e.importedAt = QDateTime::fromString(q.value(4).toString(), Qt::ISODateWithMs);
    // Any non-zero stored value counts as pending.
    e.pending = q.value(5).toInt() != 0;
    return e;
}

// Clears the pending mark on every row with this hash. Rows already at 0 are excluded by the WHERE
// clause. A missing ledger table or a hash with no rows is not an error.
void TdmDataBase::ClearImportPending(const QString &sha256)
{
    if (!connected())
        throw dv::EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    reviveConnection();
    const QSqlDatabase db = L3ADOConnection.db();
    if (!hasLedgerTable(db))
        return;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE ImportLedger SET Pending = 0 WHERE Sha256 = ? AND Pending <> 0")))
        throw dv::EDatabaseError(QStringLiteral("ImportLedger: ") + why(q));
    q.addBindValue(sha256);
    if (!q.exec())
        throw dv::EDatabaseError(QStringLiteral("ImportLedger: ") + why(q));
}

// StoreDownload calls this inside its open write transaction, so it does not check the connection
// or begin or commit anything itself. A throw here makes StoreDownload roll back the whole
// download.
void TdmDataBase::writeLedgerEntry(const LedgerEntry &entry, qint32 downLoad)
{
    const QSqlDatabase db = L3ADOConnection.db();
    QSqlQuery q(db);
    // When the ledger table is missing, the statements of every schema step that targets version 2
    // run first, inside the caller's transaction, and the insert follows them.
    if (!hasLedgerTable(db)) {
        for (const SchemaStep &step : schemaSteps())
            if (step.toVersion == 2)
                for (const QString &statement : step.statements)
                    if (!q.exec(statement))
                        throw dv::EDatabaseError(QStringLiteral("ImportLedger: ") + why(q));
    }
    if (!q.prepare(QStringLiteral("INSERT INTO ImportLedger (FileName, FileSize, Sha256, DownLoad, ImportedAt, Pending) "
                                  "VALUES (?, ?, ?, ?, ?, ?)")))
        throw dv::EDatabaseError(QStringLiteral("ImportLedger: ") + why(q));
    q.addBindValue(entry.fileName);
    q.addBindValue(entry.size);
    q.addBindValue(entry.sha256);
    // The DownLoad value comes from the argument, which is the number of the DownloadReqTable row
    // just inserted, and not from the entry.
    q.addBindValue(downLoad);
    // Stored as text. FindImportedFile reads it back through the dialect's dateTimeText and parses
    // it as ISO with milliseconds.
    q.addBindValue(dv::sqlvalues::dateTimeText(QDateTime::currentDateTime()));
    q.addBindValue(entry.pending ? 1 : 0);
    if (!q.exec())
        throw dv::EDatabaseError(QStringLiteral("ImportLedger: ") + why(q));
}

// Tries the import's own inserts inside a write transaction that is always rolled back, so the
// file is never changed. It checks that EventTable and DownloadReqTable accept the columns the
// import writes and that DownLoad is numbered by the engine. It throws for the first problem it
// finds, or with a busy or cannot-write message when the transaction cannot start.
void TdmDataBase::CheckImportTables()
{
    if (!connected())
        throw dv::EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    reviveConnection();
    const dv::SqlDialect &dialect = L3ADOConnection.dialect();
    const QSqlDatabase db = L3ADOConnection.db();
    const QString where = QStringLiteral("The database '") + L3ADOConnection.path() + QStringLiteral("' ");
    const QString unchanged = QStringLiteral("; nothing was imported and the file was left unchanged.");

    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(dialect.beginWrite())) {
        // The wait is shown in whole seconds, rounded up: 1500 ms gives (1500 + 999) / 1000 = 2 s,
        // and 0 ms gives 0 s.
        if (dialect.isBusy(q.lastError()))
            throw dv::EDatabaseError(where + QStringLiteral("is busy with another import; it was waited for ")
                                     + QString::number((busyWaitMs_ + 999) / 1000)
                                     + QStringLiteral(" s. Nothing was imported; try again later."));
        throw dv::EDatabaseError(where + QStringLiteral("cannot be written: ") + why(q));
    }
    // Only the first failing check fills this. The else-if chain skips every later check.
    QString missing;
    {
        QSqlQuery probe(db);
        probe.setForwardOnly(true);
        // What the import writes, tried for real and taken back.
        if (!probe.prepare(QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) "
                                          "VALUES (NULL, NULL, NULL, NULL, NULL)")))
            missing = QStringLiteral("lacks what the import writes into EventTable (") + why(probe) + u')';
        else if (!probe.prepare(QStringLiteral("INSERT INTO DownloadReqTable (CraneID, DateTime) VALUES (NULL, NULL)")))
            missing = QStringLiteral("lacks what the import writes into DownloadReqTable (") + why(probe) + u')';
        else if (const QString catalogue = dialect.downloadKeyNumberedQuery(); !catalogue.isEmpty()) {
            // The catalogue tells, so no number is used up by a trial.
            probe.finish();
            // The catalogue query must return a row whose first value is exactly 1. No row, a
            // failed query or any other value all mean DownLoad is not auto-numbered.
            if (!probe.exec(catalogue) || !probe.next() || probe.value(0).toInt() != 1)
                missing = QStringLiteral("has a DownLoad column in DownloadReqTable that the database does not "
                                         "number by itself (it must be an auto-numbered key)");
        } else if (!probe.exec())
            missing = QStringLiteral("lacks what the import writes into DownloadReqTable (") + why(probe) + u')';
        else {
            // The all-NULL trial row was really inserted. The key the engine returned for it is
            // checked below.
            const QVariant id = probe.lastInsertId();
            probe.finish();
            bool numbered = false;
            // The trial row must be found exactly once by that key. If the driver gives no id, a
            // null id, or an id that matches no row, the column is reported as not numbered.
            if (id.isValid() && !id.isNull()
                && probe.prepare(QStringLiteral("SELECT count(*) FROM DownloadReqTable WHERE DownLoad = ?"))) {
                probe.addBindValue(id);
                numbered = probe.exec() && probe.next() && probe.value(0).toInt() == 1;
            }
            if (!numbered)
                missing = QStringLiteral("has a DownLoad column in DownloadReqTable that the database does not "
                                         "number by itself (it must be an auto-numbered key)");
        }
        // Releases the probe's pending result before the rollback below.
        probe.finish();
    }
    // Runs whether or not a check failed, so no trial row is ever kept. The rollback's own result
    // is not checked.
    q.exec(dialect.rollback());
    if (!missing.isEmpty())
        throw dv::EDatabaseError(where + missing + unchanged);
}

} // namespace dv
