// How each engine's row numbering is moved past rows copied in with numbers
// of their own.
#include "db/SqliteDialect.h"

namespace dv {

QStringList SqliteDialect::afterKeyedCopy(const QString &table, const QString &, qint64 highest) const
{
    // AUTOINCREMENT already counts past every number inserted; this also goes
    // past numbers only other tables still name (the ledger, events of a
    // cleared download), so a new download never takes one of them.
    QString name = table;
    name.replace(u'\'', QStringLiteral("''"));
    const QString n = QString::number(highest);
    return {QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT '%1', 0 WHERE NOT EXISTS "
                           "(SELECT 1 FROM sqlite_sequence WHERE name = '%1')").arg(name),
            QStringLiteral("UPDATE sqlite_sequence SET seq = %2 WHERE name = '%1' AND seq < %2").arg(name, n)};
}

} // namespace dv
