/*
 * Gives the Excavator type the shared table, copied slot for slot.
 */
#include "db/ErrTables.h"
#include "db/ErrTablesLcShape.h"

namespace dv {

const ErrTbl ErrTables_Excavator = detail::kLcShapeTable;

} // namespace dv
