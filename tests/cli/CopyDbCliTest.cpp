/*
 * Runs the copy-db subcommand of the command-line program on real databases and checks what it
 * copies, refuses and reports. The first two tests build a source with createDatabase and the
 * import subcommand, then delete download 1 so the numbering has a gap. Results are checked by
 * comparing downloads() listings. cli() runs the program with a two-minute wait and turns an
 * abnormal exit into status -1; copyDb() puts the subcommand in front of the arguments. The
 * parameterised test carries an office file into each engine, imports there and copies back out;
 * the others check progress lines on stderr and exit status 2 for bad arguments.
 */
#include "support/FixtureLog.h"

#include "db/CreateDatabase.h"
#include "support/Engine.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {

namespace {

struct CliRun {
    // Stays -1 unless the process exits normally.
    int status = -1;
    QString out, err;
};

CliRun cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVANEL_CLI), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    CliRun r;
    // A crash maps to -1, so it is never mistaken for the 0, 1 or 2 the tests expect.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

CliRun copyDb(const QStringList &args) { return cli(QStringList{QStringLiteral("copy-db")} + args); }

// "DownLoad:CraneID:events" of every download.
QStringList downloads(const QString &db)
{
    QStringList out;
    // The correlated subquery counts events per download, so a download with none still appears
    // with 0.
    for (const QVariantList &r : dvtest::sqlRows(db, {QStringLiteral(
             "SELECT d.DownLoad, d.CraneID, (SELECT count(*) FROM EventTable e WHERE e.DownLoad = d.DownLoad) "
             "FROM DownloadReqTable d ORDER BY d.DownLoad")}))
        out << QStringLiteral("%1:%2:%3").arg(r[0].toInt()).arg(r[1].toString()).arg(r[2].toInt());
    return out;
}

TEST(CopyDbCli, AnOfficesFileMovesWithItsNumbersAndImportsGoOnAfterThem)
{
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/office.db");
    const QString to = dir.path() + QStringLiteral("/moved.db");
    dv::createDatabase(from);
    const QString first = dvtest::writeFile(dir.path() + QStringLiteral("/EXLOG0457_1.exs"), fixture::goodRecords(3));
    const QString second = dvtest::writeFile(dir.path() + QStringLiteral("/EXLOG0458_1.exs"), fixture::goodRecords(2));
    ASSERT_EQ(cli({QStringLiteral("import"), QStringLiteral("--keep"), QStringLiteral("--db"), from, first, second}).status, 0);
    // With download 1 gone only number 2 is left, so the copy must keep 2 rather than renumber
    // from 1.
    dvtest::sqlRows(from, {QStringLiteral("DELETE FROM EventTable WHERE DownLoad = 1"),
                           QStringLiteral("DELETE FROM DownloadReqTable WHERE DownLoad = 1")});

    const CliRun copied = copyDb({from, to}); // a missing target file is made
    ASSERT_EQ(copied.status, 0) << qPrintable(copied.err);
    // Only the two events of download 2 remain after the delete, and the summary on stdout must
    // say so.
    EXPECT_TRUE(copied.out.contains(QStringLiteral("EventTable: 2 rows"))) << qPrintable(copied.out);
    EXPECT_EQ(downloads(to), QStringList{QStringLiteral("2:0458:2")});

    const QString third = dvtest::writeFile(dir.path() + QStringLiteral("/EXLOG0459_1.exs"), fixture::goodRecords(4));
    // This import after the copy must take number 3, after the copied 2, so numbering in the
    // target goes on past what was copied.
    const CliRun imported = cli({QStringLiteral("import"), QStringLiteral("--keep"), QStringLiteral("--db"), to, third});
    ASSERT_EQ(imported.status, 0) << qPrintable(imported.err);
    EXPECT_EQ(downloads(to), (QStringList{QStringLiteral("2:0458:2"), QStringLiteral("3:0459:4")}));

    // Copying again onto the data now there is refused and changes nothing.
    const QByteArray before = dvtest::readFile(to);
    // The target now holds downloads 2 and 3, so the copy is refused with status 1.
    const CliRun refused = copyDb({from, to});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("already holds data"))) << qPrintable(refused.err);
    // Comparing the whole file byte for byte shows the refused copy wrote nothing.
    EXPECT_EQ(dvtest::readFile(to), before);
}

// An office's file into a database on either engine, imports there, and back into a new file.
class CopyDbCliThrough : public dvtest::EngineTest {};

TEST_P(CopyDbCliThrough, AFileMovesInWithItsNumbersTakesNewImportsAndComesBack)
{
    // The fresh database on the engine under test; its folder also holds the office file and the
    // log files.
    dvtest::FreshDb middle(engine());
    const QString dir = middle.folder();
    const QString from = dir + QStringLiteral("/office.db");
    dv::createDatabase(from);
    const QString first = dvtest::writeFile(dir + QStringLiteral("/EXLOG0457_1.exs"), fixture::goodRecords(3));
    const QString second = dvtest::writeFile(dir + QStringLiteral("/EXLOG0458_1.exs"), fixture::goodRecords(2));
    ASSERT_EQ(cli({QStringLiteral("import"), QStringLiteral("--keep"), QStringLiteral("--db"), from, first, second}).status, 0);
    dvtest::sqlRows(from, {QStringLiteral("DELETE FROM EventTable WHERE DownLoad = 1"),
                           QStringLiteral("DELETE FROM DownloadReqTable WHERE DownLoad = 1")});

    const CliRun in = copyDb({from, middle.location()});
    ASSERT_EQ(in.status, 0) << qPrintable(in.err);
    EXPECT_EQ(downloads(middle.location()), QStringList{QStringLiteral("2:0458:2")});

    const QString third = dvtest::writeFile(dir + QStringLiteral("/EXLOG0459_1.exs"), fixture::goodRecords(4));
    const CliRun imported = cli({QStringLiteral("import"), QStringLiteral("--keep"), QStringLiteral("--db"),
                                 middle.location(), third});
    ASSERT_EQ(imported.status, 0) << qPrintable(imported.err);
    const QStringList there = downloads(middle.location());
    ASSERT_EQ(there.size(), 2);
    // On this engine the new number is only required to be above 2, not to equal 3.
    EXPECT_GT(there[1].section(u':', 0, 0).toInt(), 2) << qPrintable(there[1]);
    EXPECT_TRUE(there[1].endsWith(QStringLiteral(":0459:4"))) << qPrintable(there[1]);

    const CliRun refused = copyDb({from, middle.location()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("already holds data"))) << qPrintable(refused.err);
    EXPECT_EQ(downloads(middle.location()), there);

    const QString back = dir + QStringLiteral("/back.db");
    // The direction is reversed here: from the engine database into a new file, which must end up
    // with the same listing.
    const CliRun out = copyDb({middle.location(), back});
    ASSERT_EQ(out.status, 0) << qPrintable(out.err);
    EXPECT_EQ(downloads(back), there);
}

INSTANTIATE_TEST_SUITE_P(Engines, CopyDbCliThrough, dvtest::bothEngines(), dvtest::engineName);

TEST(CopyDbCli, BigTablesSayHowFarTheyHaveGone)
{
    QTemporaryDir dir;
    const QString from = dir.path() + QStringLiteral("/big.db");
    dv::createDatabase(from);
    // One download and 250001 events, built by a recursive CTE. That is one past 250000, so the
    // final progress line is not a round multiple.
    dvtest::sqlRows(from, {QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('0457')"),
                           QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250001) "
                                          "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) "
                                          "SELECT 1, '2024-03-14T10:15:30.000', i, '', 1.5 FROM n")});
    const CliRun r = copyDb({from, dir.path() + QStringLiteral("/copy.db")});
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    // Progress goes to stderr every 100000 rows and once more at the end: 100000, 200000, then
    // 250001 of 250001.
    EXPECT_EQ(r.err.split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("EventTable: 100000 of 250001 rows"), QStringLiteral("EventTable: 200000 of 250001 rows"),
                           QStringLiteral("EventTable: 250001 of 250001 rows")}));
}

TEST(CopyDbCli, UsageAndUnopenableDatabasesExitWithTwo)
{
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/a.db");
    dv::createDatabase(db);
    const QString notes = dvtest::writeFile(dir.path() + QStringLiteral("/notes.txt"), "precious notes\n");
    const QString missing = dir.path() + QStringLiteral("/missing.db");
    // The cases are: no arguments, one argument, three arguments, an option, a missing source, a
    // text file as target, and source and target the same.
    const QList<QStringList> cases{{},
                                   {db},
                                   {db, dir.path() + QStringLiteral("/b.db"), QStringLiteral("extra")},
                                   {QStringLiteral("--from"), db},
                                   {missing, dir.path() + QStringLiteral("/b.db")},
                                   {db, notes},
                                   {db, db}};
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const CliRun r = copyDb(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.isEmpty());
    }
    // The text file must be untouched, and no case may create b.db.
    EXPECT_EQ(dvtest::readFile(notes), QByteArray("precious notes\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/b.db")));
}

} // namespace

} // namespace dv
