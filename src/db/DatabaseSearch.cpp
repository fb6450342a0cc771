/*
 * Tries the settings folder, then the Documents working folder, then the program folder, and
 * returns at the first place the file exists. A hit in the second or third place is announced
 * before the loop goes round again and returns it, so the operator may record that folder. When
 * all three miss, offerNewDatabase asks to make an empty database, and the folder setting is
 * written only if that succeeds.
 */
#include "core/UserFolder.h"
#include "db/DatabaseSearch.h"

#include "core/Errors.h"
#include "db/CreateDatabase.h"
#include "platform/Prompter.h"
#include "settings/L3Registry.h"

#include <QDir>
#include <QFileInfo>

namespace dv {

namespace {
bool fileExists(const QString &path) { return QFileInfo(path).isFile(); }
} // namespace

DatabaseSearch::DatabaseSearch(tInfo &info, Prompter &prompter, QString myDocuments, QString appPath)
    : info_(info), prompter_(prompter), myDocuments_(std::move(myDocuments)), appPath_(std::move(appPath))
{
}

DatabaseSearch::Outcome DatabaseSearch::run()
{
    const QString sep = QDir::separator();
    const QString name = info_.text(ivDATABASENAME);
    const QString docsFolder = myDocuments_ + sep + QLatin1String(kUserFolderName) + sep;
    QString candidate = info_.text(ivDATABASEPATH) + sep + name;
    int attempt = 0;
    // Trace: attempt 0 checks the settings path. Attempt 1 switches to Documents and, if the file
    // is there, asks; the next pass finds it and returns FoundElsewhere. Attempt 2 does the same
    // for the program folder. From attempt 3 the candidate stays the program path, so a miss leads
    // to the offer.
    for (;;) {
        if (fileExists(candidate))
            return attempt == 0 ? Outcome::FoundBySettings : Outcome::FoundElsewhere;
        ++attempt;
        if (attempt == 1)
            candidate = docsFolder + name;
        else if (attempt == 2)
            candidate = appPath_ + name;

        if (fileExists(candidate) && (attempt == 1 || attempt == 2)) {
            const MsgButton answer = prompter_.ask(
                MsgKind::Confirmation,
                QStringLiteral("Database Found in :- ") + candidate + QStringLiteral(" Update Registry?"),
                mbOK | mbCancel, mbCancel);
            if (answer == mbOK)
                info_.SetVariable(ivDATABASEPATH, attempt == 1 ? docsFolder : appPath_);
        }
        if (attempt >= 3 && !fileExists(candidate)) {
            if (offerNewDatabase(name))
                return Outcome::Created;
            prompter_.show(MsgKind::Error, QStringLiteral("Database Filename doesn't exist :- ") + candidate);
            return Outcome::NotFound;
        }
    }
}

bool DatabaseSearch::offerNewDatabase(const QString &name)
{
    const QString folder = userFolderIn(myDocuments_);
    const QString path = folder + QLatin1Char('/') + name;
    const MsgButton answer = prompter_.ask(
        MsgKind::Confirmation,
        QStringLiteral("No database was found. Create an empty database ") + path + QStringLiteral("?"),
        mbYes | mbNo, mbYes);
    if (answer != mbYes)
        return false;
    try {
        // The working folders the set-up makes beside it, so the first import can back up its files.
        for (const QString &f : {folder, backupFolderIn(myDocuments_), localLogFolderIn(myDocuments_)})
            if (!QDir().mkpath(f))
                throw EInOutError(QStringLiteral("Cannot create folder ") + f);
        createDatabase(path);
    } catch (const Error &e) {
        prompter_.show(MsgKind::Error, QStringLiteral("Could not create the database :- ") + e.message());
        return false;
    }
    // The setting gets the folder, not the file path, because run joins it with the database name.
    info_.SetVariable(ivDATABASEPATH, folder);
    return true;
}

} // namespace dv
