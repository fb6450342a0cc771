/*
 * Checks a database file's schema version against the program's and upgrades older files. A file
 * with a newer version is refused and left unchanged. For an older file, every listed step above
 * its version and up to the program's runs inside one write transaction, followed by the new
 * version number and a commit. Any failure inside the transaction rolls it back and rethrows.
 */
#include "db/SchemaVersion.h"

#include "core/Errors.h"
#include "db/SqlDialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace dv {

namespace {

QString why(const QSqlQuery &q)
{
    const QSqlError e = q.lastError();
    // Prefers the engine's own message and falls back to Qt's text when the engine gave none.
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

int readVersion(const QSqlDatabase &db, const SqlDialect &dialect, const QString &path)
{
    QSqlQuery q(db);
    if (!q.exec(dialect.schemaVersionQuery()) || !q.next())
        throw EDatabaseError(QStringLiteral("Cannot read the database version of '") + path + QStringLiteral("': ")
                             + why(q));
    return q.value(0).toInt();
}

} // namespace

const QList<SchemaStep> &schemaSteps()
{
    // Kept word for word with schema.sql, which makes new files.
    static const QList<SchemaStep> steps{
        {2,
         {QStringLiteral("CREATE TABLE ImportLedger (FileName TEXT, FileSize INTEGER, Sha256 TEXT, DownLoad INTEGER, "
                         "ImportedAt DATETIME, Pending INTEGER)"),
          QStringLiteral("CREATE INDEX ImportLedger_Sha256 ON ImportLedger (Sha256)")}},
    };
    return steps;
}

void checkSchemaVersion(const QSqlDatabase &db, const SqlDialect &dialect, const QString &path, int programVersion,
                        const QList<SchemaStep> &steps)
{
    const int version = readVersion(db, dialect, path);
    if (version > programVersion)
        throw EDatabaseError(u'\'' + path + QStringLiteral("' was written by a newer version of this program "
                                                          "(database version ")
                             + QString::number(version) + QStringLiteral("); this version reads database version ")
                             + QString::number(programVersion)
                             + QStringLiteral(" and older. The file was left unchanged."));
    // A version of 0 or less is left alone, as is a file already at the program's version.
    if (version <= 0 || version == programVersion)
        return;

    QSqlQuery q(db);
    if (!q.exec(dialect.beginWrite()))
        throw EDatabaseError(QStringLiteral("Cannot upgrade '") + path + QStringLiteral("': ") + why(q));
    try {
        // Another program may have upgraded the file while we waited for the lock.
        const int now = readVersion(db, dialect, path);
        for (const SchemaStep &step : steps) {
            // Steps at or below the re-read version are already applied, and steps above the
            // program's version are skipped; with now at 1 and programVersion at 2, only the step
            // to 2 runs.
            if (step.toVersion <= now || step.toVersion > programVersion)
                continue;
            for (const QString &statement : step.statements)
                if (!q.exec(statement))
                    throw EDatabaseError(QStringLiteral("Cannot upgrade '") + path + QStringLiteral("' to version ")
                                         + QString::number(step.toVersion) + QStringLiteral(": ") + why(q));
        }
        // If another process has already brought the file up to date, no step runs and the version
        // stays unchanged, but the commit still ends the transaction.
        if (now < programVersion && !q.exec(dialect.setSchemaVersion(programVersion)))
            throw EDatabaseError(QStringLiteral("Cannot upgrade '") + path + QStringLiteral("': ") + why(q));
        if (!q.exec(dialect.commit()))
            throw EDatabaseError(QStringLiteral("Cannot upgrade '") + path + QStringLiteral("': ") + why(q));
    } catch (...) {
        // The rollback's own result is ignored, so the original error is the one rethrown.
        q.exec(dialect.rollback());
        throw;
    }
}

} // namespace dv
