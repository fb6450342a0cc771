/*
 * Feeds the link replies that are cut short, empty or oversized, and unplugs the unit in the
 * middle of a crane-ID read, checking that neither case shows a prompt or leaves work that never
 * settles.
 */
#include "link/LinkWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace dv;

TEST(ReportEdges, shortAndEmptyReportsReadAsZerosAndNothingBreaks)
{
    linktest::World w;
    w.link.GetCraneIDBtnClick();
    // A type-4 reply cut after its first byte: the missing bytes read 0, so
    // the pair (0x41, 0) ends the read with one character.
    QByteArray cut(2, '\0');
    cut[1] = 'A';
    // The report is 18 bytes long with byte 17 set to 4, so it is taken as a type-4 reply that
    // carries only 'A'.
    w.link.nrHid1AfterReceive(cut + QByteArray(15, '\0') + QByteArray(1, '\x04'));
    EXPECT_EQ(w.craneText, QStringLiteral("A"));
    // These reports must all be read without a crash or a prompt. Among them, the 4096-byte one
    // has 0x02 at byte 17.
    for (const QByteArray &r : {QByteArray(), QByteArray(1, '\x01'), QByteArray(17, '\xFF'), QByteArray(4096, '\x02')})
        w.link.nrHid1AfterReceive(r);
    EXPECT_EQ(w.link.Link.ClrLogState, 3) << "the long report's byte 17 is a log-cleared reply";
    EXPECT_TRUE(w.s.prompter.shown().isEmpty());
}

TEST(ReportEdges, anUnplugDuringTheCraneIdReadEndsItQuietly)
{
    linktest::World w;
    w.unit.setCraneId("ABCDEF");
    // The simulator holds its replies, so the crane-ID read is still running when the closed
    // signal arrives.
    w.unit.answer = false;
    w.connectUnit();
    w.link.GetCraneIDBtnClick();
    ASSERT_TRUE(w.link.readingCraneId());
    Q_EMIT w.unit.closed();
    EXPECT_FALSE(w.link.readingCraneId());
    EXPECT_TRUE(w.downloadEnabled);
    // The read position stays at 1026, where the crane-ID command starts.
    EXPECT_EQ(w.link.Link.CrnIDPos, 1026);
    EXPECT_TRUE(w.s.prompter.shown().isEmpty());
    EXPECT_TRUE(w.settle());
}

} // namespace
