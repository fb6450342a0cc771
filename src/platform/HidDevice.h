#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace dv {

// One HID device as the link's device list shows it.
struct HidDeviceInfo {
    // Holds "VID_xxxx&PID_xxxx" (upper-case hexadecimal) and the system path.
    QString InstanceId;
    QString NameFriendly;
};

// The USB HID link to the machine's display unit. A backend delivers each
// incoming report (report ID first) on the GUI thread through reportReceived.
class HidDevice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HidDevice() override = default;

    // Whether a device is there to talk to.
    virtual bool present() const = 0;
    // Switches the link on or off; it only turns on when a device is present.
    // A backend may throw dv::Error when the chosen device does not open.
    virtual void setActive(bool on) = 0;
    virtual bool active() const = 0;
    // Sends one report; false when it was dropped (link off, no device).
    virtual bool write(const QByteArray &report) = 0;

    // The device list (DeviceCount / Device) and the chosen entry.
    virtual QList<HidDeviceInfo> devices() const { return {}; }
    virtual void setDeviceIndex(int) {}
    virtual int deviceIndex() const { return 0; }
    // Length of the chosen device's output report, the report ID included.
    virtual int outputReportLength() const { return 0; }
    // Re-reads the device list after devices came or went.
    virtual void refreshDevices() {}

Q_SIGNALS:
    void reportReceived(const QByteArray &report);
    // The device went away or a read failed; the link is already inactive.
    void closed();
};

// The standard build's link: no device, never active, every write dropped.
class NoHidDevice : public HidDevice {
    Q_OBJECT
public:
    using HidDevice::HidDevice;
    bool present() const override { return false; }
    void setActive(bool) override {}
    bool active() const override { return false; }
    bool write(const QByteArray &) override { return false; }
};

} // namespace dv
