/*
 * Runs the CLI's summary subcommand in Berlin time under a German locale and checks its output
 * exactly. The tests cover CSV bytes, the plain-text table and the text of the production PDF, and
 * also check that failing runs write no file. World seeds one registered unit, L1, whose loads
 * cross the spring clock change, and one unregistered serial, 0042. It also supplies output paths
 * in a temporary directory and a fixed 28 to 29 March range. cli() starts the program with the
 * summary subcommand and collects its exit status and both streams.
 */
#include "support/Engine.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {
namespace {

// status -1 marks a run that did not exit normally, as opposed to the exit codes 0, 1 and 2 the
// tests expect.
struct CliResult {
    int status = -1;
    QString out, err;
};

// Runs in Berlin time with a German locale: neither may move a load or
// turn a decimal point into a comma.
CliResult cli(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Berlin moves its clocks forward on 29 March, the day of the 02:30 load seeded below.
    env.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Berlin"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    p.setProcessEnvironment(env);
    // EXPECT rather than ASSERT: a timeout is recorded, yet the partial output is still returned
    // for the caller's failure message.
    p.start(QStringLiteral(DORVANEL_CLI), QStringList{QStringLiteral("summary")} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    CliResult r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// L1 (registered, with a comma in its description) works a night shift over
// the spring change of 29 March 2026; 0042 is not in the register.
struct World {
    // fresh must come first because db is initialised from it. The CSV and PDF outputs live in
    // dir, apart from the database folder.
    dvtest::FreshDb fresh;
    QTemporaryDir dir;
    QString db = fresh.location();
    QString csv = dir.path() + QStringLiteral("/out.csv");
    QString pdf = dir.path() + QStringLiteral("/out.pdf");
    explicit World(dvtest::Engine engine) : fresh(engine)
    {
        // The download rows get ids 1 (L1) and 2 (0042) in insertion order. Download 1 has loads
        // of 10.25, 5.5 and 1.0 t, and download 2 a single 2.125 t load.
        dvtest::sqlRows(db, {
            QStringLiteral("INSERT INTO EquipmentTable (SerialNumber, Description) VALUES ('L1', 'Loader, \"big\"')"),
            QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('L1'), ('0042')"),
            QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, PeakSpeed) VALUES "
                           "(1, '2026-03-28T18:00:00.000', 10.25), (1, '2026-03-29T02:30:00.000', 5.5), "
                           "(1, '2026-03-29T06:00:00.000', 1.0), (2, '2026-03-28T07:15:00.000', 2.125)"),
        });
    }
    // Prepends the database and the 28 to 29 March range, so each case only adds its own options.
    QStringList args(const QStringList &more) const
    {
        return QStringList{QStringLiteral("--db"), db, QStringLiteral("--from"), QStringLiteral("2026/03/28"),
                           QStringLiteral("--to"), QStringLiteral("2026/03/29")}
            + more;
    }
};

class SummaryCli : public dvtest::EngineTest {};

// With shifts starting at 06:00 and 18:00, the loads at 28 Mar 18:00 and 29 Mar 02:30 share the
// shift that began on the 28th: 10.25 + 5.5 = 15.75, average 7.875, printed 7.88. The unit total
// is 16.75 / 3 = 5.583, printed 5.58. The grand total is 18.875, printed 18.88, with average
// 4.719, printed 4.72. 2.125 becomes 2.13, rounded half away from zero.
TEST_P(SummaryCli, CsvByShiftWithTotalsInRfc4180)
{
    World w(engine());
    const CliResult r = cli(w.args({"--by", "shift", "--shifts", "06:00,18:00", "--csv", w.csv}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QFile f(w.csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file starts with a UTF-8 byte order mark and uses CRLF line ends. The description
    // containing a comma and quotes is quoted, with its inner quotes doubled. 0042 has no
    // description and its rows come before L1's.
    EXPECT_EQ(f.readAll(),
              QByteArray("\xEF\xBB\xBF"
                         "Serial Number,Unit Description,Date,Shift,Loads,Tonnes,Average (t),Largest (t),First Load,"
                         "Last Load\r\n"
                         "0042,,2026-03-28,06:00,1,2.13,2.13,2.13,2026-03-28T07:15:00,2026-03-28T07:15:00\r\n"
                         "0042,,Total,,1,2.13,2.13,2.13,2026-03-28T07:15:00,2026-03-28T07:15:00\r\n"
                         "L1,\"Loader, \"\"big\"\"\",2026-03-28,18:00,2,15.75,7.88,10.25,2026-03-28T18:00:00,"
                         "2026-03-29T02:30:00\r\n"
                         "L1,\"Loader, \"\"big\"\"\",2026-03-29,06:00,1,1.00,1.00,1.00,2026-03-29T06:00:00,"
                         "2026-03-29T06:00:00\r\n"
                         "L1,\"Loader, \"\"big\"\"\",Total,,3,16.75,5.58,10.25,2026-03-28T18:00:00,"
                         "2026-03-29T06:00:00\r\n"
                         "Total,,,,4,18.88,4.72,10.25,2026-03-28T07:15:00,2026-03-29T06:00:00\r\n"));
}

// Without --by, rows are grouped by day and the Shift column stays empty. --unit limits the rows
// to one serial.
TEST_P(SummaryCli, TextByDayForOneUnit)
{
    World w(engine());
    const CliResult r = cli(w.args({"--unit", "0042"}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // Four non-blank lines are expected: the header, one day row, the unchecked third line and the
    // total. simplified() removes the column padding before comparing.
    ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Serial Number  Unit Description  Date        Shift  Loads")));
    EXPECT_EQ(lines[1].simplified(), QStringLiteral("0042 2026-03-28 1 2.13 2.13 2.13 2026-03-28T07:15:00 2026-03-28T07:15:00"));
    EXPECT_EQ(lines[3].simplified(), QStringLiteral("Total 1 2.13 2.13 2.13 2026-03-28T07:15:00 2026-03-28T07:15:00"));
}

// Runtime failures (no loads, a missing parent folder, a missing template) exit with status 1.
// Usage errors exit with status 2: no --to, 30 February, an unknown --by, shift starts out of
// order or at 25:00, and --csv with --pdf. Every case must name its problem on stdout or stderr
// and leave the target file absent.
TEST_P(SummaryCli, FailuresWriteNoFile)
{
    World w(engine());
    // The missing parent folder is what makes this path unwritable.
    const QString unwritable = w.dir.path() + QStringLiteral("/missing/out.csv");
    const struct {
        const char *name;
        QStringList args;
        int status;
        QString file;
    } cases[] = {
        {"no loads in the range", {"--db", w.db, "--from", "2026/04/01", "--to", "2026/04/02", "--csv", w.csv}, 1,
         w.csv},
        {"unwritable file", w.args({"--csv", unwritable}), 1, unwritable},
        {"missing --to", {"--db", w.db, "--from", "2026/03/28", "--csv", w.csv}, 2, w.csv},
        {"invalid date", {"--db", w.db, "--from", "2026/02/30", "--to", "2026/03/29", "--csv", w.csv}, 2, w.csv},
        {"unknown --by", w.args({"--by", "week", "--csv", w.csv}), 2, w.csv},
        {"bad --shifts", w.args({"--shifts", "18:00,06:00", "--csv", w.csv}), 2, w.csv},
        {"pdf: no loads in the range", {"--db", w.db, "--from", "2026/04/01", "--to", "2026/04/02", "--pdf", w.pdf},
         1, w.pdf},
        {"pdf: unwritable file", w.args({"--pdf", w.dir.path() + "/missing/out.pdf"}), 1,
         w.dir.path() + "/missing/out.pdf"},
        {"pdf: no template", w.args({"--pdf", w.pdf, "--template-dir", w.dir.path()}), 1, w.pdf},
        {"pdf: bad --shifts", w.args({"--shifts", "25:00", "--pdf", w.pdf}), 2, w.pdf},
        {"pdf and csv together", w.args({"--csv", w.csv, "--pdf", w.pdf}), 2, w.pdf},
    };
    for (const auto &c : cases) {
        const CliResult r = cli(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(c.file)) << c.name;
        EXPECT_FALSE((r.out + r.err).trimmed().isEmpty()) << c.name;
    }
}

// The PDF groups by shift like the CSV and shows each stored time as written, even the 02:30 that
// Berlin local time skips.
TEST_P(SummaryCli, PdfIsTheProductionReportWithStoredTimesUnmoved)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    World w(engine());
    const CliResult r = cli(w.args({"--by", "shift", "--shifts", "06:00,18:00", "--pdf", w.pdf}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // stdout must hold exactly the output path and its page count, with nothing else.
    EXPECT_EQ(r.out.trimmed(), w.pdf + QStringLiteral(": 1 page(s)"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), w.pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    QStringList lines;
    // Blank lines are dropped and spacing is collapsed, so each expected row is matched as a whole
    // line rather than as a substring.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.simplified();
    // Berlin skips 02:00-03:00 on 29 March: the 02:30 load stays 02:30.
    for (const char *expected :
         {"Production days 28 Mar 2026 to 29 Mar 2026 Grouped by shift", "Shift starts: 06:00, 18:00 All units",
          "S/N: L1 Unit Description: Loader, \"big\"",
          "28 Mar 2026 18:00 2 15.75 7.88 10.25 28 Mar 2026 18:00:00 29 Mar 2026 02:30:00",
          "Total L1 3 16.75 5.58 10.25 28 Mar 2026 18:00:00 29 Mar 2026 06:00:00",
          "Grand total 4 18.88 4.72 10.25 28 Mar 2026 07:15:00 29 Mar 2026 06:00:00"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << lines.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SummaryCli, dvtest::bothEngines(), dvtest::engineName);

} // namespace
} // namespace dv
