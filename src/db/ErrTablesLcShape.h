/*
 * Builds at compile time one error table that several machine types copy: a list of 27 texts fills
 * codes -1 to 25, codes 30 and 31 mark entering and leaving calibrate mode, and every other slot
 * stays empty.
 */
#pragma once

#include "db/ErrTables.h"

namespace dv::detail {

// The table shared by the HydLC, WindSpeed, Excavator and HydUSB display units.
inline constexpr ErrTbl kLcShapeTable = [] {
    // A value-initialized array holds null pointers; this loop puts "" in each slot, so unfilled
    // codes such as 26 to 29 keep the empty text ErrTables.h promises.
    ErrTbl t{};
    for (auto &s : t)
        s = "";
    const char *filled[] = {
        "- OPERATOR LOGON -", "Slew Error", "Anti-2-Block M", "Anti-2-Block A", ">=90% Loading",
        "Overload", "Length Exceeded", "Low Angle", "Extend Boom", "Rope Overload", "Zero Adjusted",
        "Span Adjusted", "Values Saved", "Angle TXD under", "Angle TXD over", "Angle TXD Cal.",
        "Length TXD undr", "Length TXD over", "Length TXD Cal.", "Load TXD under", "Load TXD over",
        "Load TXD Cal.", "Comms Error", "TeleSequence Error", "Pre-Warning", "Main Angle Not Connected",
        "Aux Angle Not Connected"};
    int slot = 0;
    for (const char *s : filled)
        t[slot++] = s; // codes -1 to 25
    t[30 + 1] = "Calibrate Mode Entered";
    t[31 + 1] = "Calibrate Mode Exited";
    return t;
}();

} // namespace dv::detail
