#pragma once

#include <QString>

#include <functional>

namespace dv {

// Makes a new, empty event database at `path` with the three tables.
// Refuses (EDatabaseError) when anything already exists at `path`; that file
// is left untouched. The program itself never creates a database: this is
// for set-up (dorvanel-cli create-db) and tests. The file is made whole
// under a temporary name beside `path` and then renamed into place, so an
// interrupted run leaves a whole database or nothing at `path`.
// `beforeRename` runs when the file is complete (tests stop there).
void createDatabase(const QString &path, const std::function<void()> &beforeRename = {});

// The schema text the database is made from.
QString schemaSql();

} // namespace dv
