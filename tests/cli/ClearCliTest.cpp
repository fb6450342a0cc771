/*
 * Tests the command-line clear verb end to end, once per database engine. Each test builds a
 * database by running the binary's import on four fixture log files. It then runs clear as a
 * separate process and checks its exit status, stdout lines, stderr and the rows left. cli starts
 * the binary and gathers its output, while events and downloads read the stored rows back with
 * SQL.
 */
#include "support/FixtureLog.h"

#include "support/Engine.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {

using fixture::Rec;
namespace {

struct CliResult {
    int status = -1;
    QStringList out; // stdout lines
    QString err;
};

CliResult cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVANEL_CLI), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    CliResult r;
    // A crash or kill gives -1, so it never matches an expected exit code.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Empty parts are dropped, so the final newline adds no empty line to the comparison.
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// "CraneID:loadId day" of every event left, and the CraneIDs of the downloads left.
QStringList events(const QString &db)
{
    QStringList out;
    // Each event comes out as its download's CraneID, a colon and its time text, in insertion
    // order.
    for (const QVariantList &r : dvtest::sqlRows(db, {QStringLiteral(
             "SELECT d.CraneID, e.ErrorStr, %1 FROM EventTable e JOIN DownloadReqTable d "
             "ON d.DownLoad = e.DownLoad ORDER BY e.%2")
             .arg(dvtest::secondsText(db, QStringLiteral("e.DateTime")),
                  dvtest::insertionOrder(db, QStringLiteral("EventTable")))}))
        out << r[0].toString() + u':' + r[2].toString();
    return out;
}
QStringList downloads(const QString &db)
{
    QStringList out;
    for (const QVariantList &r : dvtest::sqlRows(db, {QStringLiteral("SELECT CraneID FROM DownloadReqTable ORDER BY 1")}))
        out << r[0].toString();
    return out;
}

// A database imported by the real binary from four log files:
// 0457 on 13, 14 and 15 March 2024, 0458 only on the 14th (first and last
// second), 0459 on the 20th, 0460 without records.
struct Imported {
    dvtest::FreshDb fresh;
    QTemporaryDir dir;
    // Initialised after fresh, because members initialise in declaration order and fresh is
    // declared first.
    QString db = fresh.location();

    explicit Imported(dvtest::Engine engine) : fresh(engine)
    {
        const QString logs = dir.path() + QStringLiteral("/EXCAVATOR/");
        const QStringList files{
            dvtest::writeFile(logs + QStringLiteral("EXLOG0457_1.exs"),
                              fixture::file({Rec{}.on(fixture::date(13, 3, 24)).at(23, 59, 59),
                                             Rec{}.on(fixture::date(14, 3, 24)).at(12, 0, 0),
                                             Rec{}.on(fixture::date(15, 3, 24)).at(0, 0, 0)})),
            dvtest::writeFile(logs + QStringLiteral("EXLOG0458_1.exs"),
                              fixture::file({Rec{}.on(fixture::date(14, 3, 24)).at(0, 0, 0),
                                             Rec{}.on(fixture::date(14, 3, 24)).at(23, 59, 59)})),
            dvtest::writeFile(logs + QStringLiteral("EXLOG0459_1.exs"),
                              fixture::file({Rec{}.on(fixture::date(20, 3, 24))})),
            dvtest::writeFile(logs + QStringLiteral("EXLOG0460_1.exs"), {}),
        };
        // Imports all four files in one run with --keep; a failing import is reported, but the
        // test goes on.
        const CliResult r = cli(QStringList{QStringLiteral("import"), QStringLiteral("--keep"), QStringLiteral("--db"), db}
                          << files);
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
    }
};

class ClearCli : public dvtest::EngineTest {};

TEST_P(ClearCli, removesTheEventsOfTheRangeAndTheDownloadsLeftWithoutEvents)
{
    Imported f(engine());
    // Six events: three for 0457, two for 0458, one for 0459 and none for 0460.
    ASSERT_EQ(events(f.db).size(), 6);
    const CliResult r = cli({QStringLiteral("clear"), QStringLiteral("--from"), QStringLiteral("2024/03/14"),
                       QStringLiteral("--to"), QStringLiteral("2024/03/14"), QStringLiteral("--db"), f.db});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Clearing the 14th removes 0457's noon event and both of 0458's, which makes three events.
    // The downloads then left without events are 0458 and the empty 0460, which makes two.
    EXPECT_EQ(r.out, (QStringList{"3 Event Records Deleted!", "2 Downloads Records Deleted!"}));
    EXPECT_EQ(events(f.db), (QStringList{"0457:2024-03-13T23:59:59", "0457:2024-03-15T00:00:00",
                                         "0459:2024-03-20T10:15:30"}));
    EXPECT_EQ(downloads(f.db), (QStringList{"0457", "0459"}));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST_P(ClearCli, aRangeWithoutEventsPrintsTheCountAndTouchesNothing)
{
    Imported f(engine());
    const CliResult r = cli({QStringLiteral("clear"), QStringLiteral("--from=2024/03/16"), QStringLiteral("--to=2024/03/19"),
                       QStringLiteral("--db=") + f.db});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // With nothing deleted, only the event line prints, and this run removes no download, not even
    // the empty 0460.
    EXPECT_EQ(r.out, QStringList{"0 Event Records Deleted!"});
    EXPECT_EQ(events(f.db).size(), 6);
    EXPECT_EQ(downloads(f.db), (QStringList{"0457", "0458", "0459", "0460"}));
}

TEST_P(ClearCli, aFailedDeletePrintsItsMessageAndGivesStatus1)
{
    Imported f(engine());
    // The trigger refuses to delete any event at hour 23, which matches 0457's 13 March event and
    // 0458's last-second event, both inside the cleared range.
    dvtest::sqlRows(f.db, dvtest::refusingTrigger(f.db, QStringLiteral("refuse"), QStringLiteral("DELETE"),
                                                  QStringLiteral("EventTable"),
                                                  dvtest::hourOf(f.db, QStringLiteral("old.DateTime")) + QStringLiteral(" = 23"),
                                                  QStringLiteral("refused")));
    const CliResult r = cli({QStringLiteral("clear"), QStringLiteral("--from"), QStringLiteral("2024/03/01"),
                       QStringLiteral("--to"), QStringLiteral("2024/03/31"), QStringLiteral("--db"), f.db});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, QStringList{"Error Deleting Event Records!"});
    EXPECT_TRUE(r.err.contains(QStringLiteral("refused"))) << r.err.toStdString();
    EXPECT_EQ(events(f.db).size(), 6); // nothing half-deleted
}

TEST_P(ClearCli, usageErrorsGiveStatus2AndTouchNothing)
{
    Imported f(engine());
    const QString db = f.db;
    // Each case must fail before the database is touched, whatever the wrong input is.
    const QStringList cases[] = {
        {"clear", "--from", "2024/02/30", "--to", "2024/03/31", "--db", db}, // not a real date
        {"clear", "--from", "2024-03-01", "--to", "2024/03/31", "--db", db}, // other form
        {"clear", "--from", "2024/3/1", "--to", "2024/03/31", "--db", db},
        {"clear", "--to", "2024/03/31", "--db", db},                         // From missing
        {"clear", "--from", "2024/03/01", "--db", db},                       // To missing
        {"clear", "--from", "2024/03/01", "--to", "2024/03/31", "--db"},     // no value
        {"clear", "--from", "2024/03/01", "--to", "2024/03/31", "--db", db, "--force"},
    };
    for (const QStringList &args : cases) {
        const CliResult r = cli(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage: dorvanel-cli clear"))) << r.err.toStdString();
    }
    // A database path that does not exist is a usage error too, with status 2.
    const CliResult missing = cli({QStringLiteral("clear"), QStringLiteral("--from"), QStringLiteral("2024/03/01"),
                             QStringLiteral("--to"), QStringLiteral("2024/03/31"), QStringLiteral("--db"),
                             f.dir.path() + QStringLiteral("/none.db")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("does not exist"))) << missing.err.toStdString();
    EXPECT_EQ(events(f.db).size(), 6);
}

// Runs every test once for each engine that bothEngines yields, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ClearCli, dvtest::bothEngines(), dvtest::engineName);

} // namespace
} // namespace dv
