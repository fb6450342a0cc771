#pragma once

#include <QString>

namespace dv {

class tInfo;
class Prompter;

// The start-up search for the database file. It runs before the data module
// exists, so a file found in a usual place can be recorded in the settings
// first. Looks in the folder of the settings, then in
// <Documents>/VidedorovIzarir, then in the program folder; offers to record a
// found folder. When the file is nowhere it offers to create an empty one in
// <Documents>/VidedorovIzarir (and records that folder); declined or failed,
// it reports that the file is nowhere. Only the folder setting is ever written.
class DatabaseSearch {
public:
    // `myDocuments` without a trailing separator; `appPath` with one.
    DatabaseSearch(tInfo &info, Prompter &prompter, QString myDocuments, QString appPath);

    enum class Outcome {
        FoundBySettings,  // the settings already name an existing file
        FoundElsewhere,   // found in Documents or the program folder (asked to record it)
        Created,          // nowhere; an empty one was made in the user's working folder
        NotFound,         // reported in an error box
    };
    Outcome run();

private:
    bool offerNewDatabase(const QString &name);

    tInfo &info_;
    Prompter &prompter_;
    QString myDocuments_;
    QString appPath_;
};

} // namespace dv
