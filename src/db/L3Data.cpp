/*
 * Owns the database connection and the eleven datasets bound to it, opens a server or a file
 * chosen from the settings, and stores each download. Every open goes through OpenDBConnection: it
 * closes all datasets and the connection, opens the connection, binds the datasets to it again and
 * applies busyWaitMs_. Writing operations first check connected() and then call reviveConnection,
 * so a lost server connection is reopened with the same wait. StoreDownload runs its download row,
 * events and ledger entry in one write transaction, then refreshes the tables and emits
 * EventDSUpdateData.
 */
#include "db/L3Data.h"

#include "core/Errors.h"
#include "db/CountedEventInserter.h"
#include "db/DatabaseLocation.h"
#include "db/PreparedEventInserter.h"
#include "db/SqlDialect.h"
#include "db/SqlValues.h"
#include "platform/Prompter.h"
#include "settings/L3Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace dv {

using dv::Dataset;

TdmDataBase::TdmDataBase(tInfo &info, dv::Prompter &prompter, QObject *parent)
    : QObject(parent)
    , L3ADOConnection(QStringLiteral("L3ADOConnection"))
    , L3EventTbl(Dataset::Kind::Table, QStringLiteral("L3EventTbl"))
    , L3EquipmentTbl(Dataset::Kind::Table, QStringLiteral("L3EquipmentTbl"))
    , L3DownLoadTbl(Dataset::Kind::Table, QStringLiteral("L3DownLoadTbl"))
    , L3EventQuery(Dataset::Kind::Query, QStringLiteral("L3EventQuery"))
    , L3DownLoadEventQuery(Dataset::Kind::Query, QStringLiteral("L3DownLoadEventQuery"))
    , L3EquipmentQuery(Dataset::Kind::Query, QStringLiteral("L3EquipmentQuery"))
    , L3UnitQuery(Dataset::Kind::Query, QStringLiteral("L3UnitQuery"))
    , L3ErrorCodeQuery(Dataset::Kind::Query, QStringLiteral("L3ErrorCodeQuery"))
    , L3EventDateQuery(Dataset::Kind::Query, QStringLiteral("L3EventDateQuery"))
    , TablesQuery(Dataset::Kind::Query, QStringLiteral("TablesQuery"))
    , L3DownloadQuery(Dataset::Kind::Query, QStringLiteral("L3DownloadQuery"))
    , info_(info)
    , prompter_(prompter)
{
    L3EventTbl.setTableName(QStringLiteral("EventTable"));
    L3EventTbl.setDeclaredFields({QStringLiteral("DownLoad"), QStringLiteral("DateTime"), QStringLiteral("ErrorStr"),
                                  QStringLiteral("ErrorCode"), QStringLiteral("EngUnits"), QStringLiteral("SetLimit"),
                                  QStringLiteral("PeakSpeed")});
    L3EquipmentTbl.setTableName(QStringLiteral("EquipmentTable"));
    L3EquipmentTbl.setDeclaredFields({QStringLiteral("SerialNumber"), QStringLiteral("Description")});
    L3DownLoadTbl.setTableName(QStringLiteral("DownloadReqTable"));
    L3DownLoadTbl.setDeclaredFields({QStringLiteral("DownLoad"), QStringLiteral("CraneID"), QStringLiteral("DateTime"),
                                     QStringLiteral("FromDate"), QStringLiteral("ToDate")});

    // Binds every dataset to the connection's current handle and dialect. OpenDBConnection binds
    // them again each time it opens.
    const QSqlDatabase db = L3ADOConnection.db();
    for (Dataset *ds : {&L3EventTbl, &L3EquipmentTbl, &L3DownLoadTbl, &L3EventQuery, &L3DownLoadEventQuery,
                        &L3EquipmentQuery, &L3UnitQuery, &L3ErrorCodeQuery, &L3EventDateQuery, &TablesQuery,
                        &L3DownloadQuery})
        ds->setConnection(db, L3ADOConnection.dialect());

    // Every post on the event table is passed on as EventDSUpdateData.
    connect(&L3EventTbl, &Dataset::afterPost, this, &TdmDataBase::EventDSUpdateData);
}

TdmDataBase::~TdmDataBase()
{
    for (Dataset *ds : {&L3EventTbl, &L3EquipmentTbl, &L3DownLoadTbl, &L3EventQuery, &L3DownLoadEventQuery,
                        &L3EquipmentQuery, &L3UnitQuery, &L3ErrorCodeQuery, &L3EventDateQuery, &TablesQuery,
                        &L3DownloadQuery})
        ds->close();
}

// A configured server takes precedence over the file path. Without a server, the file must exist;
// otherwise an error is shown and nothing is opened. Exceptions from OpenDBConnection propagate to
// the caller.
void TdmDataBase::DataModuleCreate()
{
    const QString server = info_.databaseServer();
    if (!server.isEmpty()) {
        OpenDBConnection(server);
        L3EventTbl.open();
        EventDSEnabled = true;
        L3EquipmentTbl.open();
        L3DownLoadTbl.open();
        DownLoadDSEnabled = true;
        ActivateDataSourceEventTable();
        return;
    }
    // The directory and the file name from the settings, joined with the platform's separator.
    const QString path = info_.text(ivDATABASEPATH) + QDir::separator() + info_.text(ivDATABASENAME);
    if (!QFileInfo(path).isFile()) {
        prompter_.show(dv::MsgKind::Error, QStringLiteral("Database Filename doesn't exist :- ") + path);
        return;
    }
    OpenDBConnection(path);
    L3EventTbl.open();
    EventDSEnabled = true;
    L3EquipmentTbl.open();
    L3DownLoadTbl.open();
    DownLoadDSEnabled = true;
    ActivateDataSourceEventTable();
}

void TdmDataBase::OpenDBConnection(const QString &location)
{
    const std::initializer_list<Dataset *> all{&L3EventTbl, &L3EquipmentTbl, &L3DownLoadTbl, &L3EventQuery,
                                               &L3DownLoadEventQuery, &L3EquipmentQuery, &L3UnitQuery,
                                               &L3ErrorCodeQuery, &L3EventDateQuery, &TablesQuery, &L3DownloadQuery};
    // The datasets are closed before the connection, so none of them keeps a result open on the
    // old connection.
    for (Dataset *ds : all)
        ds->close();
    L3ADOConnection.close();
    try {
        L3ADOConnection.open(location);
    } catch (...) {
        // Datasets follow the engine tried, so they fail as closed rather than on another engine.
        for (Dataset *ds : all)
            ds->setConnection(L3ADOConnection.db(), L3ADOConnection.dialect());
        throw;
    }
    // A file and a server have connections of their own.
    for (Dataset *ds : all)
        ds->setConnection(L3ADOConnection.db(), L3ADOConnection.dialect());
    // The wait set before (the command line's longer one) holds for this connection too.
    QSqlQuery q(L3ADOConnection.db());
    // The result is not checked. busyWaitMs_ holds the value last given to SetBusyWait.
    q.exec(L3ADOConnection.dialect().busyWait(busyWaitMs_));
}

// Empty when not connected.
QString TdmDataBase::Location() const { return connected() ? L3ADOConnection.path() : QString(); }

void TdmDataBase::SetServerPassword(const QString &password) { L3ADOConnection.setServerPassword(password); }

void TdmDataBase::ActivateDataSourceEventTable()
{
    EventDSEnabled = true;
    L3EventTbl.open();
}

void TdmDataBase::ActivateDataSourceDownLoadTable()
{
    DownLoadDSEnabled = true;
    L3DownLoadTbl.open();
}

void TdmDataBase::DownloadTableUpdateFileSerialNum(const QString &SerialNum)
{
    if (!L3DownLoadTbl.active())
        L3DownLoadTbl.open();
    // If setting a field or posting throws, the appended row is cancelled so the table does not
    // stay in insert mode, and the exception is rethrown.
    L3DownLoadTbl.append();
    try {
        L3DownLoadTbl.setField(QStringLiteral("CraneID"), SerialNum);
        L3DownLoadTbl.setField(QStringLiteral("DateTime"), QDateTime::currentDateTime());
        L3DownLoadTbl.post();
    } catch (...) {
        L3DownLoadTbl.cancel();
        throw;
    }
}

int TdmDataBase::EventCount()
{
    // Returns 0 when not connected instead of throwing. An open table gives its record count
    // without running a query.
    if (!connected())
        return 0;
    if (L3EventTbl.active())
        return L3EventTbl.recordCount();
    QSqlQuery q(L3ADOConnection.db());
    if (!q.exec(QStringLiteral("SELECT count(*) FROM EventTable")) || !q.next())
        throw dv::EDatabaseError(QStringLiteral("EventTable: ") + q.lastError().text());
    return q.value(0).toInt();
}

QString TdmDataBase::EngineVersion() const
{
    QString version;
    const dv::SqlDialect &dialect = L3ADOConnection.dialect();
    if (connected()) {
        QSqlQuery q(L3ADOConnection.db());
        if (q.exec(dialect.versionQuery()) && q.next())
            version = q.value(0).toString();
    } else {
        version = dialect.libraryVersion();
    }
    // Connected, the engine is asked through versionQuery; otherwise the library version is used.
    // A failed query or an empty version gives "(unknown)" after the engine name.
    return dialect.engineName() + u' ' + (version.isEmpty() ? QStringLiteral("(unknown)") : version);
}

void TdmDataBase::ShowVersion()
{
    prompter_.show(dv::MsgKind::Information,
                   QStringLiteral("ADO Version is ") + EngineVersion() + QStringLiteral(" (Should be at least 2.8)"));
}

std::unique_ptr<dv::EventInserter> TdmDataBase::beginEventInsert()
{
    if (!connected())
        throw dv::EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    reviveConnection();
    // The prepared inserter is wrapped in a CountedEventInserter given openEventInserts_. Its
    // callback refreshes the event table and emits EventDSUpdateData.
    return std::make_unique<dv::CountedEventInserter>(
        std::make_unique<dv::PreparedEventInserter>(L3ADOConnection.db(), L3ADOConnection.dialect(), [this] {
            L3EventTbl.refresh();
            Q_EMIT EventDSUpdateData();
        }),
        openEventInserts_);
}

void TdmDataBase::reviveConnection()
{
    // Only when a new connection was made is busyWaitMs_ applied again, as OpenDBConnection does
    // for each new connection.
    if (L3ADOConnection.reconnectIfLost()) {
        QSqlQuery q(L3ADOConnection.db());
        q.exec(L3ADOConnection.dialect().busyWait(busyWaitMs_));
    }
}

QString TdmDataBase::lostConnectionMessage() const
{
    return QStringLiteral("The connection to the database server ") + dv::displayLocation(L3ADOConnection.path())
        + QStringLiteral(" was lost. Nothing of this file was stored and the file was left in place; the next "
                         "operation connects again.");
}

void TdmDataBase::SetBusyWait(int milliseconds)
{
    // Kept even while disconnected, so the next OpenDBConnection or reviveConnection applies it.
    busyWaitMs_ = milliseconds;
    if (!connected())
        return;
    QSqlQuery q(L3ADOConnection.db());
    q.exec(L3ADOConnection.dialect().busyWait(milliseconds));
}

qint32 TdmDataBase::StoreDownload(const QString &SerialNum, const EventFill &fill, const LedgerEntry *ledger)
{
    if (!connected())
        throw dv::EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    reviveConnection();
    const dv::SqlDialect &dialect = L3ADOConnection.dialect();
    const QSqlDatabase db = L3ADOConnection.db();
    // Always throws. The order is: a lost connection, then busy (seconds rounded up), then the
    // driver's text.
    const auto fail = [this, &dialect](const QSqlQuery &q) {
        const QSqlError e = q.lastError();
        if (dialect.isConnectionLost(e) || L3ADOConnection.lost())
            throw dv::EDatabaseError(lostConnectionMessage());
        if (dialect.isBusy(e))
            throw dv::EDatabaseError(QStringLiteral("The database is busy with another import; it was waited for ")
                                     + QString::number((busyWaitMs_ + 999) / 1000)
                                     + QStringLiteral(" s. Nothing of this file was stored; read it again later."));
        throw dv::EDatabaseError(QStringLiteral("DownloadReqTable: ")
                                 + (e.databaseText().isEmpty() ? e.text() : e.databaseText()));
    };
    QSqlQuery tx(db);
    if (!tx.exec(dialect.beginWrite()))
        fail(tx);
    qint32 downLoad = 0;
    try {
        try {
            // The engine-assigned DownLoad is narrowed to qint32. Any error gets the table name in
            // front of it.
            downLoad = qint32(dialect.insertNumbered(
                db, QStringLiteral("INSERT INTO DownloadReqTable (CraneID, DateTime) VALUES (?, ?)"),
                {SerialNum, dv::sqlvalues::dateTimeText(QDateTime::currentDateTime())}, QStringLiteral("DownLoad")));
        } catch (const dv::EDatabaseError &e) {
            throw dv::EDatabaseError(QStringLiteral("DownloadReqTable: ") + e.message());
        }
        {
            // The scope ends the bulk inserter's life before the ledger insert and the commit.
            const std::unique_ptr<dv::EventBulkInsert> events = dialect.eventBulkInsert(db);
            // Without a fill, the download row is still committed with no events.
            if (fill)
                fill(downLoad, *events);
            events->finish();
        }
        // The ledger row is in the same transaction, so a file is recorded only if its rows
        // commit.
        if (ledger)
            writeLedgerEntry(*ledger, downLoad);
        if (!tx.exec(dialect.commit()))
            fail(tx);
    } catch (const dv::EDatabaseError &) {
        // A lost connection took the transaction with it on the server.
        if (L3ADOConnection.lost())
            throw dv::EDatabaseError(lostConnectionMessage());
        // The rollback's result is ignored and the original error is rethrown.
        tx.exec(dialect.rollback());
        throw;
    } catch (...) {
        // Other exceptions, such as one thrown from fill, also roll back unless the connection was
        // lost.
        if (!L3ADOConnection.lost())
            tx.exec(dialect.rollback());
        throw;
    }

    // After the commit, the table is opened or refreshed and positioned on the new row.
    if (!L3DownLoadTbl.active())
        L3DownLoadTbl.open();
    else
        L3DownLoadTbl.refresh();
    L3DownLoadTbl.locate(QStringLiteral("DownLoad"), downLoad);
    L3EventTbl.refresh();
    Q_EMIT EventDSUpdateData();
    return downLoad;
}

void TdmDataBase::AddAllFields(dv::Dataset &dataset)
{
    // Reopening an open dataset reads its column list again. A dataset that was closed stays
    // closed.
    const bool wasOpen = dataset.active();
    dataset.close();
    if (wasOpen)
        dataset.open(); // reading the column list again on open makes every column reachable
}

// Always true.
bool TdmDataBase::AllFieldsFound() { return true; }

} // namespace dv
