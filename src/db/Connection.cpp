// The data module's connection: decides by a file's content whether it can
// be opened, so a foreign file is named for what it is instead of failing
// half-way through the first query.
#include "db/L3Data.h"

#include "core/Errors.h"
#include "db/DatabaseLocation.h"
#include "db/PostgresDialect.h"
#include "db/SchemaVersion.h"
#include "db/ServerConnect.h"
#include "db/SqliteDialect.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace dv {

using dv::EDatabaseError;

namespace {

// Ours means the dialect recognised the file's first bytes; Jet covers both Access formats by
// their signature.
enum class FileKind { Missing, NotAFile, Unreadable, Ours, Jet, Other };

FileKind probe(const QString &path, const dv::SqlDialect &dialect, QString &why)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return FileKind::Missing;
    if (!fi.isFile())
        return FileKind::NotAFile;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
        return FileKind::Unreadable;
    }
    // Only the first 32 bytes are examined; the Access signature is the 15 bytes starting at
    // offset 4.
    const QByteArray head = f.read(32);
    if (dialect.recognisesFile(head))
        return FileKind::Ours;
    const QByteArray sig = head.mid(4, 15);
    if (sig == "Standard Jet DB" || sig == "Standard ACE DB")
        return FileKind::Jet;
    return FileKind::Other;
}

QString quoted(const QString &path) { return u'\'' + path + u'\''; }

} // namespace

// Each instance registers its file connection under a name ending in its own address in hex, so
// two live instances never share one; the server connection is added only when a server is first
// opened.
Connection::Connection(QString connectionName)
    // Every instance gets a connection name of its own, so several data
    // modules (tests, the command-line tool) can live side by side.
    : fileDialect_(std::make_unique<dv::SqliteDialect>())
    , serverDialect_(std::make_unique<dv::PostgresDialect>())
    , dialect_(fileDialect_.get())
    , name_(connectionName + u'#' + QString::number(reinterpret_cast<quintptr>(this), 16))
    , serverName_(name_ + QStringLiteral("-server"))
{
    // The file driver is registered at once; opening a file later only sets the name and options.
    QSqlDatabase::addDatabase(fileDialect_->driverName(), name_);
}

Connection::~Connection()
{
    // The held handle is dropped first and each copy is closed inside its own scope, so no
    // QSqlDatabase object still refers to a connection when removeDatabase runs.
    openDb_ = QSqlDatabase();
    for (const QString &name : {name_, serverName_}) {
        if (!QSqlDatabase::contains(name))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void Connection::open(const QString &location)
{
    // Any earlier database is closed first, so a failed open leaves the object closed rather than
    // still on the old one.
    close();
    if (dv::isServerLocation(location))
        openServer(location);
    else
        openFile(location);
}

void Connection::openServer(const QString &location)
{
    if (!QSqlDatabase::contains(serverName_))
        QSqlDatabase::addDatabase(serverDialect_->driverName(), serverName_);
    // The dialect is switched before db(), which picks the connection name from it.
    dialect_ = serverDialect_.get();
    QSqlDatabase d = db();
    const QString server = dv::displayLocation(location);
    dv::openServerDatabase(d, location, password_);
    try {
        QStringList absent;
        const QStringList tables = d.tables();
        // The same three tables are required as for a file, compared without regard to case; the
        // message names each one that is missing.
        for (const char *name : {"DownloadReqTable", "EventTable", "EquipmentTable"})
            if (!tables.contains(QLatin1String(name), Qt::CaseInsensitive))
                absent << QLatin1String(name);
        if (!absent.isEmpty())
            throw EDatabaseError(QStringLiteral("The database ") + server + QStringLiteral(" is not an event database: it has no ")
                                 + absent.join(QStringLiteral(", ")) + QStringLiteral(". Make one with \"dorvanel-cli create-db ")
                                 + server + QStringLiteral("\" on an empty database. Nothing was changed."));
        dv::checkSchemaVersion(d, *dialect_, server);
    } catch (...) {
        d.close();
        throw;
    }
    path_ = location;
    openDb_ = d;
    open_ = true;
}

void Connection::openFile(const QString &path)
{
    dialect_ = fileDialect_.get();
    QString unreadable;
    // Each outcome but Ours throws with a message naming what the file is, so a wrong file fails
    // here and not at the first query.
    switch (probe(path, *dialect_, unreadable)) {
    case FileKind::Missing:
        throw EDatabaseError(QStringLiteral("Database file ") + quoted(path) + QStringLiteral(" does not exist"));
    case FileKind::NotAFile:
        throw EDatabaseError(quoted(path) + QStringLiteral(" is not a database file (it is a folder or a device)"));
    case FileKind::Jet:
        throw EDatabaseError(quoted(path)
                             + QStringLiteral(" is a Microsoft Access (Jet) database; this program needs its own "
                                              "database format (") + dialect_->engineName() + QStringLiteral("). Create one with \"dorvanel-cli create-db "
                                              "PATH\" and choose it in the settings."));
    case FileKind::Unreadable:
        throw EDatabaseError(QStringLiteral("The database file ") + quoted(path)
                             + QStringLiteral(" cannot be read (") + unreadable
                             + QStringLiteral("); check that you may read and write it."));
    case FileKind::Other:
        throw EDatabaseError(quoted(path) + QStringLiteral(" is not a database file"));
    case FileKind::Ours:
        break;
    }

    QSqlDatabase d = db();
    d.setDatabaseName(path);
    // The dialect's connect options must be set before open() to take effect.
    d.setConnectOptions(dialect_->connectOptions());
    if (!d.open()) {
        const QString why = d.lastError().text();
        d.close();
        throw EDatabaseError(QStringLiteral("Cannot open database ") + quoted(path) + QStringLiteral(": ") + why);
    }
    // Reading the catalogue proves the file is sound enough to use; a damaged
    // header or page fails here with the engine's message. The layout version
    // is checked before anything (the journal mode included) is written, so a
    // refused file stays exactly as it was.
    try {
        QSqlQuery q(d);
        if (!q.exec(dialect_->catalogueProbe()))
            throw EDatabaseError(QStringLiteral("Cannot open database ") + quoted(path) + QStringLiteral(": ")
                                 + q.lastError().text());
        // finish releases the probe's result before the table list and the schema version are
        // read.
        q.finish();
        // A file without the event tables is someone else's: refused before
        // anything (an upgrade, the journal mode) is written to it.
        QStringList absent;
        const QStringList tables = d.tables();
        for (const char *name : {"DownloadReqTable", "EventTable", "EquipmentTable"})
            if (!tables.contains(QLatin1String(name), Qt::CaseInsensitive))
                absent << QLatin1String(name);
        if (!absent.isEmpty())
            throw EDatabaseError(quoted(path) + QStringLiteral(" is not an event database: it has no ")
                                 + absent.join(QStringLiteral(", ")) + QStringLiteral(". The file was left unchanged."));
        dv::checkSchemaVersion(d, *dialect_, path);
        // A file on a medium that cannot hold the journal the dialect asks for keeps its own.
        for (const QString &statement : dialect_->tuneStatements()) {
            // The result of each statement is not checked, so a refused one leaves the file's
            // current setting and the open goes on.
            q.exec(statement);
            q.finish();
        }
    } catch (...) {
        d.close();
        throw;
    }
    path_ = path;
    openDb_ = d;
    open_ = true;
}

bool Connection::lost() const
{
    // Only a server connection can be lost; a file connection, or none at all, answers false.
    if (!open_ || dialect_ != serverDialect_.get())
        return false;
    const QSqlDatabase d = db();
    if (!d.isOpen())
        return true;
    try {
        // Asks the client library for the state of the native handle; a handle that cannot be
        // obtained counts as lost.
        return PQstatus(PostgresDialect::handle(d)) != CONNECTION_OK;
    } catch (const EDatabaseError &) {
        return true;
    }
}

bool Connection::reconnectIfLost()
{
    // Returns false without touching anything when the link is fine, and true only after
    // connecting again; open_ is cleared first, so a throw from the reconnect leaves the object
    // marked closed.
    if (!lost())
        return false;
    QSqlDatabase d = db();
    d.close();
    open_ = false;
    dv::openServerDatabase(d, path_, password_);
    openDb_ = d;
    open_ = true;
    return true;
}

void Connection::close()
{
    // The held handle is cleared and the current dialect's connection is closed if it is open;
    // open_ is false afterwards in every case.
    openDb_ = QSqlDatabase();
    QSqlDatabase d = db();
    if (d.isOpen())
        d.close();
    open_ = false;
}

// A server connection that was lost still counts: the next operation connects again.
bool Connection::connected() const { return open_ && (openDb_.isOpen() || dialect_ == serverDialect_.get()); }

QString Connection::path() const { return path_; }

QSqlDatabase Connection::db() const
{
    // The connection name follows the current dialect; false asks Qt not to open it.
    return QSqlDatabase::database(dialect_ == serverDialect_.get() ? serverName_ : name_, false);
}

QString Connection::ConnectionString(const QString &path)
{
    // Puts the path after Data Source= as given, followed by fixed Jet provider options.
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;;Data Source=") + path
        + QStringLiteral(";Mode=Share Deny None"
                         ";Extended Properties=\"\""
                         ";Jet OLEDB:System database=\"\""
                         ";Jet OLEDB:Registry Path=\"\""
                         ";Jet OLEDB:Database Password=\"\""
                         ";Jet OLEDB:Engine Type=5"
                         ";Jet OLEDB:Database Locking Mode=1"
                         ";Jet OLEDB:Global Partial Bulk Ops=2"
                         ";Jet OLEDB:Global Bulk Transactions=1"
                         ";Jet OLEDB:New Database Password=\"\""
                         ";Jet OLEDB:Create System Database=False"
                         ";Jet OLEDB:Encrypt Database=True"
                         ";Jet OLEDB:Don't Copy Locale on Compact=False"
                         ";Jet OLEDB:Compact Without Replica Repair=False"
                         ";Jet OLEDB:SFP=False");
}

} // namespace dv
