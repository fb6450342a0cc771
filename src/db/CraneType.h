#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace dv {

// One-byte machine type that picks the event texts of a display unit. The
// display unit's board-type reply may store any byte in it, so values
// outside 0 to 8 occur and every lookup must cope with them.
enum tCraneType : std::uint8_t {
    HydPT = 0,
    HydLC = 1,
    Latt = 2,
    TeleF = 3,
    PipeL = 4,
    FrntEnd = 5,
    WindSpd = 6,
    ExcaV = 7,
    HydUSB = 8,
};

inline constexpr int kCraneTypeCount = 9;

// The identifier of a machine type ("HydPT", ...); empty outside 0 to 8.
QString craneTypeName(int ordinal);
// A machine type from its identifier or from an ordinal 0 to 255 in decimal.
std::optional<tCraneType> parseCraneType(const QString &text);

} // namespace dv
