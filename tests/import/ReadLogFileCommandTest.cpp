/*
 * Runs ReadLogFileCommand end to end against a fixture database, under each engine bothEngines
 * supplies. Tests write log files into a temporary EXCAVATOR folder, run the command on a list of
 * paths, then check the download rows, the stored LoadIDs, the boxes the fake prompter recorded
 * and what became of each file. The backup folder under documents is shared by all tests, so each
 * one resets it first. A backup there carries the file's name with its extension turned into E~S.
 * A damaged file, or one whose reading stops with a conversion error, is left in place, and a
 * failed backup or deletion is shown in an error box after the summary box.
 */
#include "support/FixtureDb.h"
#include "support/FixtureLog.h"

#include "core/Errors.h"
#include "import/ReadLogFile.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace dv {

using fixture::Rec;

namespace {

QString backupFolder() { return dvtest::documents() + QStringLiteral("/VidedorovIzarir/__backup"); }

// A fresh backup folder (the main window makes it at start-up), or none.
void resetBackupFolder(bool present)
{
    // removeRecursively returns without error when the folder is missing, so passing false leaves
    // no backup folder at all, which the failed-backup test needs.
    QDir(backupFolder()).removeRecursively();
    if (present)
        QDir().mkpath(backupFolder());
}

// Members are initialised in declaration order, so f exists before folder reads its directory path
// and before cmd is built from its database, info, prompter and state.
struct Command {
    fixture::Db f;
    explicit Command(dvtest::Engine engine) : f(engine) {}
    QString folder = f.dir.path() + QStringLiteral("/EXCAVATOR");
    ReadLogFileCommand cmd{f.db, f.info, f.prompter, f.state};

    QString write(const QString &name, const QByteArray &bytes) { return dvtest::writeFile(folder + u'/' + name, bytes); }
    bool run(const QStringList &paths) { return cmd.run(paths); }
};

class ReadLogFileCommandOn : public dvtest::EngineTest {};

TEST_P(ReadLogFileCommandOn, serialNumberIsCharacters6To9OfTheName)
{
    resetBackupFolder(true);
    Command c(engine());
    c.f.set(ivBACKUPONREADLOGFILE, false);
    // A short name after a long one gets only what it has itself.
    const QStringList names{"EXLOG0457_240314.exs", "ABCDE9876", "XYZ12.exs", "EX.exs", "a", "LONGNAME1234567890.exs"};
    QStringList paths;
    std::uint16_t load = 1;
    for (const QString &n : names)
        paths << c.write(n, fixture::goodRecords(1, load++)); // each file its own bytes
    EXPECT_TRUE(c.run(paths));
    QStringList serials;
    for (const QString &d : c.f.downloads())
        serials << d.section(u':', 1);
    // Serials are characters 6 to 9 counted from 1, cut where the name ends. For example,
    // "XYZ12.exs" gives ".exs", the six-character "EX.exs" gives only "s", and "a" gives an empty
    // serial.
    EXPECT_EQ(serials, (QStringList{"0457", "9876", ".exs", "s", "", "AME1"}));
    // The state keeps the last file's name cut to its first 15 characters.
    EXPECT_EQ(c.f.state.FileName.FileNameStr, QStringLiteral("LONGNAME1234567"));
}

TEST_P(ReadLogFileCommandOn, eachFileIsOneDownloadInTheOrderGiven)
{
    resetBackupFolder(true);
    Command c(engine());
    c.f.set(ivBACKUPONREADLOGFILE, false);
    const QString a = c.write(QStringLiteral("EXLOG0457_1.exs"), fixture::goodRecords(2, 10));
    const QString b = c.write(QStringLiteral("EXLOG0999_2.exs"), fixture::goodRecords(3, 20));
    EXPECT_TRUE(c.run({a, b}));
    // downloads() lists rows as id:serial, numbered in the order the paths were given.
    EXPECT_EQ(c.f.downloads(), (QStringList{"1:0457", "2:0999"}));
    EXPECT_EQ(c.f.eventLoadIds(1), (QStringList{"10", "11"}));
    EXPECT_EQ(c.f.eventLoadIds(2), (QStringList{"20", "21", "22"}));
    EXPECT_EQ(c.f.boxes(), (QStringList{"P:2 Records were read into Database", "P:3 Records were read into Database"}));
    // DwnldRecrd totals the records of both files: 2 + 3.
    EXPECT_EQ(c.f.state.DwnldRecrd, 5);

    // Both settings off: the files stay, and reading one again, when the
    // operator says so, adds a second download with the same events.
    ASSERT_TRUE(QFile::exists(a));
    c.f.prompter.answerNext(dv::mbYes);
    EXPECT_TRUE(c.run({a}));
    EXPECT_EQ(c.f.eventLoadIds(3), (QStringList{"10", "11"}));
}

TEST_P(ReadLogFileCommandOn, cleanFileIsBackedUpOrDeletedAsTheSettingsSay)
{
    struct Case {
        const char *name;
        bool backup, del, keep;
        bool sourceStays, backupMade;
    };
    // Columns are the backup setting, the delete setting and keepFiles, then whether the source
    // remains and whether a backup exists. With both settings on, the file is moved to the backup
    // folder rather than deleted; keepFiles leaves it in place with no backup.
    const Case cases[] = {
        {"backup on, delete off", true, false, false, false, true},
        {"backup off, delete on", false, true, false, false, false},
        {"both off", false, false, false, true, false},
        {"both on: backed up, not deleted", true, true, false, false, true},
        {"keep files overrides the settings", true, true, true, true, false},
    };
    for (const Case &k : cases) {
        resetBackupFolder(true);
        Command c(engine());
        c.f.set(ivBACKUPONREADLOGFILE, k.backup);
        c.f.set(ivDELETEONREADLOGFILE, k.del);
        c.cmd.setKeepFiles(k.keep);
        const QByteArray bytes = fixture::goodRecords(2);
        const QString path = c.write(QStringLiteral("A.exs"), bytes);
        EXPECT_TRUE(c.run({path})) << k.name;
        EXPECT_EQ(QFile::exists(path), k.sourceStays) << k.name;
        // A backup is a move into the backup folder, so no renamed copy may remain beside the
        // source.
        EXPECT_FALSE(QFile::exists(c.folder + QStringLiteral("/A.E~S"))) << k.name;
        const QString backup = backupFolder() + QStringLiteral("/A.E~S");
        EXPECT_EQ(QFile::exists(backup), k.backupMade) << k.name;
        if (k.backupMade) {
            QFile moved(backup);
            ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
            EXPECT_EQ(moved.readAll(), bytes) << k.name;
        }
        EXPECT_EQ(c.f.boxes(), QStringList{"P:2 Records were read into Database"}) << k.name;
    }
}

TEST_P(ReadLogFileCommandOn, fileWithABadTerminatorStaysAsItWas)
{
    resetBackupFolder(true);
    Command c(engine());
    c.f.set(ivDELETEONREADLOGFILE, true);
    // One good record, one with terminator 0, twelve zero bytes, then another good record. Reading
    // resumes 12 bytes past the damaged record, so LoadIDs 1 and 3 are stored. run still returns
    // false, and the file is neither deleted nor backed up, even with deletion on.
    const QByteArray bytes = fixture::goodRecords(1, 1) + Rec{}.term(0).bytes() + QByteArray(12, '\0')
        + fixture::goodRecords(1, 3);
    const QString path = c.write(QStringLiteral("EXLOG0457_1.exs"), bytes);
    EXPECT_FALSE(c.run({path}));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(QDir(backupFolder()).isEmpty());
    EXPECT_EQ(c.f.downloads(), QStringList{"1:0457"});
    EXPECT_EQ(c.f.eventLoadIds(1), (QStringList{"1", "3"}));
}

TEST_P(ReadLogFileCommandOn, failedBackupLeavesTheFileUnderItsOwnNameAndSaysWhy)
{
    const QByteArray bytes = fixture::goodRecords(1);
    {
        // With no backup folder, run fails and the file keeps its name. The second box names the
        // source, the intended backup path and the missing folder.
        resetBackupFolder(false);
        Command c(engine());
        const QString path = c.write(QStringLiteral("A.exs"), bytes);
        EXPECT_FALSE(c.run({path}));
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_FALSE(QFile::exists(c.folder + QStringLiteral("/A.E~S")));
        // The first box is the summary of records read, and the error box follows it.
        ASSERT_EQ(c.f.prompter.shown().size(), 2);
        const dv::Prompt &box = c.f.prompter.shown().at(1);
        EXPECT_EQ(box.kind, dv::MsgKind::Error);
        EXPECT_EQ(box.text, QStringLiteral("Could not back up ") + path + QStringLiteral(" to ") + backupFolder()
                                + QStringLiteral("/A.E~S: the backup folder ") + backupFolder()
                                + QStringLiteral(" does not exist"));
    }
    {
        // A backup of the same name already there: neither file changes.
        resetBackupFolder(true);
        dvtest::writeFile(backupFolder() + QStringLiteral("/A.E~S"), "older");
        Command c(engine());
        const QString path = c.write(QStringLiteral("A.exs"), bytes);
        EXPECT_FALSE(c.run({path}));
        QFile src(path), old(backupFolder() + QStringLiteral("/A.E~S"));
        ASSERT_TRUE(src.open(QIODevice::ReadOnly));
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(src.readAll(), bytes);
        EXPECT_EQ(old.readAll(), QByteArray("older"));
        ASSERT_EQ(c.f.prompter.shown().size(), 2);
        EXPECT_TRUE(c.f.prompter.shown().at(1).text.startsWith(QStringLiteral("Could not back up ") + path));
        EXPECT_EQ(c.f.prompter.shown().at(1).kind, dv::MsgKind::Error);
    }
}

// The stick pulled out while its file is read: the file is gone when the
// command wants to move or delete it.
class PullStick : public ImportObserver {
public:
    explicit PullStick(QString path) : path_(std::move(path)) {}
    // Removing the file on a stored record means it is gone by the time the command moves or
    // deletes it.
    void recordStored(quint16) override { QFile::remove(path_); }

private:
    QString path_;
};

TEST_P(ReadLogFileCommandOn, failedDeletionOrMoveIsToldInAnErrorBox)
{
    // Backup on with delete off, then delete on with backup off, so each file operation meets a
    // vanished file. Either way run returns false and the backup folder stays empty.
    for (const bool backup : {false, true}) {
        resetBackupFolder(true);
        Command c(engine());
        c.f.set(ivBACKUPONREADLOGFILE, backup);
        c.f.set(ivDELETEONREADLOGFILE, !backup);
        const QString path = c.write(QStringLiteral("A.exs"), fixture::goodRecords(1));
        PullStick pull(path);
        EXPECT_FALSE(c.cmd.run({path}, &pull)) << backup;
        ASSERT_EQ(c.f.prompter.shown().size(), 2) << backup;
        const dv::Prompt &box = c.f.prompter.shown().at(1);
        EXPECT_EQ(box.kind, dv::MsgKind::Error);
        const QString lead = backup ? QStringLiteral("Could not back up ") + path + QStringLiteral(" to ")
                                    : QStringLiteral("Could not delete ") + path + QStringLiteral(": ");
        EXPECT_TRUE(box.text.startsWith(lead)) << box.text.toStdString();
        EXPECT_TRUE(QDir(backupFolder()).isEmpty());
    }
}

TEST_P(ReadLogFileCommandOn, anErrorEndsTheCommandAtThatFile)
{
    resetBackupFolder(true);
    Command c(engine());
    const QString a = c.write(QStringLiteral("EXLOG0001_1.exs"), fixture::goodRecords(2, 10));
    // The middle file's second record has hour 24, so its reading stops there with EConvertError
    // after storing LoadID 20, and the third file is never opened.
    const QString b = c.write(QStringLiteral("EXLOG0002_1.exs"),
                              fixture::goodRecords(1, 20) + Rec{}.load(21, 0).at(24, 0, 0).bytes()
                                  + fixture::goodRecords(1, 22));
    const QString d = c.write(QStringLiteral("EXLOG0003_1.exs"), fixture::goodRecords(1, 30));
    // The error escapes run and also leaves a "Reading of" box. Under the fixture's settings, the
    // first file was already backed up before the second was read.
    EXPECT_THROW(c.run({a, b, d}), dv::EConvertError);
    ASSERT_EQ(c.f.prompter.shown().size(), 2); // the first file's summary, then the stop
    EXPECT_TRUE(c.f.prompter.shown()[1].text.startsWith(QStringLiteral("Reading of ")));
    EXPECT_TRUE(QFile::exists(backupFolder() + QStringLiteral("/EXLOG0001_1.E~S"))); // handled before
    EXPECT_TRUE(QFile::exists(b));                                                   // not clean
    EXPECT_TRUE(QFile::exists(d));                                                   // never read
    EXPECT_EQ(c.f.downloads(), (QStringList{"1:0001", "2:0002"}));
    EXPECT_EQ(c.f.eventLoadIds(2), QStringList{"20"});

    // A file that cannot be read ends the command too, before its download row.
    const QString missing = c.folder + QStringLiteral("/EXLOG0004_1.exs");
    // A missing file raises EInOutError naming its path before any download row is made, so the
    // row count stays at two and d is not read.
    try {
        c.run({missing, d});
        ADD_FAILURE() << "a missing file must end the command";
    } catch (const dv::EInOutError &e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
    EXPECT_EQ(c.f.downloads().size(), 2);
}

TEST_P(ReadLogFileCommandOn, aFileEndedByAnInvalidDateOrTimeIsToldInAnErrorBox)
{
    // The day sits in the low five bits, the month from bit 5 and the year bits from bit 9. So
    // this stamp is 31 April with year bits 13, which the box shows as 2013-04-31.
    const std::uint16_t april31 = std::uint16_t(31 | 4 << 5 | 13 << 9);
    const struct {
        const char *name;
        Rec bad;
        QString what;
    } cases[] = {
        {"date", Rec{}.load(99, 0).on(april31).at(10, 0, 0), QStringLiteral("its date 2013-04-31 does not exist")},
        {"time", Rec{}.load(99, 0).at(24, 5, 0), QStringLiteral("its time 24:05:00 is not a time of day")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetBackupFolder(true);
        Command cmd(engine());
        // Numbered from 0, as the other boxes of the import number records.
        const QString file = cmd.write(QStringLiteral("EXLOG0005_1.exs"),
                                       fixture::goodRecords(3, 10) + c.bad.bytes() + fixture::goodRecords(2, 40));
        EXPECT_THROW(cmd.run({file}), dv::EConvertError);
        const QList<dv::Prompt> shown = cmd.f.prompter.shown();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.last().kind, dv::MsgKind::Error);
        EXPECT_EQ(shown.last().text,
                  QStringLiteral("Reading of ") + QDir::toNativeSeparators(file) + QStringLiteral(" stopped at Record 3: ")
                      + c.what
                      + QStringLiteral(".\n3 records were stored in the Database; the file was left in place."));
        EXPECT_EQ(cmd.f.eventLoadIds(1).size(), 3);
        EXPECT_TRUE(QFile::exists(file));
    }
}

// Every TEST_P above runs once per engine bothEngines gives, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, ReadLogFileCommandOn, dvtest::bothEngines(), dvtest::engineName);

} // namespace

} // namespace dv
