#pragma once

#include <QString>

namespace dv {

// Texts of the display unit's events. Every lookup is defined for the ranges
// the display unit uses (error codes -1 to 80, info codes 0 to 7, control
// codes 0 to 8, machine types 0 to 8) and answers the empty text outside them
// or for a machine type without a table.
QString ErrTblText(int crnType, int code);
QString InfoTblText(int code);
QString CntrlTblText(int code);
QString CrnTypeStr(int crnType);

} // namespace dv
