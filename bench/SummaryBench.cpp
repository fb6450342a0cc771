// The production summary over a year: 5,000,000 events, 10,000 downloads of
// 500 events of 20 units, one event every 6.3 s through 2025. The program's
// summary of one month by day (through the data module, description lookup
// and shift arithmetic included) stands beside the bare GROUP BY written
// directly for the engine over the same rows; the whole year by day and by
// shift is timed for scale. Each one-month figure is the best of three,
// taken in turns. Runs well under two minutes; prints the times and the ratio.
#include "db/CreateDatabase.h"
#include "db/L3Data.h"
#include "platform/FileRegistryStore.h"
#include "platform/Prompter.h"
#include "settings/L3Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kEvents = 5'000'000;
constexpr int kDownloads = 10'000;

// Answers every question with its default button, so the data module never stops for input while
// it is being timed.
class QuietPrompter : public dv::Prompter {
public:
    using Prompter::ask;
    dv::MsgButton ask(const dv::Prompt &p) override { return p.defaultButton; }
};

// Runs sql or ends the process; for a SELECT it steps through every row and returns their count,
// so fetching the rows is inside whatever is timed, and it returns 0 otherwise. finish releases
// the result so no statement stays open on the connection.
int execOrDie(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        std::exit(1);
    }
    int rows = 0;
    while (q.isSelect() && q.next())
        ++rows;
    q.finish();
    return rows;
}

void build(const QString &path)
{
    QElapsedTimer t;
    t.start();
    dv::createDatabase(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(path);
        if (!db.open())
            std::exit(1);
        QSqlQuery q(db);
        // A negative cache_size is counted in KiB rather than pages, here 262,144 KiB (256 MiB);
        // together with synchronous OFF and a single transaction, the 5,000,000 inserts skip
        // per-commit syncing.
        execOrDie(q, QStringLiteral("PRAGMA cache_size = -262144"));
        execOrDie(q, QStringLiteral("PRAGMA synchronous = OFF"));
        execOrDie(q, QStringLiteral("BEGIN"));
        // Downloads 1 to 10,000, each assigned to a unit 'U0' to 'U19' by i % 20; only U1 and U2
        // get a row in EquipmentTable.
        execOrDie(q, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO DownloadReqTable (DownLoad, CraneID, DateTime) "
                                    "SELECT i, 'U' || (i % 20), '2025-01-01T00:00:00.000' FROM n")
                         .arg(kDownloads));
        execOrDie(q, QStringLiteral("INSERT INTO EquipmentTable VALUES ('U1', 'Unit one'), ('U2', 'Unit two')"));
        // Event i goes to download 1 + i % 10,000, so each download gets 500 interleaved events.
        // Times step 6.3072 s from the fixed start, and 5,000,000 × 6.3072 s is 31,536,000 s, or
        // 365 days. PeakSpeed is (i × 7919 mod 100000) / 100, so it lies between 0 and 999.99. arg
        // fills only %1 and %2, leaving strftime's letters alone.
        execOrDie(q, QStringLiteral(
                         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                         "INSERT INTO EventTable (DownLoad, DateTime, PeakSpeed) "
                         "SELECT 1 + i % %2, strftime('%Y-%m-%dT%H:%M:%S.000', 1735689600 + i * 6.3072, 'unixepoch'), "
                         "(i * 7919 % 100000) / 100.0 FROM n")
                         .arg(kEvents - 1)
                         .arg(kDownloads));
        execOrDie(q, QStringLiteral("COMMIT"));
        // Dropping the query before close, and the QSqlDatabase handle when the block ends, lets
        // removeDatabase drop the 'build' connection while nothing uses it.
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
    std::printf("built %d events, %d downloads (%.0f MB) in %.1f s\n", kEvents, kDownloads,
                double(QFile(path).size()) / 1e6, double(t.elapsed()) / 1000);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/base.mdb");
    build(path);

    dv::FileRegistryStore reg(dir.path() + QStringLiteral("/config"));
    QuietPrompter prompter;
    dv::tInfo info(reg, prompter);
    dv::TdmDataBase db(info, prompter);
    db.OpenDBConnection(path);
    // Raw queries run on the data module's own connection, so both measurements share one
    // connection and one page cache.
    QSqlQuery raw(db.L3ADOConnection.db());
    execOrDie(raw, QStringLiteral("SELECT count(*) FROM EventTable WHERE DateTime >= '2025-03'")); // warm the cache

    // Only ProductionSummary and withTotals are timed, not building the query; the count written
    // to rows includes the total rows that withTotals adds.
    auto program = [&](const QDate &from, const QDate &to, bool byShift, const char *shifts, size_t *rows) {
        dv::ProductionQuery q;
        q.from = from;
        q.to = to;
        q.byShift = byShift;
        q.shifts = dv::ShiftRule::parse(QString::fromLatin1(shifts)).value();
        QElapsedTimer t;
        t.start();
        const std::vector<dv::ProductionRow> r = dv::withTotals(db.ProductionSummary(q));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        *rows = r.size();
        return ms;
    };
    // The same month's rows are grouped by unit and day in one statement, with the join supplying
    // each event's unit; because execOrDie fetches every row, the fetch is inside the timing.
    auto direct = [&](int *rows) {
        QElapsedTimer t;
        t.start();
        *rows = execOrDie(raw, QStringLiteral(
                                   "SELECT d.CraneID, substr(e.DateTime, 1, 10), count(*), total(e.PeakSpeed), "
                                   "max(e.PeakSpeed), min(e.DateTime), max(e.DateTime) FROM EventTable e "
                                   "JOIN DownloadReqTable d ON d.DownLoad = e.DownLoad "
                                   "WHERE e.DateTime >= '2025-03-01' AND e.DateTime < '2025-04-01' "
                                   "AND e.PeakSpeed IS NOT NULL GROUP BY 1, 2"));
        return double(t.nsecsElapsed()) / 1e6;
    };

    size_t programRows = 0;
    int directRows = 0;
    // 1e300 lies above any real time, so the first round's value is always taken; program and
    // direct alternate each round so cache state and machine load reach both alike, and each keeps
    // its best of three.
    double p = 1e300, d = 1e300;
    for (int round = 0; round < 3; ++round) {
        p = std::min(p, program(QDate(2025, 3, 1), QDate(2025, 3, 31), false, "00:00", &programRows));
        d = std::min(d, direct(&directRows));
    }
    size_t yearDayRows = 0, yearShiftRows = 0;
    // The year figures are single runs, taken after the month rounds have warmed the cache.
    const double yearDay = program(QDate(2025, 1, 1), QDate(2025, 12, 31), false, "00:00", &yearDayRows);
    const double yearShift = program(QDate(2025, 1, 1), QDate(2025, 12, 31), true, "06:00,18:00", &yearShiftRows);

    std::printf("\nsummary of %d events:\n", kEvents);
    std::printf("  one month by day, program (%zu rows with totals):  %8.1f ms\n", programRows, p);
    std::printf("  one month by day, bare GROUP BY (%d rows):        %8.1f ms\n", directRows, d);
    std::printf("  ratio program / bare:                              %8.2f  (goal <= 1.3)\n", p / d);
    std::printf("  whole year by day (%zu rows):                     %8.1f ms\n", yearDayRows, yearDay);
    std::printf("  whole year by shift 06:00,18:00 (%zu rows):       %8.1f ms\n", yearShiftRows, yearShift);
    return 0;
}
