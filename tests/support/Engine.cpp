/*
 * Gives tests a database of their own on either SQLite or a PostgreSQL test server, plus SQL
 * fragments that read the same on both. The server URI comes from an environment variable or the
 * fixture's state folder, and testServerUri() probes it. runOnServer() is the single path for
 * maintenance statements, each run on its own short-lived connection. FreshDb creates a database
 * on construction and drops server ones on destruction. EngineTest::SetUp turns a missing server
 * into a skip, or into a failure when one is required.
 */
#include "support/Engine.h"

#include "db/CreateDatabase.h"
#include "db/DatabaseLocation.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <stdexcept>

#ifndef DORVANEL_TEST_PG_STATE
#error "DORVANEL_TEST_PG_STATE names the folder where the ctest fixture writes the server's URI"
#endif

namespace dv {

namespace dvtest {

namespace {

QString stateLine(const char *file)
{
    // A missing file yields an empty string, which callers read as "not set".
    QFile f(QStringLiteral(DORVANEL_TEST_PG_STATE "/") + QLatin1String(file));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// The URI of the maintenance database beside a test database.
QString maintenanceUri(const QString &uri)
{
    QUrl url(uri);
    url.setPath(QStringLiteral("/postgres"));
    return url.toString();
}

// The path keeps its leading slash, so mid(1) removes it and leaves the bare database name.
QString databaseName(const QString &uri) { return QUrl(uri).path().mid(1); }

// Runs statements on a server database through a connection of its own;
// returns the first error, empty when all ran.
QString runOnServer(const QString &uri, const QStringList &statements)
{
    QString error;
    // A unique connection name lets calls made while another connection is open coexist.
    const QString name = QStringLiteral("server-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The inner scope destroys db and q before removeDatabase, so the connection is no longer
        // in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        configureServerConnection(db, uri);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            for (const QString &s : statements) {
                // Execution stops at the first failing statement, and the error is prefixed with
                // that statement's text.
                if (!q.exec(s)) {
                    error = s + QStringLiteral(": ") + q.lastError().text();
                    break;
                }
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

} // namespace

void configureServerConnection(QSqlDatabase &db, const QString &uri)
{
    const QUrl url(uri);
    db.setHostName(url.host());
    // QUrl returns -1 when no port is given, so the driver's default port is then kept.
    if (url.port() > 0)
        db.setPort(url.port());
    db.setUserName(url.userName());
    db.setPassword(url.password());
    db.setDatabaseName(url.path().mid(1));
    QStringList options;
    for (const auto &item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        options << item.first + u'=' + item.second;
    db.setConnectOptions(options.join(u';'));
}

std::string engineName(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL";
}

void PrintTo(Engine engine, std::ostream *os) { *os << (engine == Engine::SQLite ? "SQLite" : "PostgreSQL"); }

bool serverRequired() { return qEnvironmentVariable("DORVANEL_REQUIRE_PG") == QLatin1String("1"); }

QString testServerUri(QString *why)
{
    // The environment variable takes precedence over the URI written by the ctest fixture.
    QString uri = qEnvironmentVariable("DORVANEL_TEST_PG_URI");
    if (uri.isEmpty())
        uri = stateLine("uri");
    QString reason;
    if (uri.isEmpty()) {
        reason = stateLine("unavailable");
        if (reason.isEmpty())
            reason = QStringLiteral("no test server: run the tests through ctest, which starts one, "
                                    "or name one in DORVANEL_TEST_PG_URI");
    } else {
        // The probe connects to the maintenance database, so it succeeds before any test database
        // exists. Every call probes again.
        const QString error = runOnServer(maintenanceUri(uri), {QStringLiteral("SELECT 1")});
        if (!error.isEmpty()) {
            reason = QStringLiteral("the test server ") + displayLocation(uri) + QStringLiteral(" does not answer: ") + error;
            uri.clear();
        }
    }
    if (why)
        *why = reason;
    // The returned URI always points at the maintenance database, whatever path the source named.
    return uri.isEmpty() ? QString() : maintenanceUri(uri);
}

QString createServerDatabase()
{
    QString why;
    const QString server = testServerUri(&why);
    if (server.isEmpty())
        throw std::runtime_error(why.toStdString());
    // Id128 gives bare hex digits, so the name is a valid unquoted identifier. The server folds it
    // to lower case both here and in the DROP, so the two names match.
    const QString name = QStringLiteral("dvt_") + QUuid::createUuid().toString(QUuid::Id128);
    const QString error = runOnServer(server, {QStringLiteral("CREATE DATABASE ") + name});
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    QUrl url(server);
    url.setPath(u'/' + name);
    return url.toString();
}

void dropServerDatabase(const QString &uri)
{
    const QString error = runOnServer(maintenanceUri(uri), {QStringLiteral("DROP DATABASE IF EXISTS ")
                                                           + databaseName(uri) + QStringLiteral(" WITH (FORCE)")});
    // This is a non-fatal expectation, since it runs from ~FreshDb; a failed drop marks the test
    // failed without throwing.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

FreshDb::FreshDb(Engine engine, bool schema, const QString &fileName) : engine_(engine)
{
    // Without a server nothing is made: the test skips in EngineTest::SetUp.
    if (onServer() && testServerUri().isEmpty())
        return;
    location_ = onServer() ? createServerDatabase() : dir_.path() + u'/' + fileName;
    if (schema)
        dv::createDatabase(location_);
}

FreshDb::~FreshDb()
{
    // SQLite files need no cleanup here, because dir_ removes its folder when destroyed.
    if (onServer() && !location_.isEmpty())
        dropServerDatabase(location_);
}

void EngineTest::SetUp()
{
    if (!onServer())
        return;
    QString why;
    if (!testServerUri(&why).isEmpty())
        return;
    // FAIL() returns from SetUp, so the skip below is never reached when a server is required.
    if (serverRequired())
        FAIL() << why.toStdString() << " (DORVANEL_REQUIRE_PG=1)";
    GTEST_SKIP() << why.toStdString();
}

QString insertionOrder(const QString &location, const QString &table)
{
    if (!isServerLocation(location))
        return QStringLiteral("rowid");
    // The server schema numbers the rows of the tables without a key of their own.
    return table.compare(QLatin1String("DownloadReqTable"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DownLoad")
                                                                                      : QStringLiteral("dv_row");
}

QStringList refusingTrigger(const QString &location, const QString &name, const QString &event,
                            const QString &table, const QString &condition, const QString &message)
{
    if (!isServerLocation(location))
        return {QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                    .arg(name, event, table, condition, message)};
    // PostgreSQL needs a function that raises the error; it is named after the trigger, and %1 is
    // filled in both places it appears.
    return {QStringLiteral("CREATE FUNCTION %1_fn() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$BEGIN RAISE EXCEPTION '%2'; END$$")
                .arg(name, message),
            QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW WHEN (%4) EXECUTE FUNCTION %1_fn()")
                .arg(name, event, table, condition)};
}

QString secondsText(const QString &location, const QString &column)
{
    // The SQLite form assumes the column holds ISO text, whose first 19 characters run to the
    // seconds.
    return isServerLocation(location) ? QStringLiteral("to_char(%1, 'YYYY-MM-DD\"T\"HH24:MI:SS')").arg(column)
                                      : QStringLiteral("substr(%1, 1, 19)").arg(column);
}

QString dayOf(const QString &location, const QString &column)
{
    return isServerLocation(location) ? QStringLiteral("CAST(%1 AS date)").arg(column)
                                      : QStringLiteral("date(%1)").arg(column);
}

QString hourOf(const QString &location, const QString &column)
{
    // In SQLite text the hour is characters 12 and 13, right after the 'T' at position 11.
    return isServerLocation(location) ? QStringLiteral("CAST(extract(hour FROM %1) AS INTEGER)").arg(column)
                                      : QStringLiteral("CAST(substr(%1, 12, 2) AS INTEGER)").arg(column);
}

QStringList tableNames(const QString &location)
{
    const QString sql = isServerLocation(location)
        ? QStringLiteral("SELECT table_name FROM information_schema.tables "
                         "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'")
        : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
    QStringList names;
    for (const QVariantList &r : sqlRows(location, {sql}))
        names << r.value(0).toString().toLower();
    names.sort();
    return names;
}

} // namespace dvtest

} // namespace dv
