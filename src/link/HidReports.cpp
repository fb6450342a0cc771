/*
 * Builds the display unit's command reports and reads its input reports. A command from one of the
 * four makers is written by serialise into the shared 21-byte buffer. outputReport then cuts or
 * pads that buffer to the device's report length, and txTraceLine renders those same bytes for the
 * trace. Replies are read through reportByte, so a short report yields zeros instead of reads past
 * its end.
 */
#include "link/HidReports.h"

namespace dv {

USBCommand queryCommand(std::uint16_t queryPos) { return USBCommand{1, 1, queryPos, 256}; }
USBCommand clearLogCommand() { return USBCommand{1, 2, 0, 0}; }
USBCommand boardTypeCommand() { return USBCommand{1, 3, 0, 0}; }
USBCommand craneIdCommand(std::uint16_t address) { return USBCommand{0, 4, address, 0}; }

void serialise(const USBCommand &c, OutStr_t &out)
{
    out[0] = 0;
    out[1] = c.Sel;
    out[2] = c.Cmd;
    // Example: Addr 1026 (0x0402) gives byte 3 = 0x04 and byte 4 = 0x02.
    out[3] = static_cast<std::uint8_t>(c.Addr >> 8);
    out[4] = static_cast<std::uint8_t>(c.Addr & 0xFF);
    out[5] = static_cast<std::uint8_t>(c.Arg >> 8);
    out[6] = static_cast<std::uint8_t>(c.Arg & 0xFF);
}

QByteArray outputReport(const OutStr_t &out, int length)
{
    // A zero or negative length gives an empty report; a length past 21 leaves zeros after the
    // buffer's bytes.
    QByteArray report(length > 0 ? length : 0, '\0');
    for (int i = 0; i < report.size() && i < int(out.size()); ++i)
        report[i] = static_cast<char>(out[static_cast<std::size_t>(i)]);
    return report;
}

QString txTraceLine(const QString &cmnd, const OutStr_t &out, int length)
{
    QString line = QStringLiteral("HID TxData: %1 bytes [%2] ").arg(length).arg(cmnd);
    const QByteArray report = outputReport(out, length);
    for (char b : report)
        line += QStringLiteral("%1 ").arg(static_cast<std::uint8_t>(b), 2, 16, QLatin1Char('0')).toUpper();
    return line;
}

std::uint8_t reportByte(const QByteArray &report, int index)
{
    return index >= 0 && index < report.size() ? static_cast<std::uint8_t>(report[index]) : 0;
}

std::uint16_t reportWord(const QByteArray &report, int k)
{
    // Word k sits at bytes 1+2k and 2+2k, past the report ID; word 7 uses bytes 15 and 16.
    return static_cast<std::uint16_t>(reportByte(report, 1 + 2 * k) << 8 | reportByte(report, 2 + 2 * k));
}

USBRecord reportRecord(const QByteArray &report)
{
    USBRecord r;
    for (int k = 0; k < 8; ++k)
        r.Words[static_cast<std::size_t>(k)] = reportWord(report, k);
    return r;
}

} // namespace dv
