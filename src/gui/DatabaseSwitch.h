#pragma once

#include <QString>

namespace dv {

class PasswordPrompter;
class Prompter;
class TdmDataBase;
class tInfo;

// Moves the data module between databases for the window: the start-up
// connection that may need a server password, and the operator's choice of
// a server database, which leaves the previous database open when it fails.
class DatabaseSwitch {
public:
    DatabaseSwitch(TdmDataBase &db, tInfo &info, Prompter &prompter, PasswordPrompter &passwords);

    // The data module's creation handler, asking for the server's password
    // for as long as the server wants one and the operator gives one.
    void createDataModule();

    // Connects to the server database `uri` (no password in it) with
    // `password` (kept in memory only; empty: the user's password file or
    // service file applies). On success the tables are open and the URI is
    // the "Database Server" setting; on failure the reason is shown in a box
    // and the database open before stays open. True on success.
    bool connectToServer(const QString &uri, const QString &password);

    // What the status bar names: the file's path, or "Server: " and the
    // server database; empty when none is open.
    static QString inUseText(const TdmDataBase &db);

private:
    struct OpenState;
    OpenState snapshot() const;
    void restore(const OpenState &state);
    // Opens `location` again after a password the operator gives.
    void openAskingPassword(const QString &location);

    TdmDataBase &db_;
    tInfo &info_;
    Prompter &prompter_;
    PasswordPrompter &passwords_;
};

} // namespace dv
