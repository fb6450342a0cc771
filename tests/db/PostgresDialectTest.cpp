// What only a database server brings: connecting (errors, passwords), the
// identity numbering, COPY, time zones and a connection lost mid-import.
#include "core/Errors.h"
#include "db/CreateDatabase.h"
#include "db/DatabaseLocation.h"
#include "db/ForwardCursor.h"
#include "db/L3Data.h"
#include "db/PostgresDialect.h"
#include "db/ReportQueries.h"
#include "db/SchemaVersion.h"
#include "db/SqlValues.h"
#include "support/DbFixture.h"
#include "support/Engine.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace dv {

namespace {

// The test run's server (tests/support/Engine.h) and raw SQL on one of its databases.
class TestServer {
public:
    // The function-local static is built on the first call only, so the server URI (or the reason
    // there is none) is looked up once per test run and shared by every test.
    static TestServer &get()
    {
        static TestServer server;
        return server;
    }
    // The server counts as present exactly when testServerUri gave a non-empty URI; why() carries
    // its reason otherwise.
    bool available() const { return !uri_.isEmpty(); }
    const QString &why() const { return why_; }
    QString adminUri() const { return uri_; }
    // Each call asks the support code for a new, separate database on the test server, so tests
    // never see each other's rows.
    QString freshDatabase() { return dvtest::createServerDatabase(); }

    // Statements through a connection of their own; the rows of the last one as text.
    static QList<QStringList> run(const QString &uri, const QStringList &statements)
    {
        QList<QStringList> rows;
        // Qt keeps connections in a registry by name, and adding a name twice replaces the first.
        // A UUID-based name keeps these helper connections apart from the modules' own and from
        // one another.
        const QString name = QStringLiteral("pgtest-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            // The inner block matters: db and q must be destroyed before removeDatabase below, or
            // Qt would be removing a connection that is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            dvtest::configureServerConnection(db, uri);
            // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function
            // returning a value. A failed open is recorded and the statements then fail one by
            // one.
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            for (const QString &s : statements) {
                // Cleared for each statement, so only the last statement's rows are returned. For
                // example, {CREATE ROLE, GRANT, SELECT pg_reload_conf()} yields the single row of
                // the reload.
                rows.clear();
                EXPECT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
                // isSelect keeps statements such as CREATE ROLE or COMMENT ON from being read as
                // rows.
                while (q.isSelect() && q.next()) {
                    QStringList r;
                    for (int i = 0; i < q.record().count(); ++i)
                        r << q.value(i).toString();
                    rows << r;
                }
            }
            // The result set is released before the connection closes.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

private:
    // Private so the only instance is the one made by get().
    TestServer() { uri_ = dvtest::testServerUri(&why_); }
    QString uri_;
    QString why_;
};

// Declares a local `server` for the test body to use. With no server, the test fails when
// dvtest::serverRequired() says so and is skipped otherwise. FAIL() and GTEST_SKIP() return from
// the enclosing function, so this must be a macro expanded in the test body, not a helper. The
// trailing static_assert(true) makes the call site need its semicolon.
#define DV_NEED_SERVER()                                                                                               \
    TestServer &server = TestServer::get();                                                                            \
    if (!server.available()) {                                                                                         \
        if (dvtest::serverRequired())                                                                                  \
            FAIL() << server.why().toStdString();                                                                      \
        GTEST_SKIP() << server.why().toStdString();                                                                    \
    }                                                                                                                  \
    static_assert(true)

// A data module over a settings store of its own.
struct Module {
    // Declared before dm because members are built in declaration order, and dm is constructed
    // from settings.info and settings.prompter.
    dbtest::Settings settings;
    TdmDataBase dm{settings.info, settings.prompter};
};

// Turns the outcome of opening a location into text a test can match. A password demand is
// prefixed "password required: ", any other database error yields its message (after checking the
// connection was left closed), and success yields "<opened>". Other exceptions pass through.
QString openError(const QString &location, const QString &password = {})
{
    Connection c(QStringLiteral("probe"));
    c.setServerPassword(password);
    try {
        c.open(location);
    } catch (const EPasswordRequired &e) {
        return QStringLiteral("password required: ") + e.message();
    } catch (const EDatabaseError &e) {
        EXPECT_FALSE(c.connected());
        return e.message();
    }
    return QStringLiteral("<opened>");
}

// Reads one column of EventTable in dv_row order, that is, in insertion order. ForwardCursor hands
// rows over in blocks: each next() loads a block and rows() holds it. NULL becomes "<null>" so it
// can be told apart from empty text.
QStringList eventTexts(TdmDataBase &dm, const QString &column)
{
    QStringList out;
    ForwardCursor c(dm.L3ADOConnection.db(), dm.L3ADOConnection.dialect(),
                    QStringLiteral("SELECT ") + column + QStringLiteral(" FROM EventTable ORDER BY dv_row"));
    while (c.next())
        for (int r = 0; r < c.rows().rowCount(); ++r)
            out << (c.rows().isNull(r, 0) ? QStringLiteral("<null>") : c.rows().text(r, 0));
    return out;
}

// Needs no server: the dialect's text rewrites are checked directly. In the FORMAT rewrite, yyyy,
// mm, dd, hh, nn and ss become YYYY, MM, DD, HH24, MI and SS inside to_char. A pattern with am/pm
// has no rewrite here and throws EDatabaseError instead.
TEST(PostgresDialect, RewritesAndParametersAreTheServers)
{
    const PostgresDialect d;
    EXPECT_EQ(d.fromJet(QStringLiteral("select FORMAT(DateTime, 'yyyy/mm/dd hh:nn:ss') from EventTable")),
              QStringLiteral("select to_char(DateTime, 'YYYY/MM/DD HH24:MI:SS') from EventTable"));
    EXPECT_THROW(d.formatDate(QStringLiteral("x"), QStringLiteral("hh:nn am/pm")), EDatabaseError);
    int n = 0;
    // '?' inside a string literal and inside a quoted identifier stays untouched, and the cast
    // x::text is not taken for a named parameter. Plain ? and :Day become $1, $2, $3 in order of
    // first appearance, and the repeated :Day reuses $2. n counts the distinct parameters: 3.
    EXPECT_EQ(PostgresDialect::numberedParameters(
                  QStringLiteral("SELECT '?', \"a?\" FROM t WHERE a = ? AND b = :Day AND c = :Day AND d = x::text AND e = ?"),
                  &n),
              QByteArray("SELECT '?', \"a?\" FROM t WHERE a = $1 AND b = $2 AND c = $2 AND d = x::text AND e = $3"));
    EXPECT_EQ(n, 3);
    // Server text (space separator, zero to six fraction digits) becomes the stored form with 'T'
    // and exactly three millisecond digits. So no fraction gives .000, .5 gives .500 and .123456
    // gives .123.
    const struct {
        const char *server, *stored;
    } times[] = {{"2026-03-29 02:30:00", "2026-03-29T02:30:00.000"},
                 {"2026-03-29 02:30:00.5", "2026-03-29T02:30:00.500"},
                 {"2026-10-25 02:30:00.123456", "2026-10-25T02:30:00.123"}};
    for (const auto &t : times)
        EXPECT_EQ(PostgresDialect::storedDateTime(QByteArrayView(t.server)), QByteArray(t.stored)) << t.server;
}

// createDatabase refuses a database that already has the tables, and names DownloadReqTable in its
// message.
TEST(PostgresServer, CreateDbMakesTheTablesOnceAndTheDatabaseOpens)
{
    DV_NEED_SERVER();
    const QString uri = server.freshDatabase();
    createDatabase(uri);
    try {
        createDatabase(uri);
        ADD_FAILURE() << "a database with the tables was taken again";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("already holds DownloadReqTable"))) << qPrintable(e.message());
    }
    // Opening through the module must pick the PostgreSQL dialect and find the schema version
    // createDatabase wrote.
    Module m;
    m.dm.OpenDBConnection(uri);
    EXPECT_EQ(m.dm.Location(), uri);
    EXPECT_EQ(m.dm.L3ADOConnection.dialect().engineName(), QStringLiteral("PostgreSQL"));
    QSqlQuery q(m.dm.L3ADOConnection.db());
    ASSERT_TRUE(q.exec(m.dm.L3ADOConnection.dialect().schemaVersionQuery()) && q.next());
    EXPECT_EQ(q.value(0).toInt(), kSchemaVersion);
    // The grids see the schema's spelling and never the row number.
    m.dm.L3EventTbl.open();
    EXPECT_EQ(m.dm.L3EventTbl.fieldNames().mid(0, 3),
              (QStringList{QStringLiteral("DownLoad"), QStringLiteral("DateTime"), QStringLiteral("ErrorStr")}));
    EXPECT_FALSE(m.dm.L3EventTbl.hasField(QStringLiteral("dv_row")));
}

// Four ways an open can fail, each with its own message. The "newer" database gets its version 99
// only through the comment on DownloadReqTable, so the test relies on the version being read from
// that comment.
TEST(PostgresServer, ConnectFailuresSayWhatIsWrongAndNameTheServer)
{
    DV_NEED_SERVER();
    const QString empty = server.freshDatabase();
    const QString newer = server.freshDatabase();
    createDatabase(newer);
    TestServer::run(newer, {QStringLiteral("COMMENT ON TABLE DownloadReqTable IS 'Event database, schema version 99'")});
    // Port 1 is used because no server listens on it, so the open fails at the network step.
    QUrl closed(server.adminUri());
    closed.setPort(1); // nothing listens there
    const struct {
        QString location, expected;
    } cases[] = {
        {closed.toString(), QStringLiteral("Cannot reach the database server ") + closed.toString()},
        {empty, QStringLiteral("The database ") + empty + QStringLiteral(" is not an event database: it has no DownloadReqTable")},
        {newer, QStringLiteral("was written by a newer version of this program (database version 99)")},
        {QUrl(server.adminUri()).resolved(QUrl(QStringLiteral("/no_such_db"))).toString(),
         QStringLiteral("does not know that database")},
    };
    for (const auto &c : cases) {
        // resolved() with an absolute path swaps only the database name and keeps the host, port
        // and user of the admin URI.
        const QString why = openError(c.location);
        EXPECT_TRUE(why.contains(c.expected)) << qPrintable(why);
    }
}

// Needs write access to the server's pg_hba.conf, which holds only when the server runs beside the
// tests; otherwise the test is skipped.
TEST(PostgresServer, APasswordIsAskedForTakenFromMemoryOrFromLibpq)
{
    DV_NEED_SERVER();
    const QString uri = server.freshDatabase();
    createDatabase(uri);
    QList<QStringList> hba = TestServer::run(uri, {QStringLiteral("SHOW hba_file")});
    ASSERT_EQ(hba.size(), 1);
    QFile file(hba[0][0]);
    if (!file.open(QIODevice::ReadWrite))
        GTEST_SKIP() << "the server's hba file cannot be changed here: " << file.errorString().toStdString();
    const QByteArray before = file.readAll();
    file.resize(0);
    // A role of its own (roles are the whole server's) that must give a password.
    const QString role = QStringLiteral("dv_pw_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    file.write("host all " + role.toUtf8() + " 127.0.0.1/32 scram-sha-256\n" + before);
    file.close();
    // pg_reload_conf() makes the server reread the hba file. The GRANT lets the role read and
    // write the tables createDatabase made.
    TestServer::run(uri, {QStringLiteral("CREATE ROLE ") + role + QStringLiteral(" LOGIN PASSWORD 'right horse'"),
                          QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") + role,
                          QStringLiteral("SELECT pg_reload_conf()")});
    QUrl asUser(uri);
    asUser.setUserName(role);
    const QString location = asUser.toString();

    // Without any password the open ends in EPasswordRequired, whose message names the location.
    // The second call only feeds the failure output.
    EXPECT_TRUE(openError(location).startsWith(QStringLiteral("password required: The database server ") + location))
        << qPrintable(openError(location));
    EXPECT_TRUE(openError(location, QStringLiteral("wrong")).contains(QStringLiteral("refused the user name or the password")));
    EXPECT_EQ(openError(location, QStringLiteral("right horse")), QStringLiteral("<opened>"));
    // With no password given, libpq falls back to the PGPASSWORD environment variable, so the open
    // succeeds. It is unset again at once so later opens do not inherit it.
    qputenv("PGPASSWORD", "right horse");
    EXPECT_EQ(openError(location), QStringLiteral("<opened>"));
    qunsetenv("PGPASSWORD");
    // The password never shows in what the module tells.
    asUser.setPassword(QStringLiteral("right horse"));
    Module m;
    m.dm.OpenDBConnection(asUser.toString());
    EXPECT_FALSE(dv::displayLocation(m.dm.Location()).contains(QStringLiteral("horse")));

    // The role's connection is closed and the hba file is restored byte for byte. DROP OWNED BY
    // removes the grants made above, which the server requires before DROP ROLE.
    m.dm.L3ADOConnection.close();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(before);
    file.close();
    TestServer::run(uri, {QStringLiteral("SELECT pg_reload_conf()"), QStringLiteral("DROP OWNED BY ") + role,
                          QStringLiteral("DROP ROLE ") + role});
}

// Two modules with separate connections. b's StoreDownload runs inside the callback of a's, so
// both transactions are open at once. If taking a number blocked until the other transaction
// ended, this would hang instead of failing.
TEST(PostgresServer, ModulesWritingAtOnceGetDistinctNumbersAndAGivenNumberIsKept)
{
    DV_NEED_SERVER();
    const QString uri = server.freshDatabase();
    createDatabase(uri);
    Module a, b;
    a.dm.OpenDBConnection(uri);
    b.dm.OpenDBConnection(uri);
    // Both hold a transaction open at once: neither waits for the other.
    qint32 inner = 0;
    const qint32 outer = a.dm.StoreDownload(QStringLiteral("A1"), [&](qint32, EventBulkInsert &) {
        inner = b.dm.StoreDownload(QStringLiteral("B1"), {});
    });
    // Distinct numbers, and two distinct DownLoad values stored.
    EXPECT_NE(inner, outer);
    EXPECT_EQ(TestServer::run(uri, {QStringLiteral("SELECT count(DISTINCT DownLoad) FROM DownloadReqTable")}),
              (QList<QStringList>{{QStringLiteral("2")}}));
    // A number given (as a copy of another database does) is taken as it is.
    TestServer::run(uri, {QStringLiteral("INSERT INTO DownloadReqTable (DownLoad, CraneID) VALUES (500, 'C')")});
    EXPECT_EQ(TestServer::run(uri, {QStringLiteral("SELECT CraneID FROM DownloadReqTable WHERE DownLoad = 500")}),
              (QList<QStringList>{{QStringLiteral("C")}}));
}

// Tab, backslash, newline and carriage return are the characters COPY's text format treats
// specially, and they must come back unchanged.
TEST(PostgresServer, CopyStoresEveryTextAsItIsAndARefusedRowStoresNothing)
{
    DV_NEED_SERVER();
    const QString uri = server.freshDatabase();
    createDatabase(uri);
    Module m;
    m.dm.OpenDBConnection(uri);
    const QByteArray odd = "tab\there\\back\nline\rend";
    const qint32 dl = m.dm.StoreDownload(QStringLiteral("S1"), [&](qint32 downLoad, EventBulkInsert &events) {
        EventValues v;
        v.downLoad = downLoad;
        v.dateTime = "2026-01-02T03:04:05.678";
        v.errorStr = std::string_view(odd.constData(), std::size_t(odd.size()));
        // A string_view with a pointer but length 0 stores empty text. A default-constructed one,
        // as set below for dateTime and errorStr, stores NULL.
        v.errorCode = std::string_view("", 0);
        v.peakSpeed = 12.25;
        events.add(v);
        // The same EventValues is reused, so the second row keeps downLoad and the empty
        // errorCode. ErrorCode therefore reads as two empty texts, and ErrorStr and DateTime as
        // "<null>" on the second row.
        v.dateTime = {};
        v.errorStr = {};
        v.peakSpeed = 0.1;
        events.add(v);
    });
    EXPECT_GT(dl, 0);
    EXPECT_EQ(eventTexts(m.dm, QStringLiteral("ErrorStr")), (QStringList{QString::fromUtf8(odd), QStringLiteral("<null>")}));
    EXPECT_EQ(eventTexts(m.dm, QStringLiteral("ErrorCode")), (QStringList{QString(), QString()}));
    EXPECT_EQ(eventTexts(m.dm, QStringLiteral("DateTime")),
              (QStringList{QStringLiteral("2026-01-02T03:04:05.678"), QStringLiteral("<null>")}));
    // 12.25 is exact in binary; 0.1 must still read back as "0.1".
    EXPECT_EQ(eventTexts(m.dm, QStringLiteral("PeakSpeed")), (QStringList{QStringLiteral("12.25"), QStringLiteral("0.1")}));

    // One character over the 30 that the expected message gives for ErrorStr.
    const std::string tooLong(31, 'x');
    // The first row is valid and the second too long. The whole download is refused: EventTable
    // stays at the first import's 2 rows and DownloadReqTable at 1, so S2's own row is not kept
    // either.
    try {
        m.dm.StoreDownload(QStringLiteral("S2"), [&](qint32 downLoad, EventBulkInsert &events) {
            EventValues v;
            v.downLoad = downLoad;
            v.dateTime = "2026-01-02T03:04:05.000";
            events.add(v);
            v.errorStr = tooLong;
            events.add(v);
        });
        ADD_FAILURE() << "a text longer than its column was stored";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ErrorStr: at most 30 characters"))) << qPrintable(e.message());
    }
    EXPECT_EQ(TestServer::run(uri, {QStringLiteral("SELECT count(*) FROM EventTable"),}),
              (QList<QStringList>{{QStringLiteral("2")}}));
    EXPECT_EQ(TestServer::run(uri, {QStringLiteral("SELECT count(*) FROM DownloadReqTable")}),
              (QList<QStringList>{{QStringLiteral("1")}}));
}

// Sets the program's time zone for one test.
class ProgramZone {
public:
    // Remembers whether TZ was set, and its value, so the destructor can restore either state.
    // tzset() makes the C library's local-time conversions take up the change. Copying is deleted
    // so the restore happens exactly once.
    explicit ProgramZone(const char *zone) : had_(qEnvironmentVariableIsSet("TZ")), before_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ProgramZone()
    {
        if (had_)
            qputenv("TZ", before_);
        else
            qunsetenv("TZ");
        tzset();
    }
    ProgramZone(const ProgramZone &) = delete;
    ProgramZone &operator=(const ProgramZone &) = delete;

private:
    bool had_;
    QByteArray before_;
};

// ALTER DATABASE ... SET TimeZone applies to sessions opened afterwards, so it runs before the
// module connects. path().mid(1) drops the URL path's leading '/' to get the database name.
TEST(PostgresServer, WallClockTimesComeBackUnchangedWhateverTheZones)
{
    DV_NEED_SERVER();
    const QString uri = server.freshDatabase();
    createDatabase(uri);
    // The server's sessions in one zone, the program in another with its
    // spring and autumn changes on the days stored.
    TestServer::run(uri, {QStringLiteral("ALTER DATABASE ") + QUrl(uri).path().mid(1)
                          + QStringLiteral(" SET TimeZone = 'Pacific/Auckland'")});
    const ProgramZone zone("Europe/Berlin");
    // In Berlin, 02:30 on 29 March 2026 does not exist (spring change) and 02:30 on 25 October
    // 2026 occurs twice (autumn change).
    const QStringList times{QStringLiteral("2026-03-29T01:59:59.000"), QStringLiteral("2026-03-29T02:30:00.000"),
                            QStringLiteral("2026-03-29T03:00:00.250"), QStringLiteral("2026-10-25T02:30:00.000"),
                            QStringLiteral("2026-07-01T12:00:00.000")};
    Module m;
    m.dm.OpenDBConnection(uri);
    m.dm.StoreDownload(QStringLiteral("Z1"), [&](qint32 downLoad, EventBulkInsert &events) {
        for (const QString &t : times) {
            const QByteArray text = t.toUtf8();
            EventValues v;
            v.downLoad = downLoad;
            v.dateTime = std::string_view(text.constData(), std::size_t(text.size()));
            events.add(v);
        }
    });
    EXPECT_EQ(eventTexts(m.dm, QStringLiteral("DateTime")), times);
    // The server holds the same wall-clock time, whatever its zone.
    EXPECT_EQ(TestServer::run(uri, {QStringLiteral("SELECT to_char(DateTime, 'YYYY-MM-DD HH24:MI') FROM EventTable "
                                                   "ORDER BY dv_row LIMIT 2")}),
              (QList<QStringList>{{QStringLiteral("2026-03-29 01:59")}, {QStringLiteral("2026-03-29 02:30")}}));
    // The grid reads the same times; a day's range finds every one of its times.
    m.dm.L3EventTbl.open();
    QStringList grid;
    // The grid may hand back a QDateTime or plain text; a QDateTime is turned into the stored text
    // form before comparing.
    for (int r = 0; r < m.dm.L3EventTbl.recordCount(); ++r) {
        const QVariant v = m.dm.L3EventTbl.valueAt(r, QStringLiteral("DateTime"));
        grid << (v.typeId() == QMetaType::QDateTime ? sqlvalues::dateTimeText(v.toDateTime()) : v.toString());
    }
    // Only row 0 and rows 2 to 4 are compared here.
    EXPECT_EQ(grid.mid(0, 1), times.mid(0, 1));
    EXPECT_EQ(grid.mid(2), times.mid(2));
    // The day's range must find all three times of 29 March, the nonexistent 02:30 among them.
    EXPECT_EQ(m.dm.DeleteEventsBetween(QDate(2026, 3, 29), QDate(2026, 3, 29)), 3);
}

// The module's own server process is killed mid-import from a separate admin connection,
// simulating a lost link.
TEST(PostgresServer, ALostConnectionRollsTheFileBackAndTheNextImportConnectsAgain)
{
    DV_NEED_SERVER();
    const QString uri = server.freshDatabase();
    createDatabase(uri);
    Module m;
    m.dm.OpenDBConnection(uri);
    QSqlQuery pid(m.dm.L3ADOConnection.db());
    ASSERT_TRUE(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
    const QString backend = pid.value(0).toString();
    // finish() releases the pid query's result before the import uses the same connection.
    pid.finish();
    try {
        m.dm.StoreDownload(QStringLiteral("L1"), [&](qint32 downLoad, EventBulkInsert &events) {
            EventValues v;
            v.downLoad = downLoad;
            v.dateTime = "2026-01-02T03:04:05.000";
            for (int i = 0; i < 1000; ++i)
                events.add(v);
            // The kill comes after 1000 rows have been handed over, and the 100000 further rows
            // give the module a chance to notice the broken connection.
            TestServer::run(server.adminUri(), {QStringLiteral("SELECT pg_terminate_backend(") + backend + u')'});
            for (int i = 0; i < 100000; ++i)
                events.add(v);
        });
        ADD_FAILURE() << "the import went on without its connection";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The connection to the database server ") + uri
                                           + QStringLiteral(" was lost. Nothing of this file was stored")))
            << qPrintable(e.message());
    }
    // Nothing of L1 is left, neither its events nor, as the join below shows, its DownloadReqTable
    // row.
    EXPECT_EQ(TestServer::run(uri, {QStringLiteral("SELECT count(*) FROM EventTable")}),
              (QList<QStringList>{{QStringLiteral("0")}}));
    // The module runs on: the next file is stored over a new connection.
    const qint32 next = m.dm.StoreDownload(QStringLiteral("L2"), [&](qint32 downLoad, EventBulkInsert &events) {
        EventValues v;
        v.downLoad = downLoad;
        v.dateTime = "2026-01-02T03:04:05.000";
        events.add(v);
    });
    EXPECT_GT(next, 0);
    EXPECT_EQ(TestServer::run(uri, {QStringLiteral("SELECT CraneID, count(*) FROM EventTable e JOIN DownloadReqTable d "
                                                   "ON d.DownLoad = e.DownLoad GROUP BY CraneID")}),
              (QList<QStringList>{{QStringLiteral("L2"), QStringLiteral("1")}}));
}

// A tour of the module's viewer, register, report and ledger calls, each running against the
// server dialect.
TEST(PostgresServer, TheViewerRegisterReportsSummaryAndLedgerWorkOnTheServer)
{
    DV_NEED_SERVER();
    const QString uri = server.freshDatabase();
    createDatabase(uri);
    Module m;
    m.dm.OpenDBConnection(uri);
    // The ledger entry is passed along with the import, so the file is recorded under the
    // download's number.
    LedgerEntry file;
    file.fileName = QStringLiteral("EXLOG0457.exs");
    file.size = 42;
    file.sha256 = QStringLiteral("ab12");
    file.pending = true;
    const qint32 dl = m.dm.StoreDownload(
        QStringLiteral("0457"),
        [](qint32 downLoad, EventBulkInsert &events) {
            for (const char *t : {"2026-03-02T05:00:00.000", "2026-03-02T07:30:00.000", "2026-03-02T19:00:00.000"}) {
                EventValues v;
                v.downLoad = downLoad;
                v.dateTime = t;
                v.errorCode = "A";
                v.peakSpeed = 2.5;
                events.add(v);
            }
        },
        &file);

    // The register: a row appended, edited, found and removed through its table.
    Dataset &units = m.dm.L3EquipmentTbl;
    units.open();
    units.append();
    units.setField(QStringLiteral("SerialNumber"), QStringLiteral("0457"));
    units.setField(QStringLiteral("Description"), QStringLiteral("Big digger"));
    units.post();
    units.append();
    units.setField(QStringLiteral("SerialNumber"), QStringLiteral("0999"));
    units.post();
    EXPECT_EQ(units.field(QStringLiteral("SerialNumber")), QVariant(QStringLiteral("0999")));
    units.remove();
    EXPECT_EQ(units.recordCount(), 1);
    EXPECT_EQ(m.dm.UnitDescription(QStringLiteral("0457")), QStringLiteral("Big digger"));

    // The viewer's event list, in time order and sorted the other way.
    m.dm.ListDownloadEvents(dl);
    Dataset &list = m.dm.L3DownLoadEventQuery;
    ASSERT_EQ(list.recordCount(), 3);
    EXPECT_EQ(list.fieldNames().value(1), QStringLiteral("DateTime"));
    EXPECT_FALSE(list.hasField(QStringLiteral("dv_row")));
    EXPECT_EQ(list.valueAt(0, QStringLiteral("DateTime")).toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(5, 0)));
    ASSERT_TRUE(m.dm.SortGrid(list, QStringLiteral("DateTime"), Qt::DescendingOrder));
    EXPECT_EQ(list.valueAt(0, QStringLiteral("DateTime")).toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(19, 0)));
    m.dm.L3DownLoadTbl.open();
    EXPECT_TRUE(m.dm.L3DownLoadTbl.locate(QStringLiteral("DownLoad"), dl));
    EXPECT_EQ(m.dm.L3DownLoadTbl.field(QStringLiteral("CraneID")), QVariant(QStringLiteral("0457")));

    // Reports: the registered unit's events of a day, with its description.
    ReportDateRange day;
    day.all = false;
    day.from = day.to = QDate(2026, 3, 2);
    const std::unique_ptr<ReportCursor> all = m.dm.ReportEventsAllData(day);
    int rows = 0;
    for (all->first(); !all->eof(); all->next(), ++rows)
        EXPECT_EQ(all->value(QStringLiteral("Description")), QVariant(QStringLiteral("Big digger")));
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(m.dm.UnregisteredDownloads().isEmpty());

    // The production summary by shift: the load before 06:00 is the day before's.
    ProductionQuery q;
    q.from = q.to = QDate(2026, 3, 2);
    q.byShift = true;
    q.shifts = ShiftRule::parse(QStringLiteral("06:00,18:00")).value();
    const std::vector<ProductionRow> summary = m.dm.ProductionSummary(q);
    ASSERT_EQ(summary.size(), 2u);
    EXPECT_EQ(summary[0].shift, QStringLiteral("06:00"));
    EXPECT_EQ(summary[0].firstLoad, QStringLiteral("2026-03-02T07:30:00"));
    EXPECT_EQ(summary[1].shift, QStringLiteral("18:00"));
    EXPECT_DOUBLE_EQ(summary[1].tonnes, 2.5);
    EXPECT_EQ(summary[0].description, QStringLiteral("Big digger"));

    // The ledger knows the file, and forgets what was owed.
    const std::optional<LedgerEntry> known = m.dm.FindImportedFile(QStringLiteral("ab12"));
    ASSERT_TRUE(known.has_value());
    EXPECT_EQ(known->downLoad, dl);
    EXPECT_TRUE(known->pending);
    m.dm.ClearImportPending(QStringLiteral("ab12"));
    EXPECT_FALSE(m.dm.FindImportedFile(QStringLiteral("ab12"))->pending);
    // The check before an import uses up no number.
    EXPECT_NO_THROW(m.dm.CheckImportTables());
    EXPECT_EQ(m.dm.StoreDownload(QStringLiteral("0457"), {}), dl + 1);
}

} // namespace

} // namespace dv
