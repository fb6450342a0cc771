#pragma once

#include <QString>

namespace dv {

// The program's working folder under the user's Documents folder, and the
// folders and files it holds. Every part of the program names them through here.
inline constexpr const char *kUserFolderName = "VidedorovIzarir";

inline QString userFolderIn(const QString &documents)
{
    return documents + QLatin1Char('/') + QLatin1String(kUserFolderName);
}
inline QString backupFolderIn(const QString &documents) { return userFolderIn(documents) + QStringLiteral("/__backup"); }
inline QString localLogFolderIn(const QString &documents) { return userFolderIn(documents) + QStringLiteral("/EXCAVATOR"); }
inline QString errorLogPathIn(const QString &documents)
{
    return userFolderIn(documents) + QStringLiteral("/Excavator Error.log");
}

} // namespace dv
