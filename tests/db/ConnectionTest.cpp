/*
 * Tests Connection. It checks the fixed Jet connection text and how open reports files it cannot
 * use: foreign formats, plain text, empty, missing, damaged and unreadable files, and SQLite files
 * without the event tables. Refused files must keep their bytes. It also checks that opening a
 * user_version 1 file raises it to 2 with an empty ImportLedger, and that several connections can
 * stay open on one file. openError is the shared probe that turns an open into its error text.
 * Tests on ConnectionOn run on both engines and skip the file-only checks when the database is on
 * a server.
 */
#include "core/Errors.h"
#include "db/DatabaseLocation.h"
#include "db/L3Data.h"
#include "support/DbFixture.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace dv {

namespace {

TEST(Connection, ConnectionStringIsTheJetTextForThePath)
{
    EXPECT_EQ(Connection::ConnectionString(QStringLiteral("C:\\Data\\ExLoggerDB.mdb")),
              QStringLiteral(
                  "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;;Data Source=C:\\Data\\ExLoggerDB.mdb;Mode=Share Deny "
                  "None;Extended Properties=\"\";Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\";Jet "
                  "OLEDB:Database Password=\"\";Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1;Jet "
                  "OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;Jet OLEDB:New Database "
                  "Password=\"\";Jet OLEDB:Create System Database=False;Jet OLEDB:Encrypt Database=True;Jet "
                  "OLEDB:Don't Copy Locale on Compact=False;Jet OLEDB:Compact Without Replica Repair=False;Jet "
                  "OLEDB:SFP=False"));
}

// Returns the EDatabaseError message of a failed open, after checking the connection did not stay
// open. An unexpected success returns "<opened>", which fails the caller's expectation.
QString openError(const QString &path)
{
    Connection c(QStringLiteral("probe"));
    try {
        c.open(path);
    } catch (const dv::EDatabaseError &e) {
        EXPECT_FALSE(c.connected());
        return e.message();
    }
    return QStringLiteral("<opened>");
}

TEST(Connection, ForeignAndBrokenFilesAreNamedForWhatTheyAre)
{
    const QString dir = dvtest::home() + QStringLiteral("/conn");
    // Each foreign file is 2048 zero bytes with a 15-character signature written at byte offset 4.
    // Both signatures are expected to read as Access files.
    QByteArray jet(2048, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    QByteArray ace(2048, '\0');
    ace.replace(4, 15, "Standard ACE DB");
    // The damaged file is the 16-byte SQLite header, its trailing NUL included, then 4080 bytes of
    // 0xff, 4096 in all. It must get the generic cannot-open message rather than "not a database
    // file".
    QByteArray damaged = QByteArray("SQLite format 3", 16) + QByteArray(4080, '\xff');

    const QString jetPath = dvtest::writeFile(dir + QStringLiteral("/old.mdb"), jet);
    const QString acePath = dvtest::writeFile(dir + QStringLiteral("/new.accdb"), ace);
    const QString textPath = dvtest::writeFile(dir + QStringLiteral("/notes.mdb"), "just some text\n");
    const QString emptyPath = dvtest::writeFile(dir + QStringLiteral("/empty.mdb"), QByteArray());
    const QString damagedPath = dvtest::writeFile(dir + QStringLiteral("/damaged.mdb"), damaged);

    // Only the start of the Jet message is fixed, since more text follows it. The ACE file gets
    // the same Jet wording.
    EXPECT_TRUE(openError(jetPath).startsWith(
        u'\'' + jetPath + QStringLiteral("' is a Microsoft Access (Jet) database; this program needs its own "
                                         "database format (SQLite).")))
        << qPrintable(openError(jetPath));
    EXPECT_TRUE(openError(acePath).contains(QStringLiteral("is a Microsoft Access (Jet) database")));
    // Text and empty files get the same exact message, with the path in single quotes.
    EXPECT_EQ(openError(textPath), u'\'' + textPath + QStringLiteral("' is not a database file"));
    EXPECT_EQ(openError(emptyPath), u'\'' + emptyPath + QStringLiteral("' is not a database file"));
    EXPECT_TRUE(openError(dir + QStringLiteral("/missing.mdb")).contains(QStringLiteral("does not exist")));
    EXPECT_TRUE(openError(damagedPath).startsWith(QStringLiteral("Cannot open database '") + damagedPath))
        << qPrintable(openError(damagedPath));

    // nothing was written to the refused files
    QFile f(jetPath);
    // Reading the Jet file back after all those refused opens proves nothing was written to it.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), jet);
}

class ConnectionOn : public dvtest::EngineTest {};

TEST_P(ConnectionOn, ADatabaseWithoutTheEventTablesIsRefusedAndKeepsEveryRow)
{
    // The database is made bare (the false argument), so it lacks the event tables. One ordinary
    // table and row are added, and its bytes are kept for comparing after the refused open.
    const dvtest::FreshDb foreign(engine(), false, QStringLiteral("foreign.db"));
    const QString path = foreign.location();
    dvtest::sqlRows(path, {QStringLiteral("CREATE TABLE Notes (Text TEXT)"),
                           QStringLiteral("INSERT INTO Notes VALUES ('kept')")});
    const QByteArray before = dvtest::readFile(path);
    const QString error = openError(path);
    // displayLocation is used because on a server the message names the location in that form. The
    // exact text and the file checks after the return apply only to a local file.
    EXPECT_TRUE(error.contains(displayLocation(path))) << qPrintable(error);
    EXPECT_TRUE(error.contains(
        QStringLiteral(" is not an event database: it has no DownloadReqTable, EventTable, EquipmentTable.")))
        << qPrintable(error);
    // The table list and the kept row show the refused open neither dropped nor created anything.
    EXPECT_EQ(dvtest::tableNames(path), QStringList{"notes"});
    EXPECT_EQ(dvtest::sqlRows(path, {QStringLiteral("SELECT Text FROM Notes")}), (QList<QVariantList>{{"kept"}}));
    if (foreign.onServer())
        return;
    EXPECT_EQ(error, u'\'' + path + QStringLiteral("' is not an event database: it has no DownloadReqTable, "
                                                   "EventTable, EquipmentTable. The file was left unchanged."));
    EXPECT_EQ(dvtest::readFile(path), before);
    // No -wal file beside it means the refused open did not switch the file to write-ahead
    // logging.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
}

TEST(Connection, AFileThatMayNotBeReadSaysSo)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file whatever its permissions";
    dbtest::TempDb a;
    // Permissions are cleared to none, so a non-root reader is denied and open must say the file
    // cannot be read.
    ASSERT_TRUE(QFile::setPermissions(a.path, QFileDevice::Permissions{}));
    EXPECT_TRUE(openError(a.path).contains(QStringLiteral("cannot be read"))) << qPrintable(openError(a.path));
}

TEST(Connection, AVersionOneFileGetsTheLedgerOfImportedFilesWhenItOpens)
{
    dbtest::TempDb a;
    // Dropping ImportLedger and setting user_version 1 turns a fresh file into a version-one file.
    // Opening it must add the ledger empty and raise the version to 2.
    dbtest::sql(a.path, {QStringLiteral("DROP TABLE ImportLedger"), QStringLiteral("PRAGMA user_version = 1")});
    {
        Connection c(QStringLiteral("upgrade"));
        c.open(a.path);
    }
    EXPECT_EQ(dbtest::sql(a.path, QStringLiteral("PRAGMA user_version")).value(0).value(0), QStringLiteral("2"));
    EXPECT_EQ(dbtest::sql(a.path, QStringLiteral("SELECT count(*) FROM ImportLedger")).value(0).value(0),
              QStringLiteral("0"));
}

TEST_P(ConnectionOn, ManyConnectionsLiveSideBySideAndReopenElsewhere)
{
    dbtest::TempDb a(engine(), QStringLiteral("a.db"));
    dbtest::TempDb b(engine(), QStringLiteral("b.db"));
    dbtest::sql(b.path, QStringLiteral("INSERT INTO EquipmentTable (SerialNumber, Description) VALUES ('1', 'one')"));
    // Both connections get the same name, and each must still open, reopen and close independently
    // of the other.
    Connection c1(QStringLiteral("same")), c2(QStringLiteral("same"));
    c1.open(a.path);
    c2.open(a.path);
    EXPECT_TRUE(c1.connected() && c2.connected());
    // On a file, opening must leave the journal mode at delete rather than WAL.
    if (!a.onServer()) {
        EXPECT_EQ(dbtest::sql(a.path, QStringLiteral("PRAGMA journal_mode")).value(0).value(0), QStringLiteral("delete"));
    }
    // Reopening c1 on b moves it off a; the count of 1 comes from the single row inserted into b.
    c1.open(b.path);
    EXPECT_EQ(c1.path(), b.path);
    QSqlQuery q(c1.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM EquipmentTable")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // finish releases the statement before c1 closes. Closing c1 must leave c2 connected to a.
    q.finish();
    c1.close();
    EXPECT_FALSE(c1.connected());
    EXPECT_TRUE(c2.connected());
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionOn, dvtest::bothEngines(), dvtest::engineName);

} // namespace

} // namespace dv
