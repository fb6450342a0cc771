#pragma once

// What the server dialect's own statements share: talking to the server
// through libpq on the driver's connection.

#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

namespace dv::pgwire {

// A statement or cursor name unique within the process.
QByteArray uniqueName(const char *prefix);
// The server's message for a failed result (or the connection's), in plain
// words when the connection itself is gone.
QString serverMessage(PGconn *conn, const PGresult *res);
// Reads away results the driver left unread, which would make the next command fail.
void drainPending(PGconn *conn);
// Runs one command; throws EDatabaseError with `context` when the server refuses it.
void run(PGconn *conn, const QByteArray &command, const QString &context);

// A result freed when it goes out of scope.
struct Result {
    PGresult *res = nullptr;
    explicit Result(PGresult *r) : res(r) {}
    ~Result() { PQclear(res); }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    ExecStatusType status() const { return PQresultStatus(res); }
};

} // namespace dv::pgwire
