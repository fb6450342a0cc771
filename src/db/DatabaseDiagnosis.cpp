#include "db/DatabaseDiagnosis.h"

#include "db/CreateDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <utility>
#include <vector>

namespace dv {

namespace {

using Columns = std::vector<std::pair<QString, QStringList>>; // table, its columns

// A connection of its own for the length of one check.
class ProbeConnection {
public:
    explicit ProbeConnection(const QString &path, bool readOnly)
        : name_(QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        // No waiting: a lock held by another program is the answer, not a delay.
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        opened_ = db.open();
        if (!opened_)
            error_ = db.lastError();
    }
    ~ProbeConnection()
    {
        {
            // The handle lives in its own block so it is destroyed before removeDatabase; Qt warns
            // when a connection is removed while a handle to it is still alive.
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    ProbeConnection(const ProbeConnection &) = delete;
    ProbeConnection &operator=(const ProbeConnection &) = delete;

    bool opened() const { return opened_; }
    QSqlError error() const { return error_; }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

private:
    QString name_;
    bool opened_ = false;
    QSqlError error_;
};

Columns columnsOf(const QSqlDatabase &db, const QStringList &tables)
{
    Columns out;
    for (const QString &table : tables) {
        QStringList cols;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        q.addBindValue(table);
        // A table with no columns, or a failed query, yields an empty list rather than an error,
        // so the caller reports every expected column as missing.
        if (q.exec())
            while (q.next())
                cols << q.value(0).toString();
        out.emplace_back(table, cols);
    }
    return out;
}

// The tables and columns of a database as the program makes it.
Columns expectedColumns()
{
    // The reference database lives in a temporary folder deleted with `dir` at return; the probe
    // is declared after `dir`, so it is closed before the folder goes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("reference.db"));
    createDatabase(path);
    ProbeConnection probe(path, true);
    QStringList tables;
    QSqlQuery q(probe.db());
    q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                          "ORDER BY name"));
    while (q.next())
        tables << q.value(0).toString();
    q.finish();
    return columnsOf(probe.db(), tables);
}

bool isLocked(const QSqlError &e)
{
    // Either of the two native codes checked here, or any message mentioning a lock, is taken as
    // another program holding the file.
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6")
        || e.text().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

} // namespace

QString databaseProblem(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo fi(path);
    // Tests on the file come before any connection, so each case gets its own message instead of a
    // generic open error.
    if (path.isEmpty() || !fi.exists())
        return QStringLiteral("The database file %1 does not exist.").arg(shown);
    if (fi.isDir())
        return QStringLiteral("%1 is a folder, not a database file.").arg(shown);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Permission to read %1 was denied.").arg(shown);
    const QByteArray head = f.read(32);
    f.close();
    // The header is compared, not the extension. An Access file carries its engine's name from
    // byte 4. An SQLite file starts with 16 bytes of text ending in a zero byte, and the literal
    // includes that zero.
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("%1 is an Access (Jet) database, which this program cannot read.").arg(shown);
    if (!head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return QStringLiteral("%1 is not a database.").arg(shown);

    ProbeConnection probe(path, true);
    if (!probe.opened())
        return QStringLiteral("%1 cannot be opened: %2.").arg(shown, probe.error().text());
    QSqlQuery q(probe.db());
    QStringList tables;
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        if (isLocked(q.lastError()))
            return QStringLiteral("%1 is locked by another program.").arg(shown);
        return QStringLiteral("%1 is damaged or not a database (%2).").arg(shown, q.lastError().text());
    }
    while (q.next())
        tables << q.value(0).toString();
    q.finish();

    // Tables and columns are compared case-insensitively, so a name differing only in case counts
    // as present.
    for (const auto &[table, columns] : expectedColumns()) {
        if (!tables.contains(table, Qt::CaseInsensitive))
            return QStringLiteral("The table %1 is missing from %2.").arg(table, shown);
        const Columns present = columnsOf(probe.db(), {table});
        for (const QString &column : columns)
            if (!present.front().second.contains(column, Qt::CaseInsensitive))
                return QStringLiteral("The column %1 of the table %2 is missing from %3.").arg(column, table, shown);
    }
    // Writability is tested last, so this message appears only for a file that passed every
    // structural check.
    if (!fi.isWritable())
        return QStringLiteral("Permission to write %1 was denied.").arg(shown);
    return {};
}

} // namespace dv
