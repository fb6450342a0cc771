/*
 * Defines the error tables of the two hydraulic types: the PT table lists its own text for every
 * code, while the LC table copies the table several other types share.
 */
#include "db/ErrTables.h"
#include "db/ErrTablesLcShape.h"

namespace dv {

// All 82 slots are written, so slot c + 1 holds code c from -1 to 80: code 0 reads "Mssg None" and
// code 80 reads "Rigging Mode", while in the shared table code 0 is "Slew Error".
const ErrTbl ErrTables_Hydraulic_PT = {
    "- OPERATOR LOGON -", "Mssg None", "Slew Error", "Anti-2-Block", "Anti-2-Block Fly", ">=90% Loading",
    "Overload", "Length Error", "Length Exceeded", "Low Angle", "Extend Boom", "Rope Overload",
    "Zero Adjusted", "Span Adjusted", "Values Saved", "Angle TXD under", "Angle TXD over", "Angle TXD Cal.",
    "Length TXD undr", "Length TXD over", "Length TXD Cal.", "Load TXD under", "Load TXD over",
    "Load TXD Cal.", "Comms Error", "Calibrate System", "TeleSequence Error", "Pre-Warning",
    "Main Angle Not Connected", "Aux Angle Not Connected", "Motherboard Not Connected",
    "Switch Points Exceeded", "High Angle", "Test Message", "Relay Board  Not Connected",
    "No Load Chart Data", "No Moment Value", "Tilt Error X Axis", "Tilt Error Y Axis", "Anti-2-Block Short",
    "Anti-2-Block Fly Short", "Tilt Board Not Connected", "Outrig FrontLeft Error", "Outrig FrontRight Error",
    "Outrig RearLeft Error", "Outrig RearRight Error", "Main Dump Short", "Main Dump Open", "Relay #2 Short",
    "Relay #2 Open", "Relay #3 Short", "Relay #3 Open", "Relay #4 Short", "Relay #4 Open", "No Dump Supply",
    "Key Switch Override", "Key Switch Override", "M212 Windspeed Not Connected", "KeySwitch/No DumpSupply",
    "Maximum WindSpeed", "Output #4 Error", "Output #5 Error", "Output #6 Error", "Raise Fly", "Lower Fly",
    "Second Main Angle Not Connected", "Bottom Pressure Txd Error", "Top Pressure Txd Error",
    "Length Transducer Error", "Extend Fly Jib", "Retract Fly Jib", "Min Boom Length Limit",
    "Max Boom Length Limit", "Min Radius Limit", "Max Radius Limit", "Min Main Angle Limit",
    "Max Main Angle Limit", "Twin Length M212 No Comms", "Min Luffing Angle Limit", "Max Luffing Angle Limit",
    "Winch Underwind Error", "Rigging Mode"};

// Copying the shared table leaves HydLC with empty codes 26 to 29 and 32 to 80, where HydPT has
// texts.
const ErrTbl ErrTables_Hydraulic_LC = detail::kLcShapeTable;

} // namespace dv
