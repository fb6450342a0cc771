#pragma once

#include <QString>
#include <QUrl>

namespace dv {

// A database is named either by the path of an embedded database file or by
// a libpq URI of a server database (postgresql://user@host:port/dbname?sslmode=...).
inline bool isServerLocation(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

// The location as it may be shown to people and written to a log: a
// password given inside a URI is left out.
inline QString displayLocation(const QString &location)
{
    if (!isServerLocation(location))
        return location;
    QUrl url(location);
    return url.toString(QUrl::RemovePassword);
}

} // namespace dv
