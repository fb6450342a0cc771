#pragma once

// Small helpers for tests of the data module: a fresh database on either
// engine, raw SQL on it through a private connection, and a settings store
// of its own.

#include "db/CreateDatabase.h"
#include "db/DatabaseLocation.h"
#include "support/Engine.h"
#include "platform/FileRegistryStore.h"
#include "support/ScriptedPrompter.h"
#include "settings/L3Registry.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>
#include <gtest/gtest.h>

namespace dv {

namespace dbtest {

// Runs statements on a database (file path or server URI) through a
// connection of its own; the rows of the last statement are returned as
// text, one QStringList a row. Truth values read "1" and "0" on both engines.
inline QList<QStringList> sql(const QString &path, const QStringList &statements)
{
    QList<QStringList> rows;
    for (const QVariantList &r : dvtest::sqlRows(path, statements)) {
        QStringList text;
        for (const QVariant &v : r)
            text << (v.typeId() == QMetaType::Bool ? QString::number(int(v.toBool())) : v.toString());
        rows << text;
    }
    return rows;
}
inline QList<QStringList> sql(const QString &path, const QString &statement)
{
    return sql(path, QStringList{statement});
}

// A database made from the program's own schema: a file in a temporary
// folder, or a database of its own on the test server. `path` is what the
// program opens (a file path or a URI).
struct TempDb {
    dvtest::FreshDb fresh;
    QString path = fresh.location();
    explicit TempDb(const QString &name = QStringLiteral("ExLoggerDB.mdb"))
        : fresh(dvtest::Engine::SQLite, true, name)
    {
    }
    explicit TempDb(dvtest::Engine engine, const QString &name = QStringLiteral("ExLoggerDB.mdb"))
        : fresh(engine, true, name)
    {
    }
    bool onServer() const { return fresh.onServer(); }
};

// The settings store over a registry folder of its own.
struct Settings {
    QTemporaryDir regRoot;
    dv::FileRegistryStore store{regRoot.path()};
    dv::ScriptedPrompter prompter;
    tInfo info{store, prompter};
    Settings() { info.RegPath = QString::fromLatin1(kSettingsKeyPath); }
    void setDatabase(const QString &folder, const QString &name)
    {
        info.SetVariable(ivDATABASEPATH, folder);
        info.SetVariable(ivDATABASENAME, name);
    }
    // The program's database: a file by its folder and name, a server
    // database through the "Database Server" setting.
    void useDatabase(const QString &location)
    {
        if (dv::isServerLocation(location)) {
            info.setDatabaseServer(location);
            return;
        }
        const QFileInfo file(location);
        setDatabase(file.absolutePath(), file.fileName());
    }
};

} // namespace dbtest

} // namespace dv
