#pragma once

#include "platform/HidDevice.h"

#include <atomic>
#include <thread>
#include <vector>

struct hid_device_;

namespace dv {

// The HID link over hidapi (hidraw). Reports are read on a thread of its own
// and handed to the GUI thread, report ID first; a failed read (the device
// unplugged) closes the link and emits closed().
class HidapiDevice : public HidDevice {
    Q_OBJECT
public:
    explicit HidapiDevice(QObject *parent = nullptr);
    ~HidapiDevice() override;

    bool present() const override;
    // Opens the chosen device; throws EInOutError when it does not open.
    void setActive(bool on) override;
    bool active() const override { return dev_ != nullptr; }
    bool write(const QByteArray &report) override;
    QList<HidDeviceInfo> devices() const override;
    void setDeviceIndex(int index) override;
    int deviceIndex() const override { return index_; }
    int outputReportLength() const override { return outputLength_; }
    void refreshDevices() override { devices(); }

private:
    void open();
    void close();
    void readLoop();
    void readFailed();

    mutable std::vector<QByteArray> paths_; // system path per device list entry
    int index_ = 0;
    hid_device_ *dev_ = nullptr;
    int outputLength_ = 0;
    int inputLength_ = 0;
    bool numbered_ = false;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

} // namespace dv
