/*
 * Gives the HydUSB type the shared table, copied slot for slot.
 */
#include "db/ErrTables.h"
#include "db/ErrTablesLcShape.h"

namespace dv {

const ErrTbl ErrTables_HydUSB = detail::kLcShapeTable;

} // namespace dv
