#pragma once

// A real event database (a file in a temporary folder, or a database on the
// test server), with its own settings file and a prompter that records every box.
#include "db/CreateDatabase.h"
#include "support/Engine.h"
#include "db/L3Data.h"
#include "import/ImportState.h"
#include "platform/FileRegistryStore.h"
#include "support/ScriptedPrompter.h"
#include "settings/L3Registry.h"
#include "support/TestEnv.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QVariant>

#include <gtest/gtest.h>

namespace dv {

namespace fixture {

struct Db {
    QTemporaryDir dir;
    dv::FileRegistryStore registry{dir.path() + QStringLiteral("/config")};
    dv::ScriptedPrompter prompter;
    tInfo info{registry, prompter};
    dvtest::FreshDb fresh;
    QString path = fresh.location(); // a file path or a server URI
    TdmDataBase db{info, prompter};
    ImportState state;

    explicit Db(bool connect = true) : Db(dvtest::Engine::SQLite, connect) {}
    explicit Db(dvtest::Engine engine, bool connect = true) : fresh(engine)
    {
        info.RegPath = QString::fromLatin1(kSettingsKeyPath);
        if (connect && !path.isEmpty())
            db.OpenDBConnection(path);
    }
    bool onServer() const { return fresh.onServer(); }

    void set(tINFOVARIABLE iv, bool on) { info.SetVariable(iv, on); }

    // Each box as "<kind letter>:<text>": E error, W warning, P plain, I information.
    QStringList boxes() const
    {
        QStringList out;
        for (const dv::Prompt &p : prompter.shown()) {
            const char *k = p.kind == dv::MsgKind::Error     ? "E"
                : p.kind == dv::MsgKind::Warning             ? "W"
                : p.kind == dv::MsgKind::Plain               ? "P"
                                                             : "I";
            out << QString::fromLatin1(k) + QLatin1Char(':') + p.text;
        }
        return out;
    }

    // Rows as committed, read through a connection of their own, so rows still
    // inside an open transaction do not show.
    QList<QVariantList> committed(const QString &sql) const { return dvtest::sqlRows(path, {sql}); }

    // LoadIDs (ErrorStr) of the committed events, in the order they were written.
    QStringList eventLoadIds(int downLoad = -1) const
    {
        QStringList ids;
        const QString where = downLoad < 0 ? QString() : QStringLiteral(" WHERE DownLoad = %1").arg(downLoad);
        for (const QVariantList &r : committed(QStringLiteral("SELECT ErrorStr FROM EventTable") + where
                                               + QStringLiteral(" ORDER BY ") + dvtest::insertionOrder(path, QStringLiteral("EventTable"))))
            ids << r[0].toString();
        return ids;
    }

    // (DownLoad, CraneID) of every download row, in order.
    QStringList downloads() const
    {
        QStringList out;
        for (const QVariantList &r : committed(QStringLiteral("SELECT DownLoad, CraneID FROM DownloadReqTable ORDER BY DownLoad")))
            out << r[0].toString() + QLatin1Char(':') + r[1].toString();
        return out;
    }
};

} // namespace fixture

} // namespace dv
