/*
 * Helpers for talking to the server through libpq. uniqueName builds process-unique names from a
 * shared atomic counter, and serverMessage takes error text from a result or from the connection.
 * run first reads away unfinished results, then executes one command and throws EDatabaseError
 * unless the server reports success.
 */
#include "db/PostgresWire.h"

#include "core/Errors.h"

#include <atomic>

namespace dv::pgwire {

QByteArray uniqueName(const char *prefix)
{
    static std::atomic<unsigned> counter{0};
    return QByteArray(prefix) + QByteArray::number(++counter);
}

QString serverMessage(PGconn *conn, const PGresult *res)
{
    QString text = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    // When the result carries no message, the connection's message is used instead.
    if (text.isEmpty())
        text = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (PQstatus(conn) == CONNECTION_BAD)
        return QStringLiteral("The connection to the database server was lost (") + text + u')';
    return text;
}

void drainPending(PGconn *conn)
{
    if (PQtransactionStatus(conn) != PQTRANS_ACTIVE)
        return;
    while (PGresult *r = PQgetResult(conn))
        PQclear(r);
}

void run(PGconn *conn, const QByteArray &command, const QString &context)
{
    drainPending(conn);
    Result r(PQexec(conn, command.constData()));
    if (r.status() != PGRES_COMMAND_OK && r.status() != PGRES_TUPLES_OK)
        throw EDatabaseError(context + QStringLiteral(": ") + serverMessage(conn, r.res));
}

} // namespace dv::pgwire
