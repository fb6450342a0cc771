#include "db/ErrTables.h"

namespace dv {

// Codes -1 to 60; 61 to 80 empty.
const ErrTbl ErrTables_PipeLayer = {
    "- OPERATOR LOGON -", "Slew Error", "Anti-2-Block Mn", "Anti-2-Block Aux", ">=90% Loading", "Overload",
    "Length Exceeded", "Low Angle", "Extend Boom", "Rope Overload", "Zero Adjusted", "Span Adjusted",
    "Values Saved", "Raise Boom", "Lower Boom", "Angle TXD under", "Angle TXD over", "Angle TXD Cal.",
    "Length TXD undr", "Length TXD over", "Length TXD Cal.", "Load TXD under", "Load TXD over",
    "Load TXD Cal.", "Comms Error", "Calibrate System", "TeleSequence Error", "Pre-Warning",
    "Main Angle Not Connected", "Aux Angle Not Connected", "Motherboard Not Connected", "Test Message",
    "High Angle", "Relay Board Not Connected", "No Load Chart Data", "No Moment Value", "Tilt Error X Axis",
    "Tilt Error Y Axis", "Anti-2-Block Short", "Anti-2-Block Fly Short", "Tilt Board Not Connected",
    "Outrig FrontLeft Error", "Outrig FrontRight Error", "Outrig RearLeft Error", "Outrig RearRight Error",
    "Main Dump Short", "Main Dump Open", "Relay 2 Dump Short", "Relay 2 Dump Open", "Relay 3 Dump Short",
    "Relay 3 Dump Open", "Relay 4 Dump Short", "Relay 4 Dump Open", "No Dump Supply", "Key Switch Override",
    "Key Switch Override", "M212 WindSpeed Brd NC", "Key Sw/NoDump Supply", "Maximum WindSpeed",
    "Output 4 Error", "Output 5 Error", "Output 6 Error",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};

} // namespace dv
