/*
 * Provides file and database fixtures for tests running under the temporary home. sqlRows opens a
 * uniquely named connection and runs the statements in order. It keeps only the rows of the last
 * statement, then closes the connection and removes it from Qt's connection registry.
 */
#include "support/TestEnv.h"

#include "db/DatabaseLocation.h"
#include "support/Engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>

namespace dv {

namespace dvtest {

QString documents() { return home() + QStringLiteral("/Documents"); }

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture %s", qPrintable(path));
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QVariantList> sqlRows(const QString &path, const QStringList &statements)
{
    QList<QVariantList> rows;
    // A fresh UUID name keeps this connection apart from any connection the program under test
    // holds open.
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        const bool server = isServerLocation(path);
        QSqlDatabase db = QSqlDatabase::addDatabase(server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
        if (server)
            configureServerConnection(db, path);
        else
            db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << "cannot open " << displayLocation(path).toStdString() << ": "
                               << db.lastError().text().toStdString();
        QSqlQuery q(db);
        for (const QString &s : statements) {
            // Clearing on each statement leaves only the last statement's rows, so a non-select
            // last statement returns an empty list.
            rows.clear();
            EXPECT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
            while (q.isSelect() && q.next()) {
                QVariantList r;
                for (int i = 0; i < q.record().count(); ++i)
                    r << q.value(i);
                rows << r;
            }
        }
        q.finish();
        db.close();
    }
    // removeDatabase runs after the block so the QSqlDatabase handle and the query are destroyed
    // first, as Qt requires.
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace dvtest

} // namespace dv
