#pragma once

#include "import/ImportObserver.h"
#include "import/ImportState.h"
#include "platform/SafeMove.h"

#include <QString>
#include <QStringList>

namespace dv {

class tInfo;
class TdmDataBase;
class Prompter;
class LogFileSnapshot;
class ImportWait;
struct LedgerEntry;

// The Read Log File command without its widgets: for each file in order, the
// file's records read into one new download under the serial number of its
// name (download row, events and ledger row written together), then a backup
// or deletion of a cleanly read file. A file the database already holds (by
// its hash) is read again only when the operator says so; one whose backup or
// deletion was cut short by a crash only gets that finished.
class ReadLogFileCommand {
public:
    ReadLogFileCommand(TdmDataBase &db, tInfo &info, dv::Prompter &prompter, ImportState &state);

    // Leave every file where it is, whatever the settings say.
    void setKeepFiles(bool keep) { keepFiles_ = keep; }
    // Treat "Suppress Warnings" as True without storing it.
    void setSuppressWarnings(bool suppress) { suppressWarnings_ = suppress; }
    // Read a file already in the database again without asking.
    void setReadAgain(bool again) { readAgain_ = again; }
    // Wait for another import that holds the database, as `wait` shows it,
    // instead of failing after the database's own busy wait.
    void setImportWait(ImportWait *wait) { wait_ = wait; }
    // Told of each step of a backup that copies across file systems.
    void setMoveHook(MoveHook hook) { moveHook_ = std::move(hook); }

    // True when every file read clean (and its backup or deletion worked).
    // An error that ends the command is thrown after that file's rows read so
    // far are committed (a database error stores nothing of that file); the
    // files after it are not read.
    bool run(const QStringList &paths, ImportObserver *observer = nullptr);

    // Serial number from a file name: the characters 6 to 9 that exist.
    static QString SerialFromFileName(const QString &fileName);

    // Where a cleanly read file is moved: <Documents>/VidedorovIzarir/__backup/<name>.E~S.
    static QString BackupPathFor(const QString &path);

private:
    // Backup or deletion as the settings say, of the file read, while it is
    // still exactly what was read; false (after an error box) when it failed.
    bool disposeOfFile(const QString &path, const LogFileSnapshot &read);
    // Whether the settings want the file moved or deleted once stored.
    bool disposalWanted() const;
    // A file the ledger already holds: false when it is not to be read again.
    bool readAgain(const QString &path, const LedgerEntry &entry);

    TdmDataBase &db_;
    tInfo &info_;
    dv::Prompter &prompter_;
    ImportState &state_;
    bool keepFiles_ = false;
    bool suppressWarnings_ = false;
    bool readAgain_ = false;
    ImportWait *wait_ = nullptr;
    MoveHook moveHook_;
};

} // namespace dv
