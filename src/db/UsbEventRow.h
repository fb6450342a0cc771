#pragma once

#include "db/UsbRecord.h"

#include <QChar>
#include <QString>
#include <optional>

namespace dv {

// What the display-unit event writer puts into one EventTable row, worked out
// without a database. Columns the writer leaves alone are empty optionals.
struct UsbEventRow {
    UsbLogEvent Event;
    bool SetState = false;

    std::optional<QString> ErrorCode;
    std::optional<QString> ErrorState; // class 1, codes 0 to 80
    std::optional<int> Program;        // class 2, code 0
    std::optional<int> Reeving;        // class 2, code 5
    std::optional<QString> FlyFitted;  // class 2, code 6
    std::optional<QString> Data1;      // class 2, code 7

    // A defined control record: it ends the display unit's log, and the viewer
    // is reloaded with the event count taken before the row is posted.
    bool EndsLog = false;
    // An undefined control record puts the machine type back to HydPT.
    bool ResetsCrnType = false;

    UsbStamp Stamp; // DateTime column; a stamp that is no real date stops the post
};

// Decodes one record as the writer does for machine type `crnType` (the
// stored board byte, which may lie outside the enumeration). `decimalPoint`
// separates the tenths in Data1.
UsbEventRow decodeUsbEventRow(const USBRecord &rec, int crnType, QChar decimalPoint);

// "####0.0t" of value / 10: 125 gives "12.5t", -7 gives "-0.7t".
QString tonnesText(std::int16_t value, QChar decimalPoint);

// What the debug sheet's "Event String" shows for an event code: the
// Excavator table one slot below the writer's lookup, "Undefined!" above 80,
// and the empty text for code 0, which has no slot there.
QString debugSheetEventText(int code);

} // namespace dv
