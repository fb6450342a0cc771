/*
 * Tests the page's Read Log File command: reading the ticked log files into the database in list
 * order, the busy state and progress shown while it runs, and what happens with no database,
 * nothing ticked, backups, errors during a read, file names that are not valid UTF-8, and a
 * database locked by another import. The fixture writes three log files of 3, 2 and 1 records into
 * the local folder, turns the backup and delete settings off and warnings on suppress, then enters
 * the page so the list is filled. Each test ticks files through the world and calls the button's
 * handler directly, so exceptions reach the test rather than a guarded slot.
 */
#include "gui/LogFileListPageWorld.h"

#include "core/Errors.h"
#include "support/FixtureLog.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace dv {

using pagetest::World;
using pagetest::local;

namespace {

class ReadLogFileButtonTest : public ::testing::Test {
protected:
    pagetest::CleanDocuments clean;
    World w;
    // The folder the page lists; the three log files are written here.
    QString folder = local() + QStringLiteral("/EXCAVATOR");

    void SetUp() override
    {
        // The backup folder must exist for backups to be written into it.
        QDir().mkpath(local() + QStringLiteral("/__backup"));
        // The second argument of `goodRecords` is the first load id: this file holds loads 1 to 3.
        dvtest::writeFile(folder + QStringLiteral("/EX0010457A01.exs"), fixture::goodRecords(3, 1));
        dvtest::writeFile(folder + QStringLiteral("/EX0020999A02.exs"), fixture::goodRecords(2, 10));
        dvtest::writeFile(folder + QStringLiteral("/EX0030111A03.exs"), fixture::goodRecords(1, 20));
        w.db.set(ivBACKUPONREADLOGFILE, false);
        w.db.set(ivDELETEONREADLOGFILE, false);
        w.db.set(ivSUPPRESSWARNINGS, true);
        // Entering the page lists the three files, so ticking by name works in each test.
        w.page.enterPage();
    }
};

TEST_F(ReadLogFileButtonTest, TickedFilesAreReadInListOrderWhileTheCommandIsBusy)
{
    QPushButton *btn = w.page.LogFileGB->ReadLogFileBTN;
    QStringList busy;
    // Records the button text, its enabled state and whether the list is enabled each time the
    // event count changes during the read.
    QObject::connect(&w.page, &LogFileListPage::numEventsChanged, [&](const QString &) {
        busy << btn->text() + (btn->isEnabled() ? QStringLiteral(" enabled") : QStringLiteral(" disabled")) +
                    (w.page.CheckFileListBox->isEnabled() ? QStringLiteral(" list") : QString());
    });
    // Ticked in reverse to show that reading follows the list, not the ticks.
    w.tick({QStringLiteral("EX0030111A03.exs"), QStringLiteral("EX0010457A01.exs")});
    const quint16 before = w.db.state.DwnldRecrd;

    w.page.ReadLogFileBTNClick();

    // List order, not the order of ticking.
    EXPECT_EQ(w.db.downloads(), (QStringList{QStringLiteral("1:0457"), QStringLiteral("2:0111")}));
    EXPECT_EQ(w.db.eventLoadIds().size(), 4);
    ASSERT_FALSE(busy.isEmpty());
    // While reading, the button reads "Loading     Wait!!" and is disabled, and the missing "
    // list" suffix shows the file list is disabled too.
    EXPECT_EQ(busy.last(), QStringLiteral("Loading     Wait!! disabled"));
    // 3 + 1 records were read, so the final count is the starting count plus 4.
    EXPECT_EQ(w.numEvents.last()[0].toString(), QString::number(before + 4)) << "the final count is exact";
    EXPECT_EQ(btn->text(), QStringLiteral("Read Log File"));
    EXPECT_TRUE(btn->isEnabled());
    EXPECT_TRUE(w.page.CheckFileListBox->isEnabled());
    EXPECT_TRUE(w.page.LogFileGB->ReadingFileLBL->isHidden());
    // Keeps the name of the last file read even after the label is hidden.
    EXPECT_EQ(w.page.LogFileGB->readingFileData(), QStringLiteral("EX0030111A03.exs"));
    EXPECT_TRUE(w.ticked().isEmpty()) << "the list was re-read";
    EXPECT_EQ(w.names().size(), 3) << "both settings off: the files stay";
    // Local files: back to the viewer, tab hidden.
    EXPECT_EQ(w.viewer.count(), 1);
    EXPECT_EQ(w.tabShown(), 0);
}

TEST_F(ReadLogFileButtonTest, ProgressShowsFileKOfNAndTheRecordsReadWhileReading)
{
    // One snapshot of the progress label and bar, taken at each count change.
    struct Seen {
        QString label;
        int value, maximum;
        bool shown;
    };
    QList<Seen> seen;
    // The last count of a read comes before the page goes back to idle.
    QObject::connect(&w.page, &LogFileListPage::numEventsChanged, [&](const QString &) {
        seen.append({w.page.ReadProgressLBL->text(), w.page.ReadProgressBar->value(),
                     w.page.ReadProgressBar->maximum(), w.page.ReadProgressBar->isVisibleTo(&w.page)});
    });
    EXPECT_FALSE(w.page.ReadProgressBar->isVisibleTo(&w.page));
    w.tick({QStringLiteral("EX0010457A01.exs"), QStringLiteral("EX0020999A02.exs")});
    QStringList atBoxes; // what the page shows while each file's summary box is open
    // Records the page's progress label while each file's summary box is open.
    w.db.prompter.onAsk([&](const dv::Prompt &p) {
        atBoxes << p.text + QStringLiteral(" | ") + w.page.ReadProgressLBL->text();
    });

    w.page.ReadLogFileBTNClick();

    // The record count is cumulative: 3 after the first file, then 3 + 2 = 5 after the second.
    EXPECT_EQ(atBoxes, (QStringList{
                           QStringLiteral("3 Records were read into Database | File 1 of 2: EX0010457A01.exs    3 records read"),
                           QStringLiteral("2 Records were read into Database | File 2 of 2: EX0020999A02.exs    5 records read"),
                       }));

    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().label, QStringLiteral("File 2 of 2: EX0020999A02.exs    5 records read"));
    EXPECT_EQ(seen.last().value, 5);
    // The bar's maximum is the total record count of the ticked files, 3 + 2 = 5.
    EXPECT_EQ(seen.last().maximum, 5);
    EXPECT_TRUE(seen.last().shown);
    EXPECT_FALSE(w.page.ReadProgressBar->isVisibleTo(&w.page)) << "hidden again when idle";
    EXPECT_FALSE(w.page.ReadProgressLBL->isVisibleTo(&w.page));
}

TEST_F(ReadLogFileButtonTest, WithoutADatabaseTheReadSaysWhyAndLeavesTheFiles)
{
    // Closes the open connection and turns the database file into plain text, so the next connect
    // fails.
    w.db.db.L3ADOConnection.close();
    dvtest::writeFile(w.db.path, "not a database");
    w.db.info.SetVariable(ivDATABASEPATH, QFileInfo(w.db.path).absolutePath());
    w.db.info.SetVariable(ivDATABASENAME, QFileInfo(w.db.path).fileName());
    w.tick({QStringLiteral("EX0010457A01.exs")});
    w.db.prompter.clear();

    // The handler must report the failure itself, not throw.
    EXPECT_NO_THROW(w.page.ReadLogFileBTNClick());

    ASSERT_EQ(w.db.prompter.shown().size(), 1);
    const dv::Prompt &p = w.db.prompter.shown().first();
    EXPECT_EQ(p.kind, dv::MsgKind::Warning);
    EXPECT_TRUE(p.text.startsWith(QStringLiteral("Connection to DataBase Failed\n"))) << p.text.toStdString();
    EXPECT_TRUE(p.text.contains(QStringLiteral("is not a database."))) << p.text.toStdString();
    // Nothing was read, so all three files stay, and the page is back to idle.
    EXPECT_EQ(w.names().size(), 3);
    EXPECT_TRUE(w.page.LogFileGB->ReadLogFileBTN->isEnabled());
    EXPECT_FALSE(w.page.ReadProgressBar->isVisibleTo(&w.page));
}

TEST_F(ReadLogFileButtonTest, NothingTickedReturnsToIdleAndWithAStickTheTabStays)
{
    w.page.startDetector();
    // A plugged stick keeps the tab shown after an empty read.
    w.volumes.plug(QStringLiteral("/media/stick"));
    w.page.ReadLogFileBTNClick();
    EXPECT_TRUE(w.db.downloads().isEmpty());
    EXPECT_TRUE(w.db.prompter.shown().isEmpty());
    EXPECT_EQ(w.page.LogFileGB->ReadLogFileBTN->text(), QStringLiteral("Read Log File"));
    // With nothing ticked the viewer is not called.
    EXPECT_EQ(w.viewer.count(), 0);
    EXPECT_EQ(w.tabShown(), 1);
}

TEST_F(ReadLogFileButtonTest, ACleanFileIsBackedUpWhenTheBoxSaysSo)
{
    // Turns backup on through the check box, as a user would.
    w.page.LogFileGB->BackupOnReadCB->click();
    w.tick({QStringLiteral("EX0020999A02.exs")});
    w.page.ReadLogFileBTNClick();
    EXPECT_TRUE(QFileInfo::exists(local() + QStringLiteral("/__backup/EX0020999A02.E~S")));
    // A backed up file leaves the folder, so it drops out of the list although delete-on-read is
    // off.
    EXPECT_EQ(w.names(), (QStringList{QStringLiteral("EX0010457A01.exs"), QStringLiteral("EX0030111A03.exs")}));
}

TEST_F(ReadLogFileButtonTest, AnErrorEndsTheCommandButLeavesTheBusyStateAndReachesTheHook)
{
    w.tick({QStringLiteral("EX0010457A01.exs"), QStringLiteral("EX0020999A02.exs"),
            QStringLiteral("EX0030111A03.exs")});
    // The file still shows as ticked, but opening it fails with an I/O error.
    QFile::remove(folder + QStringLiteral("/EX0020999A02.exs")); // gone after ticking
    EXPECT_THROW(w.page.ReadLogFileBTNClick(), dv::EInOutError);
    // The read stops at the missing file: the first one is stored, the third is never opened.
    EXPECT_EQ(w.db.downloads(), QStringList{QStringLiteral("1:0457")}) << "files after it are not read";
    EXPECT_EQ(w.page.LogFileGB->ReadLogFileBTN->text(), QStringLiteral("Read Log File"));
    EXPECT_TRUE(w.page.LogFileGB->ReadLogFileBTN->isEnabled());
    EXPECT_TRUE(w.page.CheckFileListBox->isEnabled());
    // The missing file has gone from the list; the two others remain.
    EXPECT_EQ(w.names().size(), 2);
}

TEST_F(ReadLogFileButtonTest, AFileNamedInLatin1IsListedReadAndBackedUp)
{
    // A name built from raw bytes, including one byte that is not valid UTF-8, so it must be
    // handled as bytes and not as decoded text.
    const QByteArray raw = QFile::encodeName(folder) + "/EX004\xe9" "0222A04.exs";
    const QByteArray backup = QFile::encodeName(local()) + "/__backup/EX004\xe9" "0222A04.E~S";
    const QByteArray bytes = fixture::goodRecords(2, 30);
    {
        std::FILE *out = std::fopen(raw.constData(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
        std::fclose(out);
    }
    w.page.LogFileGB->BackupOnReadCB->click();
    w.page.enterPage();
    // The list shows the undecodable byte as the replacement character.
    const QString shown = QStringLiteral("EX004\ufffd0222A04.exs");
    ASSERT_TRUE(w.names().contains(shown)) << w.names().join(u' ').toStdString();
    w.tick({shown});

    w.page.ReadLogFileBTNClick();

    // The download is recorded with the replacement character taken from the name.
    EXPECT_EQ(w.db.downloads(), QStringList{QStringLiteral("1:\ufffd022")});
    EXPECT_EQ(w.db.eventLoadIds(1), (QStringList{QStringLiteral("30"), QStringLiteral("31")}));
    struct stat st {};
    // Checked by raw bytes: the original is gone and the backup exists under the byte-exact name.
    EXPECT_NE(::stat(raw.constData(), &st), 0);
    EXPECT_EQ(::stat(backup.constData(), &st), 0);
    EXPECT_FALSE(w.names().contains(shown));
    ::unlink(backup.constData());
}

TEST_F(ReadLogFileButtonTest, AFileNamedInLatin1CanBeDeletedFromTheList)
{
    const QByteArray raw = QFile::encodeName(folder) + "/EX005\xe9" "0333A05.exs";
    std::FILE *out = std::fopen(raw.constData(), "wb");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    w.page.enterPage();
    const QString shown = QStringLiteral("EX005\ufffd0333A05.exs");
    w.tick({shown});
    // Answers Yes to the delete question in advance.
    w.db.prompter.answerNext(dv::mbYes);

    w.page.DeleteSelectedFile1Click();

    // The question names the file as the list shows it.
    EXPECT_EQ(w.db.prompter.texts(), QStringList{QStringLiteral("Delete :- ") + shown + QStringLiteral("\n\rAre you sure?")});
    struct stat st {};
    // The file is deleted by its raw name, even though the list only has the decoded text.
    EXPECT_NE(::stat(raw.constData(), &st), 0);
    EXPECT_FALSE(w.names().contains(shown));
}

// Another program holding the database for its own import, and what the
// page's wait window showed while the test looked at it.
class BusyDatabase {
public:
    // A separate SQLite connection under a unique name, so it locks the file independently of the
    // page's own connection.
    explicit BusyDatabase(const QString &path) : name_(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
    }
    // Removing the connection by name in the destructor is why copying is deleted: two copies
    // would remove the same name.
    ~BusyDatabase() { QSqlDatabase::removeDatabase(name_); }
    BusyDatabase(const BusyDatabase &) = delete;
    BusyDatabase &operator=(const BusyDatabase &) = delete;
    bool exec(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(name_));
        return q.exec(sql);
    }

private:
    QString name_;
};

// Looks for the page's wait window every few milliseconds while the import
// runs and hands it to `act` once it is shown.
void whenWaiting(QWidget &page, QTimer &poll, const std::function<void(QProgressDialog &)> &act)
{
    // Polls every 20 ms while the page waits in its own event loop.
    poll.setInterval(20);
    // The callback takes `act` by value because the reference parameter ends when `whenWaiting`
    // returns.
    QObject::connect(&poll, &QTimer::timeout, [&page, &poll, act] {
        for (QProgressDialog *d : page.findChildren<QProgressDialog *>())
            if (d->isVisible()) {
                // Stops polling before calling `act`, so `act` runs only once.
                poll.stop();
                act(*d);
                return;
            }
    });
    poll.start();
}

TEST_F(ReadLogFileButtonTest, ADatabaseBusyWithAnotherImportIsWaitedForWithCancel)
{
    BusyDatabase other(w.db.path);
    // BEGIN IMMEDIATE takes the write lock at once, so the page's import must wait.
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    // The other program's row is written first and becomes download 1.
    ASSERT_TRUE(other.exec(QStringLiteral("INSERT INTO DownloadReqTable (CraneID) VALUES ('9999')")));
    QString label, button;
    QTimer poll;
    whenWaiting(w.page, poll, [&](QProgressDialog &d) {
        label = d.labelText();
        for (QPushButton *b : d.findChildren<QPushButton *>())
            button = b->text();
        // Committing releases the lock, letting the page's own import go ahead.
        other.exec(QStringLiteral("COMMIT"));
    });
    w.tick({QStringLiteral("EX0010457A01.exs")});

    w.page.ReadLogFileBTNClick();

    EXPECT_EQ(label, QStringLiteral("Waiting for another import to finish\u2026"));
    EXPECT_EQ(button, QStringLiteral("Cancel"));
    // The other import's download comes first and the page's file becomes download 2, with its
    // three loads.
    EXPECT_EQ(w.db.downloads(), (QStringList{QStringLiteral("1:9999"), QStringLiteral("2:0457")}));
    EXPECT_EQ(w.db.eventLoadIds(2).size(), 3);
    for (QProgressDialog *d : w.page.findChildren<QProgressDialog *>())
        EXPECT_FALSE(d->isVisible()) << "the wait window goes once the turn came";
}

TEST_F(ReadLogFileButtonTest, ACancelledWaitStoresNothingAndLeavesTheFile)
{
    // Backup is turned on to show that a cancelled wait does not back the file up either.
    w.page.LogFileGB->BackupOnReadCB->click();
    BusyDatabase other(w.db.path);
    ASSERT_TRUE(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
    QTimer poll;
    whenWaiting(w.page, poll, [&](QProgressDialog &d) { d.cancel(); });
    w.tick({QStringLiteral("EX0020999A02.exs")});

    // Cancelling the wait aborts the command with EAbort.
    EXPECT_THROW(w.page.ReadLogFileBTNClick(), dv::EAbort);
    // The lock is released only after the command has given up.
    other.exec(QStringLiteral("ROLLBACK"));

    EXPECT_TRUE(w.db.downloads().isEmpty());
    EXPECT_TRUE(w.db.eventLoadIds().isEmpty());
    // The file stays in place and no backup copy was made.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/EX0020999A02.exs")));
    EXPECT_FALSE(QFileInfo::exists(local() + QStringLiteral("/__backup/EX0020999A02.E~S")));
    EXPECT_EQ(w.page.LogFileGB->ReadLogFileBTN->text(), QStringLiteral("Read Log File"));
    EXPECT_TRUE(w.page.LogFileGB->ReadLogFileBTN->isEnabled());
}

} // namespace

} // namespace dv
