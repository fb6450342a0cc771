#include "db/ServerConnect.h"

#include "core/Errors.h"
#include "db/DatabaseLocation.h"
#include "db/PostgresDialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

namespace dv {

namespace {

// A conninfo value: quoted when it holds anything but plain characters.
QString connValue(const QString &value)
{
    bool plain = !value.isEmpty();
    for (const QChar c : value)
        if (c.isSpace() || c == u'\'' || c == u'\\' || c == u';' || c == u'=')
            plain = false;
    if (plain)
        return value;
    QString v = value;
    v.replace(u'\\', QStringLiteral("\\\\"));
    v.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + v + u'\'';
}

QString firstLine(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype nl = t.indexOf(u'\n');
    return (nl < 0 ? t : t.left(nl)).trimmed();
}

} // namespace

ServerAddress parseServerLocation(const QString &location)
{
    if (!isServerLocation(location))
        throw EDatabaseError(u'\'' + location + QStringLiteral("' is not a database server address"));
    const QUrl url(location, QUrl::TolerantMode);
    if (!url.isValid())
        throw EDatabaseError(QStringLiteral("The database server address '") + displayLocation(location)
                             + QStringLiteral("' cannot be read: ") + url.errorString());
    ServerAddress a;
    a.host = url.host(QUrl::FullyDecoded);
    a.port = url.port(-1);
    a.userName = url.userName(QUrl::FullyDecoded);
    a.password = url.password(QUrl::FullyDecoded);
    QString path = url.path(QUrl::FullyDecoded);
    if (path.startsWith(u'/'))
        path = path.mid(1);
    a.databaseName = path;
    QStringList options;
    const QUrlQuery query(url);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        const QString key = item.first.trimmed();
        const QString value = item.second;
        if (key == QLatin1String("host"))
            a.host = value;
        else if (key == QLatin1String("port")) {
            bool ok = false;
            a.port = value.toInt(&ok);
            if (!ok)
                throw EDatabaseError(QStringLiteral("The port '") + value + QStringLiteral("' of '")
                                     + displayLocation(location) + QStringLiteral("' is not a number"));
        } else if (key == QLatin1String("dbname"))
            a.databaseName = value;
        else if (key == QLatin1String("user"))
            a.userName = value;
        else if (key == QLatin1String("password"))
            a.password = value;
        else if (!key.isEmpty())
            options << key + u'=' + connValue(value);
    }
    a.connectOptions = options.join(u';');
    return a;
}

void openServerDatabase(QSqlDatabase &db, const QString &location, const QString &password)
{
    const ServerAddress a = parseServerLocation(location);
    const QString server = displayLocation(location);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setDatabaseName(a.databaseName);
    db.setUserName(a.userName);
    db.setPassword(!password.isEmpty() ? password : a.password);
    db.setConnectOptions(a.connectOptions);
    if (!db.isValid())
        throw EDatabaseError(QStringLiteral("The PostgreSQL driver of Qt (QPSQL) is not installed, so the database "
                                            "server ") + server + QStringLiteral(" cannot be used"));
    if (!db.open()) {
        const QSqlError e = db.lastError();
        const QString why = firstLine(e.databaseText().isEmpty() ? e.text() : e.databaseText());
        const QString all = e.databaseText() + u' ' + e.driverText();
        db.close();
        if (all.contains(QLatin1String("no password supplied"), Qt::CaseInsensitive))
            throw EPasswordRequired(QStringLiteral("The database server ") + server
                                    + QStringLiteral(" asks for a password."));
        if (all.contains(QLatin1String("password authentication failed"), Qt::CaseInsensitive))
            throw EDatabaseError(QStringLiteral("The database server ") + server
                                 + QStringLiteral(" refused the user name or the password (") + why + u')');
        if (all.contains(QLatin1String("does not exist"), Qt::CaseInsensitive))
            throw EDatabaseError(QStringLiteral("The database server ") + server
                                 + QStringLiteral(" does not know that database or user (") + why + u')');
        throw EDatabaseError(QStringLiteral("Cannot reach the database server ") + server + QStringLiteral(" (") + why
                             + QStringLiteral("). Check the address and that the server is running."));
    }
    // The server's notices (and the last words of a connection it ends) are
    // not for the operator: the program says in its own words what failed.
    PQsetNoticeProcessor(PostgresDialect::handle(db), [](void *, const char *) {}, nullptr);
    QSqlQuery q(db);
    for (const QString &statement : PostgresDialect().tuneStatements()) {
        if (!q.exec(statement)) {
            const QString why = q.lastError().text();
            q.finish();
            db.close();
            throw EDatabaseError(QStringLiteral("The database server ") + server + QStringLiteral(" refused: ") + why);
        }
    }
}

} // namespace dv
