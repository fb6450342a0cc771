#pragma once

#include "db/UsbRecord.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace dv {

// The 21-byte output report buffer; bytes 7 to 20 stay zero.
using OutStr_t = std::array<std::uint8_t, 21>;

// The command record every output report is built from.
struct USBCommand {
    std::uint8_t Sel = 0;   // 0 for the EEPROM read, 1 otherwise
    std::uint8_t Cmd = 0;   // 1 log record, 2 clear log, 3 board type, 4 EEPROM read
    std::uint16_t Addr = 0; // log position or EEPROM address
    std::uint16_t Arg = 0;  // 256 for the log request
};

// Commands as the display unit knows them.
USBCommand queryCommand(std::uint16_t queryPos);
USBCommand clearLogCommand();
USBCommand boardTypeCommand();
USBCommand craneIdCommand(std::uint16_t address);

// Serialises the command into the buffer: report ID 0, then Sel, Cmd, Addr and
// Arg, 16-bit values high byte first.
void serialise(const USBCommand &c, OutStr_t &out);
// The report as sent: `length` bytes from the buffer, zeros past its end.
QByteArray outputReport(const OutStr_t &out, int length);
// "HID TxData: <length> bytes [<cmnd>] " then each byte as two upper-case
// hexadecimal digits and a blank.
QString txTraceLine(const QString &cmnd, const OutStr_t &out, int length);

// Input reports: byte 0 report ID, 1..16 eight words high byte first, 17 the
// reply type. Bytes a short report lacks read as 0.
enum ReplyType : std::uint8_t { ReplyLogRecord = 1, ReplyLogCleared = 2, ReplyBoardType = 3, ReplyEeprom = 4 };
std::uint8_t reportByte(const QByteArray &report, int index);
std::uint16_t reportWord(const QByteArray &report, int k);
USBRecord reportRecord(const QByteArray &report);

} // namespace dv
