// Import of a 1,000,000-record log file through the Read Log File command,
// beside a bare C loop that reads and parses the same file and inserts the
// same rows through the engine's C API in one transaction. The import should
// take at most 1.15 times the bare loop's time.
//
//   cmake -S . -B build -G Ninja -DDORVANEL_BUILD_BENCH=ON && cmake --build build --target ImportBench
//   build/bench/ImportBench
#include "db/CreateDatabase.h"
#include "db/L3Data.h"
#include "import/ImportState.h"
#include "import/LogFileSnapshot.h"
#include "import/ReadLogFile.h"
#include "platform/FileRegistryStore.h"
#include "platform/Prompter.h"
#include "settings/L3Registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace dv;

namespace {

// Records in the log; the import's record count is checked against the low 16 bits of this number.
constexpr int kRecords = 1'000'000;

// Answers every prompt with its default button, so the import runs without anyone present.
class DropPrompter : public dv::Prompter {
public:
    using dv::Prompter::ask;
    dv::MsgButton ask(const dv::Prompt &p) override { return p.defaultButton; }
};

// Builds n 15-byte records: byte 0 is 1, bytes 1 to 3 hold seconds, minutes and hours, byte 4 is
// zero, then come five little-endian words for date, load, code, id and the 0x55AA marker.
QByteArray buildLog(int n)
{
    QByteArray out;
    out.reserve(qsizetype(n) * 15);
    auto put16 = [&out](unsigned v) { out.append(char(v & 0xFF)); out.append(char((v >> 8) & 0xFF)); };
    for (int i = 0; i < n; ++i) {
        // One record per second of a made-up clock: i = 90,000 gives 01:00:00 on day 2 of month 1.
        const unsigned secs = unsigned(i % 60), mins = unsigned(i / 60 % 60), hours = unsigned(i / 3600 % 24);
        const unsigned day = unsigned(i / 86400 % 28 + 1), month = unsigned(i / (86400 * 28) % 12 + 1);
        out.append(char(1));
        out.append(char(secs)); out.append(char(mins)); out.append(char(hours)); out.append(char(0));
        // Day goes in bits 0-4, month in bits 5-8 and 24 from bit 9, which the bare import reads
        // as year 2024: day 2, month 1 gives 2 + 32 + 12,288 = 12,322.
        put16(day | month << 5 | 24u << 9);
        put16(unsigned(i % 5000));
        put16('A' + unsigned(i % 26));
        put16(unsigned(i & 0xFFFF));
        put16(0x55AA);
    }
    return out;
}

struct Work {
    QTemporaryDir dir;
    QString logPath = dir.path() + QStringLiteral("/EXLOG0457_bench.exs");
    int dbCount = 0;

    Work()
    {
        QFile f(logPath);
        // The write must return all 15,000,000 bytes, or the program stops before any benchmark
        // runs.
        if (!f.open(QIODevice::WriteOnly) || f.write(buildLog(kRecords)) != qint64(kRecords) * 15)
            std::abort();
    }
    QString freshDb()
    {
        const QString path = dir.path() + QStringLiteral("/bench%1.db").arg(++dbCount);
        dv::createDatabase(path);
        return path;
    }
};

Work &work()
{
    static Work w; // built once, after QCoreApplication exists
    return w;
}

void BM_ReadLogFileCommand(benchmark::State &state)
{
    // work() is called before the loop, whose first pass starts the clock, so building the log is
    // never timed.
    Work &w = work();
    for (auto _ : state) {
        // Registry, prompter, settings, database and command are all made with the clock paused;
        // only run() is timed.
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

// What the ledger adds to every import: the SHA-256 of the whole file
// (15 MB here), taken from the bytes already in memory.
void BM_HashLogFile(benchmark::State &state)
{
    Work &w = work();
    QFile f(w.logPath);
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the log file cannot be read");
        return;
    }
    // The file is read once outside the loop, so only the hash is timed.
    const QByteArray bytes = f.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(LogFileSnapshot::sha256Of(bytes));
    // The total bytes hashed, so the report shows a throughput alongside the time.
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
}

// The least an import can cost: a bare C loop that reads the file, parses
// each record, and inserts it through the engine's C API with one prepared
// statement and positional binds, in one transaction, on a WAL file.
char *putDigits(char *p, unsigned value, int count)
{
    // Writes value as count zero-padded decimal digits, filling from the right, and returns the
    // position after them: putDigits(p, 7, 2) writes "07", and digits beyond count are dropped.
    for (int i = count - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + count;
}

void bareImport(const char *logPath, const char *dbPath)
{
    FILE *f = std::fopen(logPath, "rb");
    if (!f)
        std::abort();
    // The whole file is read into memory in 64 KiB pieces, and this reading is part of the timed
    // work.
    std::vector<unsigned char> bytes;
    unsigned char buf[1 << 16];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.insert(bytes.end(), buf, buf + n);
    std::fclose(f);

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(dbPath, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    // WAL mode first, then BEGIN IMMEDIATE, so the write lock is taken up front and every insert
    // shares one transaction.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // One download row is inserted, and its rowid becomes the DownLoad of every event.
    sqlite3_exec(db, "INSERT INTO DownloadReqTable (CraneID, DateTime) VALUES ('0457', '2026-01-01T00:00:00.000')",
                 nullptr, nullptr, nullptr);
    const sqlite3_int64 downLoad = sqlite3_last_insert_rowid(db);
    sqlite3_stmt *ins = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) "
                               "VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr) != SQLITE_OK)
        std::abort();
    // Reads a little-endian 16-bit word: bytes 0x22, 0x30 give 0x3022 = 12,322.
    const auto word = [&bytes](std::size_t at) { return unsigned(bytes[at] | bytes[at + 1] << 8); };
    // Only whole records are read; a trailing piece shorter than 15 bytes is ignored.
    for (std::size_t at = 0; at + 15 <= bytes.size(); at += 15) {
        // A record without the marker stops the program instead of storing shifted fields.
        if (word(at + 13) != 0x55AA)
            std::abort();
        const unsigned secs = bytes[at + 1], mins = bytes[at + 2], hours = bytes[at + 3], date = word(at + 5);
        // 12,322 decodes to day 2, month 1, year 2000 + 24 = 2024.
        const unsigned day = date & 0x1F, month = date >> 5 & 0x0F, year = 2000 + (date >> 9);
        // Holds 23 characters, such as 2024-01-02T01:00:00.000, with no terminator; the length p -
        // dt is passed to the bind.
        char dt[24];
        char *p = putDigits(dt, year, 4);
        *p++ = '-'; p = putDigits(p, month, 2); *p++ = '-'; p = putDigits(p, day, 2); *p++ = 'T';
        p = putDigits(p, hours, 2); *p++ = ':'; p = putDigits(p, mins, 2); *p++ = ':'; p = putDigits(p, secs, 2);
        *p++ = '.'; p = putDigits(p, 0, 3);
        char id[8];
        // At most five digits for 65,535, well inside the 8 bytes.
        const int idLen = std::snprintf(id, sizeof id, "%u", word(at + 11));
        const char code = char(word(at + 9));
        sqlite3_bind_int64(ins, 1, downLoad);
        // SQLITE_STATIC binds without copying; dt, id and code live until the step below ends, and
        // all five values are bound again for each record.
        sqlite3_bind_text(ins, 2, dt, int(p - dt), SQLITE_STATIC);
        sqlite3_bind_text(ins, 3, id, idLen, SQLITE_STATIC);
        sqlite3_bind_text(ins, 4, &code, 1, SQLITE_STATIC);
        // The load is rounded through float: 1234 gives 12.34 as a float, stored as about
        // 12.3400002.
        sqlite3_bind_double(ins, 5, double(float(word(at + 7) / 100.0)));
        if (sqlite3_step(ins) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    // The commit's result is checked, and a failure stops the program.
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        std::abort();
    sqlite3_close(db);
}

void BM_BareCImport(benchmark::State &state)
{
    Work &w = work();
    const QByteArray logPath = QFile::encodeName(w.logPath);
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration gets an empty database, made with the clock paused.
        const QByteArray dbPath = QFile::encodeName(w.freshDb());
        state.ResumeTiming();
        bareImport(logPath.constData(), dbPath.constData());
    }
    state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ReadLogFileCommand)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
// The hash has no fixed count, so the library picks how many iterations to run.
BENCHMARK(BM_HashLogFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareCImport)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's rate, so the ratio can be printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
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
    double ours = 0, bare = 0;
    // Names are matched by prefix because the reported name carries suffixes such as the iteration
    // count and real_time.
    for (const auto &[name, rate] : reporter.rates) {
        if (name.rfind("BM_ReadLogFileCommand", 0) == 0)
            ours = rate;
        else if (name.rfind("BM_BareCImport", 0) == 0)
            bare = rate;
    }
    // Dividing the bare rate by the import's rate gives the time ratio: 100,000 bare records/s
    // against 90,000 prints 1.11.
    if (ours > 0 && bare > 0)
        std::printf("\nimport %.0f records/s, bare C import %.0f records/s: the import takes %.2fx the bare time "
                    "(goal <= 1.15)\n",
                    ours, bare, bare / ours);
    return 0;
}
