/*
 * Builds a new event database from schema text stored as a program resource. For a file, the
 * schema runs in one transaction on an empty file under a unique name in the target's folder. That
 * file is flushed to disk and then renamed to the requested path without replacing anything, so
 * the path ends up holding a whole database or nothing. For a server location, the schema runs in
 * one transaction on an existing database that must hold none of the four tables. Any failure
 * there is rolled back.
 */
#include "db/CreateDatabase.h"

#include "core/Errors.h"
#include "db/DatabaseLocation.h"
#include "db/PostgresDialect.h"
#include "db/ServerConnect.h"
#include "db/SqliteDialect.h"
#include "platform/SafeMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <unistd.h>

// The schema travels as a resource of this static library; naming it here
// keeps the linker from dropping it. The resource macro must stand outside
// any namespace.
static void initSchemaResource() { Q_INIT_RESOURCE(schema); }

namespace dv {

namespace {
// Registers the resource on every call, then reads the named resource as UTF-8. A missing resource
// throws EDatabaseError instead of returning empty text.
QString resourceText(const QString &name)
{
    initSchemaResource();
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("The database schema is missing from the program"));
    return QString::fromUtf8(f.readAll());
}
} // namespace

QString schemaSql() { return resourceText(QStringLiteral(":/db/schema.sql")); }

QString serverSchemaSql() { return resourceText(QStringLiteral(":/db/schema-postgres.sql")); }

namespace {
// Statements of the schema, split at semicolons that end a line; comments dropped.
QStringList statements(const QString &schema)
{
    QStringList out;
    QString current;
    for (const QString &line : schema.split(u'\n')) {
        const QString t = line.trimmed();
        // Blank lines and lines starting with "--" are skipped. Any other line is kept whole,
        // including a trailing comment after code.
        if (t.isEmpty() || t.startsWith(QLatin1String("--")))
            continue;
        current += line + u'\n';
        // A statement ends only where a trimmed line ends in ';'. The lines "CREATE TABLE t (" and
        // "x INT);" become one statement, while "a; b" on one line does not split.
        if (t.endsWith(u';')) {
            out << current.trimmed();
            current.clear();
        }
    }
    // Text after the last semicolon still counts as one statement, so a final statement written
    // without ';' is not lost.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}
} // namespace

namespace {

void createServerDatabase(const QString &location, const QString &password)
{
    const QString server = displayLocation(location);
    const QString schema = serverSchemaSql();
    // A UUID makes the connection name unique, so it cannot clash with another connection in Qt's
    // registry.
    const QString name = QStringLiteral("create-db-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    bool refused = false;
    {
        const PostgresDialect dialect;
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), name);
        try {
            openServerDatabase(db, location, password);
        } catch (...) {
            // The handle is cleared before removeDatabase, so the connection is no longer in use
            // when it is removed. The error then propagates unchanged.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        QStringList present;
        const QStringList tables = db.tables();
        // Any one of these tables being present is enough to refuse. The matched names are listed
        // in the message.
        for (const char *t : {"DownloadReqTable", "EventTable", "EquipmentTable", "ImportLedger"})
            if (tables.contains(QLatin1String(t), Qt::CaseInsensitive))
                present << QLatin1String(t);
        if (!present.isEmpty()) {
            refused = true;
            failure = QStringLiteral("The database ") + server + QStringLiteral(" already holds ")
                + present.join(QStringLiteral(", ")) + QStringLiteral("; it was left unchanged");
        } else {
            // One transaction: a failure leaves the database as empty as it was.
            QSqlQuery q(db);
            if (!q.exec(dialect.beginWrite()))
                failure = q.lastError().text();
            for (const QString &stmt : statements(schema)) {
                if (!failure.isEmpty())
                    break;
                if (!q.exec(stmt))
                    failure = q.lastError().text() + QStringLiteral(" in: ") + stmt;
            }
            if (failure.isEmpty() && !q.exec(dialect.commit()))
                failure = q.lastError().text();
            // Rolls back after any failure, including a failed commit, so the database stays as
            // empty as it was.
            if (!failure.isEmpty())
                q.exec(dialect.rollback());
            q.finish();
        }
        db.close();
    }
    // Runs after the block has destroyed `db` and `q`, so the connection is no longer referenced.
    QSqlDatabase::removeDatabase(name);
    // A refusal is thrown with its own text. Other failures are prefixed with the server name.
    if (refused)
        throw EDatabaseError(failure);
    if (!failure.isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot create the tables in ") + server + QStringLiteral(": ") + failure);
}

} // namespace

void createDatabase(const QString &path, const std::function<void()> &beforeRename, const QString &password)
{
    if (isServerLocation(path)) {
        createServerDatabase(path, password);
        return;
    }
    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("No database file name given"));
    const QFileInfo fi(path);
    // isSymLink also catches a dangling link, which exists() reports as absent because it follows
    // the link.
    if (fi.exists() || fi.isSymLink())
        throw EDatabaseError(u'\'' + path + QStringLiteral("' already exists; it was left unchanged"));
    if (!fi.absoluteDir().exists())
        throw EDatabaseError(QStringLiteral("The folder of '") + path + QStringLiteral("' does not exist"));

    // Built under a name of its own in the same folder; the final name only
    // ever holds a whole database.
    const QString building = fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".creating-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // NewOnly makes the open fail if the name is already taken, so the build file is claimed
        // exclusively before SQLite opens it.
        QFile claim(building);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw EDatabaseError(QStringLiteral("Cannot create '") + path + QStringLiteral("': ") + claim.errorString());
    }

    const QString schema = schemaSql();
    const QString name = QStringLiteral("create-db-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    {
        const SqliteDialect dialect; // the engine new files are made for
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect.driverName(), name);
        db.setDatabaseName(building);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // Only an empty file takes this: it lets the file give back the
            // pages a large delete frees (see SpaceReclaimer).
            if (!q.exec(QStringLiteral("PRAGMA auto_vacuum = INCREMENTAL")))
                failure = q.lastError().text();
            // Each step runs only if every earlier step succeeded, so `failure` holds the first
            // error.
            if (failure.isEmpty() && !q.exec(dialect.beginWrite()))
                failure = q.lastError().text();
            for (const QString &stmt : statements(schema)) {
                if (!failure.isEmpty())
                    break;
                if (!q.exec(stmt))
                    failure = q.lastError().text() + QStringLiteral(" in: ") + stmt;
            }
            if (failure.isEmpty() && !q.exec(dialect.commit()))
                failure = q.lastError().text();
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (failure.isEmpty()) {
        // The finished file is reopened only to fsync its handle; a failed open or sync aborts the
        // creation.
        QFile made(building);
        // On disk before it gets its name.
        if (!made.open(QIODevice::ReadWrite) || ::fsync(made.handle()) != 0)
            failure = made.errorString();
    }
    // On any failure the half-built file is deleted, so nothing is left beside the target path.
    if (!failure.isEmpty()) {
        QFile::remove(building);
        throw EDatabaseError(QStringLiteral("Cannot create the database '") + path + QStringLiteral("': ") + failure);
    }
    if (beforeRename)
        beforeRename();
    // The return value is an errno code, 0 on success. EEXIST means something appeared at `path`
    // after the checks above; it is reported as the same refusal, and the build file is removed.
    if (const int e = dv::renameWithoutReplacing(building, path); e != 0) {
        QFile::remove(building);
        if (e == EEXIST)
            throw EDatabaseError(u'\'' + path + QStringLiteral("' already exists; it was left unchanged"));
        throw EDatabaseError(QStringLiteral("Cannot create '") + path + QStringLiteral("': ")
                             + QString::fromLocal8Bit(std::strerror(e)));
    }
}

} // namespace dv
