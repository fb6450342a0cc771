// A real volume mounted while the page watches: the kernel's notice reaches
// the page through the Linux monitor, and the stick's files are imported.
#include "support/FixtureDb.h"
#include "support/FixtureLog.h"
#include "gui/LogFileGroup.h"
#include "gui/LogFileListPage.h"
#include "platform/LinuxVolumeMonitor.h"
#include "platform/LinuxVolumeMonitorMount.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dv {

namespace {

// Collects the list's item texts in display order.
QStringList names(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

TEST(MountedStick, ArrivalImportAndRemovalOnARealVolume)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString staging = dir.path() + QStringLiteral("/staging");
    const QString media = dir.path() + QStringLiteral("/media");
    const QString stick = media + QStringLiteral("/LOGGER");
    // The local product folder and its EXCAVATOR subfolder are where the page points when no stick
    // is present.
    const QString local = dvtest::documents() + QStringLiteral("/VidedorovIzarir");
    QDir().mkpath(local + QStringLiteral("/EXCAVATOR"));
    QDir().mkpath(local + QStringLiteral("/__backup"));
    // Its destructor wipes the documents folder when the test leaves scope, including after a skip
    // or a failed ASSERT.
    struct Clean { ~Clean() { QDir(dvtest::documents()).removeRecursively(); } } clean;

    // The volume is filled before it appears where the monitor looks, as a stick arrives full.
    dvtest::TmpfsMount volume(staging);
    // When a tmpfs cannot be mounted here, the test skips with the reason instead of failing.
    if (!volume.ok())
        GTEST_SKIP() << volume.why().toStdString();
    dvtest::writeFile(staging + QStringLiteral("/EXCAVATOR/EX0010457A01.exs"), fixture::goodRecords(3, 1));
    dvtest::writeFile(staging + QStringLiteral("/EXCAVATOR/EX0020999A02.exs"), fixture::goodRecords(2, 10));
    // A file that is not a log; the list checked below shows only the two .exs files.
    dvtest::writeFile(staging + QStringLiteral("/EXCAVATOR/readme.txt"), "not a log");

    fixture::Db db;
    // Turning off backup, turning on delete-after-read and suppressing warnings keeps boxes from
    // stopping the import.
    db.set(ivBACKUPONREADLOGFILE, false);
    db.set(ivDELETEONREADLOGFILE, true);
    db.set(ivSUPPRESSWARNINGS, true);
    dv::LinuxVolumeMonitor::Options o;
    // The monitor watches only the media folder, so only the stick mounted there is reported.
    o.includeRoots = {media};
    dv::LinuxVolumeMonitor monitor(o);
    LogFileGroup group;
    LogFileListPage page(db.info, db.db, db.prompter, monitor, db.state, group);
    QSignalSpy tab(&page, &LogFileListPage::logFileTabVisible);
    QSignalSpy notices(&monitor, &dv::VolumeMonitor::volumeChanged);

    // The detector is started before the page is entered, so the arrival notice reaches a page
    // that is already showing.
    page.startDetector();
    page.enterPage(); // the operator is on the page when the stick goes in
    EXPECT_EQ(page.currentFolder(), local + QStringLiteral("/EXCAVATOR"));

    // Mounts the pre-filled staging volume at the stick path, which is the moment the monitor
    // should report an arrival.
    dvtest::TmpfsMount plugged(staging, stick);
    ASSERT_TRUE(plugged.ok()) << plugged.why().toStdString();
    ASSERT_TRUE(dvtest::waitForNotice(notices, stick, true)) << "no arrival notice";
    ASSERT_FALSE(tab.isEmpty());
    EXPECT_TRUE(tab.last()[0].toBool());
    EXPECT_TRUE(page.USBAttached);
    EXPECT_EQ(page.currentFolder(), stick + QStringLiteral("/EXCAVATOR"));
    ASSERT_EQ(names(page.CheckFileListBox),
              (QStringList{QStringLiteral("EX0010457A01.exs"), QStringLiteral("EX0020999A02.exs")}));

    for (int i = 0; i < page.CheckFileListBox->count(); ++i)
        page.CheckFileListBox->item(i)->setCheckState(Qt::Checked);
    page.ReadLogFileBTNClick();
    // Both files became downloads, and their events went into the event table.
    EXPECT_EQ(db.downloads(), (QStringList{QStringLiteral("1:0457"), QStringLiteral("2:0999")}));
    EXPECT_EQ(db.eventLoadIds().size(), 5);
    EXPECT_TRUE(names(page.CheckFileListBox).isEmpty()) << "deleted from the stick on read";
    EXPECT_FALSE(QFileInfo::exists(staging + QStringLiteral("/EXCAVATOR/EX0010457A01.exs")));
    EXPECT_TRUE(tab.last()[0].toBool()) << "a stick is still in: the tab stays";

    // Old notices are cleared so the removal wait cannot match the earlier arrival.
    notices.clear();
    ASSERT_TRUE(plugged.unmount());
    ASSERT_TRUE(dvtest::waitForNotice(notices, stick, false)) << "no removal notice";
    // After removal the tab hides and the folder falls back to the local one.
    EXPECT_FALSE(tab.last()[0].toBool());
    EXPECT_FALSE(page.USBAttached);
    EXPECT_EQ(page.currentFolder(), local + QStringLiteral("/EXCAVATOR"));
}

} // namespace

} // namespace dv
