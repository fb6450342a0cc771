/*
 * Checks the production summary, which groups loads (events with a PeakSpeed) by unit, production
 * day and shift, on both engines. World fills a temporary database through raw SQL and then opens
 * a module on it. summary() builds a ProductionQuery from texts, runs ProductionSummary, adds unit
 * and grand totals through withTotals, and flattens every row to one '|'-joined string so whole
 * reports compare as lists. Further tests check the SQLite plan's use of the DateTime index,
 * daylight-saving days and ShiftRule parsing.
 */
#include "support/DbFixture.h"
#include "db/L3Data.h"
#include "db/ProductionSummary.h"
#include "db/ShiftRule.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <ctime>

namespace dv {
namespace {

// EX1 (registered, two downloads) and EX2 (not registered) around the end
// of March 2026; EX3 holds only a display-unit event, which has no load
// weight. Weights are exact in binary, so sums compare as texts.
struct World {
    // s and file come before dm so they exist when dm is built, and the rows are inserted before
    // dm opens the file.
    dbtest::Settings s;
    dbtest::TempDb file;
    TdmDataBase dm{s.info, s.prompter};

    explicit World(dvtest::Engine engine) : file(engine)
    {
        // The four DownloadReqTable rows get DownLoad 1 to 4 in insert order, which the events
        // rely on: 1 and 3 are EX1, 2 is EX2, 4 is EX3. EX3's only event has no PeakSpeed, so it
        // is not a load.
        dbtest::sql(file.path, QStringList{
            QStringLiteral("INSERT INTO EquipmentTable (SerialNumber, Description) VALUES ('EX1', 'Loader one')"),
            QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('EX1'), ('EX2'), ('EX1'), ('EX3')"),
            QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, PeakSpeed) VALUES "
                           "(1, '2026-03-31T05:59:59.999', 10.5), "  // before the first start: night of the 30th
                           "(1, '2026-03-31T06:00:00.000', 20.25), " // exactly on the day shift's start
                           "(1, '2026-03-31T17:59:59.000', 4.75), "
                           "(1, '2026-03-31T18:00:00.000', 8.0), "   // exactly on the night shift's start
                           "(1, '2026-04-01T02:00:00.000', 12.0), "  // night shift of 31 March, past the month end
                           "(3, '2026-04-01T06:00:00.000', 6.5), "
                           "(3, '2026-04-03T23:30:00.000', 3.25), "  // nothing on 2 April
                           "(2, '2026-03-31T12:00:00.000', 5.0), "
                           "(2, '2026-04-01T05:00:00.000', 7.5)"),
            QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, ErrorState) VALUES "
                           "(4, '2026-03-31T10:00:00.000', 'On')"),
        });
        dm.OpenDBConnection(file.path);
    }

    // "serial|description|day|shift|loads|tonnes|largest|first|last" per row,
    // totals with day "Total" and the grand total with serial "Total".
    QStringList summary(const char *from, const char *to, const char *shifts, bool byShift, const char *unit = "")
    {
        ProductionQuery q;
        // Dates come as "yyyy/MM/dd". A refused shift text makes value() throw
        // std::bad_optional_access.
        q.from = QDate::fromString(QString::fromLatin1(from), QStringLiteral("yyyy/MM/dd"));
        q.to = QDate::fromString(QString::fromLatin1(to), QStringLiteral("yyyy/MM/dd"));
        q.byShift = byShift;
        q.unit = QString::fromLatin1(unit);
        q.shifts = ShiftRule::parse(QString::fromLatin1(shifts)).value();
        QStringList out;
        for (const ProductionRow &r : withTotals(dm.ProductionSummary(q))) {
            // Detail rows show the day as "MM-dd", unit totals show "Total" as the day, and the
            // grand total shows "Total" as the serial with an empty day. mid(5) drops the year, so
            // "2026-03-31T06:00:00" shows as "03-31T06:00:00".
            const bool grand = r.kind == ProductionRow::Kind::GrandTotal;
            const QString day = r.kind == ProductionRow::Kind::Detail ? r.day.toString(QStringLiteral("MM-dd"))
                                                                       : QStringLiteral("Total");
            out << QStringList{grand ? QStringLiteral("Total") : r.serial, r.description, grand ? QString() : day,
                               r.shift, QString::number(r.loads), QString::number(r.tonnes, 'f', 2),
                               QString::number(r.largest, 'f', 2), r.firstLoad.mid(5), r.lastLoad.mid(5)}
                       .join(u'|');
        }
        return out;
    }
};

// ProductionSummaryOnFile is instantiated for SQLite only, since its plan text is that engine's.
class ProductionSummary : public dvtest::EngineTest {};
// The plan is the embedded engine's own.
class ProductionSummaryOnFile : public ProductionSummary {};

// Traced through the first case for EX1 on 31 March: the day shift has 20.25 + 4.75 = 25.00 and
// the night shift has 8.0 + 12.0 = 20.00. The 10.5 at 05:59:59.999 belongs to the night of the
// 30th, and shows as 05:59:59 once milliseconds are dropped. EX1's total is 54.75, and the grand
// total is 54.75 + 12.50 = 67.25 over 8 loads.
TEST_P(ProductionSummary, GroupsLoadsByProductionDayAndShift)
{
    World w(engine());
    const struct {
        const char *name, *from, *to, *shifts;
        bool byShift;
        const char *unit;
        QStringList expected;
    } cases[] = {
        {"two shifts, by shift", "2026/03/31", "2026/04/03", "06:00,18:00", true, "",
         {"EX1|Loader one|03-31|06:00|2|25.00|20.25|03-31T06:00:00|03-31T17:59:59",
          "EX1|Loader one|03-31|18:00|2|20.00|12.00|03-31T18:00:00|04-01T02:00:00",
          "EX1|Loader one|04-01|06:00|1|6.50|6.50|04-01T06:00:00|04-01T06:00:00",
          "EX1|Loader one|04-03|18:00|1|3.25|3.25|04-03T23:30:00|04-03T23:30:00",
          "EX1|Loader one|Total||6|54.75|20.25|03-31T06:00:00|04-03T23:30:00",
          "EX2||03-31|06:00|1|5.00|5.00|03-31T12:00:00|03-31T12:00:00",
          "EX2||03-31|18:00|1|7.50|7.50|04-01T05:00:00|04-01T05:00:00",
          "EX2||Total||2|12.50|7.50|03-31T12:00:00|04-01T05:00:00",
          "Total||||8|67.25|20.25|03-31T06:00:00|04-03T23:30:00"}},
        {"two shifts, by day: the night's loads count on the day it began", "2026/03/31", "2026/04/03",
         "06:00,18:00", false, "",
         {"EX1|Loader one|03-31||4|45.00|20.25|03-31T06:00:00|04-01T02:00:00",
          "EX1|Loader one|04-01||1|6.50|6.50|04-01T06:00:00|04-01T06:00:00",
          "EX1|Loader one|04-03||1|3.25|3.25|04-03T23:30:00|04-03T23:30:00",
          "EX1|Loader one|Total||6|54.75|20.25|03-31T06:00:00|04-03T23:30:00",
          "EX2||03-31||2|12.50|7.50|03-31T12:00:00|04-01T05:00:00",
          "EX2||Total||2|12.50|7.50|03-31T12:00:00|04-01T05:00:00",
          "Total||||8|67.25|20.25|03-31T06:00:00|04-03T23:30:00"}},
        {"the load before the first start is the previous day's night", "2026/03/30", "2026/03/30", "06:00,18:00",
         true, "",
         {"EX1|Loader one|03-30|18:00|1|10.50|10.50|03-31T05:59:59|03-31T05:59:59",
          "EX1|Loader one|Total||1|10.50|10.50|03-31T05:59:59|03-31T05:59:59",
          "Total||||1|10.50|10.50|03-31T05:59:59|03-31T05:59:59"}},
        {"one shift from midnight: calendar days", "2026/03/31", "2026/03/31", "00:00", false, "",
         {"EX1|Loader one|03-31||4|43.50|20.25|03-31T05:59:59|03-31T18:00:00",
          "EX1|Loader one|Total||4|43.50|20.25|03-31T05:59:59|03-31T18:00:00",
          "EX2||03-31||1|5.00|5.00|03-31T12:00:00|03-31T12:00:00",
          "EX2||Total||1|5.00|5.00|03-31T12:00:00|03-31T12:00:00",
          "Total||||5|48.50|20.25|03-31T05:59:59|03-31T18:00:00"}},
        {"one unit, not in the register", "2026/03/31", "2026/04/03", "06:00,18:00", true, "EX2",
         {"EX2||03-31|06:00|1|5.00|5.00|03-31T12:00:00|03-31T12:00:00",
          "EX2||03-31|18:00|1|7.50|7.50|04-01T05:00:00|04-01T05:00:00",
          "EX2||Total||2|12.50|7.50|03-31T12:00:00|04-01T05:00:00",
          "Total||||2|12.50|7.50|03-31T12:00:00|04-01T05:00:00"}},
        {"a day without loads", "2026/04/02", "2026/04/02", "06:00,18:00", true, "", {}},
        {"a unit with events but no loads", "2026/03/31", "2026/03/31", "00:00", false, "EX3", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(w.summary(c.from, c.to, c.shifts, c.byShift, c.unit), c.expected) << c.name;
}

TEST_P(ProductionSummaryOnFile, RangeIsServedByTheDateTimeIndex)
{
    World w(engine());
    ProductionQuery q;
    q.from = QDate(2026, 3, 31);
    q.to = QDate(2026, 4, 3);
    q.byShift = true;
    q.shifts = ShiftRule::parse(QStringLiteral("06:00,18:00")).value();
    // The query's text and parameters are taken from the module, so the plan is the one the
    // summary really runs with; parameters are bound in order.
    const TdmDataBase::Statement s = TdmDataBase::ProductionSummarySql(q);
    QSqlQuery plan(w.dm.L3ADOConnection.db());
    ASSERT_TRUE(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + s.text));
    for (const QVariant &p : s.params)
        plan.addBindValue(p);
    ASSERT_TRUE(plan.exec());
    QString text;
    // Column 3 of SQLite's EXPLAIN QUERY PLAN is the detail text. The range must be served by the
    // EventTable_DateTime index on both bounds.
    while (plan.next())
        text += plan.value(3).toString() + u'\n';
    EXPECT_TRUE(text.contains(QStringLiteral("USING INDEX EventTable_DateTime (DateTime>? AND DateTime<?)")))
        << text.toStdString();
}

// Local times are taken as stored: a time that does not exist in Berlin on
// the spring change (02:30 on 29 March 2026) and one that exists twice in
// autumn (02:30 on 25 October 2026) count as written.
TEST_P(ProductionSummary, DaylightSavingChangesDoNotShiftLoads)
{
    // World lives in an inner block so its module and file are gone before TZ is put back.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    {
        World w(engine());
        dbtest::sql(w.file.path, QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, PeakSpeed) VALUES "
                                                "(2, '2026-03-29T01:30:00.000', 1.0), "
                                                "(2, '2026-03-29T02:30:00.000', 2.0), "
                                                "(2, '2026-03-29T03:00:00.000', 4.0), "
                                                "(2, '2026-10-25T02:30:00.000', 1.0), "
                                                "(2, '2026-10-25T02:30:00.000', 1.0)"));
        // With starts 02:00 and 03:00, the 01:30 load is before the first start and so belongs to
        // 28 March. The nonexistent 02:30 counts in the 02:00 shift and 03:00 in its own,
        // totalling 6.00.
        EXPECT_EQ(w.summary("2026/03/29", "2026/03/29", "02:00,03:00", true),
                  (QStringList{"EX2||03-29|02:00|1|2.00|2.00|03-29T02:30:00|03-29T02:30:00",
                               "EX2||03-29|03:00|1|4.00|4.00|03-29T03:00:00|03-29T03:00:00",
                               "EX2||Total||2|6.00|4.00|03-29T02:30:00|03-29T03:00:00",
                               "Total||||2|6.00|4.00|03-29T02:30:00|03-29T03:00:00"}));
        // Both 02:30 loads of 25 October count: 2 loads, 2.00 tonnes, largest 1.00.
        EXPECT_EQ(w.summary("2026/10/25", "2026/10/25", "00:00", false),
                  (QStringList{"EX2||10-25||2|2.00|1.00|10-25T02:30:00|10-25T02:30:00",
                               "EX2||Total||2|2.00|1.00|10-25T02:30:00|10-25T02:30:00",
                               "Total||||2|2.00|1.00|10-25T02:30:00|10-25T02:30:00"}));
    }
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

// The name generator dvtest::engineName labels each instantiation by engine.
INSTANTIATE_TEST_SUITE_P(Engines, ProductionSummary, dvtest::bothEngines(), dvtest::engineName);
INSTANTIATE_TEST_SUITE_P(File, ProductionSummaryOnFile, ::testing::Values(dvtest::Engine::SQLite), dvtest::engineName);

// A shift rule is accepted only as comma-separated HH:MM starts (hours 00 to 23, minutes 00 to 59)
// in strictly rising order. Spaces around the parts are dropped, and text() gives back the
// normalised form. A refused text must come with a reason in why.
TEST(ShiftRule, ParsesStartsInDayOrderAndRefusesTheRest)
{
    const struct {
        const char *text;
        const char *starts; // empty: refused
    } cases[] = {
        {"00:00", "00:00"},
        {"06:00,18:00", "06:00,18:00"},
        {" 06:00 , 14:00,22:00 ", "06:00,14:00,22:00"},
        {"", ""},
        {"6:00", ""},
        {"24:00", ""},
        {"06:60", ""},
        {"18:00,06:00", ""},
        {"06:00,06:00", ""},
        {"06:00,", ""},
        {"06:00;18:00", ""},
    };
    for (const auto &c : cases) {
        QString why;
        const std::optional<ShiftRule> rule = ShiftRule::parse(QString::fromLatin1(c.text), &why);
        // An empty expected text means the rule is to be refused.
        if (*c.starts) {
            ASSERT_TRUE(rule) << c.text;
            EXPECT_EQ(rule->text(), QString::fromLatin1(c.starts));
        } else {
            EXPECT_FALSE(rule) << c.text;
            EXPECT_FALSE(why.isEmpty()) << c.text;
        }
    }
}

} // namespace
} // namespace dv
