#include "db/ErrTables.h"

namespace dv {

// Codes -1 to 65; 66 to 80 empty.
const ErrTbl ErrTables_TeleForklift = {
    "- OPERATOR LOGON -", "Outrigger Error", "Anti-2-Block", ">=90% Loading", "Overload", "Length Exceeded",
    "Low Angle", "Extend Boom", "Rope Overload", "Zero Adjusted", "Span Adjusted", "Values Saved",
    "Angle TXD under", "Angle TXD over", "Angle TXD Cal.", "Length TXD undr", "Length TXD over",
    "Length TXD Cal.", "Load TXD under", "Load TXD over", "Load TXD Cal.", "Comms Error", "Calibrate System",
    "TeleSequence Error", "Pre-Warning", "Main Angle Not Connected", "Aux Angle Not Connected",
    "Motherboard Not Connected", "Switch Points Exceeded", "High Angle", "Test Message",
    "Relay Board  Not Connected", "No Load Chart Data", "No Moment Value", "Tilt Error X Axis",
    "Tilt Error Y Axis", "Man Basket Lock Short", "Aux Anti-2-Block Short", "Tilt Board Not Connected",
    "Outrig FrontLeft Error", "Outrig FrontRight Error", "Outrig RearLeft Error", "Outrig RearRight Error",
    "Main Dump Short", "Main Dump Open", "Relay #2 Short", "Relay #2 Open", "Relay #3 Short", "Relay #3 Open",
    "Relay #4 Short", "Relay #4 Open", "No Dump Supply", "Key Switch Override", "Key Switch Override",
    "M212 Windspeed Not Connected", "KeySwitch/No DumpSupply", "Maximum WindSpeed", "Output #4 Error",
    "Output #5 Error", "Output #6 Error", "Raise Fly", "Lower Fly", "Second Main Angle Not Connected",
    "Bottom Pressure Txd Error", "Top Pressure Txd Error", "Length Transducer Error", "Man Basket Lockout",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};

} // namespace dv
