/*
 * Runs the record-clearing steps against TdmDataBase. Each delete's outcome becomes an information
 * box, and a failure also goes to the optional error sink with the engine's message. run stops
 * after the event delete if it removed nothing; otherwise it removes downloads left without
 * events, reopens both tables and reclaims free space.
 */
#include "db/RecordClearing.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "platform/Prompter.h"

namespace dv {

RecordClearing::RecordClearing(TdmDataBase &db, Prompter &prompter) : db_(db), prompter_(prompter) {}

void RecordClearing::inform(const QString &text) { prompter_.ask(MsgKind::Information, text, mbOK, mbOK); }

int RecordClearing::DeleteEventRecordRange(const QDate &from, const QDate &to, bool *failed)
{
    int rows = 0;
    bool bad = false;
    try {
        rows = db_.DeleteEventsBetween(from, to);
    } catch (const Error &e) {
        bad = true;
        if (errorSink_)
            errorSink_(e.message());
    }
    if (failed)
        *failed = bad;
    inform(bad ? QStringLiteral("Error Deleting Event Records!")
               : QString::number(rows) + QStringLiteral(" Event Records Deleted!"));
    // A failed delete reports 0 rows, so run treats it as having removed nothing and skips the
    // rest.
    return bad ? 0 : rows;
}

int RecordClearing::DeleteDownloadRecordRange(bool *failed)
{
    int rows = 0;
    bool bad = false;
    try {
        rows = db_.DeleteDownloadsWithoutEvents();
    } catch (const Error &e) {
        bad = true;
        if (errorSink_)
            errorSink_(e.message());
    }
    if (failed)
        *failed = bad;
    inform(bad ? QStringLiteral("Error Deleting Download Records!")
               : QString::number(rows) + QStringLiteral(" Downloads Records Deleted!"));
    return bad ? 0 : rows;
}

RecordClearing::Result RecordClearing::run(const QDate &from, const QDate &to)
{
    Result r;
    r.events = DeleteEventRecordRange(from, to, &r.eventsFailed);
    if (r.events == 0)
        return r;
    r.downloads = DeleteDownloadRecordRange(&r.downloadsFailed);
    db_.ReopenEventAndDownloadTables();
    db_.ReclaimFreeSpace();
    return r;
}

} // namespace dv
