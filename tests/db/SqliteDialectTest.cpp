/*
 * Runs statements built by the connection's SQL dialect on both engines: an upsert keyed on
 * DownLoad, the rewrite of Jet-style date formatting into the engine's own, and the queries for
 * the engine version. The fixture creates the temporary database for the test's engine and opens a
 * Connection on it, unless the engine test was stopped.
 */
#include "core/Errors.h"
#include "db/L3Data.h"
#include "db/SqlDialect.h"
#include "support/DbFixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace dv {
namespace {

class DialectTest : public dvtest::EngineTest {
protected:
    dbtest::TempDb db{engine()};
    Connection conn{QStringLiteral("dialect")};
    void SetUp() override
    {
        EngineTest::SetUp();
        if (!stopped())
            conn.open(db.path);
    }

    // Prepares the statement and binds the values by position in the order given; a prepare or
    // execute error fails the test.
    void exec(const QString &sql, const QVariantList &values)
    {
        QSqlQuery q(conn.db());
        ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
};

TEST_P(DialectTest, UpsertInsertsOnceThenUpdatesTheRowOfThatKey)
{
    const QString sql = conn.dialect().upsert(QStringLiteral("DownloadReqTable"),
                                              {QStringLiteral("DownLoad"), QStringLiteral("CraneID")},
                                              {QStringLiteral("DownLoad")});
    // The same key twice, then a new key: row 7 must hold the second value with its quote and
    // comment marks intact, because the values are bound rather than spliced into the text.
    exec(sql, {7, QStringLiteral("first")});
    exec(sql, {7, QStringLiteral("second'; --")});
    exec(sql, {8, QStringLiteral("other")});
    EXPECT_EQ(dbtest::sql(db.path, QStringLiteral("SELECT DownLoad, CraneID FROM DownloadReqTable ORDER BY DownLoad")),
              (QList<QStringList>{{"7", "second'; --"}, {"8", "other"}}));
}

TEST_P(DialectTest, JetDateFormattingBecomesTheEnginesOwn)
{
    dbtest::sql(db.path, QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime) VALUES (1, '2024-03-09T07:05:00.000')"));
    QSqlQuery q(conn.db());
    // The Jet text uses bracketed names, a double-quoted format and nn for minutes, and the
    // rewritten query must return the stored time in that layout. A format with no known
    // translation throws.
    const QString text = conn.dialect().fromJet(
        QStringLiteral("SELECT FORMAT(DateTime, \"yyyy/mm/dd hh:nn\") FROM [EventTable] WHERE ErrorStr IS NULL"));
    ASSERT_TRUE(q.exec(text)) << text.toStdString() << ": " << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024/03/09 07:05"));
    EXPECT_THROW(conn.dialect().formatDate(QStringLiteral("DateTime"), QStringLiteral("yyyy q")), EDatabaseError);
}

TEST_P(DialectTest, TheEngineVersionIsKnownWithAndWithoutAFile)
{
    QSqlQuery q(conn.db());
    ASSERT_TRUE(q.exec(conn.dialect().versionQuery()) && q.next());
    EXPECT_TRUE(q.value(0).toString().front().isDigit()) << qPrintable(q.value(0).toString());
    EXPECT_TRUE(conn.dialect().libraryVersion().front().isDigit()) << qPrintable(conn.dialect().libraryVersion());
    // The embedded engine is the library itself; a server runs its own version.
    if (!onServer()) {
        EXPECT_EQ(q.value(0).toString(), conn.dialect().libraryVersion());
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DialectTest, dvtest::bothEngines(), dvtest::engineName);

} // namespace
} // namespace dv
