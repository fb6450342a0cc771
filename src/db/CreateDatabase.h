#pragma once

#include <QString>

#include <functional>

namespace dv {

// Makes a new, empty event database at `path` with the three tables. A
// server URI (see DatabaseLocation.h) names an existing, empty database on a
// server instead: the tables, the ledger, the indexes and the version stamp
// are made there in one transaction, and a database that already holds any
// of the tables is refused unchanged. `password` is for a server that asks
// for one (else libpq's own sources apply).
// Refuses (EDatabaseError) when anything already exists at `path`; that file
// is left untouched. The program itself never creates a database: this is
// for set-up (dorvanel-cli create-db) and tests. The file is made whole
// under a temporary name beside `path` and then renamed into place, so an
// interrupted run leaves a whole database or nothing at `path`.
// `beforeRename` runs when the file is complete (tests stop there).
void createDatabase(const QString &path, const std::function<void()> &beforeRename = {},
                    const QString &password = {});

// The schema text a new file is made from, and the one for a server.
QString schemaSql();
QString serverSchemaSql();

} // namespace dv
