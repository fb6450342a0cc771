#pragma once

#include "db/SqlDialect.h"

#include <libpq-fe.h>

#include <memory>

namespace dv {

// The events of a file through COPY FROM STDIN on the server, in the
// caller's transaction. Throws EDatabaseError.
std::unique_ptr<EventBulkInsert> postgresEventCopy(PGconn *conn);

} // namespace dv
