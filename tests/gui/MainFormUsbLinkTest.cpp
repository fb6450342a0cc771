/*
 * Checks the main window's USB link and the debug sheet. Without the setting, the link controls
 * stay hidden and Connect does nothing. With it, the controls appear and the window runs against a
 * simulated display unit: connect, read the crane ID, download a log into the database and read
 * the board type. The debug sheet tests type event words, swap the two memos, clear them, and
 * toggle saving to the database. Each test builds its own Start, so no state is shared between
 * tests.
 */
#include "MainFormTestFixture.h"

#include "gui/DatabaseViewer.h"
#include "gui/DebugSheet.h"
#include "support/DbFixture.h"
#include "support/DisplayUnitSimulator.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace dv {

using namespace apptest;

namespace {

// Looks up the page's tab index, because visibility is a property of the tab and not of the page
// widget.
bool tabShown(const TMainFrm &w, QWidget *page) { return w.PageCtrl->isTabVisible(w.PageCtrl->indexOf(page)); }

// Writes DWORD 1 under the settings key. It has to run from a prepare hook, since the program
// reads the setting when it is built.
void enableLink(Start &s)
{
    s.registry->write(QString::fromLatin1(kSettingsKeyPath), QStringLiteral("USB Link Enabled"), RegValue::ofDWord(1));
}

TEST(MainFormUsbLink, withoutTheSettingTheLinkStaysOutOfSight)
{
    Start s;
    s.show();
    TMainFrm &w = *s.window;
    EXPECT_FALSE(w.usbLinkEnabled());
    for (QPushButton *b : {w.ConnectBtn, w.DisconnectBtn, w.DownloadBtn, w.StopDownLoadBTN, w.GetCraneIDBtn})
        EXPECT_FALSE(b->isVisibleTo(&w)) << b->objectName().toStdString();
    EXPECT_FALSE(w.Panel1->isVisibleTo(&w));
    EXPECT_FALSE(tabShown(w, w.CalDataSHT));
    EXPECT_FALSE(w.ClearDisplayUnit->isVisible());
    EXPECT_FALSE(w.ClearDisplayUnit->isEnabled());
    // The Print button keeps its position when the link controls are hidden.
    EXPECT_EQ(w.PrintBtn->pos(), QPoint(111, 52));
    EXPECT_FALSE(w.Link.USBEnabled);
    // Reading the setting stores nothing: the settings stay as they were.
    EXPECT_FALSE(s.registry->read(s.info->RegPath, QStringLiteral("USB Link Enabled")).has_value());
    // Connect is out of reach, and even called it opens nothing.
    w.ConnectUSB();
    EXPECT_TRUE(s.hid.setActiveCalls.isEmpty());
}

TEST(MainFormUsbLink, withTheSettingTheControlsShowAndConnectOpensTheUnit)
{
    DisplayUnitSimulator unit;
    unit.setCraneId("CR-77");
    // The prepare hook both enables the link and swaps the device for the simulator before
    // EntrySequence captures linkDevice.
    Start s(Start::WithDatabase, Start::WithProductFolder, {}, [&unit](Start &st) {
        enableLink(st);
        st.linkDevice = &unit;
    });
    s.show();
    TMainFrm &w = *s.window;
    ASSERT_TRUE(w.usbLinkEnabled());
    for (QPushButton *b : {w.ConnectBtn, w.DisconnectBtn, w.DownloadBtn, w.StopDownLoadBTN, w.GetCraneIDBtn})
        EXPECT_TRUE(b->isVisibleTo(&w)) << b->objectName().toStdString();
    EXPECT_TRUE(w.Panel1->isVisibleTo(&w));
    EXPECT_TRUE(tabShown(w, w.CalDataSHT));
    EXPECT_TRUE(w.ClearDisplayUnit->isVisible() && w.ClearDisplayUnit->isEnabled());
    EXPECT_TRUE(w.Link.USBEnabled);
    EXPECT_FALSE(w.DownloadBtn->isEnabled()) << "the crane ID comes first";

    QTest::mouseClick(w.ConnectBtn, Qt::LeftButton);
    EXPECT_TRUE(unit.active());
    EXPECT_EQ(w.ConnectBtn->text(), QStringLiteral("USB Enabled"));
    EXPECT_EQ(w.DebugPage->nrDeviceBox1->currentText(), QStringLiteral("Dudar Ivor Uzuzad Irevad"));

    QTest::mouseClick(w.GetCraneIDBtn, Qt::LeftButton);
    // Each round delivers the simulator's next reply or, when none is queued, fires the query
    // timer by hand so the link sends its next request. The 100-round cap turns a stalled exchange
    // into a failure instead of a hang.
    for (int i = 0; i < 100 && w.UsbLink->readingCraneId(); ++i)
        if (!unit.deliverNext())
            w.UsbLink->USBQueryTimerTimer();
    EXPECT_EQ(w.ActiveCraneRecord->text(), QStringLiteral("CR-77"));
    EXPECT_TRUE(w.DownloadBtn->isEnabled());

    unit.fillLog(3);
    // Queues "No" for the single box the download raises; the size check further down shows that
    // no other box appeared.
    s.prompter.answerNext(mbNo);
    QTest::mouseClick(w.DownloadBtn, Qt::LeftButton);
    // The transmit memo must show the log request exactly once.
    EXPECT_EQ(w.TxMemo->toPlainText().count(QStringLiteral("HID TxData: 21 bytes [LogReq(2)] 00 01 01 00 00 01 00 ")), 1);
    EXPECT_EQ(w.LoggedEntriesLabel->text(), QStringLiteral("DownLoading Record :-"));
    for (int i = 0; i < 100 && w.UsbLink->downloading(); ++i)
        if (!unit.deliverNext())
            w.UsbLink->USBQueryTimerTimer();
    // One download row for CR-77 is expected, together with the count of its events.
    EXPECT_EQ(dbtest::sql(s.db->L3ADOConnection.path(),
                          QStringLiteral("SELECT d.CraneID, count(e.DownLoad) FROM DownloadReqTable d "
                                         "JOIN EventTable e ON e.DownLoad = d.DownLoad GROUP BY d.DownLoad")),
              (QList<QStringList>{{"CR-77", "4"}}));
    EXPECT_EQ(w.DebugPage->SaveToDataBaseGB->text(), QStringLiteral("Save 2 Database"));
    EXPECT_EQ(s.prompter.texts().size(), 1);

    // The board type is set before the click so that the single delivered reply carries it.
    unit.boardType = 0x82;
    QTest::mouseClick(w.DebugPage->ReadBoardTypeGB, Qt::LeftButton);
    unit.deliverNext();
    EXPECT_EQ(w.Panel3->text(), QStringLiteral("Lattice"));
}

// One row of the event-word table: the text typed in, followed by the four label texts expected.
struct Typed {
    const char *text;
    const char *event;
    const char *type;
    const char *string;
    const char *state;
};

TEST(DebugSheetPage, getLogEventDecodesTheTypedWord)
{
    Start s;
    TMainFrm &w = *s.window;
    DebugSheet &d = *w.DebugPage;
    // The last row types zero, which leaves the event string empty and the state "Off".
    for (const Typed &t : {Typed{"34817", "1", "1", "- OPERATOR LOGON -", "On"}, Typed{"2050", "2", "1", "Slew Error", "Off"},
                           Typed{"2051", "3", "1", "Anti-2-Block M", "Off"}, Typed{"81", "81", "0", "Undefined!", "Off"},
                           Typed{"0", "0", "0", "", "Off"}}) {
        d.USBDat1EDT->setText(QString::fromLatin1(t.text));
        QTest::mouseClick(d.GetLogEventGB, Qt::LeftButton);
        EXPECT_EQ(d.EventLBL->text().toStdString(), t.event) << t.text;
        EXPECT_EQ(d.EventTypeLBL->text().toStdString(), t.type) << t.text;
        EXPECT_EQ(d.EventStrLBL->text().toStdString(), t.string) << t.text;
        EXPECT_EQ(d.ErrorStateLBL->text().toStdString(), t.state) << t.text;
    }
}

TEST(DebugSheetPage, memosTakeTurnsAndClearTogether)
{
    Start s;
    TMainFrm &w = *s.window;
    DebugSheet &d = *w.DebugPage;
    EXPECT_EQ(d.RxMemo->toPlainText(), QStringLiteral("RxMemo"));
    EXPECT_FALSE(d.RxMemo->isHidden());
    EXPECT_TRUE(d.TxMemo->isHidden());
    // Each double-click swaps which memo is hidden, so two calls restore the start.
    d.MemoDblClick();
    EXPECT_TRUE(d.RxMemo->isHidden());
    EXPECT_FALSE(d.TxMemo->isHidden());
    d.MemoDblClick();
    EXPECT_FALSE(d.RxMemo->isHidden());
    EXPECT_TRUE(d.TxMemo->isHidden());
    // This button clears both memos at once.
    QTest::mouseClick(d.AdvGlowButton1, Qt::LeftButton);
    EXPECT_TRUE(d.RxMemo->toPlainText().isEmpty());
    EXPECT_TRUE(d.TxMemo->toPlainText().isEmpty());
    EXPECT_EQ(d.SaveToDataBaseGB->text(), QStringLiteral("Database Disabled"));
    // The click flips the button text and also turns on Import.LogToDataBase.
    QTest::mouseClick(d.SaveToDataBaseGB, Qt::LeftButton);
    EXPECT_EQ(d.SaveToDataBaseGB->text(), QStringLiteral("Save 2 Database"));
    EXPECT_TRUE(w.Import.LogToDataBase);
}

} // namespace

} // namespace dv
