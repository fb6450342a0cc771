/*
 * Exercises ReportRunner::run against a fixture database that holds one registered unit, one
 * unregistered unit, their downloads, and events placed on the edges of one day. Each test builds
 * a fresh World. World copies both report templates into a temporary folder and points the runner
 * at it. The test then passes a ReportChoice made by World::choice and checks one of three things:
 * the prepared report, its variables and dataset rows, or the prefixed info and warning boxes the
 * fixture recorded. A null result from run means no report was produced, and in those cases the
 * last box gives the reason.
 */
#include "report/ReportRunner.h"

#include "core/Format.h"
#include "support/FixtureDb.h"
#include "support/ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {

namespace {

// Both names come from ReportRunner's own constants, so the copies carry exactly the file names
// run looks for.
const QString kDwnl = QString::fromLatin1(ReportRunner::kByDownloadTemplate);
const QString kAll = QString::fromLatin1(ReportRunner::kAllDataTemplate);

// Declaration order matters here: f and templates are built before runner, which takes the
// database, prompter and template folder path from them.
struct World {
    fixture::Db f;
    QTemporaryDir templates;
    ReportRunner runner{f.db, f.prompter, templates.path()};

    // Seeds every test with the same data. Downloads 1 and 2 each get four events: one millisecond
    // before k4March, its first instant, its last millisecond, and the next day's first instant.
    World()
    {
        // The templates are copied rather than used in place, so a test can overwrite its copy
        // without touching the shared template folder.
        for (const QString &name : {kDwnl, kAll})
            QFile::copy(QStringLiteral(DORVANEL_TEMPLATES "/") + name, templates.filePath(name));
        // Download 1 of a registered unit, 2 and 3 of an unregistered one.
        fixture::runSql(f.path, {fixture::unitSql(QStringLiteral("1234"), QStringLiteral("North pit digger")),
                                 fixture::downloadSql(QStringLiteral("1234"), QStringLiteral("2026-03-04T10:00:00.000")),
                                 fixture::downloadSql(QStringLiteral("7777"), QStringLiteral("2026-03-05T10:00:00.000")),
                                 fixture::downloadSql(QStringLiteral("7777"), QStringLiteral("2026-03-06T10:00:00.000"))});
        // Events on the edges of 4 March, for downloads 1 and 2.
        for (int d : {1, 2})
            for (const char *when : {"2026-03-03T23:59:59.999", "2026-03-04T00:00:00.000", "2026-03-04T23:59:59.999",
                                     "2026-03-05T00:00:00.000"})
                fixture::runSql(f.path, {QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, "
                                                        "PeakSpeed) VALUES (%1, '%2', 'x', '1', 2.5)")
                                             .arg(d)
                                             .arg(QString::fromLatin1(when))});
    }

    // Both ends get 15:30 as their time, so the whole-day cases only count 2 rows if the runner
    // widens From to the start of its day and To to the end of its day. An invalid from also sets
    // noDateRange.
    static ReportChoice choice(int grouping, const QDate &from, const QDate &to, const QString &download = {})
    {
        ReportChoice c;
        c.grouping = grouping;
        c.noDateRange = !from.isValid();
        c.from = QDateTime(from, QTime(15, 30));
        c.to = QDateTime(to, QTime(15, 30));
        c.downloadId = download;
        // Always the registered unit, whatever download is chosen.
        c.plantId = QStringLiteral("1234");
        return c;
    }
};

// The event rows a prepared report walks.
int eventRows(PreparedReport &r)
{
    // Finds the dataset whose cursor is named L3EventQuery and counts its rows by walking it from
    // first to eof. A result of -1 means there is no such dataset, which fails any row-count
    // expectation.
    for (auto &ds : r.datasets)
        if (ds->cursor().name() == QLatin1String("L3EventQuery")) {
            int n = 0;
            for (ds->first(); !ds->eof(); ds->next())
                ++n;
            return n;
        }
    return -1;
}

// The day whose boundaries the seeded events straddle; the range cases shift it by one day either
// way.
const QDate k4March(2026, 3, 4);

} // namespace

TEST(ReportRunner, NoGroupingChosenPrintsAllData)
{
    World w;
    // A grouping of -1 selects the all-data template and turns the download date off.
    auto r = w.runner.run(World::choice(-1, {}, {}));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->report.fileName().endsWith(kAll));
    EXPECT_EQ(r->report.variable(QStringLiteral("PrintDownloadDate")).toInt(), 0);
}

// One range case: the grouping and date bounds passed to World::choice, and the number of
// L3EventQuery rows the report must hold.
struct RangeCase {
    int grouping;
    QDate from;
    QDate to;
    int rows;
};

class ReportRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(ReportRange, WholeDaysAreIncluded)
{
    World w;
    const RangeCase c = GetParam();
    // Download 1 is used throughout, so only its four seeded events can be counted.
    auto r = w.runner.run(World::choice(c.grouping, c.from, c.to, QStringLiteral("1")));
    ASSERT_TRUE(r);
    EXPECT_EQ(eventRows(*r), c.rows);
}

// Traces: with k4March alone, the window keeps its 00:00:00.000 and 23:59:59.999 events, giving 2.
// Starting a day earlier adds the previous day's 23:59:59.999 event, giving 3. The next day's
// midnight event falls outside every ranged case.
INSTANTIATE_TEST_SUITE_P(
    ReportRunner, ReportRange,
    ::testing::Values(RangeCase{0, k4March, k4March, 2},               // From = To: the whole day
                      RangeCase{0, k4March.addDays(-1), k4March, 3},   // both ends included
                      RangeCase{0, k4March.addDays(1), k4March, 0},    // From after To: a report without rows
                      RangeCase{0, {}, {}, 4},                         // no date range: every event
                      RangeCase{1, k4March, k4March, 2}));             // all data: registered units only

TEST(ReportRunner, FromAfterToGivesNoAllDataReport)
{
    World w;
    // Grouping 0 with From after To still gives a report with no rows, but grouping 1 gives no
    // report at all and ends on the info box about unit descriptions.
    EXPECT_FALSE(w.runner.run(World::choice(1, k4March.addDays(1), k4March)));
    EXPECT_EQ(w.f.boxes().last(), QStringLiteral("I:Please Setup Descriptions for Unit Serial Numbers"));
}

TEST(ReportRunner, VariablesCarryTheRangeOrZero)
{
    World w;
    // With no range, both date variables read 0.0 and PrintDownloadDate reads 1.
    auto all = w.runner.run(World::choice(0, {}, {}, QStringLiteral("1")));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->report.variable(QStringLiteral("FromDate")).toDouble(), 0.0);
    EXPECT_EQ(all->report.variable(QStringLiteral("ToDate")).toDouble(), 0.0);
    EXPECT_EQ(all->report.variable(QStringLiteral("PrintDownloadDate")).toInt(), 1);
    const ReportChoice c = World::choice(0, k4March, k4March.addDays(2), QStringLiteral("1"));
    auto ranged = w.runner.run(c);
    ASSERT_TRUE(ranged);
    // The variables hold the chosen 15:30 times converted by toDelphiDateTime, not the widened day
    // bounds.
    EXPECT_DOUBLE_EQ(ranged->report.variable(QStringLiteral("FromDate")).toDouble(), toDelphiDateTime(c.from));
    EXPECT_DOUBLE_EQ(ranged->report.variable(QStringLiteral("ToDate")).toDouble(), toDelphiDateTime(c.to));
}

TEST(ReportRunner, EachDownloadOfAnUnregisteredUnitIsNamed)
{
    World w;
    // Downloads 2 and 3 both belong to unit 7777, so the box appears once per download rather than
    // once per unit, and a report is still returned.
    ASSERT_TRUE(w.runner.run(World::choice(1, {}, {})));
    EXPECT_EQ(w.f.boxes(), (QStringList{QStringLiteral("I:Unit Serial Number 7777 not Setup and Won't be printed!"),
                                        QStringLiteral("I:Unit Serial Number 7777 not Setup and Won't be printed!")}));
}

TEST(ReportRunner, TemplatesComeFromTheTemplateFolderNotTheWorkingFolder)
{
    World w;
    QTemporaryDir elsewhere;
    // This runner's template folder is empty, while the working folder is switched to the copies.
    // The run must fail, showing that templates are looked up only in the given folder.
    ReportRunner runner(w.f.db, w.f.prompter, elsewhere.path());
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(w.templates.path()); // the templates are here, but this is not the program's folder
    auto r = runner.run(World::choice(0, {}, {}, QStringLiteral("1")));
    // The working folder is restored before any assertion, so a failing check cannot leave it
    // changed for later tests.
    QDir::setCurrent(cwd);
    EXPECT_FALSE(r);
    EXPECT_EQ(w.f.boxes().last(),
              QStringLiteral("W:Report Framework\r\"Excavator Event Dwnl_Report.fr3\"\rfile Not found!"));
}

TEST(ReportRunner, ABrokenTemplateIsNamedInAWarning)
{
    World w;
    QFile f(w.templates.filePath(kDwnl));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The replacement template reads a field named Nope that the event dataset does not have. The
    // warning must name both the template file and that field.
    f.write("<report><band type=\"MasterData\" dataset=\"EventQueryDataSet\"><text>[EventQueryDataSet.\"Nope\"]"
            "</text></band></report>");
    f.close();
    EXPECT_FALSE(w.runner.run(World::choice(0, {}, {}, QStringLiteral("1"))));
    const QString box = w.f.boxes().last();
    EXPECT_TRUE(box.startsWith(QStringLiteral("W:Report template \""))) << box.toStdString();
    EXPECT_TRUE(box.contains(kDwnl));
    EXPECT_TRUE(box.contains(QStringLiteral("field \"Nope\" is not in dataset \"EventQueryDataSet\"")));
}

TEST(ReportRunner, ASerialNumberWithQuotesIsBoundNotSpliced)
{
    World w;
    // A unit whose serial contains a double quote gets the fourth download and three events. The
    // report can only find those rows and print the serial unchanged if the serial is passed to
    // the query as a bound value.
    fixture::runSql(w.f.path, {fixture::unitSql(QStringLiteral("12\"34"), QStringLiteral("Quoted unit")),
                               fixture::downloadSql(QStringLiteral("12\"34"), QStringLiteral("2026-03-07T10:00:00.000")),
                               fixture::eventsSql(4, 3, QStringLiteral("2026-03-07 08:00:00"))});
    auto r = w.runner.run(World::choice(0, {}, {}, QStringLiteral("4")));
    ASSERT_TRUE(r);
    EXPECT_EQ(eventRows(*r), 3);
    QStringList texts;
    // preparePages hands each laid-out page to the callback; every text is collected so the header
    // lines can be searched.
    r->report.preparePages([&texts](const PreparedPage &p) {
        for (const auto &t : p.texts)
            texts << t.text;
    });
    EXPECT_TRUE(texts.contains(QStringLiteral("S/N: 12\"34")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Unit Description: Quoted unit")));
}

TEST(ReportRunner, AMissingDownloadIsSaid)
{
    World w;
    // An empty downloadId gives no report and an info box.
    EXPECT_FALSE(w.runner.run(World::choice(0, {}, {}, QString())));
    EXPECT_EQ(w.f.boxes().last(), QStringLiteral("I:There is no download to print."));
}

} // namespace dv
