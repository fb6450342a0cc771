/*
 * Tests the registry store that keeps each key as a REGEDIT4-style text file under a root folder.
 * It covers how a key path maps to a file, the header written on first open, typed round-trips of
 * string, dword and binary values, lenient reading of hand-edited files, and rewrites that keep
 * every line they do not own. It also covers refusals when the root or the key file is unusable,
 * where reads come back empty and writes throw ERegistryException.
 */
#include "core/Errors.h"
#include "platform/FileRegistryStore.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dv {

using dv::FileRegistryStore;
using dv::RegValue;

namespace {

// Leading SOFTWARE segment is dropped when the key becomes a path, and the later segments become a
// folder and a .reg file.
const QString kKey = QStringLiteral("\\SOFTWARE\\Vorsholt\\VidedorovIzarir");

class FileRegistryStoreTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary root under the test home, and a store rooted in it.
    QTemporaryDir dir{dvtest::home() + QStringLiteral("/reg-XXXXXX")};
    FileRegistryStore store{dir.path()};
    QString file() const { return dir.path() + QStringLiteral("/Vorsholt/VidedorovIzarir.reg"); }
};

TEST_F(FileRegistryStoreTest, KeyMapsToFileUnderConfigRootWithoutSoftware)
{
    // Without an explicit root, the store uses the config folder under the test home.
    EXPECT_EQ(store.fileFor(kKey), file());
    EXPECT_EQ(FileRegistryStore().fileFor(kKey),
              dvtest::home() + QStringLiteral("/config/Vorsholt/VidedorovIzarir.reg"));
    // An empty key, a bare backslash, a ".." segment or a slash inside a segment maps to no file.
    // Opening such a key fails, and writing to it throws.
    for (const char *bad : {"", "\\", "\\SOFTWARE\\..\\escape", "\\SOFTWARE\\a/b"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(store.fileFor(QString::fromLatin1(bad)).isEmpty());
        EXPECT_FALSE(store.openOrCreateKey(QString::fromLatin1(bad)));
        EXPECT_THROW(store.write(QString::fromLatin1(bad), QStringLiteral("x"), RegValue::ofDWord(1)),
                     dv::ERegistryException);
    }
}

TEST_F(FileRegistryStoreTest, OpenCreatesFolderAndFileWithHeader)
{
    EXPECT_FALSE(store.read(kKey, QStringLiteral("DataBase Name")).has_value());
    ASSERT_TRUE(store.openOrCreateKey(kKey));
    // The new file holds REGEDIT4, a blank line, and the key under HKEY_CURRENT_USER, with no
    // values yet.
    EXPECT_EQ(dvtest::readFile(file()), QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Vorsholt\\VidedorovIzarir]\n"));
    EXPECT_TRUE(store.openOrCreateKey(kKey)); // existing key opens again, unchanged
    EXPECT_FALSE(store.read(kKey, QStringLiteral("DataBase Name")).has_value());
}

// The cases include backslashes, quotes, a newline, non-ASCII text, an empty string, the largest
// dword, eight binary bytes and an empty binary value.
TEST_F(FileRegistryStoreTest, ValuesRoundTripWithTheirTypes)
{
    const QList<std::pair<QString, RegValue>> values = {
        {QStringLiteral("DataBase Path"), RegValue::ofString(QStringLiteral("c:\\program files\\Vorsholt\\"))},
        {QStringLiteral("Quoted"), RegValue::ofString(QStringLiteral("say \"hi\"\nnext line ü"))},
        {QStringLiteral("Empty"), RegValue::ofString(QString())},
        {QStringLiteral("Backup On Read"), RegValue::ofDWord(1)},
        {QStringLiteral("Big"), RegValue::ofDWord(0xFFFFFFFFu)},
        {QStringLiteral("Real"), RegValue::ofBinary(QByteArray::fromHex("000000000000f83f"))},
        {QStringLiteral("No bytes"), RegValue::ofBinary(QByteArray())},
    };
    for (const auto &[name, value] : values)
        store.write(kKey, name, value);

    // A second store on the same folder reads each value back, which shows the values come from
    // the file and not from memory kept by the first store.
    FileRegistryStore again(dir.path());
    for (const auto &[name, value] : values) {
        SCOPED_TRACE(name.toStdString());
        const auto got = again.read(kKey, name);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, value);
    }
    // Overwriting keeps one line per name and may change the type.
    store.write(kKey, QStringLiteral("Backup On Read"), RegValue::ofString(QStringLiteral("yes")));
    EXPECT_EQ(store.read(kKey, QStringLiteral("Backup On Read")), RegValue::ofString(QStringLiteral("yes")));

    // Strings escape backslash, quote and newline, and write non-ASCII as raw UTF-8. Dwords are
    // eight lower-case hex digits. Binary values are comma-separated hex bytes, and an empty one
    // is a bare "hex:".
    EXPECT_EQ(dvtest::readFile(file()),
              QByteArray("REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Vorsholt\\VidedorovIzarir]\n"
                         "\"DataBase Path\"=\"c:\\\\program files\\\\Vorsholt\\\\\"\n"
                         "\"Quoted\"=\"say \\\"hi\\\"\\nnext line \xc3\xbc\"\n"
                         "\"Empty\"=\"\"\n"
                         "\"Backup On Read\"=\"yes\"\n"
                         "\"Big\"=dword:ffffffff\n"
                         "\"Real\"=hex:00,00,00,00,00,00,f8,3f\n"
                         "\"No bytes\"=hex:\n"));
}

// The file uses CRLF endings, a comment, a meaningless line, a bad dword, an unclosed string, a
// repeated name, a continued hex line, spaces around "=" and an upper-case DWORD.
TEST_F(FileRegistryStoreTest, HandEditedFileIsReadLeniently)
{
    dvtest::writeFile(file(),
                      "REGEDIT4\r\n"
                      "; edited by hand\r\n"
                      "[HKEY_CURRENT_USER\\SOFTWARE\\Vorsholt\\VidedorovIzarir]\r\n"
                      "\"DataBase Path\"=\"c:\\program files\\Vorsholt\"\r\n"
                      "this line means nothing\r\n"
                      "\"Broken Number\"=dword:zz\r\n"
                      "\"Unclosed\"=\"abc\r\n"
                      "\"Twice\"=dword:00000001\r\n"
                      "\"Twice\"=dword:00000002\r\n"
                      "\"Long\"=hex:01,02,\\\r\n"
                      "  03,04\r\n"
                      "\"Suppress Warnings\" = DWORD:00000005\r\n");

    // A backslash that starts no known escape is kept as it is.
    EXPECT_EQ(store.read(kKey, QStringLiteral("DataBase Path")),
              RegValue::ofString(QStringLiteral("c:\\program files\\Vorsholt")));
    EXPECT_FALSE(store.read(kKey, QStringLiteral("Broken Number")).has_value());
    EXPECT_FALSE(store.read(kKey, QStringLiteral("Unclosed")).has_value());
    // When a name appears twice, the later line wins.
    EXPECT_EQ(store.read(kKey, QStringLiteral("Twice")), RegValue::ofDWord(2));
    EXPECT_EQ(store.read(kKey, QStringLiteral("Long")), RegValue::ofBinary(QByteArray::fromHex("01020304")));
    // Names are matched without regard to case.
    EXPECT_EQ(store.read(kKey, QStringLiteral("suppress warnings")), RegValue::ofDWord(5));
}

// The file has no blank line after REGEDIT4, and that must survive the rewrite.
TEST_F(FileRegistryStoreTest, RewriteKeepsUnknownLinesAndReplacesBrokenValue)
{
    dvtest::writeFile(file(),
                      "REGEDIT4\n"
                      "; keep me\n"
                      "[HKEY_CURRENT_USER\\SOFTWARE\\Vorsholt\\VidedorovIzarir]\n"
                      "garbage =\n"
                      "\"Broken Number\"=dword:zz\n"
                      "\"Twice\"=dword:00000001\n"
                      "\"Long\"=hex:01,\\\n"
                      "  02\n"
                      "\"Twice\"=dword:00000002\n");
    store.write(kKey, QStringLiteral("Broken Number"), RegValue::ofDWord(7));
    store.write(kKey, QStringLiteral("Twice"), RegValue::ofDWord(3));
    store.write(kKey, QStringLiteral("New"), RegValue::ofString(QStringLiteral("n")));

    // The broken value is replaced in place. The first Twice line takes the new value and the
    // later duplicate is dropped. The continued Long value, the comment and the garbage line are
    // kept, and the new value is appended at the end.
    EXPECT_EQ(dvtest::readFile(file()),
              QByteArray("REGEDIT4\n"
                         "; keep me\n"
                         "[HKEY_CURRENT_USER\\SOFTWARE\\Vorsholt\\VidedorovIzarir]\n"
                         "garbage =\n"
                         "\"Broken Number\"=dword:00000007\n"
                         "\"Twice\"=dword:00000003\n"
                         "\"Long\"=hex:01,\\\n"
                         "  02\n"
                         "\"New\"=\"n\"\n"));
}

// The root is a plain file, so no folder can be made under it and the stored key cannot be opened,
// read or written.
TEST_F(FileRegistryStoreTest, UnusableFolderRefusesOpenAndWrite)
{
    // A plain file where the folder should be: refused even for a superuser.
    const QString blocker = dvtest::writeFile(dir.path() + QStringLiteral("/blocker"), "x");
    FileRegistryStore blocked(blocker);
    EXPECT_FALSE(blocked.openOrCreateKey(kKey));
    EXPECT_FALSE(blocked.read(kKey, QStringLiteral("DataBase Name")).has_value());
    try {
        blocked.write(kKey, QStringLiteral("DataBase Name"), RegValue::ofString(QStringLiteral("a")));
        FAIL() << "write did not throw";
    } catch (const dv::ERegistryException &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Failed to set data for 'DataBase Name': the settings file ")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot be written"))) << e.message().toStdString();
    }
    // The failed write must leave the blocking file's content as it was.
    EXPECT_EQ(dvtest::readFile(blocker), QByteArray("x"));
}

// A value holding bytes that are not valid UTF-8 reads as absent. Writing a different value
// appends one line and keeps every original byte.
TEST_F(FileRegistryStoreTest, BytesThatAreNotUtf8SurviveAWriteOfAnotherValue)
{
    // A Latin-1 folder name typed by hand, and a stray byte in a comment.
    const QByteArray before = "REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Vorsholt\\VidedorovIzarir]\n"
                              "\"DataBase Path\"=\"/home/b\xe9" "atrice/data\"\n"
                              "; note \xff\n";
    dvtest::writeFile(file(), before);
    EXPECT_FALSE(store.read(kKey, QStringLiteral("DataBase Path")).has_value()); // not guessed at
    store.write(kKey, QStringLiteral("Backup On Read"), RegValue::ofDWord(1));
    EXPECT_EQ(dvtest::readFile(file()), before + "\"Backup On Read\"=dword:00000001\n");
    EXPECT_EQ(store.read(kKey, QStringLiteral("Backup On Read"))->dword, 1u);
}

// A folder already sits where the key file belongs, so opening fails and writing throws, and the
// folder is still there afterwards.
TEST_F(FileRegistryStoreTest, KeyThatIsAFolderIsRefusedWithoutLosingIt)
{
    ASSERT_TRUE(QDir().mkpath(file()));
    EXPECT_FALSE(store.openOrCreateKey(kKey));
    EXPECT_THROW(store.write(kKey, QStringLiteral("x"), RegValue::ofDWord(1)), dv::ERegistryException);
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

} // namespace

} // namespace dv
