/*
 * Tests downloading a display unit's log through DisplayUnitLink in linktest::World, using the
 * simulator's log as the reference. expectedTexts gives the text each simulated record's event row
 * should carry, and w.events(1) reads back the rows of download 1. Full runs go through settle,
 * while step tests call deliverNext and USBQueryTimerTimer by hand to stop at a chosen point.
 * Simulator switches lose, repeat or skip replies at given positions, and the rows must still
 * appear once each, in order. Other tests feed single replies to nrHid1AfterReceive to check
 * positions, database mode, a closed connection, the clear-log handshake and a refused download
 * row.
 */
#include "link/LinkWorld.h"

#include "core/Errors.h"
#include "db/EventTexts.h"

#include <gtest/gtest.h>

namespace {

using namespace dv;

// The texts the rows of a simulated log carry (HydPT), the control record last.
QStringList expectedTexts(const DisplayUnitSimulator &unit)
{
    QStringList out;
    for (const auto &r : unit.log) {
        // Bits 11 to 14 of word 0 give the class and the low byte the code. Class 1 looks the code
        // up in the HydPT error table, any other class in the control table. For example, 0x0801
        // is error 1 and 0x0805 is control 5.
        const int cls = (r[0] & 0x7800) >> 11;
        out << (cls == 1 ? ErrTblText(HydPT, r[0] & 0xFF) : CntrlTblText(r[0] & 0xFF));
    }
    return out;
}

class Download : public ::testing::Test {
protected:
    linktest::World w;
    void SetUp() override
    {
        // The crane ID read here is what the download row stores as CraneID.
        w.unit.setCraneId("UNIT-9");
        w.connectUnit();
        w.link.GetCraneIDBtnClick();
        ASSERT_TRUE(w.settle());
    }
};

TEST_F(Download, hundredsOfRecordsIntoANewDownloadRowThenTheLogIsCleared)
{
    // fillLog(300) leaves 301 rows with the control record last, so the prompt counts 301 and 301
    // positions are requested.
    w.unit.fillLog(300);
    const QStringList texts = expectedTexts(w.unit);
    QSignalSpy trace(&w.link, &DisplayUnitLink::txTrace);
    // The queued Yes answers the clear question, whose default button is No.
    w.s.prompter.answerNext(mbYes);
    w.link.DownloadBtnClick();
    ASSERT_TRUE(w.settle());

    EXPECT_EQ(dv::dbtest::sql(w.db.path, QStringLiteral("SELECT DownLoad, CraneID FROM DownloadReqTable")),
              (QList<QStringList>{{"1", "UNIT-9"}}));
    ASSERT_EQ(trace.count(), 1);
    EXPECT_EQ(trace.at(0).at(0).toString(),
              QStringLiteral("HID TxData: 21 bytes [LogReq(2)] 00 01 01 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 "
                             "00 00 00 "));
    // Every record once, in order; the unit's "log cleared" reply adds the
    // row its word 0 makes, as every reply in database mode does.
    EXPECT_EQ(w.events(1), texts + QStringList{QStringLiteral("Blank Cell")});
    const QStringList shown = w.s.prompter.texts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], QStringLiteral("Downloaded 301 Records\n\rDo you want to clear records on the display Unit?"));
    EXPECT_EQ(w.s.prompter.shown()[0].defaultButton, mbNo);
    EXPECT_EQ(shown[1], QStringLiteral("Remote Display Data Cleared"));
    EXPECT_EQ(w.unit.logClears, 1);
    EXPECT_EQ(w.link.Link.ClrLogState, 0);
    EXPECT_FALSE(w.link.Link.LogPage2);
    EXPECT_FALSE(w.link.downloading());
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join(u'\n').toStdString();
    // One request per record, none after the end.
    EXPECT_EQ(w.unit.askedPositions.size(), 301);
}

TEST_F(Download, answeringNoKeepsTheLogAndTheHandshakeIdle)
{
    w.unit.fillLog(5);
    w.link.DownloadBtnClick();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.events(1).size(), 6);
    EXPECT_EQ(w.link.Link.ClrLogState, 0);
    EXPECT_FALSE(w.link.Link.LogPage2);
    EXPECT_EQ(w.unit.logClears, 0);
    EXPECT_EQ(w.s.prompter.texts().size(), 1);
}

struct Fault {
    const char *name;
    void (*set)(DisplayUnitSimulator &);
};

void PrintTo(const Fault &f, std::ostream *os) { *os << f.name; }

class DownloadFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(DownloadFaults, noRowLostOrDoubledAndTheDownloadEnds)
{
    linktest::World w;
    w.connectUnit();
    w.unit.fillLog(120);
    const QStringList texts = expectedTexts(w.unit);
    GetParam().set(w.unit);
    w.link.DownloadBtnClick();
    ASSERT_TRUE(w.settle()) << "the link never settled";
    EXPECT_EQ(w.events(1), texts);
    EXPECT_FALSE(w.link.downloading());
    EXPECT_TRUE(w.s.prompter.texts().value(0).startsWith(QStringLiteral("Downloaded ")));
}

// Positions 0 and 120 are the first and last of fillLog(120)'s 121 rows, so faults at both ends
// are covered. "all" puts lost, repeated and skipped replies on neighbouring positions.
INSTANTIATE_TEST_SUITE_P(
    Switches, DownloadFaults,
    ::testing::Values(
        Fault{"lost", [](DisplayUnitSimulator &u) { u.loseReplyOnce = {0, 17, 64, 120}; }},
        Fault{"repeated", [](DisplayUnitSimulator &u) { u.repeatReplyOnce = {0, 3, 99, 120}; }},
        Fault{"skipped", [](DisplayUnitSimulator &u) { u.skipPositionOnce = {0, 50, 118}; }},
        Fault{"all", [](DisplayUnitSimulator &u) {
                  u.loseReplyOnce = {10, 11};
                  u.repeatReplyOnce = {11, 12};
                  u.skipPositionOnce = {12, 13};
              }}),
    [](const ::testing::TestParamInfo<Fault> &i) { return std::string(i.param.name); });

TEST(DownloadEnd, anUnpluggedUnitEndsTheDownloadWithABoxAndKeepsTheRows)
{
    linktest::World w;
    w.connectUnit();
    w.unit.fillLog(80);
    const QStringList texts = expectedTexts(w.unit);
    // The unit disconnects at position 40, so the rows for positions 0 to 39 are kept, database
    // mode is switched off and a warning box reports 40 records.
    w.unit.unplugAtPosition = 40;
    w.link.DownloadBtnClick();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.events(1), texts.mid(0, 40));
    EXPECT_FALSE(w.link.downloading());
    EXPECT_FALSE(w.unit.active());
    EXPECT_FALSE(w.logToDataBase);
    EXPECT_EQ(w.s.prompter.texts(),
              QStringList{QStringLiteral("The display unit was disconnected: download stopped.\n40 Records saved")});
    EXPECT_EQ(w.s.prompter.shown()[0].kind, MsgKind::Warning);
}

TEST(DownloadEnd, aUnitThatFallsSilentEndsItAfterBoundedRetries)
{
    linktest::World w;
    w.connectUnit();
    w.unit.fillLog(30);
    w.link.DownloadBtnClick();
    // Five records come and the sixth is asked for; after that the unit answers nothing.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(w.unit.deliverNext());
        w.link.USBQueryTimerTimer();
    }
    w.unit.answer = false;
    const int before = w.unit.sent.size();
    ASSERT_TRUE(w.settle());
    // After the unit falls silent, the link sends at most kMaxRequestsPerPosition more requests
    // before stopping with a box, and the six rows already written stay.
    EXPECT_LE(w.unit.sent.size() - before, DisplayUnitLink::kMaxRequestsPerPosition);
    EXPECT_FALSE(w.link.downloading());
    EXPECT_EQ(w.events(1), expectedTexts(w.unit).mid(0, 6));
    EXPECT_EQ(w.s.prompter.texts(),
              QStringList{QStringLiteral("No reply from the display unit for 5 seconds: download stopped.\n6 Records saved")});
}

TEST(DownloadEnd, stopEndsARunningDownloadAndLateRepliesWriteNothing)
{
    linktest::World w;
    w.connectUnit();
    w.unit.fillLog(50);
    w.link.DownloadBtnClick();
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(w.unit.deliverNext());
        w.link.USBQueryTimerTimer();
    }
    w.link.DownLoadStopGBClick();
    EXPECT_FALSE(w.link.downloading());
    // settle still delivers the reply to the request in flight, but after the stop it writes no
    // row, so five rows remain.
    ASSERT_TRUE(w.settle()); // the reply to the last request still comes
    EXPECT_EQ(w.events(1).size(), 5);
    EXPECT_EQ(w.s.prompter.texts(), QStringList{QStringLiteral("Download stopped.\n5 Records saved")});
    // A second stop with nothing running does nothing.
    w.link.DownLoadStopGBClick();
    EXPECT_EQ(w.s.prompter.texts().size(), 1);
}

TEST(Replies, aRecordForAnotherPositionIsCountedButWritesNothing)
{
    linktest::World w;
    w.link.DownloadBtnClick(); // link inactive: only the download row, no request
    auto record = [](std::uint16_t w0, std::uint16_t pos) {
        QByteArray r(18, '\0');
        r[1] = static_cast<char>(w0 >> 8);
        r[2] = static_cast<char>(w0 & 0xFF);
        r[11] = 0x00;
        r[12] = 0x21; // 1 January 2000
        r[15] = static_cast<char>(pos >> 8);
        r[16] = static_cast<char>(pos & 0xFF);
        r[17] = 1;
        return r;
    };
    QSignalSpy count(&w.link, &DisplayUnitLink::numEventsChanged);
    // A reply for position 0 matches the expected position, so its row is written and LogPos moves
    // to 1. A second reply for 0 no longer matches, so only DwnldRecrd and the numEventsChanged
    // count move on.
    w.link.nrHid1AfterReceive(record(0x0801, 0));
    EXPECT_TRUE(w.logToDataBase);
    EXPECT_EQ(w.link.Link.LogPos, 1);
    w.link.nrHid1AfterReceive(record(0x0801, 0)); // again: the position is now 1
    EXPECT_EQ(w.link.Link.LogPos, 1);
    EXPECT_EQ(w.dwnldRecrd, 2);
    EXPECT_EQ(count.last().at(0).toString(), QStringLiteral("2"));
    EXPECT_EQ(w.events(1), QStringList{QStringLiteral("Slew Error")});
}

TEST(Replies, codesFiveAndSixHoldThePositionOutsideADownload)
{
    linktest::World w;
    auto record = [](std::uint16_t w0, std::uint16_t pos) {
        QByteArray r(18, '\0');
        r[1] = static_cast<char>(w0 >> 8);
        r[2] = static_cast<char>(w0 & 0xFF);
        r[15] = static_cast<char>(pos >> 8);
        r[16] = static_cast<char>(pos & 0xFF);
        r[17] = 1;
        return r;
    };
    // Outside a download, codes 5 and 6 leave LogPos at 0. Once LogPage2 is set, the code-5 reply
    // moves it to 1.
    w.link.nrHid1AfterReceive(record(0x0805, 0));
    EXPECT_EQ(w.link.Link.LogPos, 0);
    w.link.nrHid1AfterReceive(record(0x0806, 0));
    EXPECT_EQ(w.link.Link.LogPos, 0);
    w.link.Link.LogPage2 = true;
    w.link.nrHid1AfterReceive(record(0x0805, 0));
    EXPECT_EQ(w.link.Link.LogPos, 1);
}

TEST(Replies, boardTypeAndUnknownRepliesWriteTheirRowInDatabaseMode)
{
    linktest::World w;
    w.link.DownloadBtnClick(); // link inactive: the download row only
    w.link.SaveToDataBaseGBClick();
    QByteArray board(18, '\0');
    board[1] = 0x08;
    board[2] = 0x01; // word 0 = 0x0801, and board type 1 (HydLC)
    board[17] = 3;
    // In database mode the board reply sets CrnType to HydLC and writes a row from word 0x0801,
    // whose text now comes from the HydLC table. The unknown reply writes that same row again.
    w.link.nrHid1AfterReceive(board);
    EXPECT_EQ(int(w.link.Link.CrnType), int(HydLC));
    QByteArray other(18, '\0');
    other[1] = 0x7F; // not read: an unknown type leaves the record buffer as it was
    other[17] = 9;
    w.link.nrHid1AfterReceive(other);
    EXPECT_EQ(w.events(1), (QStringList{QStringLiteral("Anti-2-Block M"), QStringLiteral("Anti-2-Block M")}));
    EXPECT_EQ(w.dwnldRecrd, 2);
}

TEST(Replies, aClosedDatabaseIsReportedForEachReplyAndTheCountGoesOn)
{
    linktest::World w;
    w.link.SaveToDataBaseGBClick();
    w.dm.L3ADOConnection.close();
    QByteArray board(18, '\0');
    board[17] = 3;
    // Each reply is counted in DwnldRecrd though its write fails, and each failure shows its own
    // box.
    w.link.nrHid1AfterReceive(board);
    w.link.nrHid1AfterReceive(board);
    EXPECT_EQ(w.dwnldRecrd, 2);
    EXPECT_EQ(w.s.prompter.texts(), (QStringList{QStringLiteral("Connection to DataBase Failed"),
                                                 QStringLiteral("Connection to DataBase Failed")}));
}

TEST(Replies, heldBackWhileAnImportHoldsItsTransactionThenWrittenInOrder)
{
    linktest::World w;
    w.connectUnit();
    w.unit.fillLog(6);
    w.link.DownloadBtnClick();
    {
        // While this scope holds the event transaction, replies are held back rather than dropped.
        // After the rollback, settle writes every row in order.
        auto import = w.dm.beginEventInsert();
        for (int i = 0; i < 20; ++i) {
            w.unit.deliverNext();
            w.link.USBQueryTimerTimer();
        }
        EXPECT_EQ(w.link.Link.LogPos, 0) << "nothing handled while the transaction is open";
        import->rollback();
    }
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.events(1), expectedTexts(w.unit));
}

TEST(ClearLog, aSecondPressWhileItRunsDoesNothing)
{
    linktest::World w;
    w.connectUnit();
    w.link.ClearLogGBClick();
    // ClrLogState goes to 1 on the press and 2 on the timer tick. A second press while it runs
    // leaves the state alone, so the unit is cleared once and the timer ends off.
    EXPECT_EQ(w.link.Link.ClrLogState, 1);
    w.link.ClrLogTimerTimer();
    EXPECT_EQ(w.link.Link.ClrLogState, 2);
    w.link.ClearLogGBClick();
    EXPECT_EQ(w.link.Link.ClrLogState, 2);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.unit.logClears, 1);
    EXPECT_EQ(w.link.Link.ClrLogState, 0);
    EXPECT_EQ(w.s.prompter.texts(), QStringList{QStringLiteral("Remote Display Data Cleared")});
    EXPECT_FALSE(w.clrLog.on);
}

TEST(DownloadStart, aRefusedDownloadRowStopsTheStart)
{
    linktest::World w;
    w.connectUnit();
    // With the connection and the download table both closed, making the download row throws
    // dv::Error, and the start ends before any request reaches the unit.
    w.dm.L3ADOConnection.close();
    w.dm.L3DownLoadTbl.close();
    EXPECT_THROW(w.link.DownloadBtnClick(), dv::Error);
    EXPECT_FALSE(w.link.downloading());
    EXPECT_TRUE(w.unit.sent.isEmpty());
}

} // namespace
