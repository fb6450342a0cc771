/*
 * Turns one display-unit record into the column values the event writer would store, without a
 * database. The event word gives class and code; the class picks the text table and which value
 * column is filled, and the time stamp is decoded last. tonnesText formats the signed tenths value
 * for Data1, and debugSheetEventText gives the debug sheet's own lookup into the Excavator table.
 */
#include "db/UsbEventRow.h"

#include "db/CraneType.h"
#include "db/EventTexts.h"

#include <cstdlib>

namespace dv {

QString tonnesText(std::int16_t value, QChar decimalPoint)
{
    // Integer arithmetic: a tenth is exact, with no rounding of a binary fraction.
    const int v = value;
    const int a = std::abs(v);
    // The sign is written apart because a / 10 is 0 for -1 to -9 and would lose it.
    QString s = v < 0 ? QStringLiteral("-") : QString();
    s += QString::number(a / 10) + decimalPoint + QString::number(a % 10) + u't';
    return s;
}

UsbEventRow decodeUsbEventRow(const USBRecord &rec, int crnType, QChar decimalPoint)
{
    UsbEventRow row;
    row.Event = GetLogEvent(rec, row.SetState);
    const int code = row.Event.Code;
    const std::int16_t value = rec.value();

    switch (row.Event.Class) {
    case 0:
        row.ErrorCode = QStringLiteral("Blank Cell");
        break;
    case 1:
        if (code > 80) {
            row.ErrorCode = QStringLiteral("Error Not Defined! (%1)").arg(code);
        } else {
            // A machine type outside HydPT to PipeL leaves ErrorCode empty, but ErrorState is
            // still set.
            if (crnType >= HydPT && crnType <= PipeL)
                row.ErrorCode = ErrTblText(crnType, code);
            row.ErrorState = row.SetState ? QStringLiteral("On") : QStringLiteral("Off");
        }
        break;
    case 2:
        switch (code) {
        case 0:
            row.ErrorCode = InfoTblText(0);
            row.Program = value;
            break;
        case 5:
            row.ErrorCode = InfoTblText(5);
            row.Reeving = value;
            break;
        case 6:
            row.ErrorCode = InfoTblText(6);
            row.FlyFitted = QString::number(value);
            break;
        case 7:
            row.ErrorCode = InfoTblText(7);
            // The value is in tenths of a tonne: 125 becomes "12.5t".
            row.Data1 = tonnesText(value, decimalPoint);
            break;
        default:
            // Codes 1 to 4 get their text but fill no value column.
            if (code >= 1 && code <= 4)
                row.ErrorCode = InfoTblText(code);
            else
                row.ErrorCode = QStringLiteral("Info Not Defined! (%1)").arg(code);
        }
        break;
    case 3:
        if (code > 8) {
            row.ErrorCode = QStringLiteral("Cntrl Not Defined! (%1)").arg(code);
            row.ResetsCrnType = true;
        } else {
            row.ErrorCode = CntrlTblText(code);
            row.EndsLog = true;
        }
        break;
    default:
        // Classes 4 to 15 are shown by number only.
        row.ErrorCode = QStringLiteral("Debug - %1").arg(row.Event.Class);
    }
    row.Stamp = GetUSBDateTime(rec);
    return row;
}

QString debugSheetEventText(int code)
{
    // Tested before the lower bound, so 81 and above give "Undefined!".
    if (code > 80)
        return QStringLiteral("Undefined!");
    if (code < 1)
        return {};
    // Code 10, for example, reads the Excavator entry at 8.
    return ErrTblText(ExcaV, code - 2);
}

} // namespace dv
