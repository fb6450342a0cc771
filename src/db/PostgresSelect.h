#pragma once

#include "db/SqlDialect.h"

#include <libpq-fe.h>

#include <memory>

namespace dv {

class PostgresDialect;

// A SELECT on the server read through a server-side cursor, a batch per
// FETCH: the client holds one batch at a time however large the result.
// Throws EDatabaseError.
std::unique_ptr<SelectStatement> postgresSelect(PGconn *conn, const PostgresDialect &dialect, const QString &sql);

} // namespace dv
