/*
 * Builds the template search order for a program folder: the folder itself, then
 * ../share/dorvanel/templates beside it, both made absolute and cleaned. The first regular file
 * with the bare name found there wins; the overloads without folders use the running program's
 * folder.
 */
#include "platform/TemplateFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace dv {

QStringList templateSearchFolders(const QString &programFolder)
{
    const QDir program(programFolder);
    return {QDir::cleanPath(program.absolutePath()),
            QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/dorvanel/templates")))};
}

QStringList templateSearchFolders()
{
    return templateSearchFolders(QCoreApplication::applicationDirPath());
}

QString findTemplate(const QString &fileName, const QStringList &folders)
{
    // Only a bare name: "../x" or "/etc/x" must not reach outside the folders.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName == QLatin1String(".")
        || fileName == QLatin1String(".."))
        return {};
    for (const QString &folder : folders) {
        const QFileInfo candidate(QDir(folder), fileName);
        // isFile follows symbolic links and rejects folders, so a folder with the template's name
        // is passed over.
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return {};
}

QString findTemplate(const QString &fileName)
{
    return findTemplate(fileName, templateSearchFolders());
}

} // namespace dv
