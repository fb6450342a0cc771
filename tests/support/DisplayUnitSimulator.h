#pragma once

#include "platform/HidDevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <array>
#include <cstdint>

namespace dv {

// A display unit on a fake HID link. It answers the four command reports the
// way the unit does: EEPROM pairs for the crane ID, its event log one record
// per log request, its board type, and a cleared log. Replies are held until
// the test delivers them (as the reader thread would hand them over), so a
// test decides what arrives between two timer ticks.
//
// Fault switches reproduce what a real link does now and then: a reply lost,
// a reply sent twice, a record sent for the wrong position, the cable pulled.
class DisplayUnitSimulator : public HidDevice {
    Q_OBJECT
public:
    using Record = std::array<std::uint16_t, 8>;

    explicit DisplayUnitSimulator(QObject *parent = nullptr);

    // The unit's content.
    QList<Record> log;                    // word 7 of record i is set to i when sent
    QMap<std::uint16_t, std::uint8_t> eeprom; // byte per address; missing bytes read 0xFF
    std::uint8_t boardType = 0;
    void setCraneId(const QByteArray &text); // stored from address 1026, then a 0 byte
    // A log of `events` class-1 records then a control record that ends it.
    void fillLog(int events, std::uint8_t controlCode = 0);

    // The device list and report length the link sees.
    QList<HidDeviceInfo> deviceList;
    int reportLength = 21;

    // Faults, each by the log position (or EEPROM address) of the request.
    QSet<int> loseReplyOnce;     // the first reply for this position never arrives
    QSet<int> repeatReplyOnce;   // the first reply for this position arrives twice
    QSet<int> skipPositionOnce;  // the first request for this position gets the next record
    int unplugAtPosition = -1;   // the device goes away when asked for this position
    bool answer = true;          // false: the unit stays silent

    // HidDevice
    bool present() const override { return !unplugged_; }
    void setActive(bool on) override { active_ = on && present(); }
    bool active() const override { return active_; }
    bool write(const QByteArray &report) override;
    QList<HidDeviceInfo> devices() const override { return deviceList; }
    void setDeviceIndex(int i) override { index_ = i; }
    int deviceIndex() const override { return index_; }
    int outputReportLength() const override { return reportLength; }

    // Hands the next held reply (or the close notice) to the link; false when none waits.
    bool deliverNext();
    bool hasPending() const { return !pending_.isEmpty(); }

    // Every report written while active, as sent.
    QList<QByteArray> sent;
    // The log positions asked for, in order.
    QList<int> askedPositions;
    int logClears = 0;

private:
    QByteArray reply(std::uint8_t type, const Record &payload) const;
    void queue(const QByteArray &r, int key);

    struct Pending {
        QByteArray report; // empty: the close notice
    };
    QList<Pending> pending_;
    QSet<int> lostDone_, repeatDone_, skipDone_;
    bool active_ = false;
    bool unplugged_ = false;
    int index_ = 0;
};

} // namespace dv
