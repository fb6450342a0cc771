/*
 * Checks ForwardCursor, which walks a statement's rows batch by batch in the order of its key
 * columns, on both engines, together with the dataset's locate on a query. The fixture opens a
 * connection on a temporary database. events() inserts rows whose ErrorStr records their insert
 * position, and walk() collects every row of every batch as DownLoad/ErrorStr while counting the
 * batches. Cases cover batch edges, ties broken by a second key, empty results, bound parameters,
 * a statement with its own order and a key absent from the columns.
 */
#include "core/Errors.h"
#include "db/Dataset.h"
#include "db/ForwardCursor.h"
#include "db/L3Data.h"
#include "db/SqlDialect.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

namespace dv {
namespace {

class ForwardCursorTest : public dvtest::EngineTest {
protected:
    dbtest::TempDb db{engine()};
    Connection conn{QStringLiteral("walk")};

    void SetUp() override
    {
        EngineTest::SetUp();
        if (!stopped())
            conn.open(db.path);
    }

    // Events with the given download numbers, inserted in that order; ErrorStr
    // tells each row's place in the insert.
    void events(const QList<int> &downLoads)
    {
        // All inserts run in one transaction.
        QStringList s{QStringLiteral("BEGIN")};
        for (int i = 0; i < downLoads.size(); ++i)
            s << QStringLiteral("INSERT INTO EventTable (DownLoad, ErrorStr) VALUES (%1, 'e%2')").arg(downLoads[i]).arg(i);
        s << QStringLiteral("COMMIT");
        dbtest::sql(db.path, s);
    }

    QString eventsWithKey() const
    {
        // The dialect supplies the engine's row key expression, named EventKey so it can serve as
        // a sort key.
        return QStringLiteral("SELECT ") + conn.dialect().rowKey(QStringLiteral("EventTable"))
            + QStringLiteral(" AS EventKey, DownLoad, ErrorStr FROM EventTable");
    }

    // Every row of a walk as "DownLoad/ErrorStr", with the number of batches it took.
    QStringList walk(dv::ForwardCursor &c, int *batches = nullptr)
    {
        QStringList out;
        const int dl = c.column(QStringLiteral("DownLoad")), es = c.column(QStringLiteral("ErrorStr"));
        int n = 0;
        // Each true next() loads one batch into rows(), read by column indexes looked up once
        // before the loop.
        while (c.next()) {
            ++n;
            for (int r = 0; r < c.rows().rowCount(); ++r)
                out << QString::number(c.rows().toInt(r, dl)) + u'/' + c.rows().text(r, es);
        }
        // Once next() has returned false, further calls must keep returning false.
        EXPECT_FALSE(c.next()); // stays at the end
        if (batches)
            *batches = n;
        return out;
    }
};

TEST_P(ForwardCursorTest, WalksEveryRowInKeyOrderWhateverTheBatchSize)
{
    events({5, 3, 9, 1, 7, 2, 8});
    // Sorted by DownLoad, each entry pairs the value with its insert position: 1 was inserted
    // fourth, hence 1/e3.
    const QStringList byDownLoad{"1/e3", "2/e5", "3/e1", "5/e0", "7/e4", "8/e6", "9/e2"};
    struct Case { int batch; int batches; };
    // Batch edges: one row each, a batch that ends exactly at the last row, one row short, one past.
    for (const Case k : {Case{1, 7}, Case{7, 1}, Case{6, 2}, Case{8, 1}, Case{3, 3}}) {
        dv::ForwardCursor c(conn.db(), conn.dialect(), QStringLiteral("SELECT DownLoad, ErrorStr FROM EventTable"),
                            {QStringLiteral("DownLoad")}, {}, k.batch);
        int batches = 0;
        EXPECT_EQ(walk(c, &batches), byDownLoad) << k.batch;
        EXPECT_EQ(batches, k.batches) << k.batch;
    }
}

TEST_P(ForwardCursorTest, TiesAreKeptApartByASecondKeyAcrossBatchEdges)
{
    events({2, 1, 2, 1, 2, 1, 2});
    // Batches of 2 or 3 split runs of equal DownLoad, so the walk resumes in place only if
    // EventKey orders rows within a DownLoad. The expected list follows insert order.
    for (const int batch : {1, 2, 3, 4, 100}) {
        dv::ForwardCursor c(conn.db(), conn.dialect(), eventsWithKey(),
                            {QStringLiteral("DownLoad"), QStringLiteral("EventKey")}, {}, batch);
        EXPECT_EQ(walk(c), (QStringList{"1/e1", "1/e3", "1/e5", "2/e0", "2/e2", "2/e4", "2/e6"})) << batch;
    }
}

TEST_P(ForwardCursorTest, AnEmptyResultEndsAtOnce)
{
    // An empty result gives no batch with or without keys, yet the column names are still known.
    for (const QStringList &keys : {QStringList{QStringLiteral("EventKey")}, QStringList{}}) {
        dv::ForwardCursor c(conn.db(), conn.dialect(), eventsWithKey(), keys);
        EXPECT_FALSE(c.next());
        EXPECT_EQ(c.rows().rowCount(), 0);
        EXPECT_EQ(c.columns(), (QStringList{"EventKey", "DownLoad", "ErrorStr"}));
    }
}

TEST_P(ForwardCursorTest, ParametersAreBoundBeforeTheKeys)
{
    events({4, 6, 4, 6, 4});
    dv::ForwardCursor c(conn.db(), conn.dialect(), eventsWithKey() + QStringLiteral(" WHERE DownLoad = ?"),
                        {QStringLiteral("EventKey")}, {6}, 1);
    EXPECT_EQ(walk(c), (QStringList{"6/e1", "6/e3"}));

    // A value with quotes is a value, not SQL.
    dv::ForwardCursor quoted(conn.db(), conn.dialect(),
                             eventsWithKey() + QStringLiteral(" WHERE ErrorStr = ?"), {QStringLiteral("EventKey")},
                             {QStringLiteral("e1' OR '1'='1")});
    // Bound as a value, the quoted text matches no ErrorStr.
    EXPECT_TRUE(walk(quoted).isEmpty());
}

TEST_P(ForwardCursorTest, WithoutKeysTheStatementsOwnOrderIsKept)
{
    events({1, 2, 3, 4, 5});
    dv::ForwardCursor c(conn.db(), conn.dialect(),
                        QStringLiteral("SELECT DownLoad, ErrorStr FROM EventTable ORDER BY DownLoad DESC"), {}, {}, 2);
    int batches = 0;
    EXPECT_EQ(walk(c, &batches), (QStringList{"5/e4", "4/e3", "3/e2", "2/e1", "1/e0"}));
    // Five rows in batches of 2 take 2 + 2 + 1, three batches, in the statement's descending
    // order.
    EXPECT_EQ(batches, 3);
}

TEST_P(ForwardCursorTest, AKeyThatIsNotInTheRowsIsAnError)
{
    EXPECT_THROW(dv::ForwardCursor(conn.db(), conn.dialect(), QStringLiteral("SELECT DownLoad FROM EventTable"),
                                   {QStringLiteral("ErrorStr")}),
                 dv::EDatabaseError);
}

// The dataset's search of a query walks its rows once, in the query's order.
TEST_P(ForwardCursorTest, LocateOnAQueryFindsRowsPastTheFirstWindow)
{
    QStringList s{QStringLiteral("BEGIN")};
    // Row i gets DownLoad i, ErrorStr e<i> and the time 10:mm:ss, with mm = i / 60 % 60 and ss = i
    // % 60, so row 65 is at 10:01:05.
    for (int i = 0; i < 1500; ++i)
        s << QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, ErrorStr) VALUES (%1, '2024-05-01T10:%2:%3.000', 'e%1')")
                 .arg(i)
                 .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(i % 60, 2, 10, QLatin1Char('0'));
    s << QStringLiteral("COMMIT");
    dbtest::sql(db.path, s);

    dv::Dataset q(dv::Dataset::Kind::Query, QStringLiteral("L3EventQuery"));
    q.setConnection(conn.db(), conn.dialect());
    q.setSql(QStringLiteral("select * from EventTable where DownLoad < :Below order by DownLoad desc"));
    q.setParam(QStringLiteral("Below"), 1400);
    q.open();
    EXPECT_TRUE(q.locate(QStringLiteral("ErrorStr"), QStringLiteral("e3")));
    // The query returns DownLoad 1399 down to 0; counted from zero, DownLoad 3 sits at 1399 − 3 =
    // 1396.
    EXPECT_EQ(q.recNo(), 1396);
    EXPECT_TRUE(q.locate(QStringLiteral("DateTime"), QDateTime(QDate(2024, 5, 1), QTime(10, 1, 5))));
    EXPECT_EQ(q.field(QStringLiteral("DownLoad")).toInt(), 65);
    EXPECT_FALSE(q.locate(QStringLiteral("ErrorStr"), QStringLiteral("e1450"))); // filtered out by the parameter
    EXPECT_EQ(q.field(QStringLiteral("DownLoad")).toInt(), 65);                 // and the cursor stays
}

INSTANTIATE_TEST_SUITE_P(Engines, ForwardCursorTest, dvtest::bothEngines(), dvtest::engineName);

} // namespace
} // namespace dv
