// How each engine's row numbering is moved past rows copied in with numbers
// of their own.
#include "db/PostgresDialect.h"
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

QStringList PostgresDialect::afterKeyedCopy(const QString &table, const QString &keyColumn, qint64 highest) const
{
    // The identity's sequence knows nothing of numbers written by hand: it
    // is set to the highest, or back to its start when there is none.
    QString t = table.toLower(), k = keyColumn.toLower();
    t.replace(u'\'', QStringLiteral("''"));
    k.replace(u'\'', QStringLiteral("''"));
    const QString sequence = QStringLiteral("pg_get_serial_sequence('%1', '%2')").arg(t, k);
    return {highest > 0 ? QStringLiteral("SELECT setval(%1, %2, true)").arg(sequence).arg(highest)
                        : QStringLiteral("SELECT setval(%1, 1, false)").arg(sequence)};
}

} // namespace dv
