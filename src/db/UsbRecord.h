#pragma once

#include <QDateTime>
#include <array>
#include <cstdint>

namespace dv {

// The display unit's 16-byte record: eight 16-bit words in host order.
//   word 0: bit 15 on/off, bits 11-14 event class, bits 0-10 event code
//   word 1: value (signed)            word 5: minute (0-5), hour (6-10)
//   word 6: day (0-4), month (5-8), year - 2000 (9-15)
//   word 7: the record's log position
struct USBRecord {
    std::array<std::uint16_t, 8> Words{};

    std::int16_t value() const { return static_cast<std::int16_t>(Words[1]); }
    std::uint16_t position() const { return Words[7]; }
};

// The decoded event word.
struct UsbLogEvent {
    std::uint8_t Code = 0;  // low eight bits of the 11-bit code
    std::uint8_t Class = 0; // 0 to 15
};

// Decodes word 0: the event and its on/off state.
UsbLogEvent GetLogEvent(const USBRecord &rec, bool &SetState);

// The time stamp of words 5 and 6, its fields already clamped. The day is not
// checked against the month, so the stamp may name a date that does not exist
// (31 February); valid() tells.
struct UsbStamp {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;

    bool valid() const;
    QDateTime dateTime() const; // invalid QDateTime when !valid()
    QString text() const;       // "yyyy/MM/dd hh:nn:ss", whether valid or not
};

UsbStamp GetUSBDateTime(const USBRecord &rec);

} // namespace dv
