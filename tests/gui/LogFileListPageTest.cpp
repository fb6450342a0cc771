/*
 * Tests the Log File List page through a World that wires it to a fixture database, a scripted
 * prompter and a fake volume monitor, whose add, plug and unplug calls stand in for drives
 * appearing and going. Each test makes stick folders under a temporary directory, writes files
 * into them and drives the page's public slots and actions. It then checks the drive, folder, file
 * list, check boxes, menu captions and prompts the page ends up with. Members are destroyed in
 * reverse order, so CleanDocuments runs last and removes the Documents folder only after the page
 * and the temporary sticks are gone.
 */
#include "gui/LogFileListPageWorld.h"

#include "support/FixtureLog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dv {

using pagetest::World;
using pagetest::local;

namespace {

class LogFileListPageTest : public ::testing::Test {
protected:
    // Declared first so it is destroyed last, after the World, leaving no Documents folder for the
    // next test.
    pagetest::CleanDocuments clean;
    // Parent of every stick folder made by stick(); removed with its contents when the fixture
    // ends.
    QTemporaryDir sticks;
    // Built after the two members above, so its constructor already has the root volume "/" on bus
    // 0 in its monitor.
    World w;

    QString stick(const QString &name, bool withExcavator)
    {
        // For example stick("a", true) gives <temporary path>/a and also makes <temporary
        // path>/a/EXCAVATOR.
        const QString root = sticks.path() + QLatin1Char('/') + name;
        // mkpath makes every missing parent, so the stick root exists in both cases.
        QDir().mkpath(withExcavator ? root + QStringLiteral("/EXCAVATOR") : root);
        return root;
    }
};

// The first World has only the root volume on bus 0, so the tab is hidden (0). The second adds a
// bus 7 volume, which the page counts as USB.
TEST_F(LogFileListPageTest, StartUpShowsTheTabOnlyWithAUsbVolumeAndStartsOneDetector)
{
    w.page.startDetector();
    EXPECT_EQ(w.tabShown(), 0);
    EXPECT_FALSE(w.page.USBAttached);
    EXPECT_EQ(w.volumes.starts, 1);

    // A second World is built so both volumes are present before its detector makes its first
    // scan.
    World with;
    with.volumes.add(QStringLiteral("/media/card"), 0);
    with.volumes.add(QStringLiteral("/media/stick"), 7);
    with.page.startDetector();
    EXPECT_EQ(with.tabShown(), 1);
    EXPECT_TRUE(with.page.USBAttached);
    // A repeated start must not add a second detector, so the start count stays at 1.
    with.page.startDetector(); // the monitor keeps its one detector
    EXPECT_EQ(with.volumes.starts, 1);
}

// The test walks through arrival, a second arrival, removal and removal after the local EXCAVATOR
// folder has gone.
TEST_F(LogFileListPageTest, ArrivalPointsAtTheSticksExcavatorFolderAndRemovalAtTheLocalOne)
{
    // The local EXCAVATOR folder is made first so that the removal below has a folder to return
    // to.
    QDir().mkpath(local() + QStringLiteral("/EXCAVATOR"));
    const QString withFolder = stick(QStringLiteral("a"), true);
    const QString bare = stick(QStringLiteral("b"), false);
    dvtest::writeFile(withFolder + QStringLiteral("/EXCAVATOR/12340457001.exs"), "x");
    // A file without the .exs extension shows that no mask applies until the page is entered.
    dvtest::writeFile(withFolder + QStringLiteral("/EXCAVATOR/notes.txt"), "x");
    w.page.startDetector();

    w.volumes.plug(withFolder);
    EXPECT_EQ(w.tabShown(), 1);
    EXPECT_TRUE(w.page.USBAttached);
    EXPECT_EQ(w.page.USBDrv, withFolder);
    EXPECT_EQ(w.page.currentDrive(), withFolder);
    EXPECT_EQ(w.page.currentFolder(), withFolder + QStringLiteral("/EXCAVATOR"));
    // Before the page is first entered the list shows every file.
    EXPECT_EQ(w.names(), (QStringList{QStringLiteral("12340457001.exs"), QStringLiteral("notes.txt")}));

    // A stick without an EXCAVATOR folder is listed at its root.
    w.volumes.plug(bare);
    EXPECT_EQ(w.page.currentFolder(), bare);

    // Removing any volume, not only the stick, goes back to the local folder.
    w.volumes.unplug(QStringLiteral("/media/unrelated"));
    EXPECT_EQ(w.tabShown(), 0);
    EXPECT_FALSE(w.page.USBAttached);
    EXPECT_EQ(w.page.USBDrv, QStringLiteral("-"));
    EXPECT_EQ(w.page.currentDrive(), QStringLiteral("/"));
    EXPECT_EQ(w.page.currentFolder(), local() + QStringLiteral("/EXCAVATOR"));

    // Once the local EXCAVATOR folder is gone, removal falls back to the local folder itself.
    QDir(local() + QStringLiteral("/EXCAVATOR")).removeRecursively();
    w.volumes.unplug(bare);
    EXPECT_EQ(w.page.currentFolder(), local());
}

TEST_F(LogFileListPageTest, EnteringThePageSetsTheMaskAndTheFirstUsbVolume)
{
    // Records each showLogFileGroup emission; its first argument says whether the header group is
    // shown.
    QSignalSpy group(&w.page, &LogFileListPage::showLogFileGroup);
    const QString a = stick(QStringLiteral("a"), true);
    const QString z = stick(QStringLiteral("z"), true);
    // Both .exs and .EXS are listed below, so the mask match ignores case. .E~S and .txt are left
    // out.
    for (const char *n : {"11110001001.exs", "22220002002.EXS", "33330003003.E~S", "readme.txt"})
        dvtest::writeFile(a + QStringLiteral("/EXCAVATOR/") + QLatin1String(n), "x");
    w.volumes.add(a, 7);
    w.page.startDetector();
    // The card reader arrives last but sits on bus 0, so entering the page must still choose stick
    // a.
    w.volumes.plug(QStringLiteral("/media/cardreader"), 0); // last arrival, not on the bus
    // z is added after a, so "first" means first in the monitor's list, not the latest to arrive.
    w.volumes.add(z, 7);

    w.page.enterPage();
    ASSERT_FALSE(group.isEmpty());
    EXPECT_TRUE(group.last()[0].toBool());
    // The mask is set only by entering the page, which is why the arrival test above still listed
    // every file.
    EXPECT_EQ(w.page.fileMask(), QStringLiteral("*exs;"));
    EXPECT_EQ(w.page.currentDrive(), a);
    EXPECT_EQ(w.page.currentFolder(), a + QStringLiteral("/EXCAVATOR"));
    EXPECT_EQ(w.names(), (QStringList{QStringLiteral("11110001001.exs"), QStringLiteral("22220002002.EXS")}));

    // Attached, but no volume on the USB bus now: the local folder, not a drive "-".
    QDir().mkpath(local());
    // Only bus 7 volumes are removed; the root and the card reader stay, and neither counts as a
    // USB drive.
    w.volumes.list.removeIf([](const dv::Volume &v) { return v.busType == 7; });
    w.page.enterPage();
    EXPECT_EQ(w.page.currentDrive(), QStringLiteral("/"));
    EXPECT_EQ(w.page.currentFolder(), local());
}

// Backup and Delete are mutually exclusive boxes; each change is stored in the database info and
// asks for a reload.
TEST_F(LogFileListPageTest, FileBoxesExcludeEachOtherAndFollowTheSettings)
{
    QDir().mkpath(local());
    // The group belongs to the World and is shared with the page, so its boxes are the ones the
    // page updates.
    LogFileGroup &g = *w.page.LogFileGB;
    // Both stored True by other means: entering leaves Backup True and Delete False.
    w.db.set(ivBACKUPONREADLOGFILE, true);
    w.db.set(ivDELETEONREADLOGFILE, true);
    w.db.set(ivSUPPRESSWARNINGS, true);
    w.page.enterPage();
    EXPECT_TRUE(g.SuppressWarningsCB->isChecked());
    EXPECT_TRUE(g.BackupOnReadCB->isChecked());
    EXPECT_FALSE(g.DeleteOnReadCB->isChecked());
    EXPECT_FALSE(w.db.info.flag(ivDELETEONREADLOGFILE));
    EXPECT_TRUE(w.db.info.flag(ivBACKUPONREADLOGFILE));
    // At least two reloads: setting the boxes from the stored values runs their handlers.
    EXPECT_GE(w.reloads.count(), 2);

    // Ticking Delete unticks Backup; the nested handler stores the same values.
    w.reloads.clear();
    // click() toggles the box and emits its signals, the same as an operator's click.
    g.DeleteOnReadCB->click();
    EXPECT_FALSE(g.BackupOnReadCB->isChecked());
    EXPECT_TRUE(w.db.info.flag(ivDELETEONREADLOGFILE));
    EXPECT_FALSE(w.db.info.flag(ivBACKUPONREADLOGFILE));
    // Exactly two reloads: one from the Delete handler and one from the nested Backup handler it
    // starts by unticking Backup.
    EXPECT_EQ(w.reloads.count(), 2);

    g.BackupOnReadCB->click();
    EXPECT_FALSE(g.DeleteOnReadCB->isChecked());
    EXPECT_FALSE(w.db.info.flag(ivDELETEONREADLOGFILE));
    EXPECT_TRUE(w.db.info.flag(ivBACKUPONREADLOGFILE));

    // Unticking the only ticked box leaves both off, and nothing ticks the other box back on.
    g.BackupOnReadCB->click(); // both off is allowed
    EXPECT_FALSE(w.db.info.flag(ivBACKUPONREADLOGFILE));
    EXPECT_FALSE(w.db.info.flag(ivDELETEONREADLOGFILE));

    g.SuppressWarningsCB->click();
    EXPECT_FALSE(w.db.info.flag(ivSUPPRESSWARNINGS));

    // Entering again with the settings as stored changes no box, so runs no handler.
    w.reloads.clear();
    // The stored values now match the boxes, so no box changes state and no handler asks for a
    // reload.
    w.page.enterPage();
    EXPECT_EQ(w.reloads.count(), 0);
}

TEST_F(LogFileListPageTest, PopupCaptionAndTheSelectAllCounts)
{
    const QString folder = local() + QStringLiteral("/EXCAVATOR");
    // Listing a folder that does not exist gives an empty list instead of an error.
    w.page.setFolder(folder); // not there yet: an empty list, no failure
    EXPECT_TRUE(w.names().isEmpty());
    // With no files the select-all and clear-all prompts still appear and report a count of 0.
    w.page.CheckAllFilesClick();
    w.page.UnCheckAllFilesClick();
    EXPECT_EQ(w.db.prompter.texts(),
              (QStringList{QStringLiteral("0 Files Selected"), QStringLiteral("0 Files De-Selected")}));

    // Names are padded to two digits (f00 to f11), so twelve files are written.
    for (int i = 0; i < 12; ++i)
        dvtest::writeFile(folder + QStringLiteral("/f%1.exs").arg(i, 2, 10, QLatin1Char('0')), "x");
    w.page.setFolder(folder);
    QAction *del = w.page.DeleteSelectedFile1;
    // The caption is singular for one ticked file and plural otherwise. With none ticked the
    // action is disabled and keeps its last caption, so the final 0 case still reads "File" after
    // the case with one.
    struct Case { int ticks; bool enabled; const char *caption; } cases[] = {
        {0, false, "De&lete Selected Files"},
        {1, true, "De&lete Selected File"},
        {2, true, "De&lete Selected Files"},
        {1, true, "De&lete Selected File"},
        {0, false, "De&lete Selected File"}, // disabled, the caption stays as it was
    };
    for (const Case &c : cases) {
        // Re-reading the list clears every tick, so each case starts from none and ticks the first
        // c.ticks rows.
        w.page.refreshFileList();
        for (int i = 0; i < c.ticks; ++i)
            w.page.CheckFileListBox->item(i)->setCheckState(Qt::Checked);
        // Calling the popup handler directly applies the enable and caption rule without opening
        // the menu.
        w.page.CheckFilePopupMenuPopup();
        EXPECT_EQ(del->isEnabled(), c.enabled) << c.ticks;
        EXPECT_EQ(del->text(), QLatin1String(c.caption)) << c.ticks;
    }
    // Opening the menu runs the same rule.
    w.page.CheckFileListBox->item(3)->setCheckState(Qt::Checked);
    // Emitting aboutToShow runs the same handler the real menu runs before it opens.
    Q_EMIT w.page.CheckFilePopupMenu->aboutToShow();
    EXPECT_TRUE(del->isEnabled());

    w.db.prompter.clear();
    // Ticking all also moves the current row to the first item.
    w.page.CheckAllFilesClick();
    EXPECT_EQ(w.ticked().size(), 12);
    EXPECT_EQ(w.page.CheckFileListBox->currentRow(), 0);
    w.page.UnCheckAllFilesClick();
    EXPECT_TRUE(w.ticked().isEmpty());
    // One information prompt for each action, each with the count of the files it changed.
    ASSERT_EQ(w.db.prompter.shown().size(), 2);
    EXPECT_EQ(w.db.prompter.shown()[0].kind, dv::MsgKind::Information);
    EXPECT_EQ(w.db.prompter.texts(),
              (QStringList{QStringLiteral("12 Files Selected"), QStringLiteral("12 Files De-Selected")}));
}

// Each ticked file gets its own confirmation, shown in list order. Only a Yes answer deletes the
// file.
TEST_F(LogFileListPageTest, DeleteAsksForEachTickedFileAndDeletesOnlyOnYes)
{
    const QString folder = local();
    for (const char *n : {"a.exs", "b.exs", "c.exs", "d.exs"})
        dvtest::writeFile(folder + QLatin1Char('/') + QLatin1String(n), "x");
    w.page.setFolder(folder);
    w.tick({QStringLiteral("a.exs"), QStringLiteral("b.exs"), QStringLiteral("d.exs")});
    // The prompter answers a.exs with Yes and b.exs with No. d.exs gets no queued answer, so the
    // default button is used.
    w.db.prompter.answerNext(dv::mbYes);
    w.db.prompter.answerNext(dv::mbNo); // d.exs gets the default, No
    w.page.DeleteSelectedFile1Click();

    const QList<dv::Prompt> &boxes = w.db.prompter.shown();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Delete :- a.exs\n\rAre you sure?"));
    EXPECT_EQ(boxes[2].text, QStringLiteral("Delete :- d.exs\n\rAre you sure?"));
    EXPECT_EQ(boxes[0].kind, dv::MsgKind::Confirmation);
    EXPECT_EQ(boxes[0].buttons, dv::MsgButtons(dv::mbYes | dv::mbNo));
    EXPECT_EQ(boxes[0].defaultButton, dv::mbNo);
    // Only a.exs has gone; b.exs was declined and d.exs got No by default.
    EXPECT_EQ(w.names(), (QStringList{QStringLiteral("b.exs"), QStringLiteral("c.exs"), QStringLiteral("d.exs")}));
    EXPECT_TRUE(w.ticked().isEmpty()) << "the list was re-read";

    // Declining everything deletes nothing, and the list is re-read all the same.
    w.db.prompter.clear();
    w.tick({QStringLiteral("b.exs"), QStringLiteral("c.exs")});
    // A file written after the list was read shows up only if the delete handler reads the folder
    // again.
    dvtest::writeFile(folder + QStringLiteral("/e.exs"), "x");
    w.page.DeleteSelectedFile1Click();
    EXPECT_EQ(w.db.prompter.shown().size(), 2);
    // b, c and d remain and e was added: four names, so nothing was deleted.
    EXPECT_EQ(w.names().size(), 4);
    EXPECT_TRUE(w.names().contains(QStringLiteral("e.exs")));

    // A delete that fails says so instead of passing in silence.
    w.db.prompter.clear();
    w.tick({QStringLiteral("c.exs")});
    // The file is removed behind the page's back, so its own delete fails after the Yes below.
    QFile::remove(folder + QStringLiteral("/c.exs"));
    w.db.prompter.answerNext(dv::mbYes);
    w.page.DeleteSelectedFile1Click();
    ASSERT_EQ(w.db.prompter.shown().size(), 2);
    EXPECT_EQ(w.db.prompter.shown()[1].kind, dv::MsgKind::Error);
    EXPECT_TRUE(w.db.prompter.shown()[1].text.startsWith(QStringLiteral("Could not delete :- c.exs")));
}

// Each pass starts without a Documents folder, once with a log file written and once without.
TEST_F(LogFileListPageTest, LoadFileFromDirectoryShowsTheLocalLogFolderMadeWhenMissing)
{
    QSignalSpy page(&w.page, &LogFileListPage::showLogFilePage);
    const QString excavator = dvtest::documents() + QStringLiteral("/VidedorovIzarir/EXCAVATOR");
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "folder present" : "folder missing");
        // Removing Documents each pass checks that the action makes the whole folder path itself.
        QDir(dvtest::documents()).removeRecursively();
        if (present)
            dvtest::writeFile(excavator + QStringLiteral("/EXLOG0001_1.exs"), "x");
        // trigger() runs the action directly, not a page change, so the mask stays unset.
        w.page.LoadFilefromDirectory1->trigger();
        EXPECT_EQ(w.tabShown(), 1);
        EXPECT_FALSE(w.page.USBAttached);
        EXPECT_EQ(w.page.currentDrive(), QStringLiteral("/"));
        EXPECT_EQ(w.page.currentFolder(), excavator);
        EXPECT_TRUE(QFileInfo(excavator).isDir());
        EXPECT_EQ(w.page.FolderLBL->text(), QDir::toNativeSeparators(excavator));
        EXPECT_EQ(w.names(), present ? QStringList{QStringLiteral("EXLOG0001_1.exs")} : QStringList{});
        EXPECT_TRUE(w.page.fileMask().isEmpty()) << "the page-change handler did not run";
    }
    // One showLogFilePage emission for each of the two triggers.
    EXPECT_EQ(page.count(), 2);
}

TEST_F(LogFileListPageTest, ThePageNamesTheFolderItLists)
{
    const QString root = stick(QStringLiteral("STICK"), true);
    w.volumes.plug(root);
    // Calls the arrival handler directly, with no detector started.
    w.page.Usb(root, QString(), true);
    EXPECT_EQ(w.page.FolderLBL->text(), QDir::toNativeSeparators(root + QStringLiteral("/EXCAVATOR")));
    // Setting a folder by hand updates the label as well, in native separators.
    w.page.setFolder(root);
    EXPECT_EQ(w.page.FolderLBL->text(), QDir::toNativeSeparators(root));
}

TEST_F(LogFileListPageTest, CopyFirmwareChecksTheFileSystemAndReportsTheCopy)
{
    const QString x = stick(QStringLiteral("fw"), false);
    const QString source =
        dvtest::documents() + QStringLiteral("/DezozadidUrudad/QL77_mf/QL77V1_Windspeed_Wireless.dfwf");
    // A bus 7 volume formatted ext4 fails the FAT32 check that the copy makes.
    w.volumes.add(x, 7, QStringLiteral("ext4"));

    // The handler finds the stick from the monitor itself, so USBDrv and USBFat are filled in by
    // this click.
    w.page.CopyFirmwareBTNClick();
    EXPECT_EQ(w.page.USBDrv, x);
    EXPECT_EQ(w.page.USBFat, QStringLiteral("ext4"));
    EXPECT_EQ(w.db.prompter.texts(), (QStringList{QStringLiteral("USB Stick must be formatted with FAT32"),
                                                  QStringLiteral("Board Firmware File not Found")}));
    // The target folder on the stick is made even when the source is missing.
    EXPECT_TRUE(QFileInfo(x + QStringLiteral("/QL77bin")).isDir());

    dvtest::writeFile(source, "firmware v2");
    // An older file already at the target shows that the copy replaces it.
    dvtest::writeFile(x + QStringLiteral("/QL77bin/QL77V1.bin"), "old");
    w.db.prompter.clear();
    w.page.CopyFirmwareBTNClick();
    ASSERT_EQ(w.db.prompter.texts().size(), 2) << "the copy is attempted after the FAT32 error";
    EXPECT_EQ(w.db.prompter.shown()[1].text, QStringLiteral("File Copied to USB Stick"));
    EXPECT_EQ(w.db.prompter.shown()[1].kind, dv::MsgKind::Confirmation);
    QFile copied(x + QStringLiteral("/QL77bin/QL77V1.bin"));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("firmware v2"));

    // A FAT stick gives no file system error; a removed stick writes nowhere.
    w.volumes.list.last().fileSystem = QStringLiteral("vfat");
    w.db.prompter.clear();
    w.page.CopyFirmwareBTNClick();
    EXPECT_EQ(w.db.prompter.texts(), QStringList{QStringLiteral("File Copied to USB Stick")});
    // With the drive set back to "-", the handler reports the missing stick and copies nothing.
    w.page.USBDrv = QStringLiteral("-");
    w.db.prompter.clear();
    w.page.CopyFirmwareBTNClick();
    EXPECT_EQ(w.db.prompter.texts(), QStringList{QStringLiteral("USB Stick not found")});
}

} // namespace

namespace {

// Activating a folder row or a drive entry moves the folder, which re-reads the file list.
TEST_F(LogFileListPageTest, TheFolderAndDriveListsMoveTheFileList)
{
    const QString root = stick(QStringLiteral("nav"), true);
    dvtest::writeFile(root + QStringLiteral("/EXCAVATOR/a.exs"), "x");
    dvtest::writeFile(root + QStringLiteral("/top.exs"), "x");
    w.page.setFolder(root);
    // The folder box is used as a QListWidget; the assertion stops the test if it is some other
    // widget.
    auto *folders = qobject_cast<QListWidget *>(w.page.DirectoryListBox);
    ASSERT_NE(folders, nullptr);
    ASSERT_EQ(folders->count(), 2); // ".." and EXCAVATOR
    EXPECT_EQ(folders->item(1)->text(), QStringLiteral("EXCAVATOR"));
    // Emitting itemActivated stands in for a double click or Enter on the row.
    Q_EMIT folders->itemActivated(folders->item(1));
    EXPECT_EQ(w.page.currentFolder(), root + QStringLiteral("/EXCAVATOR"));
    EXPECT_EQ(w.names(), QStringList{QStringLiteral("a.exs")});
    // The ".." row at index 0 goes up one level, back to the stick root.
    Q_EMIT folders->itemActivated(folders->item(0));
    EXPECT_EQ(w.page.currentFolder(), root);
    EXPECT_EQ(w.names(), QStringList{QStringLiteral("top.exs")});

    w.volumes.plug(root); // no detector started: only the drive box hears it
    // Entries hold the volume path as item data, so findData finds the stick plugged above.
    const int i = w.page.DriveComboBox->findData(root);
    ASSERT_GE(i, 0) << "the drive box lists the volumes";
    // The folder is moved away first so that activating the drive visibly changes it back.
    w.page.setFolder(QStringLiteral("/"));
    Q_EMIT w.page.DriveComboBox->activated(i);
    EXPECT_EQ(w.page.currentFolder(), root);
}

} // namespace

} // namespace dv
