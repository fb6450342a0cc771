/*
 * Checks that the condition built by dayRangeSql selects the same rows as comparing each DateTime
 * formatted as year/month/day text. The table is filled with times at the edges of days: 11 days ×
 * 4 times, 44 rows, inserted before each test. rows() returns, as a set, the DateTime texts that a
 * WHERE condition selects. A suite run only on the SQLite file engine checks that the rewritten
 * design text is planned on the DateTime index. Plain tests cover texts that are no real date and
 * the text forms.
 */
#include "db/DayRange.h"
#include "db/JetSql.h"
#include "db/SqlValues.h"
#include "support/DbFixture.h"

#include <QSet>
#include <gtest/gtest.h>

namespace dv {
namespace {

// Times on the edges of days: midnight, the first and the last millisecond,
// around month ends, a leap February and a year end.
QStringList edgeTimes()
{
    const QDate days[] = {QDate(2023, 2, 28), QDate(2023, 3, 1), QDate(2024, 2, 28), QDate(2024, 2, 29),
                          QDate(2024, 3, 1),  QDate(2025, 12, 31), QDate(2026, 1, 1), QDate(2026, 1, 31),
                          QDate(2026, 2, 1),  QDate(2026, 4, 30), QDate(2026, 5, 1)};
    // Each of the 11 days gets all four times, so the table holds 44 rows, the count the case from
    // 0001/01/01 to 9999/12/31 expects.
    const QTime times[] = {QTime(0, 0, 0, 0), QTime(0, 0, 0, 1), QTime(12, 0), QTime(23, 59, 59, 999)};
    QStringList out;
    for (const QDate &d : days)
        for (const QTime &t : times)
            out << dv::sqlvalues::dateTimeText(QDateTime(d, t));
    return out;
}

class DayRangeOnRows : public dvtest::EngineTest {
protected:
    dbtest::TempDb db{engine()};

    void SetUp() override
    {
        EngineTest::SetUp();
        // When the base setup has stopped the test, no rows are inserted.
        if (stopped())
            return;
        QStringList statements;
        for (const QString &t : edgeTimes())
            statements << QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime) VALUES (1, '%1')").arg(t);
        dvtest::sqlRows(db.path, statements);
    }

    QSet<QString> rows(const QString &where)
    {
        QSet<QString> out;
        for (const QVariantList &r :
             dvtest::sqlRows(db.path, {QStringLiteral("SELECT DateTime FROM EventTable WHERE ") + where}))
            out.insert(r[0].toString());
        return out;
    }
};

// The plan is the embedded engine's own.
class DayRangeOnFile : public DayRangeOnRows {};

TEST_P(DayRangeOnRows, RangeTestSelectsTheRowsOfTheTextComparison)
{
    const struct {
        const char *from, *to;
        int expected;
    } cases[] = {
        {"2024/02/29", "2024/02/29", 4},  // leap day alone
        {"2024/02/28", "2024/03/01", 12}, // over the leap day
        {"2023/02/28", "2023/02/28", 4},  // February of a common year ends on the 28th
        {"2023/02/28", "2023/03/01", 8},
        {"2025/12/31", "2026/01/01", 8},  // over the year end
        {"2026/01/31", "2026/01/31", 4},  // last day of a month
        {"2026/04/30", "2026/05/01", 8},  // 30-day month
        {"2026/01/01", "2026/01/01", 4},
        {"2026/02/01", "2026/01/31", 0},  // From after To
        {"2026/01/02", "2026/01/30", 0},  // between the rows
        {"0001/01/01", "9999/12/31", 44}, // everything
    };
    for (const auto &c : cases) {
        const QString from = QString::fromLatin1(c.from), to = QString::fromLatin1(c.to);
        // The text comparison formats each DateTime in the engine's own function, to_char on the
        // server and strftime on the file engine, so a From after To matches nothing.
        const QString text = (onServer() ? QStringLiteral("to_char(DateTime, 'YYYY/MM/DD') BETWEEN '%1' AND '%2'")
                                         : QStringLiteral("strftime('%Y/%m/%d', DateTime) BETWEEN '%1' AND '%2'"))
                                 .arg(from, to);
        // Every From and To here is a real date, so dayRange must give a range before the ranged
        // SQL is built from it.
        const auto range = dv::dayRange(from, to);
        ASSERT_TRUE(range) << c.from;
        const QString ranged = dv::dayRangeSql(QStringLiteral("DateTime"), *range);
        const QSet<QString> byText = rows(text);
        EXPECT_EQ(byText.size(), c.expected) << c.from << " " << c.to;
        // The 44 inserted texts are distinct, so the set sizes equal the row counts and no row can
        // hide behind another.
        EXPECT_EQ(rows(ranged), byText) << c.from << " " << c.to << ": " << qPrintable(ranged);
    }
}

TEST_P(DayRangeOnFile, TheDesignTextRunsOnTheDateTimeIndex)
{
    // jetDayBetween builds the FORMAT ... between text, and toSqlite turns it into the statement
    // whose plan must use the EventTable_DateTime index.
    const QString engine = dv::JetSql::toSqlite(
        QStringLiteral("select DownLoad from EventTable where  ")
        + dv::jetDayBetween(QStringLiteral("DateTime"), QDate(2024, 2, 29), QDate(2024, 2, 29)));
    const auto plan = dvtest::sqlRows(db.path, {QStringLiteral("EXPLAIN QUERY PLAN ") + engine});
    ASSERT_FALSE(plan.isEmpty());
    EXPECT_TRUE(plan.last().last().toString().contains(QStringLiteral("INDEX EventTable_DateTime")))
        << qPrintable(plan.last().last().toString());
    // section keeps what follows the double-spaced "where  ", which is the rewritten condition
    // alone; it must select the four leap-day rows.
    EXPECT_EQ(rows(engine.section(QStringLiteral("where  "), 1)).size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Engines, DayRangeOnRows, dvtest::bothEngines(), dvtest::engineName);
INSTANTIATE_TEST_SUITE_P(File, DayRangeOnFile, ::testing::Values(dvtest::Engine::SQLite), dvtest::engineName);

TEST(DayRange, TextsThatAreNoRealDateKeepTheTextComparison)
{
    // Each text fails for its own reason: a day February lacks, an unpadded month, dashes, year
    // zero, a trailing space, an empty text.
    for (const char *bad : {"2026/02/30", "2026/2/03", "2026-02-03", "0000/01/01", "2026/02/03 ", ""})
        EXPECT_FALSE(dv::dayRange(QString::fromLatin1(bad), QStringLiteral("2026/03/01"))) << bad;
    // With an impossible day, toSqlite keeps the strftime text comparison instead of a range.
    EXPECT_TRUE(dv::JetSql::toSqlite(QStringLiteral("FORMAT (DateTime , 'yyyy/MM/dd') between '2026/02/30' and "
                                                    "'2026/03/01'"))
                    .startsWith(QStringLiteral("strftime(")));
}

TEST(DayRange, DesignTextAndDayText)
{
    EXPECT_EQ(dv::jetDayBetween(QStringLiteral("DateTime"), QDate(2026, 1, 5), QDate(2026, 2, 7)),
              QStringLiteral("FORMAT (DateTime , 'yyyy/MM/dd') between '2026/01/05' and '2026/02/07'"));
    // Years below 1000 are padded to four digits.
    EXPECT_EQ(dv::dayText(QDate(987, 6, 5)), QStringLiteral("0987/06/05"));
}

} // namespace
} // namespace dv
