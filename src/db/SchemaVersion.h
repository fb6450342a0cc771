#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace dv {

class SqlDialect;

// The layout version this program writes into a new file (schema.sql stamps it).
inline constexpr int kSchemaVersion = 2;

// The statements that bring a file of version toVersion - 1 to toVersion.
struct SchemaStep {
    int toVersion = 0;
    QStringList statements;
};

// Every step from the first stamped layout to kSchemaVersion.
const QList<SchemaStep> &schemaSteps();

// Reads the layout version of an open file before anything is written to it.
// A file newer than `programVersion` is refused (EDatabaseError naming both
// versions) and left as it was. An older one is brought up to date in one
// transaction, version stamp included, so a failing step leaves it as it was.
// An unstamped file (version 0) is taken as it is: its tables are checked
// column by column when they open.
void checkSchemaVersion(const QSqlDatabase &db, const SqlDialect &dialect, const QString &path,
                        int programVersion = kSchemaVersion, const QList<SchemaStep> &steps = schemaSteps());

} // namespace dv
