#pragma once

#include "settings/L3Registry.h"

#include <QDir>
#include <QString>

namespace dv {

// The database a verb works on: the one given with --db, else the one the
// settings name, as the window would open it.
inline QString cliDatabasePath(tInfo &info, const QString &given)
{
    return !given.isEmpty() ? given : info.text(ivDATABASEPATH) + QDir::separator() + info.text(ivDATABASENAME);
}

} // namespace dv
