// Import of a 1,000,000-record log file into a database on a server through
// the Read Log File command, beside psql's \copy of the same rows into the
// same table. The import should take at most 1.5 times the \copy's time.
//
//   cmake -S . -B build -G Ninja -DDORVANEL_BUILD_BENCH=ON && cmake --build build --target PostgresImportBench
//   build/bench/PostgresImportBench        (DORVANEL_BENCH_PG_URI=postgresql://... to use a server of your own)
#include "db/CreateDatabase.h"
#include "db/L3Data.h"
#include "import/ImportState.h"
#include "import/ReadLogFile.h"
#include "platform/FileRegistryStore.h"
#include "platform/Prompter.h"
#include "settings/L3Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace dv;

namespace {

// Records per run; the COPY rows come from the same loop, one line per record.
constexpr int kRecords = 1'000'000;

// Answers every prompt with its default button, so the import runs unattended.
class DropPrompter : public dv::Prompter {
public:
    using dv::Prompter::ask;
    dv::MsgButton ask(const dv::Prompt &p) override { return p.defaultButton; }
};

// Appends v as a little-endian 16-bit word, low byte first.
void put16(QByteArray &out, unsigned v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// The log file and, beside it, the rows the import stores from it in COPY's text form.
void buildFiles(const QString &logPath, const QString &rowsPath)
{
    // Both files come from one loop, so line i of the rows matches record i of the log.
    QByteArray log, rows;
    log.reserve(qsizetype(kRecords) * 15);
    rows.reserve(qsizetype(kRecords) * 48);
    for (int i = 0; i < kRecords; ++i) {
        const unsigned secs = unsigned(i % 60), mins = unsigned(i / 60 % 60), hours = unsigned(i / 3600 % 24);
        const unsigned day = unsigned(i / 86400 % 28 + 1), month = unsigned(i / (86400 * 28) % 12 + 1);
        // For i = 1234 this gives 00:20:34 on day 1 of month 1, load 1234, code 'A' + 12 = 'M',
        // and id 1234.
        const unsigned load = unsigned(i % 5000), code = 'A' + unsigned(i % 26), id = unsigned(i & 0xFFFF);
        log.append(char(1));
        log.append(char(secs));
        log.append(char(mins));
        log.append(char(hours));
        log.append(char(0));
        // Day goes in bits 0-4, month in bits 5-8 and 24 from bit 9; the rows file writes that
        // year as 2024.
        put16(log, day | month << 5 | 24u << 9);
        put16(log, load);
        put16(log, code);
        put16(log, id);
        put16(log, 0x55AA);
        char line[96];
        // Tab-separated DownLoad (always 1), DateTime, ErrorStr, ErrorCode and PeakSpeed; record
        // 1234 gives 1, 2024-01-01T00:20:34.000, 1234, M and 12.3400002, the load rounded through
        // float and printed to nine significant digits.
        const int n = std::snprintf(line, sizeof line, "1\t2024-%02u-%02uT%02u:%02u:%02u.000\t%u\t%c\t%.9g\n", month,
                                    day, hours, mins, secs, id, char(code), double(float(load / 100.0)));
        rows.append(line, n);
    }
    QFile l(logPath), r(rowsPath);
    // Any failed open or short write stops the program before a server is touched.
    if (!l.open(QIODevice::WriteOnly) || l.write(log) != log.size() || !r.open(QIODevice::WriteOnly)
        || r.write(rows) != rows.size())
        std::abort();
}

// The cluster script's path, fixed at build time; it is called with start or stop and a directory.
QString script() { return QStringLiteral(DORVANEL_PG_CLUSTER); }

struct Work {
    QTemporaryDir dir;
    QString logPath = dir.path() + QStringLiteral("/EXLOG0457_bench.exs");
    QString rowsPath = dir.path() + QStringLiteral("/rows.txt");
    QString clusterDir;
    QString adminUri;
    int dbCount = 0;

    Work()
    {
        buildFiles(logPath, rowsPath);
        // The rows file is made readable by owner, group and others.
        QFile::setPermissions(rowsPath, QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::ReadGroup);
        // A URI from the environment means that server is used as it stands, and no cluster is
        // started or stopped.
        adminUri = qEnvironmentVariable("DORVANEL_BENCH_PG_URI");
        if (adminUri.isEmpty()) {
            // Auto-removal is off, so the directory outlives this object and clusterDir can still
            // name it when the cluster is stopped.
            QTemporaryDir parent(QStringLiteral("/tmp/dv-pg.XXXXXX"));
            parent.setAutoRemove(false);
            clusterDir = parent.path();
            QProcess p;
            // The script gets up to two minutes, and what it prints on standard output, trimmed,
            // is the admin URI.
            p.start(script(), {QStringLiteral("start"), clusterDir});
            p.waitForFinished(120000);
            adminUri = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
            // A failed start or an empty URI stops the program with the script's error output.
            if (p.exitCode() != 0 || adminUri.isEmpty()) {
                std::fprintf(stderr, "no server: %s\n", p.readAllStandardError().constData());
                std::exit(1);
            }
        }
    }
    // Stops only a cluster this object started; a server named by the environment is left running.
    ~Work()
    {
        if (!clusterDir.isEmpty())
            QProcess::execute(script(), {QStringLiteral("stop"), clusterDir});
    }
    // A new database with the program's tables.
    QString freshDb()
    {
        // Names run bench1, bench2 and so on, so each call gets a database no earlier call has
        // used.
        const QString name = QStringLiteral("bench%1").arg(++dbCount);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
            // Connection fields are taken from the admin URI; path().mid(1) drops the leading
            // slash to leave the database name.
            const QUrl url(adminUri);
            db.setHostName(url.host());
            db.setPort(url.port());
            db.setUserName(url.userName());
            db.setDatabaseName(url.path().mid(1));
            if (!db.open())
                std::abort();
            QSqlQuery q(db);
            // Any failure to create the database stops the program.
            if (!q.exec(QStringLiteral("CREATE DATABASE ") + name))
                std::abort();
            q.finish();
            db.close();
        }
        // The handle is out of scope, so the admin connection is no longer in use when it is
        // removed.
        QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
        QUrl url(adminUri);
        // The admin URI with its path swapped for the new name, such as /bench3; createDatabase
        // then makes the program's tables there.
        url.setPath(u'/' + name);
        const QString uri = url.toString();
        dv::createDatabase(uri);
        return uri;
    }
};

Work &work()
{
    static Work w; // built once, after QCoreApplication exists
    return w;
}

void BM_ReadLogFileCommandOnServer(benchmark::State &state)
{
    // Built on first use, before the loop's clock starts, so starting a server and writing both
    // files are never timed.
    Work &w = work();
    for (auto _ : state) {
        // Settings, database creation, connection and command are made with the clock paused; only
        // run() is timed.
        state.PauseTiming();
        dv::FileRegistryStore registry(w.dir.path() + QStringLiteral("/config"));
        DropPrompter prompter;
        tInfo info(registry, prompter);
        info.RegPath = QString::fromLatin1(kSettingsKeyPath);
        TdmDataBase db(info, prompter);
        db.OpenDBConnection(w.freshDb());
        ImportState importState;
        ReadLogFileCommand command(db, info, prompter, importState);
        command.setKeepFiles(true);
        state.ResumeTiming();

        if (!command.run({w.logPath}))
            state.SkipWithError("the import reported a problem");
        // The comparison is modulo 16 bits: 1,000,000 & 0xFFFF = 16,960.
        if (importState.DwnldRecrd != quint16(kRecords & 0xFFFF))
            state.SkipWithError("not every record was read");
    }
    state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

// psql's \copy of the same rows into the same table of a database just made.
void BM_PsqlCopy(benchmark::State &state)
{
    Work &w = work();
    for (auto _ : state) {
        // Database creation is not timed; psql's start-up, its connection and the copy are.
        state.PauseTiming();
        const QString uri = w.freshDb();
        state.ResumeTiming();
        // ON_ERROR_STOP=1 makes psql exit nonzero when the copy fails; \copy reads the rows file
        // on the client side.
        const int rc = QProcess::execute(
            QStringLiteral("psql"),
            {QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), uri, QStringLiteral("-c"),
             QStringLiteral("\\copy EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) FROM '")
                 + w.rowsPath + u'\''});
        if (rc != 0)
            state.SkipWithError("psql \\copy failed");
    }
    state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

// Three runs each, timed by the wall clock.
BENCHMARK(BM_ReadLogFileCommandOnServer)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PsqlCopy)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's rate, so the ratio can be printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            // Only iteration runs are kept, so each name maps to one measured rate.
            const auto it = r.counters.find("records/s");
            if (it != r.counters.end() && r.run_type == Run::RT_Iteration)
                rates[r.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double ours = 0, copy = 0;
    for (const auto &[name, rate] : reporter.rates) {
        // Names are matched by prefix because the reported names carry suffixes such as the
        // iteration count.
        if (name.rfind("BM_ReadLogFileCommandOnServer", 0) == 0)
            ours = rate;
        else if (name.rfind("BM_PsqlCopy", 0) == 0)
            copy = rate;
    }
    // Dividing the \copy rate by the import's rate gives the time ratio: 300,000 against 250,000
    // records/s prints 1.20.
    if (ours > 0 && copy > 0)
        std::printf("\nimport %.0f records/s, psql \\copy %.0f records/s: the import takes %.2fx the \\copy's time "
                    "(goal <= 1.5)\n",
                    ours, copy, copy / ours);
    return 0;
}
