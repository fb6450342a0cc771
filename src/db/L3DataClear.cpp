// The data module's part of clearing old records: the two deletes, the
// tables reopened afterwards, and the freed space given back.
#include "db/L3Data.h"

#include "core/Errors.h"
#include "db/DayRange.h"
#include "db/SpaceReclaimer.h"

#include <QDate>
#include <QSqlError>

namespace dv {

namespace {

// Ends in a space so that the day test DeleteEventsBetween appends follows the where directly.
const QString kEventDeleteHead = QStringLiteral("delete * from EventTable where  ");
// Removes every download row that no event refers to; run after DeleteEventsBetween, it also takes
// the downloads that delete emptied.
const QString kDownloadCleanup = QStringLiteral(
    "delete * from DownloadReqTable where DownloadReqTable.DownLoad not in ( select DownLoad from EventTable)");

// Runs L3EventQuery's text in a transaction of its own.
int execInTransaction(QSqlDatabase db, Dataset &query, const QString &text)
{
    if (!db.isOpen())
        throw EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    // The query is closed and its text cleared first, so it runs this statement alone.
    query.close();
    query.clearSql();
    query.setSql(text);
    if (!db.transaction())
        throw EDatabaseError(query.name() + QStringLiteral(": ") + db.lastError().text());
    int rows = 0;
    // Any error from the statement rolls the transaction back and is thrown on, so no rows are
    // half deleted.
    try {
        rows = query.execSql();
    } catch (...) {
        db.rollback();
        throw;
    }
    // A failed commit is rolled back too and reported with the engine's text.
    if (!db.commit()) {
        const QString why = db.lastError().text();
        db.rollback();
        throw EDatabaseError(query.name() + QStringLiteral(": ") + why);
    }
    return rows;
}

} // namespace

int TdmDataBase::DeleteEventsBetween(const QDate &from, const QDate &to)
{
    // A lost server connection is made again only when one is open; a closed one fails in
    // execInTransaction.
    if (connected())
        reviveConnection();
    return execInTransaction(L3ADOConnection.db(), L3EventQuery,
                             kEventDeleteHead + jetDayBetween(QStringLiteral("DateTime"), from, to));
}

int TdmDataBase::DeleteDownloadsWithoutEvents()
{
    if (connected())
        reviveConnection();
    return execInTransaction(L3ADOConnection.db(), L3EventQuery, kDownloadCleanup);
}

void TdmDataBase::ReopenEventAndDownloadTables()
{
    // Both are closed before either reopens, so each reads its rows again after the deletes.
    L3EventTbl.close();
    L3DownLoadTbl.close();
    L3EventTbl.open();
    L3DownLoadTbl.open();
    ActivateDataSourceEventTable();
    ActivateDataSourceDownLoadTable();
}

SpaceReclaimer &TdmDataBase::Reclaimer()
{
    // Made on first use with this module as parent, which deletes it.
    if (!reclaimer_)
        reclaimer_ = new SpaceReclaimer(L3ADOConnection, this);
    return *reclaimer_;
}

void TdmDataBase::ReclaimFreeSpace(bool now)
{
    if (now)
        Reclaimer().finish();
    else
        Reclaimer().start();
}

} // namespace dv
