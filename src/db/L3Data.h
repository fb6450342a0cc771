#pragma once

#include "db/Dataset.h"
#include "db/CraneType.h"
#include "db/ProductionSummary.h"
#include "db/UsbRecord.h"
#include "db/UsbWriteResult.h"
#include "db/ReportCursor.h"
#include "db/L3DataExport.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <optional>

class QDate;

namespace dv {

class tInfo;
class Prompter;
class EventInserter;
class SqlDialect;
class EventBulkInsert;
class SpaceReclaimer;

struct ReportDateRange;

// A download row as the all-data report names it.
struct ReportDownloadRow {
    int DownLoad = 0;
    QString CraneID;
};

// One event row as the import writes it.
struct EventRow {
    qint32 DownLoad = 0;
    QDateTime DateTime;
    QString ErrorStr;
    QString ErrorCode;
    float PeakSpeed = 0.0f;
    // When set, stored as it stands instead of DateTime (the engine's
    // "yyyy-MM-ddTHH:mm:ss.zzz" text): the import makes it straight from the
    // record's fields and so saves a time-zone lookup per row.
    QString DateTimeText;
};

// One log file stored, as the ledger of imported files keeps it: the file is
// known by the SHA-256 of its bytes, whatever its name.
struct LedgerEntry {
    QString fileName;
    qint64 size = 0;
    QString sha256; // lower-case hex
    qint32 downLoad = 0;
    QDateTime importedAt;
    // True while the file's backup or deletion is owed (set at the commit,
    // cleared once it is done or has failed with a box).
    bool pending = false;
};

// The connection the data module holds: an embedded database file or a
// database on a server (a libpq URI, see DatabaseLocation.h). For a file, its
// content decides whether it opens: a file of the dialect's engine opens
// (unless its layout is newer than the program's); a Jet/Access file or any
// other file fails with an error saying what the file is.
class Connection {
public:
    explicit Connection(QString connectionName);
    ~Connection();
    void open(const QString &location); // throws dv::EDatabaseError (dv::EPasswordRequired)
    void close();
    bool connected() const;
    // The location open (a file path or a server URI); kept after close().
    QString path() const;
    QSqlDatabase db() const;
    // Every engine-specific text and call of this connection: the engine of
    // the location last opened (the embedded one before any).
    const dv::SqlDialect &dialect() const { return *dialect_; }
    // A password for the next server connects, kept in memory only; empty
    // leaves it to libpq (~/.pgpass, a service file, PGPASSWORD).
    void setServerPassword(const QString &password) { password_ = password; }
    // True when a server connection has gone (the server ended it, the
    // network broke); a file connection is never lost.
    bool lost() const;
    // Connects again to a server whose connection was lost, on the same Qt
    // connection, so every dataset and cursor made on it works on. Nothing
    // happens when the connection is sound or is a file's; true when it
    // connected again. Throws EDatabaseError.
    bool reconnectIfLost();
    // The Jet connection string the design builds for a path.
    static QString ConnectionString(const QString &path);

private:
    void openFile(const QString &path);
    void openServer(const QString &location);

    std::unique_ptr<dv::SqlDialect> fileDialect_;
    std::unique_ptr<dv::SqlDialect> serverDialect_;
    const dv::SqlDialect *dialect_ = nullptr;
    QString name_;       // the file engine's connection
    QString serverName_; // the server engine's connection, added on first use
    QString path_;
    QString password_;
    bool open_ = false;
    QSqlDatabase openDb_; // held while open: connected() is asked once per imported record
};

// The data module: owns the connection, the three tables, the queries and the
// report datasets. Views and commands listen to it; none keeps a dataset of
// its own. GUI thread only.
class TdmDataBase : public QObject {
    Q_OBJECT
public:
    TdmDataBase(tInfo &info, dv::Prompter &prompter, QObject *parent = nullptr);
    ~TdmDataBase() override;

    Connection L3ADOConnection;
    dv::Dataset L3EventTbl;      // EventTable
    dv::Dataset L3EquipmentTbl;  // EquipmentTable
    dv::Dataset L3DownLoadTbl;   // DownloadReqTable
    dv::Dataset L3EventQuery;
    dv::Dataset L3DownLoadEventQuery;
    dv::Dataset L3EquipmentQuery;
    dv::Dataset L3UnitQuery;     // the viewer's unit lookup, kept apart from the event list
    // Queries that are never given a text; kept so every name of the module exists.
    dv::Dataset L3ErrorCodeQuery;
    dv::Dataset L3EventDateQuery;
    dv::Dataset TablesQuery;
    dv::Dataset L3DownloadQuery;

    QDateTime DateTime_Stamp;
    bool SetState = false;
    bool EventDSEnabled = false;
    bool DownLoadDSEnabled = false;

    // Opens the "Database Server" setting when it names a server; otherwise
    // reads "DataBase Path" + separator + "DataBase Name", reports a missing
    // file in an error box, or opens the connection and the tables.
    void DataModuleCreate();
    // A file path or a server URI. Throws dv::EDatabaseError (dv::EPasswordRequired
    // when a server wants a password it was not given).
    void OpenDBConnection(const QString &location);
    // The location the module is connected to; empty when closed.
    QString Location() const;
    // A server password kept in memory only (never written to the settings),
    // used by the next server connects.
    void SetServerPassword(const QString &password);
    void ActivateDataSourceEventTable();
    void ActivateDataSourceDownLoadTable();
    // Appends the download row of one file; the download table stays on it.
    void DownloadTableUpdateFileSerialNum(const QString &SerialNum);
    // Number of rows of EventTable (all downloads).
    int EventCount();
    // "ADO Version is ..." box.
    void ShowVersion();
    bool connected() const { return L3ADOConnection.connected(); }

    // Makes every physical column of the dataset reachable by name: closes it,
    // re-reads its column list from the database and reopens it if it was open.
    void AddAllFields(dv::Dataset &dataset);
    // Nothing is left to check once AddAllFields has run: answers true.
    bool AllFieldsFound();
    // The engine's version text, e.g. "SQLite 3.40.1".
    QString EngineVersion() const;

    // Fast path for the import: one prepared insert inside one transaction.
    std::unique_ptr<dv::EventInserter> beginEventInsert();
    // True while an event insert holds its transaction open: a statement of
    // another writer would land inside it.
    bool eventInsertOpen() const { return openEventInserts_ > 0; }

    // Display-unit link (L3DataUSB.cpp).
    // Appends the event row of one display-unit record under the current
    // download row. Catches every error: nothing half-filled is posted, and
    // the result says what went wrong for the error log.
    dv::UsbWriteResult EventTableUpdateUSB(const dv::USBRecord &rec, dv::tCraneType &CrnType);
    // Appends the download row of a display-unit download; it stays the
    // current row. Throws EDatabaseError.
    void DownloadTableUpdateUSB(const QString &craneId);

    // The loads of a scope for an export, read forward (L3DataExport.cpp).
    ExportRowSource ExportRows(const ExportScope &scope); // throws dv::EDatabaseError

    // Writes one download row (CraneID = SerialNum, DateTime = now) and its
    // events in one short write transaction, so a file's rows are all there
    // or none, whatever ends the program. `fill` gets the number the database
    // assigned and appends the events; it must not wait for anyone (no boxes,
    // no event loop) since the write lock is held meanwhile. Afterwards the
    // download table stands on the new row. Throws EDatabaseError (or what
    // `fill` throws); then nothing of it is written.
    // When `ledger` is given, its row (with the new download number and the
    // time now) is written in the same transaction. The file alone holds
    // every committed row afterwards: nothing waits in a side journal.
    using EventFill = std::function<void(qint32 downLoad, dv::EventBulkInsert &events)>;
    qint32 StoreDownload(const QString &SerialNum, const EventFill &fill, const LedgerEntry *ledger = nullptr);

    // How long a write waits for another program's import to end before it
    // fails with a message saying so (5 s unless set; the command line waits longer).
    void SetBusyWait(int milliseconds);

    // The ledger of imported files (ImportLedger.cpp). The latest entry for
    // a file's hash, if it was stored before.
    std::optional<LedgerEntry> FindImportedFile(const QString &sha256);
    // Marks the backup or deletion owed for that file as done (or given up).
    void ClearImportPending(const QString &sha256);
    // Proves, before any log file is touched, that the tables take what the
    // import writes: the columns exist and the engine numbers DownLoad
    // itself (tried with a row that is rolled back). Throws EDatabaseError
    // naming what is missing; the file is left as it was.
    void CheckImportTables();

    // What the database viewer shows (ViewerQueries.cpp). The viewer names
    // columns and datasets; the statements are made here.
    //
    // L3DownLoadEventQuery opened on the events of one download in time order.
    void ListDownloadEvents(qint64 downLoad);
    // The description the unit register holds for a serial number; empty
    // when it holds none.
    QString UnitDescription(const QVariant &craneId);
    // Sorts a grid's dataset (L3DownLoadTbl, L3EventTbl or the event list of
    // ListDownloadEvents) by one of its columns, in the database. The
    // download table keeps equal values in download order and stays on its
    // download. False when the dataset or the column cannot be sorted so.
    bool SortGrid(dv::Dataset &dataset, const QString &field, Qt::SortOrder order);
    // The sort SortGrid last gave the dataset, when it is still in force
    // (an empty field otherwise).
    struct GridSort {
        QString field;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    GridSort CurrentSort(const dv::Dataset &dataset) const;

    // Record clearing (L3DataClear.cpp). Each delete runs through L3EventQuery
    // in one transaction of its own: it removes all its rows or none, and a
    // failure throws dv::EDatabaseError. Both answer the number of rows deleted.
    int DeleteEventsBetween(const QDate &from, const QDate &to); // both days included
    int DeleteDownloadsWithoutEvents();
    // Closes the event and download tables, opens them again and enables their
    // data sources, so every control bound to them shows the remaining rows.
    void ReopenEventAndDownloadTables();
    // Gives the pages freed by deletes back to the file system: in small steps
    // between operations, or (now = true) at once.
    void ReclaimFreeSpace(bool now = false);
    dv::SpaceReclaimer &Reclaimer();
    // Report queries (L3DataReport.cpp): forward cursors for the report
    // engine's datasets. Throw EDatabaseError when the database is closed.
    std::unique_ptr<ReportCursor> ReportDownloadQuery(int downLoad);      // one DownloadReqTable row
    std::unique_ptr<ReportCursor> ReportAllDownloadsQuery();              // every DownloadReqTable row
    std::unique_ptr<ReportCursor> ReportEquipmentQuery(const QString &serialNumber);
    std::unique_ptr<ReportCursor> ReportEventsByDownload(int downLoad, const ReportDateRange &range);
    // Events of registered units only, by unit, download and time.
    std::unique_ptr<ReportCursor> ReportEventsAllData(const ReportDateRange &range);
    std::unique_ptr<ReportCursor> ReportDownloadTable(); // DownLoad, CraneID, DateTime
    std::unique_ptr<ReportCursor> ReportEventTable();
    // The report form's unit lookup: runs L3EquipmentQuery for one serial
    // number and answers the unit's Description (empty when not registered).
    QString ReportUnitLookup(const QString &serialNumber);
    // Downloads whose CraneID is no SerialNumber of the register, in table order.
    QList<ReportDownloadRow> UnregisteredDownloads();

    // Production (ProductionQueries.cpp): loads, tonnes, largest load and
    // first and last load per unit and production day (or shift), counted by
    // the engine over the DateTime index. Events without a load weight (the
    // display unit's) are no loads. Detail rows only, in serial, day, shift
    // order; withTotals adds the totals. Throws dv::EDatabaseError.
    std::vector<dv::ProductionRow> ProductionSummary(const dv::ProductionQuery &query);
    // The statement ProductionSummary runs and its parameters, for the bench
    // and for a look at its plan.
    struct Statement {
        QString text;
        QVariantList params;
    };
    static Statement ProductionSummarySql(const dv::ProductionQuery &query); // for the embedded engine
    static Statement ProductionSummarySql(const dv::ProductionQuery &query, const dv::SqlDialect &dialect);
    // Every serial number with a download or in the register, sorted.
    QStringList ProductionUnits();

Q_SIGNALS:
    // A row of L3EventTbl was posted (through the table or the inserter).
    void EventDSUpdateData();

private:
    std::unique_ptr<ReportCursor> reportCursor(const QString &name, const QString &jetSql, const QVariantList &params);
    // Before an operation: a server connection lost since the last one is
    // made again (with this module's busy wait). Throws EDatabaseError.
    void reviveConnection();
    // The plain message for a write the lost connection ended.
    QString lostConnectionMessage() const;
    // Inside StoreDownload's transaction; makes the ledger table in a file
    // written before it existed.
    void writeLedgerEntry(const LedgerEntry &entry, qint32 downLoad);

    tInfo &info_;
    dv::Prompter &prompter_;
    // The viewer's queries: which download the event list holds, and the
    // sorts given, each with the text that made it.
    qint64 eventListDownload_ = -1;
    struct AppliedSort {
        GridSort sort;
        QString text;
    };
    QHash<const dv::Dataset *, AppliedSort> sorts_;
    int openEventInserts_ = 0;
    dv::SpaceReclaimer *reclaimer_ = nullptr; // child object, made on first use
    int busyWaitMs_ = 5000;
};

// Writes event rows with one prepared statement inside one transaction.
// commit() makes them permanent; destroying it uncommitted rolls them back.
class EventInserter {
public:
    virtual ~EventInserter() = default;
    virtual void add(const EventRow &row) = 0; // throws EDatabaseError
    virtual void commit() = 0;
    virtual void rollback() = 0;
};

} // namespace dv
