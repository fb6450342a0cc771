/*
 * Tests DatabaseSearch, which looks for the database named in the settings at the settings path
 * and otherwise in the Documents folder and the program folder, and reports the Outcome. A file
 * found elsewhere brings a confirmation, and only OK records its folder. Finding nothing offers to
 * create an empty database under Documents. Several tests then run TdmDataBase::DataModuleCreate
 * to check it opens the recorded file or reports the settings path missing. s.prompter records
 * each box shown and answers with the button given to answerNext.
 */
#include "db/DatabaseSearch.h"
#include "db/L3Data.h"
#include "support/DbFixture.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace dv {

namespace {

using dv::DatabaseSearch;

// Settings point at <root>/settings; Documents and the program folder are
// under the same temporary root.
class Search : public ::testing::Test {
protected:
    dbtest::Settings s;
    QTemporaryDir root;
    QString sep = QDir::separator();
    QString docs, docsFolder, app, settingsFolder;
    const QString name = QStringLiteral("ExLoggerDB.mdb");

    void SetUp() override
    {
        docs = root.path() + QStringLiteral("/Documents");
        // docsFolder and app end in a separator so name can be appended directly. settingsFolder
        // has none, and that is how the setting is stored.
        docsFolder = docs + sep + QStringLiteral("VidedorovIzarir") + sep;
        app = root.path() + QStringLiteral("/app/");
        settingsFolder = root.path() + QStringLiteral("/settings");
        for (const QString &d : {docsFolder, app, settingsFolder})
            QDir().mkpath(d);
        // Every test starts with the settings naming settingsFolder and the file name.
        s.setDatabase(settingsFolder, name);
    }

    DatabaseSearch::Outcome run()
    {
        DatabaseSearch search(s.info, s.prompter, docs, app);
        return search.run();
    }
};

TEST_F(Search, FileWhereTheSettingsSayAsksNothing)
{
    dv::createDatabase(settingsFolder + sep + name);
    EXPECT_EQ(run(), DatabaseSearch::Outcome::FoundBySettings);
    EXPECT_TRUE(s.prompter.shown().isEmpty());
    EXPECT_EQ(s.info.text(ivDATABASEPATH), settingsFolder);
}

TEST_F(Search, FoundInDocumentsOrProgramFolderIsRecordedOnOkOnly)
{
    // Each case puts the file in one folder and gives one answer. Only OK changes the recorded
    // path; Cancel keeps settingsFolder.
    const struct {
        QString folder;
        dv::MsgButton answer;
        QString expectedSetting;
    } cases[] = {
        {docsFolder, dv::mbOK, docsFolder},
        {docsFolder, dv::mbCancel, settingsFolder},
        {app, dv::mbOK, app},
        {app, dv::mbCancel, settingsFolder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.folder + (c.answer == dv::mbOK ? " OK" : " Cancel")));
        // Settings and the prompter are reset because the previous case may have recorded another
        // folder and left boxes.
        s.setDatabase(settingsFolder, name);
        s.prompter.clear();
        const QString file = c.folder + name;
        dv::createDatabase(file);
        s.prompter.answerNext(c.answer);
        EXPECT_EQ(run(), DatabaseSearch::Outcome::FoundElsewhere);
        ASSERT_EQ(s.prompter.shown().size(), 1);
        const dv::Prompt &p = s.prompter.shown()[0];
        EXPECT_EQ(p.kind, dv::MsgKind::Confirmation);
        EXPECT_EQ(p.text, QStringLiteral("Database Found in :- ") + file + QStringLiteral(" Update Registry?"));
        EXPECT_EQ(p.buttons, dv::mbOK | dv::mbCancel);
        EXPECT_EQ(p.defaultButton, dv::mbCancel);
        EXPECT_EQ(s.info.text(ivDATABASEPATH), c.expectedSetting);
        EXPECT_EQ(s.info.text(ivDATABASENAME), name);

        // the data module then opens the recorded file, or reports the settings path
        s.prompter.clear();
        TdmDataBase dm(s.info, s.prompter);
        dm.DataModuleCreate();
        EXPECT_EQ(dm.connected(), c.answer == dv::mbOK);
        if (c.answer == dv::mbCancel) {
            EXPECT_EQ(s.prompter.texts(),
                      QStringList{QStringLiteral("Database Filename doesn't exist :- ") + settingsFolder + sep + name});
        }
        // The file is removed so the next case finds only its own.
        QFile::remove(file);
    }
}

QString newDatabaseQuestion(const QString &path)
{
    return QStringLiteral("No database was found. Create an empty database ") + path + QStringLiteral("?");
}

TEST_F(Search, FileNowhereOffersANewOneAndOnNoGivesOneBoxFromTheSearchAndOneFromTheDataModule)
{
    // After No come three boxes: the Yes/No question, the search's error for the program folder,
    // and the data module's error naming the settings path. No file is made and the setting is
    // unchanged.
    s.prompter.answerNext(dv::mbNo);
    EXPECT_EQ(run(), DatabaseSearch::Outcome::NotFound);
    TdmDataBase dm(s.info, s.prompter);
    dm.DataModuleCreate();
    ASSERT_EQ(s.prompter.shown().size(), 3);
    EXPECT_EQ(s.prompter.shown()[0].kind, dv::MsgKind::Confirmation);
    EXPECT_EQ(s.prompter.shown()[0].buttons, dv::mbYes | dv::mbNo);
    EXPECT_EQ(s.prompter.shown()[0].defaultButton, dv::mbYes);
    EXPECT_EQ(s.prompter.shown()[1].kind, dv::MsgKind::Error);
    EXPECT_EQ(s.prompter.texts(),
              (QStringList{newDatabaseQuestion(docsFolder + name),
                           QStringLiteral("Database Filename doesn't exist :- ") + app + name,
                           QStringLiteral("Database Filename doesn't exist :- ") + settingsFolder + sep + name}));
    EXPECT_FALSE(QFileInfo::exists(docsFolder + name));
    EXPECT_EQ(s.info.text(ivDATABASEPATH), settingsFolder);
    EXPECT_FALSE(dm.connected());
}

TEST_F(Search, FileNowhereAndYesMakesTheFoldersAndAnEmptyDatabaseThatOpensWithoutABox)
{
    // Documents is removed, so answering Yes must create the folder chain as well as the file.
    QDir(docs).removeRecursively(); // a fresh user: not even Documents
    s.prompter.answerNext(dv::mbYes);
    EXPECT_EQ(run(), DatabaseSearch::Outcome::Created);
    EXPECT_EQ(s.prompter.texts(), QStringList{newDatabaseQuestion(docsFolder + name)});
    EXPECT_EQ(s.info.text(ivDATABASEPATH) + sep, docsFolder);
    // The two subfolders are made next to the new database.
    for (const char *sub : {"__backup", "EXCAVATOR"})
        EXPECT_TRUE(QFileInfo(docsFolder + QLatin1String(sub)).isDir()) << sub;

    s.prompter.clear();
    TdmDataBase dm(s.info, s.prompter);
    dm.DataModuleCreate();
    EXPECT_TRUE(dm.connected());
    EXPECT_TRUE(s.prompter.shown().isEmpty());
    EXPECT_EQ(dm.EventCount(), 0);

    // The same file the set-up command makes.
    const QString reference = root.path() + QStringLiteral("/reference.mdb");
    dv::createDatabase(reference);
    // The new file's sqlite_master must match one made by createDatabase.
    const QStringList schema{QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")};
    EXPECT_EQ(dvtest::sqlRows(docsFolder + name, schema), dvtest::sqlRows(reference, schema));
}

TEST_F(Search, ANewDatabaseThatCannotBeMadeIsReportedThenTheFileIsReportedMissing)
{
    // A plain file stands where Documents should be, so the folder cannot be made. Yes then leads
    // to a "Could not create" error, followed by the program-folder miss, with the setting
    // unchanged.
    QDir(docs).removeRecursively();
    dvtest::writeFile(docs, "a file where the Documents folder should be");
    s.prompter.answerNext(dv::mbYes);
    EXPECT_EQ(run(), DatabaseSearch::Outcome::NotFound);
    const QStringList texts = s.prompter.texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Could not create the database :- "))) << texts[1].toStdString();
    EXPECT_EQ(texts[2], QStringLiteral("Database Filename doesn't exist :- ") + app + name);
    EXPECT_EQ(s.info.text(ivDATABASEPATH), settingsFolder);
}

} // namespace

} // namespace dv
