// Drives the hidapi backend against a virtual HID device made through
// /dev/uhid, where the machine offers it.
#include "platform/HidapiDevice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Vendor-page descriptor with a 32-byte input report, a 20-byte output report and no report IDs.
const unsigned char kDescriptor[] = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
                                     0x95, 0x20, 0x09, 0x01, 0x81, 0x02, 0x95, 0x14, 0x09, 0x01, 0x91, 0x02, 0xC0};

// Owns the /dev/uhid file descriptor, and destroys the virtual device before closing it.
class VirtualUnit {
public:
    int fd = -1;
    ~VirtualUnit()
    {
        if (fd >= 0) {
            destroy();
            ::close(fd);
        }
    }
    // Each uhid event must go over in one write of the whole struct, so anything shorter counts as
    // a failure.
    bool send(const uhid_event &ev) { return ::write(fd, &ev, sizeof ev) == ssize_t(sizeof ev); }
    bool create()
    {
        uhid_event ev{};
        ev.type = UHID_CREATE2;
        // Copying at most size minus one leaves the zeroed last byte as the terminator.
        std::strncpy(reinterpret_cast<char *>(ev.u.create2.name), "Dudar Ivor Uzuzad Irevad",
                     sizeof ev.u.create2.name - 1);
        std::strncpy(reinterpret_cast<char *>(ev.u.create2.uniq), "dorvanel-test", sizeof ev.u.create2.uniq - 1);
        std::memcpy(ev.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
        ev.u.create2.rd_size = sizeof kDescriptor;
        ev.u.create2.bus = BUS_USB;
        // These are the numbers that the device search below looks for as VID_0471&PID_8006 in the
        // instance id.
        ev.u.create2.vendor = 0x0471;
        ev.u.create2.product = 0x8006;
        return send(ev);
    }
    void destroy()
    {
        uhid_event ev{};
        ev.type = UHID_DESTROY;
        send(ev);
    }
    // The next output report the host wrote, or empty after `ms`.
    QByteArray nextOutput(int ms)
    {
        // Waits in polls of 50 ms, skipping every event that is not an output report, until ms
        // have passed.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            uhid_event ev{};
            if (::read(fd, &ev, sizeof ev) <= 0)
                continue;
            if (ev.type == UHID_OUTPUT)
                return QByteArray(reinterpret_cast<const char *>(ev.u.output.data), ev.u.output.size);
        }
        return {};
    }
    bool input(const QByteArray &data)
    {
        uhid_event ev{};
        // The data is sent as the device's raw report, with no report-ID byte in front.
        ev.type = UHID_INPUT2;
        std::memcpy(ev.u.input2.data, data.constData(), size_t(data.size()));
        ev.u.input2.size = static_cast<__u16>(data.size());
        return send(ev);
    }
};

TEST(HidapiUhid, requestsGoOutRepliesComeBackAndAnUnplugClosesTheLink)
{
    // The test is skipped, not failed, when the machine cannot make or open a virtual device.
    if (!QFile::exists(QStringLiteral("/dev/uhid")))
        GTEST_SKIP() << "/dev/uhid is missing: no virtual HID device can be made on this machine";
    VirtualUnit unit;
    unit.fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (unit.fd < 0)
        GTEST_SKIP() << "/dev/uhid does not open: " << std::strerror(errno);
    ASSERT_TRUE(unit.create());

    dv::HidapiDevice hid;
    int index = -1;
    // Tries up to 100 times at 50 ms intervals, about 5 s, for the new device to show up in the
    // list. If it is listed more than once, the last match is used.
    for (int tries = 0; tries < 100 && index < 0; ++tries) {
        const QList<dv::HidDeviceInfo> list = hid.devices();
        for (int i = 0; i < list.size(); ++i)
            if (list[i].InstanceId.contains(QStringLiteral("VID_0471&PID_8006")))
                index = i;
        if (index < 0)
            QThread::msleep(50);
    }
    if (index < 0)
        GTEST_SKIP() << "the virtual device got no hidraw node (hidraw missing or not readable here)";

    hid.setDeviceIndex(index);
    try {
        hid.setActive(true);
    } catch (const std::exception &e) {
        GTEST_SKIP() << "the hidraw node does not open for this user: " << e.what();
    }
    ASSERT_TRUE(hid.active());
    // 21 is the descriptor's 20 output bytes plus the report-ID byte.
    EXPECT_EQ(hid.outputReportLength(), 21);

    // Crane-ID read at 1026: 00 00 04 04 02 00 00, padded to the report length.
    QByteArray request(21, '\0');
    request[2] = 4;
    request[3] = 0x04;
    request[4] = 0x02;
    ASSERT_TRUE(hid.write(request));
    QByteArray out = unit.nextOutput(5000);
    if (out.size() == 20)
        out.prepend('\0'); // the kernel may hand over the report without its ID byte
    EXPECT_EQ(out.left(7).toHex(), QByteArray("00000404020000"));

    QSignalSpy received(&hid, &dv::HidDevice::reportReceived);
    // Byte 16 of the device's 32-byte report becomes byte 17 on the host, because a zero ID byte
    // is put in front, as got[0] then shows.
    QByteArray reply(32, '\0');
    reply[0] = 'A';
    reply[1] = 'B';
    reply[2] = 0x04;
    reply[3] = 0x02;
    reply[16] = 4; // report byte 17 once the ID is in front
    ASSERT_TRUE(unit.input(reply));
    ASSERT_TRUE(received.wait(5000));
    const QByteArray got = received.at(0).at(0).toByteArray();
    ASSERT_GE(got.size(), 18);
    EXPECT_EQ(got[0], '\0');
    EXPECT_EQ(got[1], 'A');
    EXPECT_EQ(got[17], 4);

    QSignalSpy closed(&hid, &dv::HidDevice::closed);
    // Destroying the virtual device must raise closed, after which the link is inactive and writes
    // are refused.
    unit.destroy();
    ASSERT_TRUE(closed.wait(5000));
    EXPECT_FALSE(hid.active());
    EXPECT_FALSE(hid.write(request));
}

} // namespace
