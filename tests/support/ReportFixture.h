#pragma once

// Databases for report tests: units, downloads and events made with a few
// statements, so thousands of events cost one statement.
#include "db/DatabaseLocation.h"
#include "support/TestEnv.h"

#include <QString>
#include <QStringList>

namespace dv::fixture {

// Adds `count` events to a download, 3 minutes apart from `start`
// ("yyyy-MM-dd HH:mm:ss"): ErrorStr "Load i", ErrorCode i % 3 as text,
// PeakSpeed 10 + (i % 7) * 1.25. `location` tells the engine (a server URI
// or a file).
inline QString eventsSql(int downLoad, int count, const QString &start, const QString &location = {})
{
    if (dv::isServerLocation(location))
        return QStringLiteral(
                   "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) "
                   "SELECT %1, timestamp '%3' + i * interval '3 minutes', 'Load ' || i, CAST(i % 3 AS TEXT), "
                   "10 + (i % 7) * 1.25 FROM generate_series(0, %2) AS n(i) ORDER BY i")
            .arg(downLoad)
            .arg(count - 1)
            .arg(start);
    return QStringLiteral(
               "INSERT INTO EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) "
               "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
               "SELECT %1, strftime('%Y-%m-%dT%H:%M:%S.000', '%3', '+' || (i * 3) || ' minutes'), "
               "'Load ' || i, CAST(i % 3 AS TEXT), 10 + (i % 7) * 1.25 FROM n")
        .arg(downLoad)
        .arg(count - 1)
        .arg(start);
}

inline QString downloadSql(const QString &craneId, const QString &when)
{
    return QStringLiteral("INSERT INTO DownloadReqTable (CraneID, DateTime) VALUES ('%1', '%2')").arg(craneId, when);
}

inline QString unitSql(const QString &serial, const QString &description)
{
    return QStringLiteral("INSERT INTO EquipmentTable (SerialNumber, Description) VALUES ('%1', '%2')")
        .arg(serial, description);
}

inline void runSql(const QString &path, const QStringList &statements) { dvtest::sqlRows(path, statements); }

} // namespace dv::fixture
