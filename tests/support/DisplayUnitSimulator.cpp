/*
 * Simulates the display unit behind a HID link: write() decodes each command report, records it in
 * sent, and turns it into a reply report queued in pending_. The unit's content comes from the
 * public log, eeprom and boardType fields, and the one-shot fault sets change what is queued.
 * Nothing reaches the link until the test calls deliverNext(), which emits the oldest queued
 * reply, or closed() for the empty entry left by an unplug. The *Done_ sets make each fault fire
 * once per key.
 */
#include "support/DisplayUnitSimulator.h"

namespace dv {

DisplayUnitSimulator::DisplayUnitSimulator(QObject *parent) : HidDevice(parent)
{
    deviceList = {HidDeviceInfo{QStringLiteral("HID\\VID_0471&PID_8006\\7&2A1F&0&0000"),
                                QStringLiteral("Dudar Ivor Uzuzad Irevad")}};
}

void DisplayUnitSimulator::setCraneId(const QByteArray &text)
{
    // Each character goes into its own EEPROM cell from this address upward, and a 0 byte follows
    // the last one, so an empty text stores only the terminator.
    std::uint16_t a = 1026;
    for (char c : text)
        eeprom[a++] = static_cast<std::uint8_t>(c);
    eeprom[a] = 0;
}

void DisplayUnitSimulator::fillLog(int events, std::uint8_t controlCode)
{
    log.clear();
    for (int i = 0; i < events; ++i) {
        // Class 1, code 1..60 in turn, on and off alternately; one minute apart.
        const std::uint16_t w0 = static_cast<std::uint16_t>((i % 2 ? 0x8000 : 0) | 0x0800 | (1 + i % 60));
        // For i = 61: minutes 61, hour 1 and minute 1, so the packed time is 1 << 6 | 1 = 65; the
        // odd i sets 0x8000 and the code is 1 + 61 % 60 = 2.
        const int minutes = i % (24 * 60);
        const std::uint16_t time = static_cast<std::uint16_t>((minutes / 60) << 6 | (minutes % 60));
        // Each block of 1440 events moves to the next day, and the day wraps after 28.
        const std::uint16_t date = static_cast<std::uint16_t>(24 << 9 | 5 << 5 | (1 + (i / (24 * 60)) % 28));
        log.append(Record{w0, static_cast<std::uint16_t>(i), 0, 0, 0, time, date, 0});
    }
    // The control record always comes last, at position `events`.
    log.append(Record{static_cast<std::uint16_t>(0x1800 | controlCode), 0, 0, 0, 0, 0x0285, 24 << 9 | 5 << 5 | 30, 0});
}

QByteArray DisplayUnitSimulator::reply(std::uint8_t type, const Record &payload) const
{
    // Byte 0 stays 0, bytes 1..16 hold the eight words high byte first, and byte 17 holds the
    // type; with reportLength 21 the last three bytes are 0.
    QByteArray r(qMax(18, reportLength), '\0');
    for (int k = 0; k < 8; ++k) {
        r[1 + 2 * k] = static_cast<char>(payload[static_cast<std::size_t>(k)] >> 8);
        r[2 + 2 * k] = static_cast<char>(payload[static_cast<std::size_t>(k)] & 0xFF);
    }
    r[17] = static_cast<char>(type);
    return r;
}

void DisplayUnitSimulator::queue(const QByteArray &r, int key)
{
    // Losing is checked first, so a key in both sets loses its first reply and has its second one
    // doubled.
    if (loseReplyOnce.contains(key) && !lostDone_.contains(key)) {
        lostDone_.insert(key);
        return;
    }
    pending_.append(Pending{r});
    if (repeatReplyOnce.contains(key) && !repeatDone_.contains(key)) {
        repeatDone_.insert(key);
        pending_.append(Pending{r});
    }
}

bool DisplayUnitSimulator::write(const QByteArray &report)
{
    // While inactive nothing is recorded and the write reports failure.
    if (!active_)
        return false;
    sent.append(report);
    if (!answer)
        return true;
    // Bytes past the end of a short report read as 0, so a truncated report is read as command 0
    // and falls to the default case.
    const auto byte = [&report](int i) { return i < report.size() ? static_cast<std::uint8_t>(report[i]) : 0; };
    const int cmd = byte(2);
    const int addr = byte(3) << 8 | byte(4);
    switch (cmd) {
    case 1: {
        askedPositions.append(addr);
        // The request is still recorded in askedPositions, but no record is sent.
        if (addr == unplugAtPosition) {
            unplugged_ = true;
            active_ = false;
            pending_.append(Pending{}); // the reader fails: the close notice follows
            return true;
        }
        int pos = addr;
        if (skipPositionOnce.contains(addr) && !skipDone_.contains(addr)) {
            skipDone_.insert(addr);
            // The fault sets and queue() stay keyed by the requested addr, while the record and
            // its word 7 come from pos.
            pos = addr + 1;
        }
        if (pos >= log.size())
            return true; // nothing logged there: no reply
        Record r = log[pos];
        r[7] = static_cast<std::uint16_t>(pos);
        queue(reply(1, r), addr);
        return true;
    }
    case 2:
        ++logClears;
        log.clear();
        // Commands 2 and 3 use negative keys, so their fault switches never clash with log
        // positions or EEPROM addresses.
        queue(reply(2, Record{}), -2);
        return true;
    case 3:
        queue(reply(3, Record{static_cast<std::uint16_t>(boardType), 0, 0, 0, 0, 0, 0, 0}), -3);
        return true;
    case 4: {
        // Cells never written read as 0xFF; the reply carries two bytes, addr and addr + 1,
        // followed by the address itself.
        const auto cell = [this](int a) { return eeprom.value(static_cast<std::uint16_t>(a), 0xFF); };
        const Record r{static_cast<std::uint16_t>(cell(addr) << 8 | cell(addr + 1)), static_cast<std::uint16_t>(addr),
                       0, 0, 0, 0, 0, 0};
        queue(reply(4, r), addr);
        return true;
    }
    default:
        return true;
    }
}

bool DisplayUnitSimulator::deliverNext()
{
    if (pending_.isEmpty())
        return false;
    // Replies are handed over in the order they were queued.
    const Pending p = pending_.takeFirst();
    if (p.report.isEmpty())
        Q_EMIT closed();
    else
        Q_EMIT reportReceived(p.report);
    return true;
}

} // namespace dv
