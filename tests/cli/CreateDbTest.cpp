/*
 * Checks the create-db subcommand. It builds the schema once on a new file or an empty server
 * database, and refuses with exit code 1, changing nothing, when the target file exists or the
 * tables are already there. createDb() runs the program with a thirty-second wait and returns its
 * exit code and stderr. One test calls dv::createDatabase directly with a callback that throws, to
 * check that an interrupted build leaves no file under the name and does not block a later run.
 */
#include "db/CreateDatabase.h"
#include "support/Engine.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dv {

namespace {

struct CliRun {
    int code;
    QString err;
};

CliRun createDb(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVANEL_CLI), QStringList{QStringLiteral("create-db")} + args);
    EXPECT_TRUE(p.waitForFinished(30000));
    // The code is taken from exitCode() whatever the exit status.
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(CreateDb, MakesTheSchemaOnceAndRefusesAnyExistingFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ExLoggerDB.mdb");
    const CliRun made = createDb({path});
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);
    {
        // A named connection keeps this check off the default connection. Its removal after the
        // block needs db and q out of scope first.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // group_concat over the sorted names gives one comma-separated string, so a single
        // comparison checks the whole table list.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = "
                                          "'table' AND name NOT LIKE 'sqlite%' ORDER BY name)")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("DownloadReqTable,EquipmentTable,EventTable,ImportLedger"));
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 2);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    // an existing file of any kind stays byte for byte as it was
    for (const QByteArray &content : {QByteArray("precious notes\n"), QByteArray()}) {
        const QString other = dvtest::writeFile(dir.path() + QStringLiteral("/other.mdb"), content);
        const CliRun refused = createDb({other});
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("already exists"))) << qPrintable(refused.err);
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), content);
    }
    // A second run on the database made above is also refused.
    EXPECT_EQ(createDb({path}).code, 1);
}

TEST(CreateDb, AnInterruptedRunLeavesNothingUnderTheName)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ExLoggerDB.mdb");
    struct Stopped {};
    // The callback throws partway through the build, and the exception passes out of
    // createDatabase unchanged.
    EXPECT_THROW(dv::createDatabase(path, [] { throw Stopped{}; }), Stopped);
    EXPECT_FALSE(QFile::exists(path));
    // Nothing blocks the next run.
    const CliRun made = createDb({path});
    EXPECT_EQ(made.code, 0) << qPrintable(made.err);
    EXPECT_EQ(dvtest::sqlRows(path, {QStringLiteral("PRAGMA user_version")}).value(0).value(0).toInt(), 2);
}

class CreateDbOn : public dvtest::EngineTest {};

// An absent file, or an empty database on the server: the tables are made
// once; a second run refuses and leaves the rows alone.
TEST_P(CreateDbOn, MakesTheTablesOnceAndRefusesASecondTime)
{
    const dvtest::FreshDb target(engine(), false);
    const CliRun made = createDb({target.location()});
    ASSERT_EQ(made.code, 0) << qPrintable(made.err);
    EXPECT_EQ(dvtest::tableNames(target.location()),
              (QStringList{"downloadreqtable", "equipmenttable", "eventtable", "importledger"}));
    // This row gives the second run data that it must leave alone; DownLoad is filled in as 1.
    dvtest::sqlRows(target.location(), {QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('0457')")});

    const CliRun again = createDb({target.location()});
    EXPECT_EQ(again.code, 1);
    EXPECT_FALSE(again.err.isEmpty());
    EXPECT_EQ(dvtest::sqlRows(target.location(), {QStringLiteral("SELECT DownLoad, CraneID FROM DownloadReqTable")}),
              (QList<QVariantList>{{1, QStringLiteral("0457")}}));
}

INSTANTIATE_TEST_SUITE_P(Engines, CreateDbOn, dvtest::bothEngines(), dvtest::engineName);

TEST(CreateDb, UsageErrorsExitWithTwo)
{
    EXPECT_EQ(createDb({}).code, 2);
    EXPECT_EQ(createDb({QStringLiteral("a"), QStringLiteral("b")}).code, 2);
    QTemporaryDir dir;
    // A path in a folder that does not exist is a failure with code 1, not a usage error.
    EXPECT_EQ(createDb({dir.path() + QStringLiteral("/no/such/folder/x.db")}).code, 1);
}

} // namespace

} // namespace dv
