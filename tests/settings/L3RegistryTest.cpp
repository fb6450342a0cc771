/*
 * Tests tInfo, which maps each tINFOVARIABLE to a named value under kSettingsKeyPath in a
 * file-backed registry store. Each fixture gets its own temporary config folder, a
 * FileRegistryStore over it and a ScriptedPrompter that records boxes, and sets RegPath in SetUp
 * before any read or write. The tests cover the name, kind and default table, whether a first read
 * stores the default, and whether stored values win and are reread every time. They also cover how
 * SetVariable converts input, and how type mismatches, unusable files, undecodable values and
 * refused writes reach the caller.
 */
#include "core/Errors.h"
#include "platform/FileRegistryStore.h"
#include "support/ScriptedPrompter.h"
#include "settings/L3Registry.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace dv {

using dv::RegValue;

namespace {

const QString kKey = QString::fromLatin1(kSettingsKeyPath);

class L3RegistryTest : public ::testing::Test {
protected:
    // The XXXXXX pattern lets QTemporaryDir make a unique folder under the test home, and the
    // folder is removed along with the fixture.
    QTemporaryDir dir{dvtest::home() + QStringLiteral("/config/settings-XXXXXX")};
    dv::FileRegistryStore store{dir.path()};
    dv::ScriptedPrompter prompter;
    // Built from store and prompter, which are declared above it so that both exist first.
    tInfo info{store, prompter};

    // Every read and write needs RegPath; EmptyRegPathShowsBoxAndTouchesNothing shows what happens
    // when it is empty.
    void SetUp() override { info.RegPath = kKey; }
    QString file() const { return store.fileFor(kKey); }
    QByteArray content() const { return dvtest::readFile(file()); }
    QString name(tINFOVARIABLE iv) const { return info.ReturnVariableName(iv); }
};

TEST_F(L3RegistryTest, TableNamesKindsAndDefaults)
{
    struct Row {
        tINFOVARIABLE iv;
        const char *name;
        tInfoKind kind;
        QVariant def;
    };
    // The seven table entries. Boolean defaults are real bool QVariants, and text defaults are
    // QStrings.
    const Row rows[] = {
        {ivDATABASEPATH, "DataBase Path", ikText, dvtest::documents() + QStringLiteral("/VidedorovIzarir")},
        {ivDATABASENAME, "DataBase Name", ikText, QStringLiteral("ExLoggerDB.mdb")},
        {ivSUPERVISORPASSWORD, "Supervisor Password", ikText, QStringLiteral("rutab")},
        {ivLOGFILE, "Log Errors", ikBoolean, false},
        {ivSUPPRESSWARNINGS, "Suppress Warnings", ikBoolean, false},
        {ivDELETEONREADLOGFILE, "Delete On Read", ikBoolean, false},
        {ivBACKUPONREADLOGFILE, "Backup On Read", ikBoolean, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(info.ReturnVariableName(r.iv), QString::fromLatin1(r.name));
        EXPECT_EQ(tInfo::entry(r.iv).Kind, r.kind);
        const QVariant c = info.ReturnVariableConst(r.iv);
        // The type id is checked on its own, so a default held in the wrong QVariant type fails
        // even if its value matches.
        EXPECT_EQ(c.typeId(), r.def.typeId());
        EXPECT_EQ(c, r.def);
    }
    // Indexes 7, 8, 255 and -1 fall outside the seven-entry table: the name is empty, the constant
    // is invalid, and ReturnVariable throws EGeneralError.
    for (int bad : {7, 8, 255, -1}) {
        EXPECT_TRUE(info.ReturnVariableName(bad).isEmpty());
        EXPECT_FALSE(info.ReturnVariableConst(bad).isValid());
        EXPECT_THROW(info.ReturnVariable(bad), dv::EGeneralError);
    }
}

TEST_F(L3RegistryTest, FirstReadReturnsDefaultAndStoresIt)
{
    struct Row {
        tINFOVARIABLE iv;
        QVariant expected;
        QByteArray line;
    };
    // Each row gives the exact line the first read must leave in the file. Booleans are written as
    // dword 1 or 0, and text is written quoted.
    const Row rows[] = {
        {ivDATABASENAME, QStringLiteral("ExLoggerDB.mdb"), "\"DataBase Name\"=\"ExLoggerDB.mdb\"\n"},
        {ivDATABASEPATH, dvtest::documents() + QStringLiteral("/VidedorovIzarir"),
         "\"DataBase Path\"=\"" + (dvtest::documents() + QStringLiteral("/VidedorovIzarir")).toUtf8() + "\"\n"},
        {ivBACKUPONREADLOGFILE, true, "\"Backup On Read\"=dword:00000001\n"},
        {ivDELETEONREADLOGFILE, false, "\"Delete On Read\"=dword:00000000\n"},
        {ivSUPPRESSWARNINGS, false, "\"Suppress Warnings\"=dword:00000000\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line.constData());
        const QVariant v = info.ReturnVariable(r.iv);
        EXPECT_EQ(v.typeId(), r.expected.typeId());
        EXPECT_EQ(v, r.expected);
        // content() checks the literal line written, while the store read confirms the value can
        // be read back under kKey.
        EXPECT_TRUE(content().contains(r.line));
        EXPECT_EQ(store.read(kKey, name(r.iv)).has_value(), true);
    }
    // text() renders a stored boolean as True or False.
    EXPECT_EQ(info.text(ivBACKUPONREADLOGFILE), QStringLiteral("True"));
    EXPECT_EQ(info.text(ivDELETEONREADLOGFILE), QStringLiteral("False"));
    // A setting nobody read is not created.
    EXPECT_FALSE(store.read(kKey, QStringLiteral("Supervisor Password")).has_value());
    EXPECT_FALSE(content().contains("Log Errors"));
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(L3RegistryTest, StoredValuesWinOverDefaults)
{
    // An empty string stored for the path must count as present. It reads back as an invalid
    // QVariant rather than being replaced by the default folder.
    store.write(kKey, QStringLiteral("DataBase Path"), RegValue::ofString(QString()));
    store.write(kKey, QStringLiteral("Backup On Read"), RegValue::ofDWord(0));
    // Any non-zero dword reads as true: 5 and 0xFFFFFFFF both give true, and only 0 gives false.
    store.write(kKey, QStringLiteral("Suppress Warnings"), RegValue::ofDWord(5));
    store.write(kKey, QStringLiteral("Delete On Read"), RegValue::ofDWord(0xFFFFFFFFu));
    const QByteArray before = content();

    const QVariant path = info.ReturnVariable(ivDATABASEPATH);
    EXPECT_FALSE(path.isValid()); // the empty value, not the default folder
    EXPECT_EQ(tInfo::TextOf(path), QString());
    EXPECT_EQ(info.ReturnVariable(ivBACKUPONREADLOGFILE), QVariant(false));
    EXPECT_EQ(info.ReturnVariable(ivSUPPRESSWARNINGS), QVariant(true));
    EXPECT_EQ(info.ReturnVariable(ivDELETEONREADLOGFILE), QVariant(true));
    // Reading values that are already stored writes nothing back, so the file bytes stay the same.
    EXPECT_EQ(content(), before);

    // Nothing is cached: a change made outside shows at the next read.
    store.write(kKey, QStringLiteral("Suppress Warnings"), RegValue::ofDWord(0));
    EXPECT_FALSE(info.flag(ivSUPPRESSWARNINGS));
}

TEST_F(L3RegistryTest, WrongStoredTypeRaisesAndLeavesValue)
{
    // A dword stored for a text entry and text stored for a boolean entry must each raise
    // ERegistryException. Even the text "True" is rejected here, although usbLinkEnabled accepts
    // it.
    store.write(kKey, QStringLiteral("DataBase Name"), RegValue::ofDWord(3));
    store.write(kKey, QStringLiteral("Backup On Read"), RegValue::ofString(QStringLiteral("True")));
    const QByteArray before = content();
    for (tINFOVARIABLE iv : {ivDATABASENAME, ivBACKUPONREADLOGFILE}) {
        try {
            info.ReturnVariable(iv);
            ADD_FAILURE() << "no exception for " << name(iv).toStdString();
        } catch (const dv::ERegistryException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid data type for '%1'").arg(name(iv)));
        }
    }
    // A read that fails on type leaves the stored value as it was and writes no default over it.
    EXPECT_EQ(content(), before);
}

TEST_F(L3RegistryTest, SetVariableConvertsToTheKind)
{
    struct Row {
        tINFOVARIABLE iv;
        QVariant in;
        RegValue stored;
    };
    // For boolean entries, text is matched to true or false ignoring case. Numbers, or text that
    // parses as a number, store 1 for any non-zero value (5, -1.5, 7) and 0 for zero. Text entries
    // store the input's string form, so 1234 becomes "1234" and true becomes "True".
    const Row rows[] = {
        {ivSUPPRESSWARNINGS, QStringLiteral("True"), RegValue::ofDWord(1)},
        {ivSUPPRESSWARNINGS, QStringLiteral("false"), RegValue::ofDWord(0)},
        {ivSUPPRESSWARNINGS, QStringLiteral("tRUE"), RegValue::ofDWord(1)},
        {ivSUPPRESSWARNINGS, QStringLiteral("5"), RegValue::ofDWord(1)},
        {ivSUPPRESSWARNINGS, QStringLiteral("0"), RegValue::ofDWord(0)},
        {ivSUPPRESSWARNINGS, QStringLiteral("-1.5"), RegValue::ofDWord(1)},
        {ivDELETEONREADLOGFILE, true, RegValue::ofDWord(1)},
        {ivDELETEONREADLOGFILE, 0, RegValue::ofDWord(0)},
        {ivDELETEONREADLOGFILE, 7, RegValue::ofDWord(1)},
        {ivDATABASEPATH, QStringLiteral("/home/op/db/"), RegValue::ofString(QStringLiteral("/home/op/db/"))},
        {ivDATABASEPATH, QString(), RegValue::ofString(QString())},
        {ivSUPERVISORPASSWORD, 1234, RegValue::ofString(QStringLiteral("1234"))},
        {ivDATABASENAME, true, RegValue::ofString(QStringLiteral("True"))},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.in.toString().toStdString());
        info.SetVariable(r.iv, r.in);
        EXPECT_EQ(store.read(kKey, name(r.iv)), r.stored);
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
}

TEST_F(L3RegistryTest, BooleanFromOtherTextRaisesAndStoresNothing)
{
    // Writing first makes the file exist, so the byte comparison below covers an existing file.
    info.SetVariable(ivBACKUPONREADLOGFILE, true);
    const QByteArray before = content();
    // Only true or false is accepted as boolean text. "abc", an empty string and "yes" all raise
    // EConvertError with the quoted input in the message.
    for (const QString &bad : {QStringLiteral("abc"), QStringLiteral(""), QStringLiteral("yes")}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            info.SetVariable(ivBACKUPONREADLOGFILE, bad);
            ADD_FAILURE() << "no exception";
        } catch (const dv::EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid boolean value").arg(bad));
        }
        // ivLOGFILE was never written; the failed conversions must not create its line either.
        EXPECT_THROW(info.SetVariable(ivLOGFILE, bad), dv::EConvertError);
    }
    EXPECT_EQ(content(), before);
    EXPECT_FALSE(content().contains("Log Errors"));
}

TEST_F(L3RegistryTest, EmptyRegPathShowsBoxAndTouchesNothing)
{
    // With RegPath empty, both the read and the write show a plain "Set Info.RegPath" box. The
    // read returns an invalid value, and no settings file is created.
    info.RegPath.clear();
    EXPECT_FALSE(info.ReturnVariable(ivDATABASENAME).isValid());
    info.SetVariable(ivDATABASENAME, QStringLiteral("x.mdb"));
    ASSERT_EQ(prompter.shown().size(), 2);
    for (const dv::Prompt &p : prompter.shown()) {
        EXPECT_EQ(p.kind, dv::MsgKind::Plain);
        EXPECT_EQ(p.text, QStringLiteral("Set Info.RegPath"));
    }
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(L3RegistryTest, SettingsThatCannotBeReadOrKeptSaySoInPlainWords)
{
    struct Case {
        const char *what;
        std::function<QString()> make; // the config root
        QString said;
    };
    // Two ways the settings cannot be used: a plain file where the config root folder should be,
    // or a folder where the settings file itself should be.
    const Case cases[] = {
        {"a file where the folder should be",
         [this] { return dvtest::writeFile(dir.path() + QStringLiteral("/blocker"), "x"); },
         QStringLiteral("cannot be made")},
        {"a folder where the file should be",
         [this] {
             const QString root = dir.path() + QStringLiteral("/folder-root");
             // mkpath at the settings file's own path leaves a folder where the store expects to
             // find its file.
             QDir().mkpath(dv::FileRegistryStore(root).fileFor(kKey));
             return root;
         },
         QStringLiteral("is a folder, not a file")},
    };
    for (const Case &c : cases) {
        // c.make runs here, once for each case, and gives the root the blocked store works under.
        dv::FileRegistryStore blocked(c.make());
        tInfo other(blocked, prompter);
        other.RegPath = kKey;
        for (const tINFOVARIABLE iv : {ivDATABASENAME, ivBACKUPONREADLOGFILE}) {
            try {
                other.ReturnVariable(iv);
                ADD_FAILURE() << c.what << ": read as if missing";
            } catch (const dv::ERegistryException &e) {
                // A read must not treat an unusable file as a missing value. It raises an error
                // naming the setting and the settings file, instead of returning the default.
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Failed to get data for '") + name(iv)
                                                   + QStringLiteral("': the settings file ")))
                    << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(c.said)) << e.message().toStdString();
            }
        }
        // A write to the same store must also raise, with the same explanation of what is wrong
        // with the file.
        try {
            other.SetVariable(ivBACKUPONREADLOGFILE, false);
            ADD_FAILURE() << c.what << ": a setting that cannot be kept was taken silently";
        } catch (const dv::ERegistryException &e) {
            EXPECT_TRUE(e.message().contains(c.said)) << e.message().toStdString();
        }
    }
    EXPECT_TRUE(prompter.shown().isEmpty());
    // The blocker file still holds its single byte, so neither reads nor writes replaced it.
    EXPECT_EQ(dvtest::readFile(dir.path() + QStringLiteral("/blocker")), QByteArray("x"));
}

TEST_F(L3RegistryTest, AValueThatCannotBeDecodedIsReportedOnceAndNeverRewritten)
{
    const QByteArray before = "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Vorsholt\\VidedorovIzarir]\n"
                              "\"DataBase Path\"=\"/home/b\xe9" "atrice/data\"\n";
    dvtest::writeFile(file(), before);

    // Each read returns the default in place of the undecodable stored value. After two reads,
    // only one warning has been shown.
    EXPECT_EQ(info.ReturnVariable(ivDATABASEPATH), info.ReturnVariableConst(ivDATABASEPATH));
    EXPECT_EQ(info.ReturnVariable(ivDATABASEPATH), info.ReturnVariableConst(ivDATABASEPATH));
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].kind, dv::MsgKind::Warning);
    EXPECT_TRUE(prompter.shown()[0].text.startsWith(QStringLiteral("The value 'DataBase Path' in the settings file ")))
        << prompter.shown()[0].text.toStdString();
    EXPECT_EQ(content(), before) << "the default is not written over it";

    info.SetVariable(ivBACKUPONREADLOGFILE, true);
    EXPECT_TRUE(content().startsWith(before)) << "its bytes survive a write of another setting";
}

// A store that opens the key but refuses every write.
class RefusingStore : public dv::RegistryStore {
public:
    // Opening the key succeeds and every read reports the value as missing. A read therefore goes
    // on to store the default, and that write throws.
    bool openOrCreateKey(const QString &) override { return true; }
    std::optional<RegValue> read(const QString &, const QString &) override { return std::nullopt; }
    void write(const QString &, const QString &name, const RegValue &) override
    {
        throw dv::ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    }
};

TEST_F(L3RegistryTest, RefusedWriteReachesCaller)
{
    RefusingStore refusing;
    tInfo other(refusing, prompter);
    other.RegPath = kKey;
    // The refusal raised by the store's write must reach the caller of SetVariable unchanged in
    // type.
    EXPECT_THROW(other.SetVariable(ivDATABASENAME, QStringLiteral("a")), dv::ERegistryException);
    // With nothing stored, ReturnVariable tries to write the default, so the refused write
    // surfaces from the read as well.
    EXPECT_THROW(other.ReturnVariable(ivDATABASENAME), dv::ERegistryException);
}

} // namespace

} // namespace dv
