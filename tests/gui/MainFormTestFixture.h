/*
 * Builds a full program start for GUI tests, in a fresh settings folder, documents folder and
 * optional database. It also supplies small helpers for the product folder, the error log and a
 * fake USB volume. Start wires a scripted prompter, a file-backed settings store, fake volumes and
 * a HID device into EntrySequence, then calls create(). The two hooks let a test change that
 * wiring at fixed points. Members are declared before program, so program is destroyed first while
 * the objects it references still exist.
 */
#pragma once

#include "core/ErrorLog.h"
#include "gui/EntrySequence.h"
#include "gui/MainForm.h"
#include "db/CreateDatabase.h"
#include "db/L3Data.h"
#include "platform/Documents.h"
#include "platform/FileRegistryStore.h"
#include "platform/HidDevice.h"
#include "support/FakeHidDevice.h"
#include "support/FakeVolumeMonitor.h"
#include "support/ScriptedPrompter.h"
#include "platform/VolumeMonitor.h"
#include "settings/L3Registry.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace dv {

namespace apptest {

using FakeVolumes = dvtest::FakeVolumeMonitor;
using FakeHid = dvtest::FakeHidDevice;

// Only the root varies from call to call; the device, file system and bus type are always the
// same, so every stick looks like the same kind of removable volume.
inline dv::Volume usbStick(const QString &root)
{
    dv::Volume v;
    v.root = root;
    v.device = QStringLiteral("/dev/sdz1");
    v.fileSystem = QStringLiteral("vfat");
    v.busType = 7;
    return v;
}

inline QString documents() { return dv::documentsLocation(); }
inline QString productFolder() { return documents() + QStringLiteral("/VidedorovIzarir"); }
inline QString errorLogPath() { return productFolder() + QStringLiteral("/Excavator Error.log"); }

// Returns an empty list when the log cannot be opened. Otherwise it splits on CRLF and drops the
// empty piece after the final terminator, so "a\r\nb\r\n" gives ["a", "b"].
inline QStringList errorLogLines()
{
    QFile f(errorLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One start of the main window as the entry sequence makes it, against a
// fresh settings folder, documents folder and (optionally) database.
struct Start {
    enum DbMode { WithDatabase, NoDatabase };
    enum DocsMode { WithProductFolder, NoProductFolder };

    // `prepare` runs before the program is made (settings, another HID device);
    // `beforeCreate` after the database is in place, before the forms are created.
    explicit Start(DbMode dbMode = WithDatabase, DocsMode docsMode = WithProductFolder,
                   QList<dv::Volume> vols = {}, const std::function<void(Start &)> &prepare = {},
                   const std::function<void(Start &)> &beforeCreate = {})
    {
        // Wiping the documents folder first means files left by an earlier test cannot leak into
        // this start.
        QDir(documents()).removeRecursively();
        QDir().mkpath(documents());
        if (docsMode == WithProductFolder)
            QDir().mkpath(productFolder());
        // The settings live in the temporary config folder, which is deleted along with this
        // Start.
        registry = std::make_unique<dv::FileRegistryStore>(config.path());
        log = std::make_unique<ErrorLog>([] { return dv::GetMyDocuments(); },
                                         [] { return QDateTime::currentDateTime(); });
        // prepare runs before EntrySequence is built, because the registry contents and linkDevice
        // are read at construction.
        if (prepare)
            prepare(*this);
        program = std::make_unique<EntrySequence>(*registry, prompter, *log, volumes, *linkDevice);
        info = &program->Info;
        db = &program->dmDataBase;
        // The database is always put in the product folder, which is created here even in
        // NoProductFolder mode. The stored path ends in a slash.
        if (dbMode == WithDatabase) {
            QDir().mkpath(productFolder());
            dv::createDatabase(productFolder() + QStringLiteral("/ExLoggerDB.mdb"));
            info->SetVariable(ivDATABASEPATH, productFolder() + QStringLiteral("/"));
        }
        else
            prompter.answerNext(dv::mbNo); // the offer of a new database: declined
        // The fake volume list is filled after the program exists but before create(), so create()
        // sees it.
        volumes.list = vols;
        if (beforeCreate)
            beforeCreate(*this);
        // The result is kept rather than asserted, so tests can also check a start whose create()
        // fails.
        createCompleted = program->create();
        window = program->MainFrm.get();
    }

    // Processing events after show() lets visibility and layout settle before a test inspects
    // widgets.
    void show()
    {
        window->show();
        QCoreApplication::processEvents();
    }

    QTemporaryDir config;
    dv::ScriptedPrompter prompter;
    std::unique_ptr<dv::FileRegistryStore> registry;
    FakeVolumes volumes;
    FakeHid hid;
    // Points at the fake HID by default; a prepare hook may redirect it, as the USB link test does
    // with its simulator.
    dv::HidDevice *linkDevice = &hid; // the device the window's link talks to
    std::unique_ptr<ErrorLog> log;
    std::unique_ptr<EntrySequence> program;
    tInfo *info = nullptr;
    TdmDataBase *db = nullptr;
    TMainFrm *window = nullptr;
    bool createCompleted = false;
};

} // namespace apptest

} // namespace dv
