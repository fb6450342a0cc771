// A whole-table walk of 1,000,000 events through the forward cursor (by key,
// a batch at a time), beside a bare prepared SELECT stepping the same rows
// through the engine's C API. The cursor should take at most 1.5 times the
// bare walk's time.
//
//   cmake -S . -B build -G Ninja -DDORVANEL_BUILD_BENCH=ON && cmake --build build --target CursorBench
//   build/bench/CursorBench
#include "db/CreateDatabase.h"
#include "db/Dataset.h"
#include "db/ForwardCursor.h"
#include "db/L3Data.h"
#include "db/SqlDialect.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// The row count the fill produces; each walk checks that it saw exactly this many rows, and the
// rows/s counters are built from it.
constexpr int kEvents = 1'000'000;

// The five columns both walks read: the cursor sees them at indexes 1 to 5 after its key, and the
// bare select sees them after rowid, so each walk fetches the same values.
const char *const kColumns = "DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed";

struct Work {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/walk.db");

    Work()
    {
        // Builds the file once: an empty database with the program's tables, then one recursive
        // insert of kEvents rows, 1000 per DownLoad (i = 1999 gives 1 + 1999 / 1000 = 2), 37
        // seconds apart, with ErrorCode cycling through 'A' to 'Z'.
        dv::createDatabase(path);
        const QString name = QStringLiteral("fill");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            const QString fill = QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) "
                "SELECT 1 + i / 1000, strftime('%Y-%m-%dT%H:%M:%S.000', 1600000000 + i * 37, 'unixepoch'), "
                "i % 5000, char(65 + i % 26), (i * 7919 % 100000) / 100.0 FROM n").arg(kEvents - 1);
            if (!q.exec(fill)) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                std::exit(1);
            }
            // The query and the handle go out of scope before removeDatabase, so the named
            // connection is no longer in use when it is removed.
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

Work &work()
{
    // A function-local static, so the file is built on the first call only; main makes that call
    // before any benchmark runs.
    static Work w;
    return w;
}

void BM_ForwardCursorWalk(benchmark::State &state)
{
    Work &w = work();
    dv::Connection conn(QStringLiteral("walk"));
    conn.open(w.path);
    // The dialect's row key, aliased EventKey, takes column 0 and is the key the cursor is given,
    // matching rowid at column 0 of the bare select.
    const QString select = QStringLiteral("SELECT ") + conn.dialect().rowKey(QStringLiteral("EventTable"))
        + QStringLiteral(" AS EventKey, ") + QLatin1String(kColumns) + QStringLiteral(" FROM EventTable");
    for (auto _ : state) {
        // The cursor is built inside the loop, so every iteration walks from the first row again.
        dv::ForwardCursor c(conn.db(), conn.dialect(), select, {QStringLiteral("EventKey")}, {}, 1000);
        std::int64_t sum = 0;
        int rows = 0;
        // Each next() that answers true leaves one batch in rows(); the inner loop visits every
        // row of it before the next batch is asked for.
        while (c.next()) {
            const dv::RowBatch &b = c.rows();
            for (int r = 0; r < b.rowCount(); ++r) {
                // Every column feeds the sum so that no read can be skipped: DownLoad as an
                // integer, the three middle columns by byte length, and PeakSpeed truncated to an
                // integer.
                sum += b.toInt(r, 1) + b.bytes(r, 2).size() + b.bytes(r, 3).size() + b.bytes(r, 4).size()
                    + std::int64_t(b.toDouble(r, 5));
                ++rows;
            }
        }
        if (rows != kEvents)
            state.SkipWithError("not every row was walked");
        benchmark::DoNotOptimize(sum);
    }
    // An iteration-invariant rate multiplies kEvents by the iterations and divides by the elapsed
    // time, which gives rows per second.
    state.counters["rows/s"] = benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BarePreparedSelect(benchmark::State &state)
{
    Work &w = work();
    sqlite3 *db = nullptr;
    // The file is opened read-only, and the statement is prepared once outside the timed loop, so
    // only the stepping is measured.
    if (sqlite3_open_v2(QFile::encodeName(w.path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    const std::string sql = std::string("SELECT rowid, ") + kColumns + " FROM EventTable";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        std::abort();
    for (auto _ : state) {
        std::int64_t sum = 0;
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            sum += sqlite3_column_int64(stmt, 0) + sqlite3_column_int64(stmt, 1);
            for (int c = 2; c <= 4; ++c) {
                // Columns 2 to 4 are fetched as text first, which sqlite3 requires before
                // sqlite3_column_bytes reports the length of that text.
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                sum += sqlite3_column_bytes(stmt, c);
            }
            sum += std::int64_t(sqlite3_column_double(stmt, 5));
            ++rows;
        }
        // Reset rewinds the statement so the next iteration steps from the first row again.
        sqlite3_reset(stmt);
        if (rows != kEvents)
            state.SkipWithError("not every row was stepped");
        benchmark::DoNotOptimize(sum);
    }
    // The statement is finalized before the connection closes, because sqlite3_close refuses to
    // close while a prepared statement remains.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.counters["rows/s"] = benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
}

// The grid's dataset stepped with next() over the same table, for comparison:
// its windows continue from the last key read, so this too grows linearly.
void BM_DatasetNextWalk(benchmark::State &state)
{
    Work &w = work();
    dv::Connection conn(QStringLiteral("dataset"));
    conn.open(w.path);
    dv::Dataset events(dv::Dataset::Kind::Table, QStringLiteral("L3EventTbl"));
    events.setTableName(QStringLiteral("EventTable"));
    events.setConnection(conn.db(), conn.dialect());
    for (auto _ : state) {
        // Closing and reopening rewinds the dataset, so each iteration walks from the first row;
        // only DownLoad is read here.
        events.close();
        events.open();
        std::int64_t sum = 0;
        int rows = 0;
        for (events.first(); !events.eof(); events.next()) {
            sum += events.field(QStringLiteral("DownLoad")).toLongLong();
            ++rows;
        }
        if (rows != kEvents)
            state.SkipWithError("not every row was walked");
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows/s"] = benchmark::Counter(kEvents, benchmark::Counter::kIsIterationInvariantRate);
}

// The dataset walk runs once and the two walks being compared run five times each, all timed by
// the wall clock.
BENCHMARK(BM_DatasetNextWalk)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ForwardCursorWalk)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BarePreparedSelect)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            const auto it = r.counters.find("rows/s");
            // Only iteration runs are kept, not aggregate rows such as a mean, so each name maps
            // to one measured rate.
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
    work(); // the file is built before any clock runs
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double cursor = 0, bare = 0;
    // Names are matched by prefix because the reported name carries suffixes such as the iteration
    // count and real_time.
    for (const auto &[name, rate] : reporter.rates) {
        if (name.rfind("BM_ForwardCursorWalk", 0) == 0)
            cursor = rate;
        else if (name.rfind("BM_BarePreparedSelect", 0) == 0)
            bare = rate;
    }
    // Dividing the bare rate by the cursor rate gives the time ratio: 3,000,000 bare rows/s
    // against 2,000,000 cursor rows/s prints 1.50.
    if (cursor > 0 && bare > 0)
        std::printf("\nforward cursor %.0f rows/s, bare select %.0f rows/s: the walk takes %.2fx the bare time "
                    "(goal <= 1.5)\n",
                    cursor, bare, bare / cursor);
    return 0;
}
