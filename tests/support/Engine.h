#pragma once

// Tests that run on both database engines: the embedded file and a database
// on the test run's PostgreSQL server (started by scripts/pg-test-fixture as
// ctest's fixture, or named by DORVANEL_TEST_PG_URI).

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace dv {

namespace dvtest {

enum class Engine { SQLite, PostgreSQL };

// Parameter values and their names in test names (.../SQLite, .../PostgreSQL).
inline auto bothEngines() { return ::testing::Values(Engine::SQLite, Engine::PostgreSQL); }
std::string engineName(const ::testing::TestParamInfo<Engine> &info);
void PrintTo(Engine engine, std::ostream *os);

// The test server's URI (its maintenance database). Empty when there is
// none, with `why` saying so: no server was started for this run, or it does
// not answer. Asked once per process.
QString testServerUri(QString *why = nullptr);
// Sets host, port, user, password, database and libpq options (sslmode=...)
// of a QPSQL connection from a URI.
void configureServerConnection(QSqlDatabase &db, const QString &uri);
// DORVANEL_REQUIRE_PG=1: a missing server fails the test instead of skipping it.
bool serverRequired();

// A new, empty database on the test server (no tables); returns its URI.
QString createServerDatabase();
// Drops a database made by createServerDatabase(), closing what is still
// connected to it.
void dropServerDatabase(const QString &uri);

// A fresh database of its own for one test: a new file in a temporary
// folder, or a new database on the test server, dropped again at the end.
// With `schema` the program's tables are made in it (dv::createDatabase).
// Where the server is missing nothing is made and location() is empty (the
// test skips in EngineTest::SetUp), so a fixture may hold one as a member.
class FreshDb {
public:
    explicit FreshDb(Engine engine, bool schema = true,
                     const QString &fileName = QStringLiteral("events.db"));
    ~FreshDb();
    FreshDb(const FreshDb &) = delete;
    FreshDb &operator=(const FreshDb &) = delete;

    Engine engine() const { return engine_; }
    bool onServer() const { return engine_ == Engine::PostgreSQL; }
    // A file path or a server URI: what --db and OpenDBConnection take.
    const QString &location() const { return location_; }
    // A temporary folder of the test's own (log files, copies), on both engines.
    QString folder() const { return dir_.path(); }

private:
    Engine engine_;
    QTemporaryDir dir_;
    QString location_;
};

// The base of a test suite parameterised over bothEngines(): the server half
// skips with the reason when no test server is there (fails when one is
// required). A fixture overriding SetUp calls EngineTest::SetUp() first and
// returns when stopped(). Members may use engine() (GetParam() is set before
// the fixture is made).
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    bool stopped() const { return IsSkipped() || HasFatalFailure(); }
    Engine engine() const { return GetParam(); }
    bool onServer() const { return GetParam() == Engine::PostgreSQL; }
};

// Engine-neutral SQL for raw test statements on a location.

// The column that orders a table's rows as they were inserted.
QString insertionOrder(const QString &location, const QString &table);
// Statements that make a trigger refusing `event` ("INSERT", "DELETE") on
// `table` when `condition` (on NEW / OLD) holds, with `message` as the error.
QStringList refusingTrigger(const QString &location, const QString &name, const QString &event,
                            const QString &table, const QString &condition, const QString &message);
// A date-time column as "yyyy-MM-ddTHH:mm:ss" text.
QString secondsText(const QString &location, const QString &column);
// The calendar day of a date-time column, comparable with 'yyyy-MM-dd'.
QString dayOf(const QString &location, const QString &column);
// The hour (0-23) of a date-time column, as a number.
QString hourOf(const QString &location, const QString &column);
// The names of the database's tables, sorted, lower-case.
QStringList tableNames(const QString &location);

} // namespace dvtest

} // namespace dv
