#pragma once

#include <QString>
#include <QStringList>

namespace dv {

// Report templates lie beside the program in a build folder, and under
// share/dorvanel/templates/ next to the bin/ folder of an installed program.
// The program's own folder comes first, so a template put there overrides the
// installed one.

// The folders searched for templates, in order, for a program in programFolder.
QStringList templateSearchFolders(const QString &programFolder);
// The same for the running program (needs the QCoreApplication).
QStringList templateSearchFolders();

// The full path of the first regular file called fileName in folders; empty
// when there is none or fileName is not a bare file name.
QString findTemplate(const QString &fileName, const QStringList &folders);
// The same over templateSearchFolders() of the running program.
QString findTemplate(const QString &fileName);

} // namespace dv
