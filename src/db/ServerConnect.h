#pragma once

#include <QSqlDatabase>
#include <QString>

namespace dv {

// The parts of a libpq URI (postgresql://user:password@host:port/dbname?key=value)
// as the driver takes them; whatever the URI leaves out, libpq finds itself
// (environment, service file, ~/.pgpass, its defaults).
struct ServerAddress {
    QString host;
    int port = -1;
    QString databaseName;
    QString userName;
    QString password;
    QString connectOptions; // "key=value;key=value", the other URI parameters
};

// Throws EDatabaseError for a text that is no server URI or a parameter
// that cannot be handed on.
ServerAddress parseServerLocation(const QString &location);

// Opens `db` (a connection of the server's driver) on `location`.
// `password`, when not empty, goes before one in the URI or libpq's own.
// Throws EPasswordRequired when the server wants a password it did not get,
// and EDatabaseError in plain words (naming the server as displayLocation
// does) when it cannot be reached, refuses the user or the password, or has
// no such database. Runs the dialect's session settings once open.
void openServerDatabase(QSqlDatabase &db, const QString &location, const QString &password);

} // namespace dv
