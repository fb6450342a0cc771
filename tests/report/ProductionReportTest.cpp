/*
 * Checks the production report end to end. A fixture database gets one registered unit L1 and one
 * unregistered serial 0042, each with a download and events whose PeakSpeed values appear as
 * tonnes. ReportRunner fills the shipped template, and the pages are flattened to text lines for
 * comparison. World owns the database, a temporary template folder and the runner. query() builds
 * a two-day range with shift starts at 06:00 and 18:00, and print() summarises, adds totals and
 * prepares the report. Failures must return null and raise a single message box, whose text is
 * also kept as lastNotice().
 */
#include "report/ReportRunner.h"

#include "support/FixtureDb.h"
#include "support/ReportFixture.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {

namespace {

const QString kTemplate = QString::fromLatin1(ReportRunner::kProductionTemplate);

// L1 (registered) works a night shift into 29 March; 0042 is not in the
// register and loads once on the 28th.
struct World {
    fixture::Db f;
    QTemporaryDir templates;
    // Declared after f and templates because members are built in declaration order, and the
    // runner needs both to exist already.
    ReportRunner runner{f.db, f.prompter, templates.path()};

    World()
    {
        // The runner reads from this temporary copy, so a test can replace or delete the template
        // without touching the shipped one.
        QFile::copy(QStringLiteral(DORVANEL_TEMPLATES "/") + kTemplate, templates.filePath(kTemplate));
        // The event rows refer to download 1 for L1 and download 2 for 0042, in the order the
        // downloads are inserted here.
        fixture::runSql(f.path, {fixture::unitSql(QStringLiteral("L1"), QStringLiteral("North pit")),
                                 fixture::downloadSql(QStringLiteral("L1"), QStringLiteral("2026-03-30T10:00:00.000")),
                                 fixture::downloadSql(QStringLiteral("0042"), QStringLiteral("2026-03-30T11:00:00.000")),
                                 QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, PeakSpeed) VALUES "
                                                "(1, '2026-03-28T18:00:00.000', 10.25), "
                                                "(1, '2026-03-29T02:30:00.000', 5.5), "
                                                "(1, '2026-03-29T06:00:00.000', 1.0), "
                                                "(2, '2026-03-28T07:15:00.000', 2.125)")});
    }

    static ProductionQuery query(bool byShift, const QString &unit = {})
    {
        ProductionQuery q;
        q.from = QDate(2026, 3, 28);
        q.to = QDate(2026, 3, 29);
        q.unit = unit;
        q.byShift = byShift;
        // The parse result is dereferenced without a check, so this rule string must parse.
        q.shifts = *ShiftRule::parse(QStringLiteral("06:00,18:00"));
        return q;
    }

    std::unique_ptr<PreparedReport> print(const ProductionQuery &q)
    {
        // withTotals adds the unit and grand total rows to the summary before the runner lays it
        // out. A null result means nothing was printed.
        return runner.ProductionReport(q, withTotals(f.db.ProductionSummary(q)));
    }
};

// Each page as lines: the texts that stand at one height, left to right,
// joined by " | "; empty texts left out.
QList<QStringList> linesOf(PreparedReport &r)
{
    // A fixed print time keeps the printed-on footer line the same on every run.
    r.report.setPrintTime(QDateTime(QDate(2026, 4, 1), QTime(9, 30)));
    QList<QStringList> pages;
    r.report.preparePages([&pages](const PreparedPage &page) {
        QMap<int, QMap<double, QString>> rows;
        for (const PreparedPage::Text &t : page.texts)
            if (!t.text.isEmpty())
                rows[qRound(t.rect.top() * 10)].insert(t.rect.left(), t.text);
        QStringList lines;
        for (const auto &row : rows)
            lines << QStringList(row.values()).join(QStringLiteral(" | "));
        pages << lines;
    });
    return pages;
}

std::string text(const QStringList &lines) { return lines.join(u'\n').toStdString(); }

} // namespace

// Traced: L1's night shift from 28 Mar 18:00 holds 10.25 and 5.5, giving 2 loads, 15.75 t and an
// average of 7.875 shown as 7.88. L1's total is 3 loads and 16.75 t, average 5.58. Adding 0042's
// 2.125 gives 18.875, shown as 18.88, over 4 loads, average 4.72.
TEST(ProductionReport, ByShiftGroupsEachUnitWithItsTotalThenTheGrandTotal)
{
    World w;
    auto r = w.print(World::query(true));
    // On failure, the message boxes the fixture recorded explain why.
    ASSERT_TRUE(r) << w.f.boxes().join(u'\n').toStdString();
    EXPECT_EQ(r->report.totalPages(), 1);
    const QList<QStringList> pages = linesOf(*r);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(text(pages[0]),
              text({
                  "Excavator Production Report",
                  "OKAVEN",
                  "Loads and tonnes per unit",
                  "Production days 28 Mar 2026 to 29 Mar 2026 | Grouped by shift",
                  "Shift starts: 06:00, 18:00 | All units",
                  "S/N: 0042 | Not in the unit register",
                  "Day | Shift | Loads | Tonnes | Average (t) | Largest (t) | First Load | Last Load",
                  "28 Mar 2026 | 06:00 | 1 | 2.13 | 2.13 | 2.13 | 28 Mar 2026 07:15:00 | 28 Mar 2026 07:15:00",
                  "Total 0042 | 1 | 2.13 | 2.13 | 2.13 | 28 Mar 2026 07:15:00 | 28 Mar 2026 07:15:00",
                  "S/N: L1 | Unit Description: North pit",
                  "Day | Shift | Loads | Tonnes | Average (t) | Largest (t) | First Load | Last Load",
                  // The night shift of the 28th holds the 02:30 load of the 29th.
                  "28 Mar 2026 | 18:00 | 2 | 15.75 | 7.88 | 10.25 | 28 Mar 2026 18:00:00 | 29 Mar 2026 02:30:00",
                  "29 Mar 2026 | 06:00 | 1 | 1.00 | 1.00 | 1.00 | 29 Mar 2026 06:00:00 | 29 Mar 2026 06:00:00",
                  "Total L1 | 3 | 16.75 | 5.58 | 10.25 | 28 Mar 2026 18:00:00 | 29 Mar 2026 06:00:00",
                  "Grand total | 4 | 18.88 | 4.72 | 10.25 | 28 Mar 2026 07:15:00 | 29 Mar 2026 06:00:00",
                  "Printed on: 01/04/2026 at 09:30:00                           Page 1 of 1",
              }));
}

TEST(ProductionReport, ByDayForOneUnitNamesTheUnitAndLeavesTheShiftOut)
{
    World w;
    auto r = w.print(World::query(false, QStringLiteral("L1")));
    ASSERT_TRUE(r);
    const QStringList lines = linesOf(*r).value(0);
    // The twelve lines are title, company, subtitle, range, filter, unit heading, column heads,
    // two day rows, unit total, grand total and footer. The 02:30 load of the 29th falls before
    // that day's first shift start, so it belongs to production day 28 Mar.
    ASSERT_EQ(lines.size(), 12) << lines.join(u'\n').toStdString();
    EXPECT_EQ(text(lines.mid(3, 5)),
              text({"Production days 28 Mar 2026 to 29 Mar 2026 | Grouped by day",
                           "Shift starts: 06:00, 18:00 | Unit L1", "S/N: L1 | Unit Description: North pit",
                           "Day | Loads | Tonnes | Average (t) | Largest (t) | First Load | Last Load",
                           "28 Mar 2026 | 2 | 15.75 | 7.88 | 10.25 | 28 Mar 2026 18:00:00 | 29 Mar 2026 02:30:00"}));
    EXPECT_EQ(lines[10].toStdString(), "Grand total | 3 | 16.75 | 5.58 | 10.25 | 28 Mar 2026 18:00:00 | 29 Mar 2026 06:00:00");
}

TEST(ProductionReport, AUnitRunningOverAPageRepeatsItsHeadings)
{
    World w;
    // 120 loads of L1, one a day at noon: a row a day, three pages.
    fixture::runSql(w.f.path, {QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, PeakSpeed) "
                                              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 119) "
                                              "SELECT 1, strftime('%Y-%m-%dT12:00:00.000', '2026-05-01', '+' || i || ' days'), "
                                              "2.0 FROM n")});
    // 1 May to 28 Aug is exactly 120 days, so every inserted load is in range.
    ProductionQuery q = World::query(false, QStringLiteral("L1"));
    q.from = QDate(2026, 5, 1);
    q.to = QDate(2026, 8, 28);
    auto r = w.print(q);
    ASSERT_TRUE(r);
    const QList<QStringList> pages = linesOf(*r);
    ASSERT_GE(pages.size(), 2);
    // From the second page on, line indexes 2 and 3 must again be the unit heading and the column
    // heads.
    for (qsizetype p = 1; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].value(2).toStdString(), "S/N: L1 | Unit Description: North pit") << "page " << p + 1;
        EXPECT_TRUE(pages[p].value(3).startsWith("Day | Loads")) << text(pages[p]);
    }
    // The grand total is the last line but one, above the printed-on footer.
    EXPECT_TRUE(pages.last().value(pages.last().size() - 2).startsWith("Grand total | 120 |")) << text(pages.last());
}

TEST(ProductionReport, NothingToPrintOrNoUsableTemplateIsABox)
{
    struct Case {
        const char *name;
        const char *templateText; // null: the shipped one; empty: none
        QDate from, to;
        QString box;
    };
    // Each box text starts with a kind letter and a colon. lastNotice() holds the same text
    // without those two characters, hence mid(2).
    const Case cases[] = {
        {"no loads in the range", nullptr, QDate(2026, 4, 1), QDate(2026, 4, 2),
         "I:There are no loads from 2026/04/01 to 2026/04/02 to print."},
        {"template missing", "", QDate(2026, 3, 28), QDate(2026, 3, 29), "W:Report Framework\r\"Excavator Production Report.fr3\"\rfile Not found!"},
        {"template naming an unknown field", "<report><band type=\"MasterData\" dataset=\"ProductionDataSet\" height=\"5\">"
                                             "<text>[ProductionDataSet.\"Tons\"]</text></band></report>",
         QDate(2026, 3, 28), QDate(2026, 3, 29), "W:Report template \"%1\": field \"Tons\" is not in dataset \"ProductionDataSet\""},
    };
    for (const Case &c : cases) {
        World w;
        const QString path = w.templates.filePath(kTemplate);
        if (c.templateText) {
            QFile::remove(path);
            QFile f(path);
            // An empty text leaves the template deleted, since the file is opened and written only
            // when the text is non-empty.
            if (*c.templateText) {
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.templateText);
            }
        }
        ProductionQuery q = World::query(true);
        q.from = c.from;
        q.to = c.to;
        EXPECT_FALSE(w.print(q)) << c.name;
        // %1 stands for the full path of the template in the expected message.
        const QString box = QString(c.box).replace(QStringLiteral("%1"), path);
        EXPECT_EQ(text(w.f.boxes()), box.toStdString()) << c.name;
        EXPECT_EQ(w.runner.lastNotice().toStdString(), box.mid(2).toStdString()) << c.name;
    }
}

} // namespace dv
