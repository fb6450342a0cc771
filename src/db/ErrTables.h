#pragma once

#include <array>

namespace dv {

// The error texts of one machine type: 82 slots for event codes -1 to 80
// (slot = code + 1). An empty slot holds "".
using ErrTbl = std::array<const char *, 82>;

// One table per machine type that has one, grouped by family as the display
// unit's firmware groups them. FrontEnd loaders have no table.
extern const ErrTbl ErrTables_Hydraulic_PT;  // HydPT
extern const ErrTbl ErrTables_Hydraulic_LC;  // HydLC
extern const ErrTbl ErrTables_Lattice;       // Latt
extern const ErrTbl ErrTables_TeleForklift;  // TeleF
extern const ErrTbl ErrTables_PipeLayer;     // PipeL
extern const ErrTbl ErrTables_WindSpeed;     // WindSpd
extern const ErrTbl ErrTables_Excavator;     // ExcaV
extern const ErrTbl ErrTables_HydUSB;        // HydUSB

} // namespace dv
