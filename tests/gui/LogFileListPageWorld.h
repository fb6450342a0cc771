#pragma once

// A Log File List page over a real event database, a scripted prompter and a
// volume monitor the test plugs sticks into.
#include "support/FixtureDb.h"
#include "support/FakeVolumeMonitor.h"
#include "gui/LogFileGroup.h"
#include "gui/LogFileListPage.h"
#include "platform/VolumeMonitor.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QListWidget>
#include <QSignalSpy>

#include <ostream>

namespace dv {

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace pagetest {

using FakeVolumeMonitor = dvtest::FakeVolumeMonitor;

struct World {
    fixture::Db db;
    FakeVolumeMonitor volumes;
    LogFileGroup group; // the main window's header holds it
    LogFileListPage page{db.info, db.db, db.prompter, volumes, db.state, group};
    QSignalSpy tab{&page, &LogFileListPage::logFileTabVisible};
    QSignalSpy reloads{&page, &LogFileListPage::reloadRequested};
    QSignalSpy viewer{&page, &LogFileListPage::showViewerPage};
    QSignalSpy numEvents{&page, &LogFileListPage::numEventsChanged};

    World() { volumes.add(QStringLiteral("/"), 0, QStringLiteral("ext4"), true); }

    // The last value the tab was given; -1 when never.
    int tabShown() const { return tab.isEmpty() ? -1 : int(tab.last()[0].toBool()); }

    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < page.CheckFileListBox->count(); ++i)
            out << page.CheckFileListBox->item(i)->text();
        return out;
    }
    void tick(const QStringList &which)
    {
        for (int i = 0; i < page.CheckFileListBox->count(); ++i) {
            QListWidgetItem *item = page.CheckFileListBox->item(i);
            if (which.contains(item->text()))
                item->setCheckState(Qt::Checked);
        }
    }
    QStringList ticked() const
    {
        QStringList out;
        for (int i = 0; i < page.CheckFileListBox->count(); ++i)
            if (page.CheckFileListBox->item(i)->checkState() == Qt::Checked)
                out << page.CheckFileListBox->item(i)->text();
        return out;
    }
};

inline QString local() { return dvtest::documents() + QStringLiteral("/VidedorovIzarir"); }

// Removes the Documents folder the test made, so the next test starts without one.
struct CleanDocuments {
    ~CleanDocuments() { QDir(dvtest::documents()).removeRecursively(); }
};

} // namespace pagetest

} // namespace dv
