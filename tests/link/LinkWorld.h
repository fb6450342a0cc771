#pragma once

// A display-unit link wired to a simulated unit, a fresh database and timers
// that tick only when the test says so.

#include "support/DbFixture.h"
#include "db/L3Data.h"
#include "link/DisplayUnitLink.h"
#include "support/DisplayUnitSimulator.h"

#include <QSignalSpy>

namespace linktest {

struct ManualTimer : dv::LinkTimer {
    bool on = false;
    int starts = 0;
    void start() override
    {
        on = true;
        ++starts;
    }
    void stop() override { on = false; }
    bool isActive() const override { return on; }
};

struct World {
    dv::dbtest::Settings s;
    dv::dbtest::TempDb db;
    dv::TdmDataBase dm{s.info, s.prompter};
    dv::DisplayUnitSimulator unit;
    ManualTimer clrLog, query, connect, watchdog;
    bool logToDataBase = false;
    std::uint16_t dwnldRecrd = 0;
    dv::LinkState state;
    dv::DisplayUnitLink link{state, unit, dm, s.prompter, dv::LinkTimers{clrLog, query, connect, watchdog},
                             logToDataBase, dwnldRecrd};
    QString craneText;
    bool downloadEnabled = false;
    QStringList errors;
    int steps = 0;

    World()
    {
        s.useDatabase(db.path);
        dm.DataModuleCreate();
        dm.AddAllFields(dm.L3EventTbl);
        QObject::connect(&unit, &dv::HidDevice::reportReceived, &link, &dv::DisplayUnitLink::nrHid1AfterReceive);
        QObject::connect(&unit, &dv::HidDevice::closed, &link, &dv::DisplayUnitLink::nrHid1Close);
        QObject::connect(&link, &dv::DisplayUnitLink::craneIdChanged, [this](const QString &t) { craneText = t; });
        QObject::connect(&link, &dv::DisplayUnitLink::downloadEnabledChanged,
                         [this](bool on) { downloadEnabled = on; });
        QObject::connect(&link, &dv::DisplayUnitLink::errorCaught,
                         [this](const QString &c, const QString &m) { errors << c + QStringLiteral(": ") + m; });
    }

    void connectUnit()
    {
        link.Link.USBEnabled = true;
        link.ConnectUSB();
    }

    // Runs the link until nothing is left to happen: held replies first (they
    // come faster than a tick), then the 150 ms timers, and the 5 s watchdog
    // only when nothing else is pending. Answers false when it had to give up,
    // which would mean the link never settles.
    bool settle(int limit = 100000)
    {
        for (int i = 0; i < limit; ++i, ++steps) {
            if (unit.deliverNext())
                continue;
            if (query.on) {
                link.USBQueryTimerTimer();
                continue;
            }
            if (clrLog.on) {
                link.ClrLogTimerTimer();
                continue;
            }
            if (watchdog.on) {
                link.ReplyWatchdogTimer();
                continue;
            }
            return true;
        }
        return false;
    }

    // ErrorCode of every event row of a download, in order.
    QStringList events(int download)
    {
        QStringList out;
        for (const QStringList &r : dv::dbtest::sql(
                 db.path, QStringLiteral("SELECT ifnull(ErrorCode,'') FROM EventTable WHERE DownLoad = %1 ORDER BY rowid")
                              .arg(download)))
            out << r.value(0);
        return out;
    }
    int eventCount()
    {
        return dv::dbtest::sql(db.path, QStringLiteral("SELECT count(*) FROM EventTable")).value(0).value(0).toInt();
    }
};

} // namespace linktest
