/*
 * Opens the data module's database, asking for a password again whenever the server needs one, and
 * switches it to a server database. Before a switch, snapshot records the open location, which of
 * the three tables were active and the current download, so that after a failure restore can close
 * everything and reopen the previous state. Passwords come from PasswordPrompter, and a cancelled
 * prompt ends a retry loop.
 */
#include "gui/DatabaseSwitch.h"

#include "core/Errors.h"
#include "db/DatabaseLocation.h"
#include "db/L3Data.h"
#include "gui/PasswordPrompter.h"
#include "platform/Prompter.h"
#include "settings/L3Registry.h"

#include <QVariant>

namespace dv {

// The location open before a switch, which of the event, equipment and download tables were
// active, and the DownLoad key of the current download row, if any.
struct DatabaseSwitch::OpenState {
    QString location;
    bool events = false, equipment = false, downloads = false;
    QVariant download;
};

DatabaseSwitch::DatabaseSwitch(TdmDataBase &db, tInfo &info, Prompter &prompter, PasswordPrompter &passwords)
    : db_(db), info_(info), prompter_(prompter), passwords_(passwords)
{
}

void DatabaseSwitch::createDataModule()
{
    // Tries again for as long as creation asks for a password; each answer is set on the data
    // module before the next try, and a cancel returns with no database open.
    for (;;) {
        try {
            db_.DataModuleCreate();
            return;
        } catch (const EPasswordRequired &e) {
            const std::optional<QString> password = passwords_.askPassword(displayLocation(info_.databaseServer()),
                                                                           e.message());
            if (!password)
                return; // the window starts without a database and says so
            db_.SetServerPassword(*password);
        }
    }
}

void DatabaseSwitch::openAskingPassword(const QString &location)
{
    for (;;) {
        try {
            db_.OpenDBConnection(location);
            return;
        } catch (const EPasswordRequired &e) {
            const std::optional<QString> password = passwords_.askPassword(displayLocation(location), e.message());
            // On cancel the password error is rethrown, so restore's catch shows it as the
            // failure.
            if (!password)
                throw;
            db_.SetServerPassword(*password);
        }
    }
}

DatabaseSwitch::OpenState DatabaseSwitch::snapshot() const
{
    OpenState s;
    // When nothing is connected the location stays empty, so restore only closes.
    if (!db_.connected())
        return s;
    s.location = db_.Location();
    s.events = db_.L3EventTbl.active();
    s.equipment = db_.L3EquipmentTbl.active();
    s.downloads = db_.L3DownLoadTbl.active();
    // The key is read only when the table has rows; an empty table leaves download invalid, and
    // restore then skips the locate.
    if (s.downloads && !db_.L3DownLoadTbl.isEmpty())
        s.download = db_.L3DownLoadTbl.field(QStringLiteral("DownLoad"));
    return s;
}

void DatabaseSwitch::restore(const OpenState &s)
{
    // All three tables and the connection are closed first, whether or not a previous database is
    // reopened.
    for (Dataset *table : {&db_.L3EventTbl, &db_.L3EquipmentTbl, &db_.L3DownLoadTbl})
        table->close();
    db_.L3ADOConnection.close();
    if (s.location.isEmpty())
        return;
    try {
        openAskingPassword(s.location);
        if (s.events)
            db_.ActivateDataSourceEventTable();
        if (s.equipment)
            db_.L3EquipmentTbl.open();
        if (s.downloads) {
            db_.ActivateDataSourceDownLoadTable();
            // Locating by the DownLoad key returns to the same download rather than to the same
            // row number.
            if (s.download.isValid())
                db_.L3DownLoadTbl.locate(QStringLiteral("DownLoad"), s.download);
        }
    } catch (const EDatabaseError &again) {
        // A second failure is shown but not rethrown, so the module can be left with fewer tables
        // open than before.
        prompter_.show(MsgKind::Error, again.message());
    }
}

bool DatabaseSwitch::connectToServer(const QString &uri, const QString &password)
{
    // The state is taken before anything changes, so a failure can return to it.
    const OpenState before = snapshot();
    try {
        db_.SetServerPassword(password);
        db_.OpenDBConnection(uri);
        // A database without the program's tables is no more usable than a foreign one.
        db_.L3EventTbl.open();
        db_.EventDSEnabled = true;
        db_.L3EquipmentTbl.open();
        db_.L3DownLoadTbl.open();
        db_.DownLoadDSEnabled = true;
    } catch (const EDatabaseError &e) {
        QString text = e.message();
        // A password failure gets a hint about where the password can come from.
        if (dynamic_cast<const EPasswordRequired *>(&e))
            text += QStringLiteral("\n\nType the password in the Password field, or keep it in your password file.");
        prompter_.show(MsgKind::Error, text);
        restore(before);
        return false;
    }
    // The setting is saved only after all three tables have opened.
    info_.setDatabaseServer(uri);
    return true;
}

QString DatabaseSwitch::inUseText(const TdmDataBase &db)
{
    if (!db.connected())
        return {};
    const QString location = db.Location();
    // A server location is shown through displayLocation with a "Server: " prefix; a file path is
    // shown as it is.
    return isServerLocation(location) ? QStringLiteral("Server: ") + displayLocation(location) : location;
}

} // namespace dv
