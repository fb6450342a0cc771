#pragma once

#include <QString>

namespace dv {

class tInfo;

// The warning shown when the database is not connected: "Connection to
// DataBase Failed", then one line saying why (from the file the settings
// name, else `failure`) and what to do about it.
QString connectionFailedText(tInfo &info, const QString &failure = {});

} // namespace dv
