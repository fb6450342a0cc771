#pragma once

#include "import/ImportState.h"
#include "import/LocalDateTimeCache.h"

#include <QString>
#include <vector>

namespace dv {

class tInfo;
class TdmDataBase;
class ImportObserver;
class ImportWait;
class Prompter;
struct LedgerEntry;

// Reads the log file held in ImportState::Ms1 into a new download row and its
// events, with the warning boxes and the summary box the operator sees.
// The file is walked first, with every box it calls for; then the download
// row and all its events are written in one short transaction, so no box
// waits and no event loop runs while the database is locked, and the file's
// rows are all there or none whatever ends the program.
class ReadLogData {
public:
    ReadLogData(TdmDataBase &db, tInfo &info, dv::Prompter &prompter, ImportState &state);

    // Treat "Suppress Warnings" as True without storing it (command-line use).
    void setForceSuppressWarnings(bool on) { forceSuppress_ = on; }
    // The file's ledger row, written with its download; its backup or
    // deletion is only marked owed when the file read clean. Null: none.
    void setLedgerEntry(const LedgerEntry *entry) { ledger_ = entry; }
    // Waits for another import that holds the database instead of failing.
    // Null: a busy database ends the file with the database's error.
    void setImportWait(ImportWait *wait) { wait_ = wait; }

    // Stores the file under a new download row whose CraneID is `serial`.
    // True when every record had a good terminator and found the database
    // connected. Throws dv::EConvertError for a record whose date or time is
    // invalid (the download and the rows before that record are stored), and
    // dv::EDatabaseError when the database refuses the file (nothing of it is
    // stored); no summary box is shown then. A wait the operator cancels
    // ends it with dv::EAbort, nothing of the file stored.
    bool run(const QString &serial, ImportObserver *observer = nullptr);

    // Decodes the date and time of state.ExcavatorData into db.DateTime_Stamp.
    void GetDateTimeStamp();

private:
    bool warningsSuppressed();
    void store(const QString &serial, const std::vector<qsizetype> &offsets, bool clean);

    TdmDataBase &db_;
    tInfo &info_;
    dv::Prompter &prompter_;
    ImportState &state_;
    bool forceSuppress_ = false;
    const LedgerEntry *ledger_ = nullptr;
    ImportWait *wait_ = nullptr;
    LocalDateTimeCache clock_;
};

} // namespace dv
