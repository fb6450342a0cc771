// Export of 1,000,000 loads (10,000 downloads of 500 units) by dorvanel-cli,
// beside sqlite3 -csv writing the same joined query to a file: wall time,
// rows per second and the child's peak memory (getrusage through wait4).
// Needs the sqlite3 program on the PATH. Run by hand.
#include "db/CreateDatabase.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process environment, handed to posix_spawnp so that each child sees the same variables as
// this program.
extern char **environ;

namespace {

constexpr int kEvents = 1'000'000;
constexpr int kDownloads = 10'000;

// The query the export runs, for sqlite3 to run as it stands.
const char *kJoinedQuery =
    "SELECT d.CraneID, u.Description, e.DownLoad, d.DateTime, e.DateTime, e.PeakSpeed, e.ErrorCode, e.ErrorStr"
    " FROM EventTable e LEFT JOIN DownloadReqTable d ON d.DownLoad = e.DownLoad"
    " LEFT JOIN (SELECT SerialNumber, Description, min(rowid) FROM EquipmentTable GROUP BY SerialNumber) u"
    " ON u.SerialNumber = d.CraneID"
    " ORDER BY e.DateTime, e.DownLoad, e.rowid";

void execOrDie(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

// Builds the database once and holds the sqlite3 run's wall and CPU seconds, which the later cli
// runs divide by; zero means sqlite3 has not run, and then the ratios are left out.
struct Bench {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/bench.db");
    double sqliteSeconds = 0.0;
    double sqliteCpuSeconds = 0.0;

    Bench()
    {
        QElapsedTimer t;
        t.start();
        dv::createDatabase(path);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            execOrDie(q, QStringLiteral("BEGIN"));
            // Downloads 1 to 10,000, an hour apart, each with a four-digit CraneID from i % 500: i
            // = 1234 gives '0234'.
            execOrDie(q, QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO DownloadReqTable (DownLoad, CraneID, DateTime) "
                "SELECT i, printf('%04d', i % 500), strftime('%Y-%m-%dT%H:%M:%S.000', 1600000000 + i * 3600, 'unixepoch') "
                "FROM n").arg(kDownloads));
            // 500 units whose SerialNumbers '0000' to '0499' match every CraneID; each Description
            // holds a comma and double quotes, as in Unit 9, pit "2", which CSV output has to
            // quote.
            execOrDie(q, QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499) "
                "INSERT INTO EquipmentTable SELECT printf('%04d', i), 'Unit ' || i || ', pit \"' || (i % 7) || '\"' FROM n"));
            // Events 37 seconds apart, 100 to a download: i = 999,999 gives DownLoad 1 + 9,999 =
            // 10,000, the last download.
            execOrDie(q, QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, SetLimit, PeakSpeed) "
                "SELECT 1 + (i / 100), strftime('%Y-%m-%dT%H:%M:%S.000', 1600000000 + i * 37, 'unixepoch'), "
                "'Load ' || (i % 97), 'A', 10, (i * 7919 % 100000) / 100.0 FROM n")
                              .arg(kEvents - 1));
            // One transaction covers all three inserts, so they commit together.
            execOrDie(q, QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        std::fprintf(stderr, "built %d events in %lld ms\n", kEvents, static_cast<long long>(t.elapsed()));
    }
};

// One child's figures; status stays -1 unless the child exited normally.
struct ChildRun {
    double seconds = 0.0;
    double peakMb = 0.0;
    double cpuSeconds = 0.0; // user + system: steadier than wall time on a busy machine
    int status = -1;
};

// Runs a program with its standard output to a file; its own rusage comes
// back through wait4, so each run's peak memory is its own.
ChildRun runChild(const std::vector<std::string> &args, const std::string &stdoutFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptor 1 is opened on stdoutFile, created or truncated, so each run starts
    // with an empty output file.
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    QElapsedTimer t;
    // The clock starts before the spawn, so the wall time includes the child's start-up.
    t.start();
    pid_t pid = 0;
    ChildRun r;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    // wait4 blocks until this child exits and fills usage with that child's resources only.
    wait4(pid, &status, 0, &usage);
    r.seconds = double(t.nsecsElapsed()) / 1e9;
    // ru_maxrss is taken as kilobytes: 204,800 becomes 200 MB.
    r.peakMb = double(usage.ru_maxrss) / 1024.0;
    r.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // WEXITSTATUS is used only when the child exited; a child ended by a signal reports -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return r;
}

Bench &bench()
{
    static Bench b;
    return b;
}

void sqliteCsv(benchmark::State &state)
{
    Bench &b = bench();
    // sqlite3 writes the CSV to its standard output, which runChild sends to sqlite.csv.
    const std::string out = (b.dir.path() + QStringLiteral("/sqlite.csv")).toStdString();
    for (auto _ : state) {
        const ChildRun r = runChild({"sqlite3", "-csv", "-header", b.path.toStdString(), kJoinedQuery}, out);
        state.SetIterationTime(r.seconds);
        // Saved for the cli runs' ratios; this relies on sqliteCsv being registered, and so run,
        // first.
        b.sqliteSeconds = r.seconds;
        b.sqliteCpuSeconds = r.cpuSeconds;
        state.counters["cpu_s"] = r.cpuSeconds;
        state.counters["peak_MB"] = r.peakMb;
        // Rows per second from wall time: 4 seconds for 1,000,000 rows gives 250,000.
        state.counters["rows_per_s"] = kEvents / r.seconds;
    }
}

// Runs the cli's export of the whole database, with option choosing the format and file receiving
// the output; the cli's own standard output goes to cli.out.
void cliExport(benchmark::State &state, const char *option, const char *file)
{
    Bench &b = bench();
    const std::string out = (b.dir.path() + u'/' + QLatin1String(file)).toStdString();
    const std::string log = (b.dir.path() + QStringLiteral("/cli.out")).toStdString();
    for (auto _ : state) {
        const ChildRun r = runChild({DORVANEL_CLI, "export", "--db", b.path.toStdString(), "--all", option, out}, log);
        // A nonzero exit marks this benchmark as skipped with an error.
        if (r.status != 0)
            state.SkipWithError("dorvanel-cli export failed");
        state.SetIterationTime(r.seconds);
        state.counters["peak_MB"] = r.peakMb;
        state.counters["rows_per_s"] = kEvents / r.seconds;
        state.counters["cpu_s"] = r.cpuSeconds;
        // Ratios above 1 mean the cli took longer than sqlite3; they are left out when sqlite3 did
        // not run.
        if (b.sqliteSeconds > 0) {
            state.counters["vs_sqlite3"] = r.seconds / b.sqliteSeconds;
            state.counters["cpu_vs_sqlite3"] = r.cpuSeconds / b.sqliteCpuSeconds;
        }
    }
}

void cliCsv(benchmark::State &state) { cliExport(state, "--csv", "cli.csv"); }
void cliXlsx(benchmark::State &state) { cliExport(state, "--xlsx", "cli.xlsx"); }

} // namespace

// Manual time with one iteration: each reported time is the child's wall time passed to
// SetIterationTime.
BENCHMARK(sqliteCsv)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(cliCsv)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(cliXlsx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before the million-row build, so a missing sqlite3 fails at once.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        std::fprintf(stderr, "ExportBench needs the sqlite3 program (apt-get install sqlite3)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    // Builds the database before any benchmark starts, so the fill is never timed.
    bench();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
