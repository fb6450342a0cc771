/*
 * Builds the Lattice error table in a lambda with the same layout as the shared table but its own
 * texts, such as "High Angle" at code 21, leaving unfilled codes empty.
 */
#include "db/ErrTables.h"

namespace dv {

const ErrTbl ErrTables_Lattice = [] {
    ErrTbl t{};
    for (auto &s : t)
        s = "";
    const char *filled[] = {
        "- OPERATOR LOGON -", "Slew Error", "Anti-2-Block", ">=90% Loading", "Overload", "Length Exceeded",
        "Low Angle", "Extend Boom", "Rope Overload", "Zero Adjusted", "Span Adjusted", "Values Saved",
        "Angle TXD under", "Angle TXD over", "Angle TXD Cal.", "Length TXD undr", "Length TXD over",
        "Length TXD Cal.", "Load TXD under", "Load TXD over", "Load TXD Cal.", "Comms Error", "High Angle",
        "Dual Hook Load", "Pre-Warning", "Logger Comms Err", "Dummy Error"};
    int slot = 0;
    for (const char *s : filled)
        t[slot++] = s; // codes -1 to 25
    // Slot is code plus one: code 30 goes to slot 31, so codes 26 to 29 stay empty.
    t[30 + 1] = "Calibrate Mode Entered";
    t[31 + 1] = "Calibrate Mode Exited";
    return t;
}();

} // namespace dv
