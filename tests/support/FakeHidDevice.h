#pragma once

#include "platform/HidDevice.h"

#include <QList>

#include <functional>

namespace dv::dvtest {

// Records what the program asks of the link; nothing is ever attached.
class FakeHidDevice : public HidDevice {
public:
    std::function<void(bool)> onSetActive;
    QList<bool> setActiveCalls;
    bool present() const override { return false; }
    void setActive(bool on) override
    {
        setActiveCalls << on;
        if (onSetActive)
            onSetActive(on);
    }
    bool active() const override { return false; }
    bool write(const QByteArray &) override { return false; }
};

} // namespace dv::dvtest
