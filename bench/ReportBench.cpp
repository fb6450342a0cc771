// How the report scales: a by-download report of 10,000 and of 100,000 events
// written to PDF (both passes, every page drawn). Prints pages per second,
// the time ratio of the two against the ideal 10x, and the peak memory of
// each report run (the process's peak resident size is reset before each).
// Run with QT_QPA_PLATFORM=offscreen; takes about a minute.
#include "db/CreateDatabase.h"
#include "db/L3Data.h"
#include "platform/FileRegistryStore.h"
#include "platform/StreamPrompter.h"
#include "report/ReportPdf.h"
#include "report/ReportRunner.h"
#include "settings/L3Registry.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

using namespace dv;

namespace {

// One run's figures, taken inside the benchmark loop; with Iterations(1) that loop runs once, so
// they describe a single run.
struct Result {
    double seconds = 0;
    double cpuSeconds = 0; // the process's CPU time: steadier than wall time on a shared machine
    int pages = 0;
    // Stored as peakRssKb returns it, so it is -1 when the status file could not be read.
    long peakKb = 0;
};

// Results keyed by event count: each BM_ReportToPdf run stores its own, and main reads them only
// after every benchmark has finished.
std::map<int, Result> &results()
{
    static std::map<int, Result> r;
    return r;
}

// Peak resident size since the last reset, in kB.
long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as 'VmHWM:   52344 kB' gives 52344: the six-character tag is cut off, the rest
    // trimmed, and the first space-separated word converted; with no such line the loop ends and
    // -1 is returned.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void resetPeakRss()
{
    // Writing 5 to clear_refs resets the kernel's peak resident size to the current size, so the
    // next VmHWM reading covers only what follows; if the file cannot be opened, nothing is reset
    // and the peak includes earlier work.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// A database whose download 1 holds `events` events of a registered unit.
QString makeDatabase(const QString &dir, int events)
{
    const QString path = dir + QStringLiteral("/bench.db");
    dv::createDatabase(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        // The recursive sequence runs from 0 to events-1, so 10,000 events give i = 0..9999, one
        // minute apart, with ErrorCode cycling 0, 1, 2 and PeakSpeed running from 10 to 17.5 in
        // steps of 1.25; arg fills only %1, leaving strftime's %Y, %m and the rest alone.
        for (const QString &sql :
             {QStringLiteral("INSERT INTO EquipmentTable VALUES ('1234', 'Bench digger')"),
              QStringLiteral("INSERT INTO DownloadReqTable (CraneID, DateTime) VALUES ('1234', '2026-03-01T10:00:00.000')"),
              QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) "
                             "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "SELECT 1, strftime('%Y-%m-%dT%H:%M:%S.000', '2026-03-01 06:00:00', '+' || i || ' minutes'), "
                             "'Load ' || i, CAST(i % 3 AS TEXT), 10 + (i % 7) * 1.25 FROM n")
                  .arg(events - 1)})
            if (!q.exec(sql)) {
                // Any failed insert ends the process, since figures from a partly filled database
                // would not describe the stated sizes.
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                std::exit(1);
            }
        db.close();
    }
    // The connection's handle died with the block, so removeDatabase can drop 'fill' while nothing
    // still uses it.
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return path;
}

void BM_ReportToPdf(benchmark::State &state)
{
    const int events = int(state.range(0));
    QTemporaryDir dir;
    const QString path = makeDatabase(dir.path(), events);
    dv::FileRegistryStore reg{dir.path() + QStringLiteral("/config")};
    dv::StreamPrompter prompter(stdout);
    tInfo info{reg, prompter};
    TdmDataBase db(info, prompter);
    db.OpenDBConnection(path);
    ReportChoice choice;
    choice.grouping = 0;
    choice.noDateRange = true;
    choice.downloadId = QStringLiteral("1");
    ReportRunner runner(db, prompter, QStringLiteral(DORVANEL_TEMPLATES));
    const QString pdf = dir.path() + QStringLiteral("/out.pdf");
    Result r;
    // The wall timer and the process CPU clock both span preparing the report and writing every
    // page of the PDF; the peak is read after both, so it covers the whole run.
    for (auto _ : state) {
        resetPeakRss();
        QElapsedTimer t;
        t.start();
        const std::clock_t cpu = std::clock();
        std::unique_ptr<PreparedReport> report = runner.run(choice);
        // SkipWithError does not leave the loop by itself, so the return is needed to stop before
        // a null report is used.
        if (!report) {
            state.SkipWithError("no report");
            return;
        }
        writeReportPdf(report->report, pdf);
        r.seconds = t.nsecsElapsed() / 1e9;
        r.cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        r.pages = report->report.totalPages();
        r.peakKb = peakRssKb();
    }
    state.counters["pages"] = r.pages;
    state.counters["pages_per_s"] = r.pages / r.seconds;
    state.counters["peak_MB"] = r.peakKb / 1024.0;
    state.counters["pdf_MB"] = QFileInfo(pdf).size() / 1048576.0;
    results()[events] = r;
}

BENCHMARK(BM_ReportToPdf)->Arg(10'000)->Arg(100'000)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // An unset or empty value is replaced with offscreen, so the PDF run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto &r = results();
    // The comparison prints only when both sizes ran, so a filtered run of one size prints nothing
    // here.
    if (r.count(10'000) && r.count(100'000)) {
        const Result &a = r.at(10'000);
        const Result &b = r.at(100'000);
        for (const auto &[events, x] : r)
            std::printf("%d events: %d pages in %.2f s wall, %.2f s CPU (%.0f pages/s wall, %.0f pages/s CPU), "
                        "peak %.1f MB\n",
                        events, x.pages, x.seconds, x.cpuSeconds, x.pages / x.seconds, x.pages / x.cpuSeconds,
                        x.peakKb / 1024.0);
        // The CPU ratio's distance from linear: a ratio of 10.5 prints +5.0 %, from (10.5 / 10 -
        // 1) × 100.
        std::printf("time ratio %.2f wall, %.2f CPU (linear: 10.00; CPU %+.1f %%); memory ratio %.2f\n",
                    b.seconds / a.seconds, b.cpuSeconds / a.cpuSeconds, (b.cpuSeconds / a.cpuSeconds / 10.0 - 1) * 100,
                    double(b.peakKb) / double(a.peakKb));
    }
    return 0;
}
