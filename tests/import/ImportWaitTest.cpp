// An import that finds the database held by another import waits its turn
// through the wait it is given, holding no lock meanwhile; a cancelled wait
// leaves nothing of the file and the file where it was.
#include "support/FixtureDb.h"
#include "support/FixtureLog.h"

#include "core/Errors.h"
#include "import/ImportObserver.h"
#include "import/ImportWait.h"
#include "import/ReadLogFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <functional>

#include <gtest/gtest.h>

namespace dv {

namespace {

// Another program's connection that can hold the write lock.
class OtherImport {
public:
    explicit OtherImport(const QString &path) : name_(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
    }
    ~OtherImport() { QSqlDatabase::removeDatabase(name_); }
    OtherImport(const OtherImport &) = delete;
    OtherImport &operator=(const OtherImport &) = delete;

    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name_));
        return q.exec(sql);
    }
    // Begins a write of its own download and keeps the lock.
    bool begin()
    {
        return exec(QStringLiteral("BEGIN IMMEDIATE"))
            && exec(QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('9999')"));
    }

private:
    QString name_;
};

// A wait the test scripts: `onWait` runs at each call, with the call's number.
class ScriptedWait : public ImportWait {
public:
    std::function<bool(int)> onWait;
    int waits = 0;
    int finishedCalls = 0;
    bool waitForTurn() override { return onWait(++waits); }
    void finished() override { ++finishedCalls; }
    int attemptMilliseconds() const override { return 10; }
};

// Takes the lock for the other import as soon as a file starts, so the busy
// database is met when the file's rows are written.
class LockOnStart : public ImportObserver {
public:
    explicit LockOnStart(OtherImport &other) : other_(other) {}
    void fileStarted(const QString &) override { locked = other_.begin(); }
    bool locked = false;

private:
    OtherImport &other_;
};

struct Waiting {
    fixture::Db f;
    QString folder = f.dir.path() + QStringLiteral("/EXCAVATOR");
    QString file = dvtest::writeFile(folder + QStringLiteral("/EXLOG0457_1.exs"), fixture::goodRecords(3));
    OtherImport other{f.path};
    LockOnStart observer{other};
    ScriptedWait wait;
    ReadLogFileCommand cmd{f.db, f.info, f.prompter, f.state};

    Waiting()
    {
        f.set(ivBACKUPONREADLOGFILE, false);
        f.set(ivDELETEONREADLOGFILE, true);
        f.set(ivSUPPRESSWARNINGS, true);
        cmd.setImportWait(&wait);
    }
};

TEST(ImportWait, aBusyDatabaseIsWaitedForUntilTheOtherImportEnds)
{
    Waiting s;
    // Each wait checks the lock is not held by this import: the other one can
    // still write while it waits.
    bool otherCouldWrite = true;
    s.wait.onWait = [&](int n) {
        otherCouldWrite = otherCouldWrite && s.other.exec(QStringLiteral("INSERT INTO EventTable (DownLoad) VALUES (NULL)"));
        if (n == 3)
            s.other.exec(QStringLiteral("COMMIT"));
        return true;
    };

    EXPECT_TRUE(s.cmd.run({s.file}, &s.observer)) << s.f.boxes().join(u'\n').toStdString();

    EXPECT_TRUE(s.observer.locked);
    EXPECT_TRUE(otherCouldWrite);
    EXPECT_EQ(s.wait.waits, 3);
    EXPECT_GE(s.wait.finishedCalls, 1);
    EXPECT_EQ(s.f.downloads(), (QStringList{"1:9999", "2:0457"}));
    EXPECT_EQ(s.f.eventLoadIds(2), (QStringList{"1", "2", "3"}));
    EXPECT_FALSE(QFile::exists(s.file)) << "stored, then deleted as the settings say";
    EXPECT_EQ(s.f.db.BusyWait(), 5000) << "the database's own wait is given back";
}

TEST(ImportWait, anImportThatKeepsReadersOutIsWaitedForBeforeTheLedgerIsRead)
{
    Waiting s;
    // A large write holds the whole file: even the ledger cannot be read.
    class LockAllOnStart : public ImportObserver {
    public:
        explicit LockAllOnStart(OtherImport &other) : other_(other) {}
        void fileStarted(const QString &) override { locked = other_.exec(QStringLiteral("BEGIN EXCLUSIVE")); }
        bool locked = false;

    private:
        OtherImport &other_;
    } observer(s.other);
    s.wait.onWait = [&](int n) {
        if (n == 2)
            s.other.exec(QStringLiteral("COMMIT"));
        return true;
    };

    EXPECT_TRUE(s.cmd.run({s.file}, &observer)) << s.f.boxes().join(u'\n').toStdString();

    EXPECT_TRUE(observer.locked);
    EXPECT_EQ(s.wait.waits, 2);
    EXPECT_EQ(s.f.downloads(), QStringList{"1:0457"});
}

TEST(ImportWait, aCancelledWaitLeavesNothingOfTheFileAndTheFileInPlace)
{
    Waiting s;
    s.wait.onWait = [](int n) { return n < 2; };

    EXPECT_THROW(s.cmd.run({s.file}, &s.observer), dv::EAbort);
    s.other.exec(QStringLiteral("COMMIT"));

    EXPECT_EQ(s.wait.waits, 2);
    EXPECT_GE(s.wait.finishedCalls, 1);
    EXPECT_EQ(s.f.downloads(), QStringList{"1:9999"});
    EXPECT_TRUE(s.f.eventLoadIds().isEmpty());
    EXPECT_EQ(s.f.committed(QStringLiteral("SELECT count(*) FROM ImportLedger")).value(0).value(0).toInt(), 0);
    EXPECT_TRUE(QFile::exists(s.file));
    EXPECT_TRUE(s.f.boxes().isEmpty()) << "no summary for a file not stored";
}

TEST(ImportWait, aDatabaseBusyFromTheStartIsWaitedForBeforeAnyFileIsRead)
{
    Waiting s;
    ASSERT_TRUE(s.other.begin());
    int startedDuringWait = 0;
    class Count : public ImportObserver {
    public:
        int started = 0;
        void fileStarted(const QString &) override { ++started; }
    } counted;
    s.wait.onWait = [&](int n) {
        startedDuringWait += counted.started;
        if (n == 2)
            s.other.exec(QStringLiteral("ROLLBACK"));
        return true;
    };

    EXPECT_TRUE(s.cmd.run({s.file}, &counted));

    EXPECT_EQ(startedDuringWait, 0);
    EXPECT_EQ(s.wait.waits, 2);
    EXPECT_EQ(s.f.downloads(), QStringList{"1:0457"});
}

} // namespace

} // namespace dv
