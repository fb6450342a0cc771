/*
 * Tests Dataset, a cursor over a table or a query on an open Connection, on both engines. The
 * fixture opens the connection in SetUp unless the base fixture reports stopped(). table() returns
 * a table dataset bound to it. events(n) inserts n events in one transaction with DownLoad i,
 * ErrorStr "e<i>" and PeakSpeed n-i, so ordering by PeakSpeed reverses the key order. The tests
 * cover append and post, length checks, walks past one window of rows, reordering, locate, edit
 * and remove, declared columns and query parameters.
 */
#include "core/Errors.h"
#include "db/Dataset.h"
#include "db/L3Data.h"
#include "support/DbFixture.h"

#include <QSignalSpy>
#include <algorithm>
#include <gtest/gtest.h>

namespace dv {

namespace {

using dv::Dataset;

class DatasetTest : public dvtest::EngineTest {
protected:
    dbtest::TempDb db{engine()};
    Connection conn{QStringLiteral("dataset")};

    void SetUp() override
    {
        EngineTest::SetUp();
        if (!stopped())
            conn.open(db.path);
    }

    std::unique_ptr<Dataset> table(const QString &name)
    {
        auto ds = std::make_unique<Dataset>(Dataset::Kind::Table, name);
        ds->setTableName(name);
        ds->setConnection(conn.db(), conn.dialect());
        return ds;
    }

    void events(int n)
    {
        QStringList s{QStringLiteral("BEGIN")};
        for (int i = 0; i < n; ++i)
            s << QStringLiteral("INSERT INTO EventTable (DownLoad, ErrorStr, PeakSpeed) VALUES (%1, 'e%1', %2)")
                     .arg(i)
                     .arg(n - i);
        s << QStringLiteral("COMMIT");
        dbtest::sql(db.path, s);
    }
};

TEST_P(DatasetTest, PostOnTheDownloadTableStaysOnTheNewRowWithItsNumber)
{
    // The two rows get DownLoad 1 and 2 from the database. The appended row has no number until
    // post, then gets 3, and the cursor stays on it at the zero-based index 2.
    dbtest::sql(db.path, QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('a'), ('b')"));
    auto dl = table(QStringLiteral("DownloadReqTable"));
    dl->open();
    dl->first();
    QSignalSpy posted(dl.get(), &Dataset::afterPost);
    dl->append();
    EXPECT_EQ(dl->state(), Dataset::State::Insert);
    dl->setField(QStringLiteral("CraneID"), QStringLiteral("1234"));
    EXPECT_TRUE(dl->field(QStringLiteral("DownLoad")).isNull());
    dl->post();
    EXPECT_EQ(posted.count(), 1);
    EXPECT_EQ(dl->state(), Dataset::State::Browse);
    EXPECT_EQ(dl->recordCount(), 3);
    EXPECT_EQ(dl->recNo(), 2);
    EXPECT_EQ(dl->field(QStringLiteral("DownLoad")).toInt(), 3);
    EXPECT_EQ(dl->field(QStringLiteral("CraneID")).toString(), QStringLiteral("1234"));

    // with another order the cursor still lands on the posted row
    dl->setOrderBy(QStringLiteral("CraneID DESC"));
    dl->append();
    dl->setField(QStringLiteral("CraneID"), QStringLiteral("aa"));
    dl->post();
    EXPECT_EQ(dl->field(QStringLiteral("DownLoad")).toInt(), 4);
    EXPECT_EQ(dl->recNo(), 1); // b, aa, a, 1234
}

// SerialNumber allows 15 characters. The 16-character post throws and stays in Insert for
// correction, and only the corrected row is stored.
TEST_P(DatasetTest, TooLongTextIsRefusedNotCut)
{
    auto eq = table(QStringLiteral("EquipmentTable"));
    eq->open();
    eq->append();
    eq->setField(QStringLiteral("SerialNumber"), QString(16, u'9'));
    try {
        eq->post();
        FAIL() << "a 16-character serial number was accepted";
    } catch (const dv::EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("SerialNumber: at most 15 characters"))) << qPrintable(e.message());
    }
    EXPECT_EQ(eq->state(), Dataset::State::Insert); // still there to correct
    eq->setField(QStringLiteral("SerialNumber"), QString(15, u'9'));
    eq->post();
    EXPECT_EQ(eq->field(QStringLiteral("SerialNumber")).toString(), QString(15, u'9'));
    EXPECT_EQ(dbtest::sql(db.path, QStringLiteral("SELECT count(*) FROM EquipmentTable")).value(0).value(0),
              QStringLiteral("1"));
}

TEST_P(DatasetTest, CursorWalksBeyondOneWindowInTheDatabaseOrder)
{
    // 1000 rows are enough to carry the walk beyond a single window.
    events(1000);
    auto ev = table(QStringLiteral("EventTable"));
    ev->open();
    EXPECT_EQ(ev->recordCount(), 1000);
    EXPECT_TRUE(ev->bof());
    int seen = 0;
    for (ev->first(); !ev->eof(); ev->next())
        EXPECT_EQ(ev->field(QStringLiteral("DownLoad")).toInt(), seen++);
    EXPECT_EQ(seen, 1000);
    // The walk stops with the cursor still on the last row, e999, so prior lands on e998.
    ev->prior();
    EXPECT_EQ(ev->field(QStringLiteral("ErrorStr")).toString(), QStringLiteral("e998"));
    EXPECT_EQ(ev->valueAt(3, QStringLiteral("errorstr")).toString(), QStringLiteral("e3")); // names ignore case
    EXPECT_FALSE(ev->valueAt(1000, QStringLiteral("ErrorStr")).isValid());

    ev->setOrderBy(QStringLiteral("PeakSpeed"));
    // Ordered by PeakSpeed (1000-i), index 0 is DownLoad 999, and index 700 is 999-700 = 299.
    EXPECT_EQ(ev->valueAt(0, QStringLiteral("DownLoad")).toInt(), 999);
    EXPECT_EQ(ev->valueAt(700, QStringLiteral("DownLoad")).toInt(), 299);

    // e10 has PeakSpeed 990. Speeds run 1 to 1000 in this order, so it sits at 989.
    ASSERT_TRUE(ev->locate(QStringLiteral("ErrorStr"), QStringLiteral("e10")));
    EXPECT_EQ(ev->recNo(), 989);
    ASSERT_TRUE(ev->locate(QStringLiteral("DownLoad"), QStringLiteral("10"))); // grid text finds the number
    EXPECT_EQ(ev->recNo(), 989);
    // A failed locate leaves the cursor where it was.
    EXPECT_FALSE(ev->locate(QStringLiteral("ErrorStr"), QStringLiteral("E10"))); // exact: case counts
    EXPECT_EQ(ev->recNo(), 989);
    EXPECT_EQ(ev->fieldNames().first(), QStringLiteral("DownLoad"));
    EXPECT_TRUE(ev->fieldNames().contains(QStringLiteral("Reeving")));
}

TEST_P(DatasetTest, UnknownFieldsAndMissingDeclaredColumnsFailByName)
{
    auto ev = table(QStringLiteral("EventTable"));
    // A declared column the table lacks makes open throw naming the field and table, and the
    // dataset stays inactive. Clearing the list lets it open.
    ev->setDeclaredFields({QStringLiteral("DownLoad"), QStringLiteral("Nonesuch")});
    try {
        ev->open();
        FAIL() << "opened without a declared column";
    } catch (const dv::EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Field 'Nonesuch' not found in table 'EventTable'")))
            << qPrintable(e.message());
    }
    EXPECT_FALSE(ev->active());
    ev->setDeclaredFields({});
    ev->open();
    ev->append();
    EXPECT_THROW(ev->setField(QStringLiteral("Nonesuch"), 1), dv::EDatabaseError);
    ev->cancel();
    EXPECT_THROW(ev->field(QStringLiteral("Nonesuch")), dv::EDatabaseError);

    auto none = table(QStringLiteral("NoSuchTable"));
    EXPECT_THROW(none->open(), dv::EDatabaseError);
}

TEST_P(DatasetTest, EditAndRemoveChangeOnlyTheCurrentRow)
{
    dbtest::sql(db.path, QStringLiteral("INSERT INTO EquipmentTable VALUES ('1', 'one'), ('2', 'two'), ('3', 'three')"));
    auto eq = table(QStringLiteral("EquipmentTable"));
    eq->open();
    // Editing changes only the located row. Removing it moves the cursor to the following row,
    // "3".
    ASSERT_TRUE(eq->locate(QStringLiteral("SerialNumber"), QStringLiteral("2")));
    eq->edit();
    eq->setField(QStringLiteral("Description"), QStringLiteral("second"));
    eq->post();
    EXPECT_EQ(eq->field(QStringLiteral("Description")).toString(), QStringLiteral("second"));
    eq->remove();
    EXPECT_EQ(eq->recordCount(), 2);
    EXPECT_EQ(eq->field(QStringLiteral("SerialNumber")).toString(), QStringLiteral("3"));
    EXPECT_EQ(dbtest::sql(db.path, QStringLiteral("SELECT Description FROM EquipmentTable ORDER BY SerialNumber")),
              (QList<QStringList>{{"one"}, {"three"}}));
}

TEST_P(DatasetTest, AWalkWithNextReadsEveryRowOnceInOrderAcrossWindows)
{
    events(700);
    // This deletes DownLoad 5, 102, 199, 296, 393, 490, 587 and 684, leaving 692 rows with gaps.
    dbtest::sql(db.path, QStringLiteral("DELETE FROM EventTable WHERE DownLoad % 97 = 5")); // gaps in the keys
    auto ev = table(QStringLiteral("EventTable"));
    ev->open();
    QStringList walked, expected;
    for (int i = 0; i < 700; ++i)
        if (i % 97 != 5)
            expected << QStringLiteral("e%1").arg(i);
    for (ev->first(); !ev->eof(); ev->next())
        walked << ev->field(QStringLiteral("ErrorStr")).toString();
    EXPECT_EQ(walked, expected);

    // Stepping back over a window edge, and jumping, still find their rows.
    ev->moveTo(300);
    ev->prior();
    EXPECT_EQ(ev->field(QStringLiteral("ErrorStr")).toString(), expected[299]);
    ev->moveTo(650);
    EXPECT_EQ(ev->field(QStringLiteral("ErrorStr")).toString(), expected[650]);

    // In another order the walk goes that way.
    ev->setOrderBy(QStringLiteral("PeakSpeed"));
    walked.clear();
    for (ev->first(); !ev->eof(); ev->next())
        walked << ev->field(QStringLiteral("ErrorStr")).toString();
    // PeakSpeed falls as the key rises, so this order is the reverse of the key order.
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(walked, expected);
}

TEST_P(DatasetTest, QueryBindsItsParametersAndCountsItsRows)
{
    // Of keys 0 to 299, those >= 10 give 290 rows, in descending order. The last is 10, and e20
    // sits at 299-20 = 279.
    events(300);
    Dataset q(Dataset::Kind::Query, QStringLiteral("L3EventQuery"));
    q.setConnection(conn.db(), conn.dialect());
    q.setSql(QStringLiteral("select * from EventTable where DownLoad >= :From order by DownLoad desc"));
    q.setParam(QStringLiteral("From"), 10);
    q.open();
    EXPECT_EQ(q.recordCount(), 290);
    q.last();
    EXPECT_EQ(q.field(QStringLiteral("DownLoad")).toInt(), 10);
    EXPECT_TRUE(q.locate(QStringLiteral("ErrorStr"), QStringLiteral("e20")));
    EXPECT_EQ(q.recNo(), 279);
    // A query dataset cannot take new rows.
    EXPECT_THROW(q.append(), dv::EDatabaseError);

    // a value with a quote is bound, never spliced
    q.close();
    q.setSql(QStringLiteral("select * from EventTable where ErrorStr = :s"));
    // The parameter name is accepted with its colon as well. The quoted text is bound whole, so no
    // row matches.
    q.setParam(QStringLiteral(":s"), QStringLiteral("e1' or '1'='1"));
    q.open();
    EXPECT_TRUE(q.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, DatasetTest, dvtest::bothEngines(), dvtest::engineName);

} // namespace

} // namespace dv
