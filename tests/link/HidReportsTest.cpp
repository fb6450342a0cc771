/*
 * Tests the command and reply reports that pass between the link and a display unit, the trace
 * line written for each request, how a connect picks a device from the HID list, and how
 * ConnectUSB reacts to a disabled link or a device that refuses to open. Command tests call the
 * free report functions directly. Connect tests run a linktest::World and watch the
 * connectCaptionChanged signal.
 */
#include "link/LinkWorld.h"

#include "link/HidReports.h"

#include <gtest/gtest.h>

namespace {

using namespace dv;

QString hex(const QByteArray &b) { return QString::fromLatin1(b.toHex(' ')).toUpper(); }

// Each command is serialised into a reused buffer and cut or padded to the device's report length.
// For example, 1026 is 0x0402, so the crane-ID command carries 04 02, and 300 is 0x012C, so the
// query carries 01 2C.
TEST(CommandReports, eachCommandHighByteFirstAndPaddedToTheDeviceLength)
{
    OutStr_t out{};
    serialise(craneIdCommand(1026), out);
    EXPECT_EQ(hex(outputReport(out, 7)), QStringLiteral("00 00 04 04 02 00 00"));
    serialise(queryCommand(300), out);
    EXPECT_EQ(hex(outputReport(out, 7)), QStringLiteral("00 01 01 01 2C 01 00"));
    serialise(clearLogCommand(), out);
    EXPECT_EQ(hex(outputReport(out, 7)), QStringLiteral("00 01 02 00 00 00 00"));
    serialise(boardTypeCommand(), out);
    EXPECT_EQ(hex(outputReport(out, 7)), QStringLiteral("00 01 03 00 00 00 00"));

    // Longer than the 21-byte buffer: zeros, never bytes from beyond it.
    out.fill(0xAA);
    serialise(queryCommand(1), out);
    const QByteArray longReport = outputReport(out, 65);
    ASSERT_EQ(longReport.size(), 65);
    EXPECT_EQ(longReport.mid(21), QByteArray(44, '\0'));
    EXPECT_EQ(static_cast<std::uint8_t>(longReport[20]), 0xAA);
    EXPECT_TRUE(outputReport(out, 0).isEmpty());
}

// The trace line has the report length, the bracketed label, then each byte in upper-case hex
// followed by a space, so it ends with a trailing space.
TEST(CommandReports, traceLineShowsTheLengthTheCommandAndEveryByte)
{
    OutStr_t out{};
    serialise(queryCommand(0), out);
    EXPECT_EQ(txTraceLine(QStringLiteral("LogReq(2)"), out, 7),
              QStringLiteral("HID TxData: 7 bytes [LogReq(2)] 00 01 01 00 00 01 00 "));
}

// Word 7 is read from bytes 15 and 16, high byte first: 0x01 and 0x2C give 300. A byte or word
// that lies past the end of a short or empty report reads as 0.
TEST(InputReports, wordsHighByteFirstAndShortReportsReadAsZero)
{
    QByteArray r(18, '\0');
    r[15] = 0x01;
    r[16] = 0x2C;
    r[17] = 1;
    EXPECT_EQ(reportWord(r, 7), 300);
    EXPECT_EQ(reportByte(r, 17), 1);
    EXPECT_EQ(reportByte(QByteArray(3, '\x7F'), 17), 0);
    EXPECT_EQ(reportWord(QByteArray(), 7), 0);
}

// One entry of the simulated HID device list: the instance id that is matched first, and the
// friendly name that is compared exactly.
struct Candidate {
    const char *instanceId;
    const char *name;
};

struct SelectionCase {
    QList<Candidate> devices;
    // Index that connect is expected to leave in deviceIndex.
    int chosen; // -1: none
};

// Lets gtest print a readable case in failure messages instead of raw bytes.
void PrintTo(const SelectionCase &c, std::ostream *os) { *os << c.devices.size() << " devices, chosen " << c.chosen; }

class DeviceSelection : public ::testing::TestWithParam<SelectionCase> {};

// The device list is replaced and the index reset to -1 before connecting, so only the selection
// rule decides the index. The caption reads "USB Enabled" exactly once, whether or not a device
// was found.
TEST_P(DeviceSelection, byInstanceIdOrExactFriendlyNameLastMatchWins)
{
    linktest::World w;
    w.unit.deviceList.clear();
    for (const Candidate &c : GetParam().devices)
        w.unit.deviceList << HidDeviceInfo{QString::fromLatin1(c.instanceId), QString::fromLatin1(c.name)};
    w.unit.setDeviceIndex(-1);
    QSignalSpy caption(&w.link, &DisplayUnitLink::connectCaptionChanged);
    w.connectUnit();
    EXPECT_EQ(w.unit.deviceIndex(), GetParam().chosen);
    EXPECT_EQ(w.unit.active(), GetParam().chosen >= 0);
    ASSERT_EQ(caption.count(), 1);
    EXPECT_EQ(caption.at(0).at(0).toString(), QStringLiteral("USB Enabled"));
}

// The cases, in order: a VID_0471&PID_8006 id matches whatever its name; the exact friendly name
// matches at index 1; the same name in lower case does not match; an id with a lower-case vid/pid
// does not match; two matching ids at 0 and 2 pick 2.
INSTANTIATE_TEST_SUITE_P(
    Rule, DeviceSelection,
    ::testing::Values(
        SelectionCase{{{"HID\\VID_0471&PID_8006\\1", "Anything"}}, 0},
        SelectionCase{{{"HID\\VID_046D&PID_C077\\1", "Mouse"}, {"HID\\VID_1234&PID_0001\\2", "Dudar Ivor Uzuzad Irevad"}},
                      1},
        SelectionCase{{{"HID\\VID_1234&PID_0001\\2", "dudar ivor uzuzad irevad"}}, -1},
        SelectionCase{{{"HID\\vid_0471&pid_8006\\2", "Other"}}, -1},
        SelectionCase{{{"HID\\VID_0471&PID_8006\\1", "A"}, {"HID\\VID_046D&PID_C077\\1", "Mouse"},
                       {"HID\\VID_0471&PID_8006\\3", "B"}},
                      2}));

// With USBEnabled false, ConnectUSB leaves the unit inactive. The later requests send nothing,
// show no prompt, and leave no timer work behind for settle.
TEST(Connect, disabledLinkStaysInactiveAndSaysSo)
{
    linktest::World w;
    QSignalSpy caption(&w.link, &DisplayUnitLink::connectCaptionChanged);
    w.link.ConnectUSB(); // USBEnabled is false from creation
    EXPECT_FALSE(w.unit.active());
    EXPECT_EQ(caption.at(0).at(0).toString(), QStringLiteral("USB Disabled"));
    // Requests to an inactive device produce no report and no error.
    w.link.GetCraneIDBtnClick();
    w.link.GetBoardType();
    w.link.ClearLog();
    EXPECT_TRUE(w.unit.sent.isEmpty());
    EXPECT_TRUE(w.s.prompter.shown().isEmpty());
    EXPECT_TRUE(w.settle());
    EXPECT_TRUE(w.unit.sent.isEmpty());
}

TEST(Connect, aDeviceThatFailsToOpenLeavesTheLinkDisabled)
{
    // A unit whose setActive(true) throws, to check that the exception does not escape ConnectUSB.
    struct Refusing : DisplayUnitSimulator {
        void setActive(bool on) override
        {
            if (on)
                throw std::runtime_error("device busy");
            DisplayUnitSimulator::setActive(false);
        }
    } unit;
    linktest::World w;
    LinkState state;
    // This link is built by hand around the refusing unit, while the World still supplies the
    // database, prompter, timers and flags.
    DisplayUnitLink link(state, unit, w.dm, w.s.prompter, LinkTimers{w.clrLog, w.query, w.connect, w.watchdog},
                         w.logToDataBase, w.dwnldRecrd);
    link.Link.USBEnabled = true;
    QSignalSpy caption(&link, &DisplayUnitLink::connectCaptionChanged);
    link.ConnectUSB();
    // After the failed open, ConnectUSB clears USBEnabled and shows the disabled caption.
    EXPECT_FALSE(link.Link.USBEnabled);
    EXPECT_EQ(caption.at(0).at(0).toString(), QStringLiteral("USB Disabled"));
}

} // namespace
