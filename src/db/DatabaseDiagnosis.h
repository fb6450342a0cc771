#pragma once

#include <QString>

namespace dv {

// Why the database file at `path` cannot serve as the event database, in
// plain words for the operator: missing, a folder, unreadable, not a
// database (or one of the old Access kind), damaged, locked by another
// program, or lacking a table or column. Empty when nothing wrong is found.
// Opens its own short, read-only connection; never changes the file.
QString databaseProblem(const QString &path);

} // namespace dv
