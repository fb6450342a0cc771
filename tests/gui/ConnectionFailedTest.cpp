// A database the program cannot use says so when the window first shows, with
// the reason, and the window is set up all the same.
#include "gui/MainFormTestFixture.h"

#include "gui/DatabaseViewer.h"

#include <QLabel>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace dv {

using namespace apptest;

namespace {

QString dbPath() { return productFolder() + QStringLiteral("/ExLoggerDB.mdb"); }

void replaceDatabase(const QByteArray &bytes)
{
    // Removing the file first makes the written bytes the whole new file.
    QFile::remove(dbPath());
    dvtest::writeFile(dbPath(), bytes);
}

struct Case {
    const char *name;
    std::function<void(Start &)> prepare;
    QString cause; // a part of the line under the warning
};

// Shows the window and takes the last Warning prompt. Its text must have two lines: a fixed
// heading, and a reason that contains cause and ends with the menu path for loading a database
// file.
void expectWarningWithCause(Start &s, const QString &cause)
{
    s.show();
    const dv::Prompt *warning = nullptr;
    for (const dv::Prompt &p : s.prompter.shown())
        if (p.kind == dv::MsgKind::Warning)
            warning = &p;
    ASSERT_NE(warning, nullptr) << s.prompter.texts().join(QStringLiteral(" | ")).toStdString();
    const QStringList lines = warning->text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << warning->text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Connection to DataBase Failed"));
    EXPECT_TRUE(lines[1].contains(cause)) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("DataBase \u2192 Load Database File."))) << lines[1].toStdString();

    // The rest of the show handler ran.
    TMainFrm &w = *s.window;
    // The window is still set up while the database stays unconnected.
    EXPECT_FALSE(s.db->connected());
    EXPECT_EQ(w.Title2->text(), QStringLiteral("Videdorov Izarir"));
    EXPECT_TRUE(w.statusPanel(2)->text().startsWith(QLatin1Char('V')));
    EXPECT_EQ(w.Viewer->NumEvents->text(), QStringLiteral("0"));
    // The window height is the screen's available height minus 5.
    EXPECT_EQ(w.frameGeometry().height(), w.screen()->availableGeometry().height() - 5);
    EXPECT_EQ(w.PageCtrl->currentWidget(), w.DBViewerSHT);
}

TEST(ConnectionFailed, EveryUnusableDatabaseIsReportedWithItsCause)
{
    const QList<Case> cases = {
        {"text file", [](Start &) { replaceDatabase("DownLoad;CraneID\n1;X\n"); }, QStringLiteral("is not a database.")},
        {"Jet file",
         [](Start &) { replaceDatabase(QByteArray(4, '\0') + "Standard Jet DB" + QByteArray(200, '\0')); },
         QStringLiteral("Access (Jet) database")},
        {"truncated",
         [](Start &) {
             const QByteArray whole = dvtest::readFile(dbPath());
             // Keeping only the first half leaves a file that must be reported as damaged.
             replaceDatabase(whole.left(whole.size() / 2));
         },
         QStringLiteral("damaged")},
        {"column missing",
         [](Start &) { dvtest::sqlRows(dbPath(), {QStringLiteral("ALTER TABLE EventTable DROP COLUMN PeakSpeed")}); },
         QStringLiteral("The column PeakSpeed of the table EventTable is missing")},
        {"table missing",
         [](Start &) { dvtest::sqlRows(dbPath(), {QStringLiteral("DROP TABLE DownloadReqTable")}); },
         QStringLiteral("The table DownloadReqTable is missing")},
        {"setting of the wrong type",
         [](Start &s) {
             // Writes a DWORD where the database path setting is read, so reading the setting
             // fails on its type.
             s.registry->write(s.info->RegPath, QStringLiteral("DataBase Path"), dv::RegValue::ofDWord(7));
         },
         QStringLiteral("A database setting cannot be read: Invalid data type for 'DataBase Path'.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh program, with its own prepare step changing the files or
        // settings.
        Start s(Start::WithDatabase, Start::WithProductFolder, {}, {}, c.prepare);
        expectWarningWithCause(s, c.cause);
    }
}

TEST(ConnectionFailed, NoDatabaseAtAllIsReportedAsMissing)
{
    Start s(Start::NoDatabase);
    expectWarningWithCause(s, QStringLiteral("does not exist"));
}

TEST(ConnectionFailed, ASettingsFileThatCannotBeReadIsNamedNotTakenForAMissingDatabase)
{
    Start s(Start::WithDatabase, Start::WithProductFolder, {}, {}, [](Start &st) {
        // A folder where the settings file should be: unreadable whoever runs the program.
        const QString file = st.registry->fileFor(QString::fromLatin1(kSettingsKeyPath));
        QFile::remove(file);
        // A folder in place of the settings file cannot be read as a file.
        QDir().mkpath(file);
    });
    expectWarningWithCause(s, QStringLiteral("the settings file "));
    for (const QString &text : s.prompter.texts()) {
        // Neither message may blame a missing database or a file that is not a database.
        EXPECT_FALSE(text.contains(QStringLiteral("doesn't exist"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("not a database file"))) << text.toStdString();
    }
}

TEST(ConnectionFailed, ADatabaseLockedByAnotherProgramIsNamedSo)
{
    Start s;
    // The program's own connection is closed first, so that showing the window has to open the
    // file again.
    s.db->L3ADOConnection.close();
    // Another program holds the file's exclusive lock.
    const QString name = QStringLiteral("other-program");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        other.setDatabaseName(dbPath());
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        // The rollback journal is used instead of WAL because in WAL mode an exclusive transaction
        // does not stop other connections from reading.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
        q.finish();
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
        q.finish();
        // BEGIN EXCLUSIVE holds the file's exclusive lock until the rollback below.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        expectWarningWithCause(s, QStringLiteral("is locked by another program"));
        q.exec(QStringLiteral("ROLLBACK"));
        other.close();
    }
    // The connection and query objects have already gone out of scope, as removeDatabase requires.
    QSqlDatabase::removeDatabase(name);
}

} // namespace

} // namespace dv
