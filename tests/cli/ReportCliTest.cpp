/*
 * Runs the CLI's report subcommand as a child process against a freshly seeded database for each
 * engine, and checks exit codes, console messages and the PDF's text. Office seeds two registered
 * units, four downloads (one for the unregistered serial 9999) and event rows for each download.
 * report() runs the program and collects its status and both output streams. pdfPages() and
 * squeezed() turn the written PDF into text that can be compared with plain strings. Tests that
 * read the PDF skip themselves when pdftotext is not installed.
 */
#include "support/Engine.h"
#include "support/ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {

namespace {

// status stays -1 when the process did not exit normally, so a crash or timeout can't be mistaken
// for a real exit code such as 0, 1 or 2.
struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

// Prepends the "report" subcommand to args. The wait is an EXPECT rather than an ASSERT, so a run
// that takes longer than 120 s is recorded as a failure but its partial output is still returned
// for the caller's messages.
CliRun report(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVANEL_CLI), QStringList{QStringLiteral("report")} + args);
    EXPECT_TRUE(p.waitForFinished(120000));
    CliRun r;
    // exitCode() only means something after a normal exit, hence the -1 fallback.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The PDF's text as pdftotext -layout gives it, one string per page.
QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(60000));
    // pdftotext separates pages with form feeds. A trailing form feed leaves a blank last piece,
    // which is dropped so that size() equals the page count used in "Page i of n".
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// -layout pads columns with runs of spaces whose length depends on the layout. Collapsing each run
// to one space lets, for example, "S/N:     1234" match "S/N: 1234". Tabs and newlines are left
// alone.
QString squeezed(QString s) { return s.replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" ")); }

// fresh is declared before db and pdf because both initialisers read it. The PDF goes into the
// database's own folder, whose file list the failure test checks.
struct Office {
    dvtest::FreshDb fresh;
    QString db = fresh.location();
    QString pdf = fresh.folder() + QStringLiteral("/out.pdf");
    explicit Office(dvtest::Engine engine) : fresh(engine)
    {
        // Downloads are numbered in insertion order: 1 and 3 belong to 1234, 2 to 9999 and 4 to
        // 5678. The first eventsSql argument is the download and the second is the number of
        // loads, which matches "Download 3: loads 4" below.
        fixture::runSql(db, {fixture::unitSql(QStringLiteral("1234"), QStringLiteral("North pit digger")),
                             fixture::unitSql(QStringLiteral("5678"), QStringLiteral("Quarry loader")),
                             fixture::downloadSql(QStringLiteral("1234"), QStringLiteral("2026-03-04T10:15:00.000")),
                             fixture::downloadSql(QStringLiteral("9999"), QStringLiteral("2026-03-05T10:00:00.000")),
                             fixture::downloadSql(QStringLiteral("1234"), QStringLiteral("2026-03-06T10:00:00.000")),
                             fixture::downloadSql(QStringLiteral("5678"), QStringLiteral("2026-03-07T10:00:00.000")),
                             fixture::eventsSql(1, 2000, QStringLiteral("2026-03-02 06:00:00"), db),
                             fixture::eventsSql(2, 5, QStringLiteral("2026-03-05 06:00:00"), db),
                             fixture::eventsSql(3, 4, QStringLiteral("2026-03-06 06:00:00"), db),
                             fixture::eventsSql(4, 3, QStringLiteral("2026-03-07 06:00:00"), db)});
    }
};

bool havePdfToText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// Parameterised by engine. engine() gives the database engine for the current instance.
class ReportCli : public dvtest::EngineTest {};

} // namespace

// Download 1 has 2000 loads, enough for several pages. Every page must repeat the unit header and
// the download time, and carry "Page i of n" with the real total.
TEST_P(ReportCli, ByDownloadPdfCarriesHeaderRowsAndPageCountOnEveryPage)
{
    if (!havePdfToText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    Office o(engine());
    const CliRun r = report({QStringLiteral("--db"), o.db, QStringLiteral("--download"), QStringLiteral("1"),
                             QStringLiteral("--pdf"), o.pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList pages = pdfPages(o.pdf);
    const qsizetype n = pages.size();
    // More than two pages are needed so that at least one middle page, not only the first and
    // last, is checked for the repeated header.
    ASSERT_GT(n, 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Excavator Event Report")));
    for (qsizetype i = 0; i < n; ++i) {
        const QString page = squeezed(pages[i]);
        EXPECT_TRUE(page.contains(QStringLiteral("S/N: 1234"))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("Unit Description: North pit digger"))) << i;
        // The download stamp 2026-03-04T10:15 is printed in the report's "dd mmm yyyy
        // hh:mm:ss:am/pm" style, truncated to minutes.
        EXPECT_TRUE(page.contains(QStringLiteral("04 Mar 2026 10:15:am"))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(n))) << i;
    }
    const QString first = squeezed(pages[0]);
    EXPECT_TRUE(first.contains(QStringLiteral("02 Mar 2026 06:00:00:am 10.00t Load 0")));
    EXPECT_TRUE(first.contains(QStringLiteral("02 Mar 2026 06:03:00:am 11.25t 1- Load 1")));
    // Loads are numbered from 0 and spaced three minutes apart, as loads 0 and 1 show. Load 1999
    // therefore comes 5997 min (99 h 57 min) after 2 Mar 06:00, which is 6 Mar 09:57.
    EXPECT_TRUE(squeezed(pages[n - 1]).contains(QStringLiteral("06 Mar 2026 09:57:00:am 15.00t 1- Load 1999")))
        << pages[n - 1].toStdString();
    // The program's own page count on stdout must agree with the pages pdftotext found.
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1 page(s)").arg(n)));
}

// With --all and a date range, serials without a unit description are announced on stdout and left
// out of the PDF entirely, while registered units get per-download, per-unit and grand totals.
TEST_P(ReportCli, AllDataPdfTotalsRegisteredUnitsAndLeavesOutTheOthers)
{
    if (!havePdfToText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    Office o(engine());
    const CliRun r = report({QStringLiteral("--db"), o.db, QStringLiteral("--all"), QStringLiteral("--from"),
                             QStringLiteral("2026/03/06"), QStringLiteral("--to"), QStringLiteral("2026/03/07"),
                             QStringLiteral("--pdf"), o.pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The warning for the unregistered serial goes to stdout, and the run still succeeds with
    // status 0.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Unit Serial Number 9999 not Setup and Won't be printed!")));
    // Pages are joined with no separator. Expected strings must therefore not span a page break.
    const QString text = squeezed(pdfPages(o.pdf).join(QString()));
    // Download 1 ran from 2 to 6 March: its last 200 loads fall on 6 March.
    EXPECT_TRUE(text.contains(QStringLiteral("06 Mar 2026 to 07 Mar 2026")));
    EXPECT_TRUE(text.contains(QStringLiteral("S/N: 1234 Unit Description: North pit digger")));
    EXPECT_TRUE(text.contains(QStringLiteral("S/N: 5678 Unit Description: Quarry loader")));
    EXPECT_TRUE(text.contains(QStringLiteral("Download 3: loads 4 47.50t")));
    EXPECT_TRUE(text.contains(QStringLiteral("Download 4: loads 3 33.75t")));
    // Unit 5678 has only download 4, so its unit total equals that download's total.
    EXPECT_TRUE(text.contains(QStringLiteral("Unit 5678: loads 3 33.75t")));
    EXPECT_FALSE(text.contains(QStringLiteral("9999")));
    EXPECT_TRUE(text.contains(QStringLiteral("Grand total: loads")));
}

// Four runtime failures must each exit with status 1, give a reason on stdout and "nothing
// printed" on stderr, and leave an existing out.pdf byte-identical.
TEST_P(ReportCli, NothingToPrintMissingOrBrokenTemplateExitOneAndKeepTheOldPdf)
{
    Office o(engine());
    // Known content placed in out.pdf, read back at the end to show that no failing run overwrote
    // or truncated it.
    QFile old(o.pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old report");
    old.close();
    // An empty template directory gives the "file Not found!" case. The second directory holds a
    // template whose data band names a dataset that does not exist.
    QTemporaryDir empty;
    QTemporaryDir broken;
    QFile bad(broken.filePath(QStringLiteral("Excavator Event Dwnl_Report.fr3")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<report><band type=\"MasterData\" dataset=\"NoSuchSet\"/></report>");
    bad.close();
    const QStringList base{QStringLiteral("--db"), o.db, QStringLiteral("--pdf"), o.pdf};
    struct Case {
        QStringList args;
        QString said;
    };
    // The first case has --from after --to, so no unit can be selected. The last case asks for
    // download 77, which the seed never creates.
    const QList<Case> cases = {
        {{QStringLiteral("--all"), QStringLiteral("--from"), QStringLiteral("2027/01/02"), QStringLiteral("--to"),
          QStringLiteral("2027/01/01")},
         QStringLiteral("Please Setup Descriptions for Unit Serial Numbers")},
        {{QStringLiteral("--download"), QStringLiteral("1"), QStringLiteral("--template-dir"), empty.path()},
         QStringLiteral("file Not found!")},
        {{QStringLiteral("--download"), QStringLiteral("1"), QStringLiteral("--template-dir"), broken.path()},
         QStringLiteral("dataset \"NoSuchSet\" is unknown")},
        {{QStringLiteral("--download"), QStringLiteral("77")}, QStringLiteral("There is no download to print.")},
    };
    for (const Case &c : cases) {
        const CliRun r = report(base + c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.out.contains(c.said)) << r.out.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("nothing printed"))) << r.err.toStdString();
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old report"));
    // out.pdf (and the database file), no leftovers
    EXPECT_EQ(QDir(o.fresh.folder()).entryList(QDir::Files),
              o.fresh.onServer() ? QStringList{"out.pdf"} : (QStringList{"events.db", "out.pdf"}));
}

// Each argument list is malformed: no --all or --download, both together, --from without --to, an
// unparsable date, and --all with nothing else. Each must exit with status 2 and print the usage
// line on stderr.
TEST_P(ReportCli, UsageErrorsExitTwo)
{
    Office o(engine());
    for (const QStringList &args :
         {QStringList{QStringLiteral("--db"), o.db, QStringLiteral("--pdf"), o.pdf},
          QStringList{QStringLiteral("--all"), QStringLiteral("--download"), QStringLiteral("1"), QStringLiteral("--pdf"), o.pdf},
          QStringList{QStringLiteral("--all"), QStringLiteral("--from"), QStringLiteral("2026/03/01"), QStringLiteral("--pdf"), o.pdf},
          QStringList{QStringLiteral("--all"), QStringLiteral("--from"), QStringLiteral("1 March"), QStringLiteral("--to"),
                      QStringLiteral("2026/03/01"), QStringLiteral("--pdf"), o.pdf},
          QStringList{QStringLiteral("--all")}}) {
        const CliRun r = report(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage: dorvanel-cli report")));
    }
}

// Every ReportCli test runs once for each engine from bothEngines(), named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ReportCli, dvtest::bothEngines(), dvtest::engineName);

} // namespace dv
