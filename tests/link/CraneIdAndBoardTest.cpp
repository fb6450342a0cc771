/*
 * Drives DisplayUnitLink inside linktest::World. Some tests hand crafted 18-byte replies straight
 * to nrHid1AfterReceive; others connect the simulated unit and let settle run requests and replies
 * to the end. The crane ID is read as character pairs from EEPROM addresses stepping by 2 from
 * 1026. The board type byte is stored and named, and the debug sheet's word entry and database
 * mode are checked.
 */
#include "link/LinkWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace dv;

// An EEPROM reply: the pair at `addr`, echoing `echo`.
QByteArray eepromReply(std::uint8_t c1, std::uint8_t c2, std::uint16_t echo)
{
    // Bytes 1 and 2 carry the pair, bytes 3 and 4 the echoed address high byte first, and byte 17
    // is 4, the value these tests use for EEPROM replies.
    QByteArray r(18, '\0');
    r[1] = static_cast<char>(c1);
    r[2] = static_cast<char>(c2);
    r[3] = static_cast<char>(echo >> 8);
    r[4] = static_cast<char>(echo & 0xFF);
    r[17] = 4;
    return r;
}

struct PairsCase {
    QList<std::array<int, 2>> pairs;
    const char *text;
    bool ended;
};

void PrintTo(const PairsCase &c, std::ostream *os) { *os << c.pairs.size() << " pairs"; }

class CraneIdPairs : public ::testing::TestWithParam<PairsCase> {};

TEST_P(CraneIdPairs, giveTheTextAndEndAsTheUnitSays)
{
    linktest::World w;
    w.link.GetCraneIDBtnClick();
    // Each reply echoes the address the link expects next, two past the one before. While the text
    // has not ended, the position waits at that next address.
    std::uint16_t addr = 1026;
    for (const auto &p : GetParam().pairs) {
        w.link.nrHid1AfterReceive(eepromReply(static_cast<std::uint8_t>(p[0]), static_cast<std::uint8_t>(p[1]), addr));
        addr = static_cast<std::uint16_t>(addr + 2);
    }
    EXPECT_EQ(w.craneText, QString::fromLatin1(GetParam().text));
    EXPECT_EQ(w.downloadEnabled, GetParam().ended);
    EXPECT_EQ(w.link.Link.CrnIDPos, GetParam().ended ? 1026 : addr);
}

// A pair with 0 ends the text, enables download and returns the position to 1026. Without a 0 the
// read stays open, and the 0xFF bytes in these pairs add nothing. Yet 0xFF followed by 0 is kept
// as the last character.
INSTANTIATE_TEST_SUITE_P(
    Examples, CraneIdPairs,
    ::testing::Values(PairsCase{{{0x41, 0x42}, {0x43, 0x44}, {0x45, 0x00}}, "ABCDE", true},
                      PairsCase{{{0x41, 0x42}, {0x00, 0x41}}, "AB", true},
                      PairsCase{{{0xFF, 0x41}}, "", false},
                      PairsCase{{{0x41, 0xFF}, {0x42, 0x43}}, "ABC", false},
                      PairsCase{{{0xFF, 0x00}}, "\xFF", true}));

TEST(CraneIdRead, endsAfterTheLastAddressWithFifteenPairs)
{
    linktest::World w;
    w.link.GetCraneIDBtnClick();
    // Addresses 1026 to 1054 are fifteen requests. After the last one the read ends without any 0
    // byte, giving 30 characters.
    for (std::uint16_t a = 1026; a <= 1054; a = static_cast<std::uint16_t>(a + 2))
        w.link.nrHid1AfterReceive(eepromReply('A', 'B', a));
    EXPECT_EQ(w.craneText, QString(15, u'A').replace(QStringLiteral("A"), QStringLiteral("AB")));
    EXPECT_EQ(w.craneText.size(), 30);
    EXPECT_EQ(w.link.Link.CrnIDPos, 1026);
    EXPECT_TRUE(w.downloadEnabled);
}

TEST(CraneIdRead, aWrongEchoKeepsTheAddress)
{
    linktest::World w;
    w.link.GetCraneIDBtnClick();
    // An echo of 1100 is not the expected address, so the position stays at 1026, though the pair
    // is still added to the text.
    w.link.nrHid1AfterReceive(eepromReply('A', 'B', 1100));
    EXPECT_EQ(w.link.Link.CrnIDPos, 1026);
    EXPECT_EQ(w.craneText, QStringLiteral("AB"));
}

TEST(CraneIdRead, fromTheSimulatedUnitWithPacedRequests)
{
    linktest::World w;
    w.unit.setCraneId("CRANE 42-B");
    w.connectUnit();
    w.link.GetCraneIDBtnClick();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.craneText, QStringLiteral("CRANE 42-B"));
    EXPECT_TRUE(w.downloadEnabled);
    EXPECT_FALSE(w.link.readingCraneId());
    // Ten characters fill five pairs, and a sixth pair carries the ending 0.
    EXPECT_EQ(w.unit.sent.size(), 6); // five pairs and the one ending in 0
    EXPECT_EQ(w.unit.sent.first().left(7).toHex(), QByteArray("00000404020000"));
}

TEST(CraneIdRead, aLostReplyIsAskedForAgain)
{
    linktest::World w;
    w.unit.setCraneId("ABCD");
    w.unit.loseReplyOnce = {1028};
    w.connectUnit();
    w.link.GetCraneIDBtnClick();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.craneText, QStringLiteral("ABCD"));
}

TEST(CraneIdRead, aSilentUnitEndsTheReadWithoutABox)
{
    linktest::World w;
    w.unit.answer = false;
    w.connectUnit();
    w.link.GetCraneIDBtnClick();
    ASSERT_TRUE(w.settle());
    // A unit that never answers gets kMaxRequestsPerPosition requests for the first address. The
    // read then ends with no box and with download enabled.
    EXPECT_EQ(w.unit.sent.size(), DisplayUnitLink::kMaxRequestsPerPosition);
    EXPECT_FALSE(w.link.readingCraneId());
    EXPECT_TRUE(w.downloadEnabled);
    EXPECT_TRUE(w.s.prompter.shown().isEmpty());
}

TEST(BoardType, storesTheByteAndNamesTheLowSevenBits)
{
    linktest::World w;
    QSignalSpy caption(&w.link, &DisplayUnitLink::boardTypeCaptionChanged);
    w.unit.boardType = 0x82;
    w.connectUnit();
    w.link.ReadBoardTypeGBClick();
    ASSERT_TRUE(w.settle());
    // 0x82 is stored whole as 130, while the caption comes from its low seven bits, 2.
    EXPECT_EQ(int(w.link.Link.CrnType), 130);
    ASSERT_EQ(caption.count(), 1);
    EXPECT_EQ(caption.at(0).at(0).toString(), QStringLiteral("Lattice"));

    // A board beyond the known types has no name.
    w.unit.boardType = 0x0C;
    w.link.ReadBoardTypeGBClick();
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(int(w.link.Link.CrnType), 12);
    EXPECT_EQ(caption.at(1).at(0).toString(), QString());
}

TEST(DebugSheet, typedWordsDecodeIntoWordZero)
{
    linktest::World w;
    bool on = false;
    // 34817 is 0x8801, -30719 has the same 16 bits, and 0x18801 loses its 17th bit, so each entry
    // leaves 0x8801 in word 0.
    UsbLogEvent e = w.link.GetLogEventGBClick(34817, on);
    EXPECT_EQ(e.Code, 1);
    EXPECT_EQ(e.Class, 1);
    EXPECT_TRUE(on);
    EXPECT_EQ(w.link.USBRecordBuf.Words[0], 0x8801);
    e = w.link.GetLogEventGBClick(-30719, on); // the same word typed as a signed value
    EXPECT_EQ(w.link.USBRecordBuf.Words[0], 0x8801);
    e = w.link.GetLogEventGBClick(0x18801, on); // cut to 16 bits
    EXPECT_EQ(w.link.USBRecordBuf.Words[0], 0x8801);
}

TEST(DebugSheet, databaseModeToggles)
{
    linktest::World w;
    QSignalSpy mode(&w.link, &DisplayUnitLink::databaseModeChanged);
    w.link.SaveToDataBaseGBClick();
    EXPECT_TRUE(w.logToDataBase);
    w.link.SaveToDataBaseGBClick();
    EXPECT_FALSE(w.logToDataBase);
    EXPECT_EQ(mode.count(), 2);
}

} // namespace
