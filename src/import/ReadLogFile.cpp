/*
 * Runs the Read Log File command over a list of paths. Each file is read into ImportState::Ms1 and
 * looked up in the ledger by its SHA-256, then stored by one shared ReadLogData under the serial
 * cut from its name, and finally backed up or deleted. The ledger entry's pending mark records a
 * disposal still owed: it is written with the download and cleared once the disposal has been
 * tried, so a file stored before an interruption only gets its disposal on the next run. Every
 * database call goes through untilNotBusy with the optional ImportWait.
 */
#include "core/UserFolder.h"
#include "import/ReadLogFile.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "import/ImportWait.h"
#include "import/InvalidDateReport.h"
#include "import/LogFileSnapshot.h"
#include "import/ReadLogData.h"
#include "platform/Documents.h"
#include "platform/FileNameBytes.h"
#include "platform/Prompter.h"
#include "platform/SafeMove.h"
#include "settings/L3Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace dv {

ReadLogFileCommand::ReadLogFileCommand(TdmDataBase &db, tInfo &info, dv::Prompter &prompter, ImportState &state)
    : db_(db), info_(info), prompter_(prompter), state_(state)
{
}

// Worked through: "ABCDE1234XYZ.log" is cut to "ABCDE1234XYZ.lo" and mid(5, 4) gives "1234";
// "ABCDE12" gives "12", and a name of five characters or fewer gives an empty serial.
QString ReadLogFileCommand::SerialFromFileName(const QString &fileName)
{
    // Characters 6 to 9 of the (at most 15 character) name; a short name gives
    // what it has from character 6 on, possibly nothing.
    return fileName.left(15).mid(5, 4);
}

// Only the file's name is kept. completeBaseName drops the last suffix alone, so "a.b.log" becomes
// "a.b.E~S" in the backup folder, and two names that differ only in their last suffix share one
// target.
QString ReadLogFileCommand::BackupPathFor(const QString &path)
{
    return backupFolderIn(dv::GetMyDocuments()) + QLatin1Char('/') + QFileInfo(path).completeBaseName()
        + QStringLiteral(".E~S");
}

bool ReadLogFileCommand::disposalWanted() const
{
    // keepFiles_ outranks both settings; otherwise either setting alone is enough.
    return !keepFiles_ && (info_.flag(ivBACKUPONREADLOGFILE) || info_.flag(ivDELETEONREADLOGFILE));
}

bool ReadLogFileCommand::disposeOfFile(const QString &path, const LogFileSnapshot &read)
{
    if (!disposalWanted())
        return true;
    // When both settings are on, the backup wins and the file is never deleted.
    const bool backup = info_.flag(ivBACKUPONREADLOGFILE);
    const QString target = BackupPathFor(path);
    const QString shownPath = QDir::toNativeSeparators(dv::displayFileName(path));
    // Built before the check so that an Unreachable file is reported in the same words as a failed
    // move or delete.
    const QString failed = backup ? QStringLiteral("Could not back up ") + shownPath + QStringLiteral(" to ")
            + QDir::toNativeSeparators(dv::displayFileName(target))
                                  : QStringLiteral("Could not delete ") + shownPath;
    // Moving or deleting a file that is no longer what was stored would lose
    // what was added to it.
    QString why;
    switch (read.check(why)) {
    case LogFileSnapshot::Check::Same:
        break;
    case LogFileSnapshot::Check::Changed:
        prompter_.show(dv::MsgKind::Error, shownPath
                                               + QStringLiteral(" changed while it was read (") + why
                                               + QStringLiteral("); it was left where it is. Read it again once the "
                                                                "logger has finished writing it."));
        return false;
    case LogFileSnapshot::Check::Unreachable:
        prompter_.show(dv::MsgKind::Error, failed + QStringLiteral(": ") + why);
        return false;
    }
    if (backup) {
        const QString folder = QFileInfo(target).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            why = QStringLiteral("the backup folder ") + QDir::toNativeSeparators(folder)
                + QStringLiteral(" does not exist");
        } else {
            // An empty string means the move worked; anything else is the reason shown in the box,
            // as with a missing folder.
            why = dv::moveFileSafely(read.file(), target, moveHook_);
            if (why.isEmpty())
                return true;
        }
        prompter_.show(dv::MsgKind::Error, failed + QStringLiteral(": ") + why);
        return false;
    }
    const int e = dv::removeFile(read.file());
    if (e == 0)
        return true;
    // removeFile gives an errno value, zero on success, which strerror turns into the text of the
    // box.
    prompter_.show(dv::MsgKind::Error, failed + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(e)));
    return false;
}

bool ReadLogFileCommand::readAgain(const QString &path, const LedgerEntry &entry)
{
    if (readAgain_)
        return true;
    const QString text = dv::displayFileName(QFileInfo(path).fileName()) + QStringLiteral(" was already read into the database on ")
        + entry.importedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" as download ")
        + QString::number(entry.downLoad) + QStringLiteral(". Read it again?");
    // No is the default button, and any answer but Yes leaves the file unread.
    return prompter_.ask(dv::MsgKind::Confirmation, text, dv::mbYes | dv::mbNo, dv::mbNo) == dv::mbYes;
}

bool ReadLogFileCommand::run(const QStringList &paths, ImportObserver *observer)
{
    // A database that is not open ends the command before any file is touched.
    if (!db_.connected())
        throw dv::EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    // Checked once, before any file, under the same busy wait as every other database call here.
    untilNotBusy(db_, wait_, [this] { db_.CheckImportTables(); });

    // One reader serves every file. Its ledger entry is set for each file and reset to null once
    // run returns or throws a conversion error.
    ReadLogData reader(db_, info_, prompter_, state_);
    reader.setForceSuppressWarnings(suppressWarnings_);
    reader.setImportWait(wait_);
    bool allClean = true;
    for (const QString &path : paths) {
        // As a person reads it; the path keeps the file system's bytes.
        const QString name = dv::displayFileName(QFileInfo(path).fileName());
        // Assigned whole, so a short name never keeps characters of a longer one.
        state_.FileName.FileNameStr = name.left(15);
        const QString serial = SerialFromFileName(name);
        if (observer)
            observer->fileStarted(name);

        // The snapshot's size and hash go into the ledger, and disposeOfFile later checks the file
        // on disk against this snapshot.
        const LogFileSnapshot read = LogFileSnapshot::read(path, state_.Ms1);
        if (!db_.connected())
            throw dv::EDatabaseError(QStringLiteral("Connection to DataBase Failed"));

        std::optional<LedgerEntry> known;
        // Found by content hash, not by name, so a renamed copy of a stored file is still
        // recognised.
        untilNotBusy(db_, wait_, [&] { known = db_.FindImportedFile(read.sha256()); });
        if (known) {
            if (known->pending) {
                // Stored before a crash stopped its backup or deletion: only finish that.
                state_.Ms1.clear();
                if (!keepFiles_ && !disposeOfFile(path, read))
                    allClean = false;
                // Cleared even when keepFiles_ skipped the disposal or the disposal failed; from
                // then on the file counts as an ordinary stored one.
                untilNotBusy(db_, wait_, [&] { db_.ClearImportPending(read.sha256()); });
                continue;
            }
            if (!readAgain(path, *known)) {
                state_.Ms1.clear();
                allClean = false;
                continue;
            }
        }

        LedgerEntry entry;
        entry.fileName = name;
        entry.size = read.size();
        entry.sha256 = read.sha256();
        // Marked owed from the settings alone; ReadLogData::store keeps the mark only when the
        // file read clean.
        entry.pending = disposalWanted();
        reader.setLedgerEntry(&entry);
        // Counts the stored records so that the invalid-date report can say how far the file got.
        StoredRecordCounter counted(observer);
        bool clean = false;
        try {
            clean = reader.run(serial, &counted);
        } catch (const dv::EConvertError &) {
            // Ends the command as any error does, but the operator is told.
            reader.setLedgerEntry(nullptr);
            prompter_.show(dv::MsgKind::Error, invalidDateReport(path, state_.Ms1, counted.stored()));
            state_.Ms1.clear();
            throw;
        }
        reader.setLedgerEntry(nullptr);
        // The file is no longer needed in memory once read.
        state_.Ms1.clear();

        // An unclean file is neither backed up nor deleted, and its ledger row was written without
        // the pending mark.
        if (!clean) {
            allClean = false; // left untouched, so it can be read again
            continue;
        }
        if (observer)
            observer->fileStored(name);
        if (!keepFiles_ && !disposeOfFile(path, read))
            allClean = false;
        // Cleared after the disposal has been tried, even a failed one.
        if (entry.pending)
            untilNotBusy(db_, wait_, [&] { db_.ClearImportPending(read.sha256()); });
    }
    return allClean;
}

} // namespace dv
