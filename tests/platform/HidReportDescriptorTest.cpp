/*
 * Checks how the report lengths are read from a HID report descriptor: the report-ID byte is
 * counted in each length, numbered reports take the longest length, push and pop restore state,
 * and input that is empty or cut short gives only what was read.
 */
#include "platform/HidReportDescriptor.h"

#include <gtest/gtest.h>

namespace {

// Builds descriptor bytes from ints, so values above 0x7F need no casts.
QByteArray bytes(std::initializer_list<int> b)
{
    QByteArray out;
    for (int v : b)
        out.append(static_cast<char>(v));
    return out;
}

// Report size 8 with count 0x20 gives 32 input bytes, and count 0x14 gives 20 output bytes. The ID
// byte is counted even without report IDs, which makes 33 and 21.
TEST(HidReportDescriptor, unnumberedVendorReportsCountTheirIdByte)
{
    // Vendor page, 32-byte input, 20-byte output, no report IDs.
    const QByteArray d = bytes({0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
                                0x95, 0x20, 0x09, 0x01, 0x81, 0x02, 0x95, 0x14, 0x09, 0x01, 0x91, 0x02, 0xC0});
    const dv::HidReportLengths l = dv::parseReportDescriptor(d);
    EXPECT_EQ(l.input, 33);
    EXPECT_EQ(l.output, 21);
    EXPECT_FALSE(l.numbered);
}

// Output is the longer of report 1 at 7+1 and report 2 at 64+1, which is 65. After the pop, the
// input takes report 1's count of 7 again, giving 8.
TEST(HidReportDescriptor, numberedReportsTakeTheLongestAndPushPopRestores)
{
    const QByteArray d = bytes({0x85, 0x01, 0x75, 0x08, 0x95, 0x07, 0x91, 0x02,  // ID 1: 7-byte output
                                0xA4,                                            // push
                                0x85, 0x02, 0x95, 0x40, 0x91, 0x02,              // ID 2: 64-byte output
                                0xB4,                                            // pop: ID 1, count 7
                                0x81, 0x02});                                    // ID 1: 7-byte input
    const dv::HidReportLengths l = dv::parseReportDescriptor(d);
    EXPECT_EQ(l.output, 65);
    EXPECT_EQ(l.input, 8);
    EXPECT_TRUE(l.numbered);
}

TEST(HidReportDescriptor, emptyOrCutShortGivesWhatWasRead)
{
    EXPECT_EQ(dv::parseReportDescriptor({}).output, 0);
    // Four output bytes give 5. The trailing 0x26 item lacks its second data byte and is ignored.
    const dv::HidReportLengths cut = dv::parseReportDescriptor(bytes({0x75, 0x08, 0x95, 0x04, 0x91, 0x02, 0x26, 0xFF}));
    EXPECT_EQ(cut.output, 5);
    EXPECT_EQ(dv::parseReportDescriptor(bytes({0xFE, 0x40})).output, 0);
}

} // namespace
