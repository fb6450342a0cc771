#pragma once

#include "db/DatabaseLocation.h"
#include "settings/L3Registry.h"

#include <QDir>
#include <QString>

namespace dv {

// The database a verb works on: the one given with --db (a file path or a
// server URI), else the "Database Server" setting when it names one, else the
// file the settings name, as the window would open it.
inline QString cliDatabaseLocation(tInfo &info, const QString &given)
{
    if (!given.isEmpty())
        return given;
    const QString server = info.databaseServer();
    if (!server.isEmpty())
        return server;
    return info.text(ivDATABASEPATH) + QDir::separator() + info.text(ivDATABASENAME);
}

} // namespace dv
