/*
 * Tests the supervisor settings page over an open three-download database: the two-column grid of
 * settings, the password login that unlocks editing, Save writing each row back to the registry,
 * Reload, and picking another database through Browse or Load Database File. The fixture shows the
 * page, records each numEventsChanged text in counts, and replaces the file chooser so a test
 * decides which path a pick returns; login types a password the page accepts and presses the login
 * button.
 */
#include "gui/SettingsPage.h"

#include "core/Errors.h"
#include "gui/ViewerTestWorld.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace dv {

namespace {

class SettingsPageTest : public ::testing::Test {
protected:
    dvtest::World w;
    QString firstDb;
    std::unique_ptr<SettingsPage> page;
    QStringList counts; // every numEventsChanged
    // chooserCalls counts the picks; chooserFolder and chooserName keep the starting folder and
    // file name the page last offered the chooser.
    int chooserCalls = 0;
    QString chooserFolder, chooserName;

    void SetUp() override
    {
        firstDb = w.databaseAt(QStringLiteral("first.mdb"), dvtest::threeDownloads());
        w.openDatabase(firstDb);
        page = std::make_unique<SettingsPage>(w.info, w.db, w.prompter);
        page->resize(600, 400);
        page->show();
        // Connected after the page is shown, so counts records only what the tests' own actions
        // emit.
        QObject::connect(page.get(), &SettingsPage::numEventsChanged,
                         [this](const QString &text) { counts << text; });
    }
    void choose(const QString &path)
    {
        // The chooser returns path whatever it was offered; an empty path acts as a cancel, as the
        // browse test shows.
        page->setFileChooser([this, path](const QString &folder, const QString &name) {
            ++chooserCalls;
            chooserFolder = folder;
            chooserName = name;
            return path;
        });
    }
    QString grid(int row, int column) const
    {
        const QTableWidgetItem *item = page->RegisterStrGrid->item(row, column);
        return item ? item->text() : QString();
    }
    // Writes into the value column; the row must already have an item.
    void setGrid(int row, const QString &text) { page->RegisterStrGrid->item(row, 1)->setText(text); }
    // Reads straight from the registry store under the settings key, showing what Save wrote
    // rather than what the grid holds.
    std::optional<dv::RegValue> stored(const char *name)
    {
        return w.reg.read(QString::fromLatin1(kSettingsKeyPath), QString::fromLatin1(name));
    }
    void login()
    {
        page->enterPage();
        page->PasswordEDT->setText(QStringLiteral("pavok7"));
        // A failure here returns only from this helper; the calling test carries on.
        ASSERT_TRUE(page->SetPswrdBtn->isEnabled());
        page->SetPswrdBtn->click();
    }
    // Both read the settings object's stored path and name, not the open connection.
    QString storedPath() { return w.info.text(ivDATABASEPATH); }
    QString storedName() { return w.info.text(ivDATABASENAME); }
};

TEST_F(SettingsPageTest, GridShowsEverySettingAndHidesThePasswordUntilLogin)
{
    page->enterPage();
    const QStringList names{"Parameter",         "DataBase Path",     "DataBase Name",  "Supervisor Password",
                            "Log Errors",        "Suppress Warnings", "Delete On Read", "Backup On Read"};
    ASSERT_EQ(page->RegisterStrGrid->rowCount(), 8);
    ASSERT_EQ(page->RegisterStrGrid->columnCount(), 2);
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(grid(r, 0), names[r]);
    // While locked the password shows as six stars; the truth rows read False or True.
    const QStringList values{"Setting", QFileInfo(firstDb).absolutePath(), "first.mdb", "******",
                             "False",   "False",                            "False",     "True"};
    for (int r = 0; r < 8; ++r)
        EXPECT_EQ(grid(r, 1), values[r]) << "row " << r;
    EXPECT_EQ(page->RegisterStrGrid->columnWidth(0), 120);

    // Locked: grid and buttons are disabled.
    for (QWidget *wd : {static_cast<QWidget *>(page->RegisterStrGrid), static_cast<QWidget *>(page->ReloadBtn),
                        static_cast<QWidget *>(page->SaveBtn), static_cast<QWidget *>(page->BrowseBtn)})
        EXPECT_FALSE(wd->isEnabled());

    login();
    // Login sets level 2 and reveals the stored password in row 3.
    EXPECT_EQ(page->LoginLevel, 2);
    EXPECT_EQ(grid(3, 1), QStringLiteral("rutab"));
    EXPECT_TRUE(page->PasswordEDT->text().isEmpty());
    EXPECT_FALSE(page->SetPswrdBtn->isEnabled());
    for (QWidget *wd : {static_cast<QWidget *>(page->RegisterStrGrid), static_cast<QWidget *>(page->ReloadBtn),
                        static_cast<QWidget *>(page->SaveBtn), static_cast<QWidget *>(page->BrowseBtn)})
        EXPECT_TRUE(wd->isEnabled());
}

TEST_F(SettingsPageTest, OnlyThePasswordValueCanBeEdited)
{
    login();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 2; ++c) {
            const bool editable = r == 3 && c == 1;
            // The page's own edit check and each cell's editable flag must agree that only row 3's
            // value cell can be edited.
            EXPECT_EQ(page->RegisterStrGridCanEditCell(r, c), editable) << r << "," << c;
            EXPECT_EQ(bool(page->RegisterStrGrid->item(r, c)->flags() & Qt::ItemIsEditable), editable)
                << r << "," << c;
        }
}

TEST_F(SettingsPageTest, LoginIsEnabledOnlyByAnExactPassword)
{
    page->enterPage();
    struct Case { const char *typed; bool enabled; };
    // Matching is exact: a case change, an extra or missing character, a leading space or an empty
    // field all leave Login disabled.
    const Case cases[] = {
        {"pavok7", true}, {"pavok7x", false}, {"PAVOK7", false}, {"pavok", false},
        {"rutab", true},  {"Rutab", false},   {" rutab", false}, {"", false},
    };
    for (const Case &c : cases) {
        page->PasswordEDT->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(page->SetPswrdBtn->isEnabled(), c.enabled) << c.typed;
    }
    // The stored password is read as the field changes, not when the page opened.
    w.info.SetVariable(ivSUPERVISORPASSWORD, QStringLiteral("s3cret"));
    page->PasswordEDT->setText(QStringLiteral("rutab"));
    EXPECT_FALSE(page->SetPswrdBtn->isEnabled());
    page->PasswordEDT->setText(QStringLiteral("s3cret"));
    EXPECT_TRUE(page->SetPswrdBtn->isEnabled());
    // The fixed login word still works after the stored password changes.
    page->PasswordEDT->setText(QStringLiteral("pavok7"));
    EXPECT_TRUE(page->SetPswrdBtn->isEnabled());

    // Entering the page again empties the field and disables Login.
    page->enterPage();
    EXPECT_TRUE(page->PasswordEDT->text().isEmpty());
    EXPECT_FALSE(page->SetPswrdBtn->isEnabled());
    EXPECT_EQ(page->PasswordEDT->echoMode(), QLineEdit::Password);
}

TEST_F(SettingsPageTest, DebugSheetEndsSupervisorAccessOnlyWithTextInThePasswordField)
{
    login();
    // With the field empty, leaving for the debug sheet keeps the login; with any text in it, the
    // level drops to 0 and the grid masks the password again.
    page->leftForDebugSheet();
    EXPECT_EQ(page->LoginLevel, 2);
    page->PasswordEDT->setText(QStringLiteral("x"));
    page->leftForDebugSheet();
    EXPECT_EQ(page->LoginLevel, 0);
    page->enterPage();
    EXPECT_EQ(grid(3, 1), QStringLiteral("******"));
    EXPECT_FALSE(page->SaveBtn->isEnabled());
}

TEST_F(SettingsPageTest, SaveWritesEveryRowBackWithBooleansAsNumbers)
{
    login();
    setGrid(3, QStringLiteral("newpass"));
    page->SaveBtn->click();
    // Text settings stay strings; the four truth rows are written as DWORD 0 or 1.
    EXPECT_EQ(stored("Supervisor Password"), dv::RegValue::ofString(QStringLiteral("newpass")));
    EXPECT_EQ(stored("DataBase Name"), dv::RegValue::ofString(QStringLiteral("first.mdb")));
    EXPECT_EQ(stored("Log Errors"), dv::RegValue::ofDWord(0));
    EXPECT_EQ(stored("Suppress Warnings"), dv::RegValue::ofDWord(0));
    EXPECT_EQ(stored("Delete On Read"), dv::RegValue::ofDWord(0));
    EXPECT_EQ(stored("Backup On Read"), dv::RegValue::ofDWord(1));
    // Save ends with a reload: the grid again, and the event count.
    EXPECT_EQ(counts, QStringList{QStringLiteral("5")});
    EXPECT_EQ(grid(3, 1), QStringLiteral("newpass"));
}

TEST_F(SettingsPageTest, SaveStopsAtARowThatIsNoTruthValue)
{
    login();
    setGrid(3, QStringLiteral("changed"));
    setGrid(4, QStringLiteral("true"));
    setGrid(5, QStringLiteral("maybe"));
    setGrid(6, QStringLiteral("True"));
    // Rows are written in order: row 3 and row 4, whose lowercase true is accepted, are stored,
    // row 5 throws, and row 6 after it is never written.
    EXPECT_THROW(page->SaveBtnClick(), dv::EConvertError);
    EXPECT_EQ(stored("Supervisor Password"), dv::RegValue::ofString(QStringLiteral("changed")));
    EXPECT_EQ(stored("Log Errors"), dv::RegValue::ofDWord(1));
    EXPECT_EQ(w.info.flag(ivDELETEONREADLOGFILE), false); // after the bad row: not written
    EXPECT_TRUE(counts.isEmpty());                         // and no reload
    // The grid keeps the rejected text, since no reload ran.
    EXPECT_EQ(grid(5, 1), QStringLiteral("maybe"));
}

TEST_F(SettingsPageTest, ReloadReopensTheTablesAndReportsTheEventCount)
{
    w.db.L3EventTbl.close();
    w.db.L3DownLoadTbl.close();
    // Reload reopens both closed tables and emits the count of the three-download database, five
    // events.
    page->Reload();
    EXPECT_TRUE(w.db.L3EventTbl.active());
    EXPECT_TRUE(w.db.L3DownLoadTbl.active());
    EXPECT_EQ(counts, QStringList{QStringLiteral("5")});
    EXPECT_EQ(grid(2, 1), QStringLiteral("first.mdb"));
}

TEST_F(SettingsPageTest, BrowseThenCancelChangesNothing)
{
    login();
    choose(QString());
    // An empty pick returns false and leaves the grid, the connection and the download table as
    // they were.
    EXPECT_FALSE(page->BrowseBtnClick());
    EXPECT_EQ(chooserCalls, 1);
    // The chooser is offered the folder and file name of the database now open.
    EXPECT_EQ(chooserFolder, QFileInfo(firstDb).absolutePath());
    EXPECT_EQ(chooserName, QStringLiteral("first.mdb"));
    EXPECT_EQ(grid(2, 1), QStringLiteral("first.mdb"));
    EXPECT_EQ(w.db.L3ADOConnection.path(), firstDb);
    EXPECT_TRUE(w.db.L3DownLoadTbl.active());

    page->LoadDatabaseFile1Click();
    EXPECT_EQ(storedPath(), QFileInfo(firstDb).absolutePath());
    EXPECT_EQ(storedName(), QStringLiteral("first.mdb"));
    EXPECT_TRUE(w.prompter.shown().isEmpty());
}

TEST_F(SettingsPageTest, BrowseShowsTheNewFileButStoresNothing)
{
    login();
    const QString other = w.databaseAt(QStringLiteral("other.mdb"));
    choose(other);
    EXPECT_TRUE(page->BrowseBtnClick());
    // The path row shows the folder in native separators with a trailing separator; a folder
    // /tmp/x would read /tmp/x/ on Unix.
    EXPECT_EQ(grid(1, 1), QDir::toNativeSeparators(w.dir) + QDir::separator());
    EXPECT_EQ(grid(2, 1), QStringLiteral("other.mdb"));
    // Browse switches the connection to the new file and leaves its tables closed, while the
    // stored name still names the first file.
    EXPECT_EQ(w.db.L3ADOConnection.path(), other);
    EXPECT_FALSE(w.db.L3DownLoadTbl.active()); // until something reopens them
    EXPECT_EQ(storedName(), QStringLiteral("first.mdb"));
}

TEST_F(SettingsPageTest, LoadDatabaseFileRecordsTheNewFileAndShowsItsCount)
{
    const QString sub = w.dir + QStringLiteral("/elsewhere");
    QDir().mkpath(sub);
    const QString other = dvtest::makeDatabase(
        sub + QStringLiteral("/other.mdb"),
        {QStringLiteral("INSERT INTO EventTable (DownLoad, DateTime) VALUES (1, '2024-01-01T00:00:00.000')")});
    choose(other);
    page->LoadDatabaseFile1Click();
    // Stored in the same form as Browse's path row: native separators and a trailing separator.
    EXPECT_EQ(storedPath(), QDir::toNativeSeparators(sub) + QDir::separator());
    EXPECT_EQ(storedName(), QStringLiteral("other.mdb"));
    // The new database holds one event, so the count reported is 1.
    EXPECT_EQ(counts, QStringList{QStringLiteral("1")});
    EXPECT_TRUE(w.db.L3EventTbl.active());
    EXPECT_TRUE(w.db.L3DownLoadTbl.active());

    // The folder as stored joins back to the same file, as the data module does it.
    EXPECT_TRUE(QFileInfo(storedPath() + QDir::separator() + storedName()).isFile());
}

TEST_F(SettingsPageTest, AFileThatIsNoUsableDatabaseIsReportedAndTheOldOneStaysOpen)
{
    const QString garbage = dvtest::writeFile(w.dir + QStringLiteral("/garbage.mdb"), QByteArray(4096, 'x'));
    const QString bare = w.dir + QStringLiteral("/bare.mdb");
    {
        // An engine file without the program's tables.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(bare);
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("CREATE TABLE Other (x)"));
        db.close();
    }
    // Removed only after the handle above has left scope, since Qt expects no handle to a
    // connection still in use when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));

    // Row index 1, whose DownLoad is 2, so the checks below show a failed load leaves the cursor
    // where it was.
    w.db.L3DownLoadTbl.moveTo(1);
    // Each with a word of what went wrong that the engine gives.
    const std::pair<QString, QString> cases[] = {{garbage, QStringLiteral("garbage.mdb")},
                                                 {bare, QStringLiteral("EventTable")}};
    // Each bad file yields exactly one error message naming the file or the missing table, while
    // the stored settings, connection, open tables, cursor and event count stay unchanged.
    for (const auto &[bad, said] : cases) {
        SCOPED_TRACE(bad.toStdString());
        w.prompter.clear();
        counts.clear();
        choose(bad);
        page->LoadDatabaseFile1Click();
        ASSERT_EQ(w.prompter.shown().size(), 1);
        EXPECT_EQ(w.prompter.shown()[0].kind, dv::MsgKind::Error);
        EXPECT_TRUE(w.prompter.shown()[0].text.contains(said)) << w.prompter.shown()[0].text.toStdString();
        EXPECT_EQ(storedPath(), QFileInfo(firstDb).absolutePath());
        EXPECT_EQ(storedName(), QStringLiteral("first.mdb"));
        EXPECT_EQ(w.db.L3ADOConnection.path(), firstDb);
        EXPECT_TRUE(w.db.L3EventTbl.active());
        EXPECT_TRUE(w.db.L3DownLoadTbl.active());
        EXPECT_EQ(w.db.L3DownLoadTbl.field(QStringLiteral("DownLoad")).toInt(), 2);
        EXPECT_EQ(w.db.EventCount(), 5);
    }
}

} // namespace

} // namespace dv
