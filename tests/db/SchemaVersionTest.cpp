/*
 * Checks the schema version kept in SQLite's user_version field. New files carry kSchemaVersion. A
 * file stamped with a newer version is refused and left untouched. A file with the same version,
 * or an unstamped zero, opens and keeps its stamp. The Upgrade fixture opens a raw connection and
 * calls checkSchemaVersion with made-up steps, to show that an upgrade applies its statements and
 * its new version together, or leaves the file as it was when any statement fails.
 */
#include "core/Errors.h"
#include "support/DbFixture.h"
#include "db/L3Data.h"
#include "db/SchemaVersion.h"
#include "db/SqliteDialect.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace dv {
namespace {

// Reads the integer the file keeps in user_version, which is zero when it was never set.
int fileVersion(const QString &path)
{
    return dbtest::sql(path, QStringLiteral("PRAGMA user_version")).value(0).value(0).toInt();
}

TEST(SchemaVersion, NewFilesCarryTheProgramsVersion)
{
    dbtest::TempDb db;
    EXPECT_EQ(fileVersion(db.path), dv::kSchemaVersion);
}

TEST(SchemaVersion, ANewerFileIsRefusedNamingBothVersionsAndLeftUnchanged)
{
    dbtest::TempDb db;
    dbtest::sql(db.path, QStringLiteral("PRAGMA user_version = %1").arg(dv::kSchemaVersion + 1));
    // A byte copy of the whole file, compared with the file again after the refused open.
    const QByteArray before = dvtest::readFile(db.path);
    ASSERT_FALSE(before.isEmpty());

    Connection c(QStringLiteral("newer"));
    try {
        c.open(db.path);
        ADD_FAILURE() << "a file of a newer layout must not open";
    } catch (const dv::EDatabaseError &e) {
        EXPECT_EQ(e.message(), u'\'' + db.path
                                   + QStringLiteral("' was written by a newer version of this program (database "
                                                    "version %1); this version reads database version %2 and older. "
                                                    "The file was left unchanged.")
                                         .arg(dv::kSchemaVersion + 1)
                                         .arg(dv::kSchemaVersion));
    }
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(dvtest::readFile(db.path), before);
    EXPECT_FALSE(QFile::exists(db.path + QStringLiteral("-wal"))); // not even switched to another journal
}

TEST(SchemaVersion, TheSameOrAnUnstampedVersionOpens)
{
    // Zero is the value of a file that was never stamped; opening such a file must not stamp it.
    for (const int version : {dv::kSchemaVersion, 0}) {
        dbtest::TempDb db;
        dbtest::sql(db.path, QStringLiteral("PRAGMA user_version = %1").arg(version));
        Connection c(QStringLiteral("same"));
        c.open(db.path);
        EXPECT_TRUE(c.connected()) << version;
        c.close();
        EXPECT_EQ(fileVersion(db.path), version);
    }
}

// Upgrades run with the steps a later layout will bring; here a made-up one.
struct Upgrade : ::testing::Test {
    dbtest::TempDb db;
    dv::SqliteDialect dialect;
    QString name = QStringLiteral("upgrade");
    // Opens the file under the fixture's connection name with the dialect's driver. The returned
    // handle must go out of scope before done removes the connection, which is why each test opens
    // it in an inner block.
    QSqlDatabase open()
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(dialect.driverName(), name);
        d.setDatabaseName(db.path);
        EXPECT_TRUE(d.open());
        return d;
    }
    void done()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    // The column names that EventTable has in the file right now.
    QStringList eventColumns()
    {
        QStringList out;
        for (const QStringList &r : dbtest::sql(db.path, QStringLiteral("SELECT name FROM pragma_table_info('EventTable')")))
            out << r.value(0);
        return out;
    }
};

TEST_F(Upgrade, AnOlderFileIsUpgradedInOneTransactionWithItsVersion)
{
    // A single step that raises the version by one and adds a column; afterwards both the column
    // and the new version must be present.
    const QList<dv::SchemaStep> steps{
        {dv::kSchemaVersion + 1, {QStringLiteral("ALTER TABLE EventTable ADD COLUMN Shift INTEGER")}}};
    {
        QSqlDatabase d = open();
        dv::checkSchemaVersion(d, dialect, db.path, dv::kSchemaVersion + 1, steps);
    }
    done();
    EXPECT_EQ(fileVersion(db.path), dv::kSchemaVersion + 1);
    EXPECT_TRUE(eventColumns().contains(QStringLiteral("Shift")));
}

TEST_F(Upgrade, AFailingStepLeavesTheFileAsItWas)
{
    // The first statement succeeds and the second names a missing table. Because the version stays
    // the same and the Shift column is absent, the first statement was rolled back along with the
    // failure.
    const QList<dv::SchemaStep> steps{{dv::kSchemaVersion + 1,
                                       {QStringLiteral("ALTER TABLE EventTable ADD COLUMN Shift INTEGER"),
                                        QStringLiteral("ALTER TABLE NoSuchTable ADD COLUMN X")}}};
    {
        QSqlDatabase d = open();
        try {
            dv::checkSchemaVersion(d, dialect, db.path, dv::kSchemaVersion + 1, steps);
            ADD_FAILURE() << "the step must fail";
        } catch (const dv::EDatabaseError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("NoSuchTable"))) << e.message().toStdString();
        }
    }
    done();
    EXPECT_EQ(fileVersion(db.path), dv::kSchemaVersion);
    EXPECT_FALSE(eventColumns().contains(QStringLiteral("Shift")));
}

TEST_F(Upgrade, TheProgramsOwnStepsLeaveACurrentFileAlone)
{
    const QByteArray before = dvtest::readFile(db.path);
    {
        QSqlDatabase d = open();
        // Without steps or a target, checkSchemaVersion uses the program's own, and a file already
        // at kSchemaVersion stays byte for byte the same.
        dv::checkSchemaVersion(d, dialect, db.path);
    }
    done();
    EXPECT_EQ(dvtest::readFile(db.path), before);
}

} // namespace
} // namespace dv
