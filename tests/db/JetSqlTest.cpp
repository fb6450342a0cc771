/*
 * Checks JetSql::toSqlite, which rewrites Jet statement texts for SQLite, and JetSql::parameters.
 * It then runs each statement text the program builds against known rows on both engines through a
 * query Dataset. The JetTexts fixture fills the equipment, download and event tables before each
 * test. column() reopens the query with a new text and collects one field of every row, and
 * events() lists the event texts that remain. Select texts are checked for their rows, delete
 * texts for their counts and what they leave, and a DateTime for its milliseconds.
 */
#include "core/Errors.h"
#include "db/Dataset.h"
#include "db/JetSql.h"
#include "db/L3Data.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

namespace dv {

using dv::JetSql;

namespace {

struct Rewrite {
    const char *jet;
    const char *sqlite;
};

TEST(JetSql, RewritesJetConstructsAndLeavesLiteralsAlone)
{
    // A FORMAT ... between over two real days becomes a half-open range on the raw column, with
    // the end one day past To: '2024/01/02' gives < '2024-01-03'. Month 13 or not between keeps
    // the strftime text comparison. Double-quoted literals become single-quoted, bracketed names
    // become double-quoted, and everything inside a single-quoted literal, FORMAT included, stays
    // as it is.
    const Rewrite cases[] = {
        {"delete * from EventTable where  FORMAT (DateTime , 'yyyy/MM/dd') between '2024/01/01' and '2024/01/02'",
         "delete from EventTable where  (DateTime >= '2024-01-01' AND DateTime < '2024-01-03')"},
        {"where FORMAT (e.DateTime , 'yyyy/MM/dd') between '2024/01/01' and '2024/13/02'",
         "where strftime('%Y/%m/%d', e.DateTime) between '2024/01/01' and '2024/13/02'"},
        {"where FORMAT (DateTime , 'yyyy/MM/dd') not between '2024/01/01' and '2024/01/02'",
         "where strftime('%Y/%m/%d', DateTime) not between '2024/01/01' and '2024/01/02'"},
        {"DELETE  *  FROM t", "DELETE FROM t"},
        {"select count(*) from t", "select count(*) from t"},
        {"where SerialNumber = \"AB'C\"", "where SerialNumber = 'AB''C'"},
        {"where x = \"say \"\"hi\"\"\"", "where x = 'say \"hi\"'"},
        {"where x = 'it''s \"FORMAT(a, 'yyyy')\"'", "where x = 'it''s \"FORMAT(a, 'yyyy')\"'"},
        {"select [Event Table].[Down\"Load] from [Event Table]", "select \"Event Table\".\"Down\"\"Load\" from \"Event Table\""},
        {"Format(d, \"yyyy/mm/dd hh:nn:ss\")", "strftime('%Y/%m/%d %H:%M:%S', d)"},
        {"FORMAT(coalesce(a, b), 'yyyy')", "strftime('%Y', coalesce(a, b))"},
        {"select Formatted, format_x from t", "select Formatted, format_x from t"},
        {"a INNER JOIN (b INNER JOIN c ON b.k = c.k) ON a.s = c.s;", "a INNER JOIN (b INNER JOIN c ON b.k = c.k) ON a.s = c.s;"},
        {"where DateTime > :DateTime", "where DateTime > :DateTime"},
    };
    for (const Rewrite &c : cases)
        EXPECT_EQ(JetSql::toSqlite(QString::fromUtf8(c.jet)), QString::fromUtf8(c.sqlite)) << c.jet;
}

TEST(JetSql, RefusesWhatItCannotTranslate)
{
    // Unterminated literals of either quote, the pattern 'dd mmm yyyy' and a FORMAT with no
    // pattern all throw instead of passing through.
    EXPECT_THROW(JetSql::toSqlite(QStringLiteral("where a = 'open")), dv::EDatabaseError);
    EXPECT_THROW(JetSql::toSqlite(QStringLiteral("where a = \"open")), dv::EDatabaseError);
    EXPECT_THROW(JetSql::toSqlite(QStringLiteral("FORMAT(d, 'dd mmm yyyy')")), dv::EDatabaseError);
    EXPECT_THROW(JetSql::toSqlite(QStringLiteral("FORMAT(d)")), dv::EDatabaseError);
}

TEST(JetSql, ParametersAreFoundOutsideLiteralsOnly)
{
    // The quoted ':nope' is no parameter, and :DateTime, named twice, is listed once.
    EXPECT_EQ(JetSql::parameters(QStringLiteral("where a > :DateTime and b = ':nope' and c < :DateTime")),
              QStringList{QStringLiteral("DateTime")});
}

// Every statement text the program builds, run against known rows.
class JetTexts : public dvtest::EngineTest {
protected:
    dbtest::TempDb db{engine()};
    Connection conn{QStringLiteral("jet-texts")};
    dv::Dataset query{dv::Dataset::Kind::Query, QStringLiteral("L3EventQuery")};

    void SetUp() override
    {
        EngineTest::SetUp();
        if (stopped())
            return;
        // Units 1234 and 5678 registered; download 3 is of an unregistered
        // unit, download 4 has no events.
        dbtest::sql(db.path, {
            QStringLiteral("INSERT INTO EquipmentTable VALUES ('1234', 'Big digger'), ('5678', 'Small digger')"),
            QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('1234'), ('5678'), ('9999'), ('1234')"),
        });
        conn.open(db.path);
        // Events go in through a table Dataset with append, setField and post, so DateTime is
        // written the way the program writes it, milliseconds included.
        dv::Dataset events(dv::Dataset::Kind::Table, QStringLiteral("L3EventTbl"));
        events.setTableName(QStringLiteral("EventTable"));
        events.setConnection(conn.db(), conn.dialect());
        events.open();
        // E2 sits on the last millisecond of 2 March and E3 on the first of 3 March, so a range
        // ending on 2 March must take E2 and leave E3. G1 belongs to download 3, whose unit 9999
        // is not in EquipmentTable.
        const struct { int dl; QDateTime at; const char *str; } rows[] = {
            {1, at(2024, 3, 1, 8, 0, 0, 0), "E1"},
            {1, at(2024, 3, 2, 23, 59, 59, 999), "E2"},
            {1, at(2024, 3, 3, 0, 0, 0, 0), "E3"},
            {2, at(2024, 3, 2, 12, 0, 0, 0), "F1"},
            {2, at(2024, 2, 28, 10, 0, 0, 0), "F0"},
            {3, at(2024, 3, 2, 9, 0, 0, 0), "G1"},
        };
        for (const auto &r : rows) {
            events.append();
            events.setField(QStringLiteral("DownLoad"), r.dl);
            events.setField(QStringLiteral("DateTime"), r.at);
            events.setField(QStringLiteral("ErrorStr"), QString::fromLatin1(r.str));
            events.post();
        }
        query.setConnection(conn.db(), conn.dialect());
    }

    static QDateTime at(int y, int mo, int d, int h, int mi, int s, int ms)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
    }

    QStringList column(const QString &jet, const QString &field)
    {
        // The query is closed before its text changes and reopened, then read from first to eof.
        query.close();
        query.setSql(jet);
        query.open();
        QStringList out;
        for (query.first(); !query.eof(); query.next())
            out << query.field(field).toString();
        return out;
    }

    QStringList events()
    {
        return column(QStringLiteral("select * from EventTable order by DownLoad, DateTime"), QStringLiteral("ErrorStr"));
    }
};

// These texts keep the program's own spacing, double spaces included, and each ends where a value
// is appended.
const QString kByDownloadAll = QStringLiteral(
    "SELECT EventTable.DownLoad, EventTable.PeakSpeed, EventTable.ErrorStr, EventTable.ErrorCode, EventTable.DateTime, "
    "EventTable.SetLimit, DownLoadReqTable.DownLoad FROM DownLoadReqTable INNER JOIN EventTable ON "
    "DownLoadReqTable.DownLoad = EventTable.DownLoad where  EventTable.DownLoad =  ");
const QString kByDownloadDated = QStringLiteral(
    "SELECT EventTable.DownLoad, EventTable.PeakSpeed, EventTable.ErrorStr,  EventTable.ErrorCode, EventTable.DateTime, "
    "EventTable.SetLimit, DownLoadReqTable.DownLoad FROM DownLoadReqTable INNER JOIN EventTable ON "
    "DownLoadReqTable.DownLoad = EventTable.DownLoad WHERE  FORMAT (EventTable.DateTime , 'yyyy/MM/dd') BETWEEN '");
const QString kByDownloadOrder = QStringLiteral(" ORDER BY DownLoadReqTable.DownLoad, EventTable.DateTime");
const QString kAllData = QStringLiteral(
    "SELECT EventTable.DownLoad, EventTable.PeakSpeed, EventTable.ErrorStr,  EventTable.ErrorCode, EventTable.DateTime, "
    "EventTable.SetLimit,  DownLoadReqTable.DownLoad, DownLoadReqTable.CraneID, EquipmentTable.Description FROM "
    "EquipmentTable INNER JOIN (EventTable INNER JOIN DownloadReqTable ON EventTable.DownLoad = "
    "DownloadReqTable.DownLoad) ON EquipmentTable.SerialNumber = DownloadReqTable.CraneID");
const QString kAllDataOrder = QStringLiteral(
    " ORDER BY DownloadReqTable.CraneID, DownLoadReqTable.DownLoad, EquipmentTable.Description, EventTable.DateTime;");

TEST_P(JetTexts, SelectTextsReturnTheirRows)
{
    // The dated by-download case from 2024/03/01 to 2024/03/02 takes E1 and E2 but not E3, and
    // with From after To it takes none. The all-data join drops download 3 and orders F0, on 28
    // February, before F1 within download 2.
    const struct {
        QString jet;
        QString field;
        QStringList rows;
    } cases[] = {
        // viewer: event list of a download, unit lookup
        {QStringLiteral("select * from EventTable where  DownLoad =  ") + QString::number(1)
             + QStringLiteral(" ORDER BY EventTable.DateTime"),
         QStringLiteral("ErrorStr"), {"E1", "E2", "E3"}},
        {QStringLiteral("SELECT * FROM EquipmentTable WHERE EquipmentTable.SerialNumber = ") + u'"' + QStringLiteral("1234") + u'"',
         QStringLiteral("Description"), {"Big digger"}},
        {QStringLiteral("SELECT * FROM EquipmentTable WHERE EquipmentTable.SerialNumber = ") + u'"' + QStringLiteral("123") + u'"',
         QStringLiteral("Description"), {}},
        // report selection
        {QStringLiteral("select * from EquipmentTable where  SerialNumber =  ") + u'"' + QStringLiteral("5678") + u'"',
         QStringLiteral("Description"), {"Small digger"}},
        {QStringLiteral("select * from DownLoadReqTable where  DownLoad =  ") + QString::number(2),
         QStringLiteral("CraneID"), {"5678"}},
        {QStringLiteral("select * from DownLoadReqTable"), QStringLiteral("CraneID"), {"1234", "5678", "9999", "1234"}},
        // by-download report, without and with a date range (both days included, whatever the time)
        {kByDownloadAll + QStringLiteral("1") + kByDownloadOrder, QStringLiteral("ErrorStr"), {"E1", "E2", "E3"}},
        {kByDownloadDated + QStringLiteral("2024/03/01") + "'" + " AND " + "'" + QStringLiteral("2024/03/02") + "'"
             + " and " + " EventTable.DownLoad =  " + QStringLiteral("1") + kByDownloadOrder,
         QStringLiteral("ErrorStr"), {"E1", "E2"}},
        {kByDownloadDated + QStringLiteral("2024/03/03") + "'" + " AND " + "'" + QStringLiteral("2024/03/01") + "'"
             + " and " + " EventTable.DownLoad =  " + QStringLiteral("1") + kByDownloadOrder,
         QStringLiteral("ErrorStr"), {}},
        // all-data report: nested joins leave out the unregistered unit
        {kAllData + kAllDataOrder, QStringLiteral("ErrorStr"), {"E1", "E2", "E3", "F0", "F1"}},
        {kAllData + kAllDataOrder, QStringLiteral("Description"),
         {"Big digger", "Big digger", "Big digger", "Small digger", "Small digger"}},
        {kAllData + QStringLiteral(" WHERE  FORMAT (EventTable.DateTime , 'yyyy/MM/dd') BETWEEN '") + QStringLiteral("2024/03/02")
             + "'" + " AND " + "'" + QStringLiteral("2024/03/02") + "'" + kAllDataOrder,
         QStringLiteral("ErrorStr"), {"E2", "F1"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(column(c.jet, c.field), c.rows) << qPrintable(c.jet);
}

TEST_P(JetTexts, ClearingTextsDeleteTheRangeThenTheEmptiedDownloads)
{
    query.setSql(QStringLiteral("delete * from EventTable where  FORMAT (DateTime , 'yyyy/MM/dd') between '")
                 + QStringLiteral("2024/03/02") + "'" + " and " + "'" + QStringLiteral("2024/03/02") + "'");
    // Three events fall on 2 March: E2, F1 and G1.
    EXPECT_EQ(query.execSql(), 3);
    EXPECT_EQ(events(), (QStringList{"E1", "E3", "F0"}));

    query.close();
    query.setSql(QStringLiteral(
        "delete * from DownloadReqTable where DownloadReqTable.DownLoad not in ( select DownLoad from EventTable)"));
    // Download 3 lost its only event and download 4 never had one, so two download rows go and 1
    // and 2 remain.
    EXPECT_EQ(query.execSql(), 2);
    EXPECT_EQ(column(QStringLiteral("select * from DownLoadReqTable"), QStringLiteral("DownLoad")),
              (QStringList{"1", "2"}));

    // the same range again deletes nothing
    query.setSql(QStringLiteral("delete * from EventTable where  FORMAT (DateTime , 'yyyy/MM/dd') between '2024/03/02' and '2024/03/02'"));
    EXPECT_EQ(query.execSql(), 0);
}

TEST_P(JetTexts, DateTimeReadsBackAsTheDateTimeWritten)
{
    column(QStringLiteral("select * from EventTable where  DownLoad =  1 ORDER BY EventTable.DateTime"),
           QStringLiteral("ErrorStr"));
    // The second row of download 1 in DateTime order is E2, written at 23:59:59.999; it must read
    // back with its milliseconds.
    query.first();
    query.next();
    EXPECT_EQ(query.field(QStringLiteral("DateTime")).toDateTime(), at(2024, 3, 2, 23, 59, 59, 999));
}

INSTANTIATE_TEST_SUITE_P(Engines, JetTexts, dvtest::bothEngines(), dvtest::engineName);

} // namespace

} // namespace dv
