/*
 * Tests the main window TMainFrm, built by the Start fixture with or without a database, a product
 * folder and USB volumes. Most tests show the window and check its tabs, header groups, menu,
 * status bar and geometry. Page changes are driven by real clicks on the tab bar, so the window's
 * change handler runs only for operator actions, while setActivePage and setTabShown are checked
 * to run none. The error tests build their own ErrorLog and AppHook over the Documents folder, and
 * count four-line records in the error log.
 */
#include "gui/MainFormTestFixture.h"
#include "gui/Application.h"

#include "gui/ShutDown.h"
#include "core/Errors.h"
#include "gui/LogFileListPage.h"
#include "gui/DatabaseViewer.h"
#include "Version.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace dv {

using namespace apptest;

namespace {

// Texts of the visible tabs in tab order, so the comparisons also check the order of the tabs.
QStringList visibleTabs(const TMainFrm &w)
{
    QStringList tabs;
    for (int i = 0; i < w.PageCtrl->count(); ++i)
        if (w.PageCtrl->isTabVisible(i))
            tabs << w.PageCtrl->tabText(i);
    return tabs;
}

// Selects a tab the way the operator does: a click on the tab bar.
void clickTab(TMainFrm &w, QWidget *page)
{
    // The click goes to the centre of the tab's rectangle on the real tab bar, so the page control
    // changes page as it would for the operator.
    QTabBar *bar = w.PageCtrl->tabBar();
    const int index = w.PageCtrl->indexOf(page);
    // An ASSERT in a void helper ends only the helper. The test is marked failed but the caller
    // carries on.
    ASSERT_TRUE(w.PageCtrl->isTabVisible(index));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    // Lets any queued work from the click run before the caller checks the result.
    QCoreApplication::processEvents();
}

// Object names of the direct children visible within the parent, sorted so that the order of
// creation does not matter.
QStringList visibleChildren(QWidget *parent)
{
    QStringList names;
    // isVisibleTo(parent) judges visibility relative to the parent, so the result does not depend
    // on whether the window itself is shown.
    for (QWidget *c : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(parent))
            names << c->objectName();
    names.sort();
    return names;
}

} // namespace

// Each case builds its own window, and the Log File List tab appears only when a stick is present
// at start-up.
TEST(MainFormStartUp, TabsFollowTheUsbDrivesPresent)
{
    struct Case {
        const char *what;
        QList<dv::Volume> volumes;
        QStringList tabs;
    };
    const QList<Case> cases = {
        {"no stick", {}, {"Database Viewer", "Unit Register", "Production"}},
        {"a stick", {usbStick(dvtest::home() + "/stick")},
         {"Database Viewer", "Log File List", "Unit Register", "Production"}},
    };
    for (const Case &c : cases) {
        // The whole window is created and destroyed on each pass, so no state carries over between
        // cases.
        Start s(Start::WithDatabase, Start::WithProductFolder, c.volumes);
        s.show();
        EXPECT_EQ(visibleTabs(*s.window), c.tabs) << c.what;
        EXPECT_EQ(s.window->PageCtrl->currentWidget(), s.window->DBViewerSHT) << c.what;
        EXPECT_EQ(s.window->USBAttached(), !c.volumes.isEmpty()) << c.what;
    }
}

TEST(MainFormStartUp, HeaderShowsOnlyUnitDescriptionAndPrint)
{
    Start s;
    s.show();
    TMainFrm &w = *s.window;
    EXPECT_EQ(w.windowTitle(), "Zuduriziv Izev Erediz");
    EXPECT_EQ(w.DownloadGB->title(), " Data Logger ");
    EXPECT_TRUE(w.DownloadGB->isVisible());
    EXPECT_FALSE(w.LogFileGB->isVisible());
    // Sorted the same way as visibleChildren, so only the set of names is compared.
    QStringList expected = {w.DownloadLBL->objectName(), "PrintBtn"};
    expected.sort();
    EXPECT_EQ(visibleChildren(w.DownloadGB), expected);
    EXPECT_EQ(w.DownloadLBL->parentWidget(), w.DownloadGB);
    EXPECT_EQ(w.PrintBtn->pos(), QPoint(111, 52));
    EXPECT_EQ(w.PrintBtn->text(), "&Print");
    EXPECT_EQ(w.PrintBtn->toolTip(), "Print logged entries");
    EXPECT_FALSE(w.ConnectBtn->isEnabled());
    EXPECT_FALSE(w.DownloadBtn->isEnabled());
    EXPECT_FALSE(w.Panel1->isVisibleTo(&w));
    EXPECT_EQ(w.ActiveCraneRecord->text(), ""); // emptied by the crane-ID read at first show
    EXPECT_FALSE(w.Title1->isVisibleTo(&w));
    EXPECT_EQ(w.Title2->text(), "Videdorov Izarir");
    EXPECT_EQ(w.Title1a->text(), "OKAVEN");
    EXPECT_EQ(w.Link.CrnIDPos, 1026);
    EXPECT_FALSE(w.Link.USBEnabled);
    EXPECT_FALSE(w.Import.LogToDataBase);
    EXPECT_FALSE(w.TxMemo->isVisibleTo(w.CalDataSHT));
    EXPECT_TRUE(w.RxMemo->isVisibleTo(w.CalDataSHT));
    // The error log and the prompter are both printed on failure, to show what went wrong during
    // start-up.
    EXPECT_TRUE(errorLogLines().isEmpty()) << errorLogLines().join('\n').toStdString();
    EXPECT_TRUE(s.prompter.texts().isEmpty()) << s.prompter.texts().join('\n').toStdString();
}

TEST(MainFormStartUp, MenuOffersClearLoadAndASeparator)
{
    Start s;
    s.show();
    QStringList seen;
    for (QAction *a : s.window->DataBase1->actions())
        if (a->isVisible())
            seen << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(seen, QStringList({"Clear Old Records", "-", "&Load Database File", "Connect to Server…", "Export…"}));
    EXPECT_FALSE(s.window->ClearDisplayUnit->isEnabled());
    EXPECT_EQ(s.window->DataBase1->title(), "DataBase");
}

TEST(MainFormStartUp, StatusBarCarriesVersionAndReleaseDate)
{
    Start s;
    s.show();
    const QStringList texts = {"", "", QStringLiteral("V") + dv::kFileVersion, "",
                               QStringLiteral("Ver: ") + dv::kReleaseDate};
    // Indexed by panel number for panels 1 to 3; the width of panel 4 is not checked.
    const int widths[4] = {155, 150, 65, 170};
    // Panel 0 names the database in use (shortened to fit, whole in its tip).
    EXPECT_EQ(s.window->statusPanel(0)->toolTip(), s.db->Location());
    EXPECT_TRUE(s.window->statusPanel(0)->text().endsWith(QStringLiteral("ExLoggerDB.mdb")));
    // Panel 0 is checked above by its tip and ending, since its text is shortened to fit.
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(s.window->statusPanel(i)->text(), texts[i]) << "panel " << i;
        EXPECT_EQ(bool(s.window->statusPanel(i)->alignment() & Qt::AlignHCenter), i == 2 || i == 4)
            << "panel " << i;
        if (i < 4) {
            EXPECT_EQ(s.window->statusPanel(i)->width(), widths[i]) << "panel " << i;
        }
    }
}

TEST(MainFormStartUp, WindowIsFixedAndFillsTheWorkAreaHeight)
{
    Start s;
    s.show();
    TMainFrm &w = *s.window;
    const QRect work = w.screen()->availableGeometry();
    // The height counts the frame, as the window manager draws it.
    EXPECT_EQ(w.frameGeometry().height(), work.height() - 5);
    EXPECT_EQ(w.width(), 681);
    // A fixed size: the minimum equals the maximum, so the window cannot be resized.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(w.MainPanel->height(), 161);
}

TEST(MainFormPages, SelectingATabSwitchesTheHeaderGroup)
{
    Start s(Start::WithDatabase, Start::WithProductFolder, {usbStick(dvtest::home() + "/stick")});
    s.show();
    TMainFrm &w = *s.window;

    // The Unit Register page shows neither header group.
    clickTab(w, w.UnitRegisterSHT);
    EXPECT_FALSE(w.DownloadGB->isVisible());
    EXPECT_FALSE(w.LogFileGB->isVisible());

    clickTab(w, w.DBViewerSHT);
    EXPECT_TRUE(w.DownloadGB->isVisible());
    EXPECT_FALSE(w.LogFileGB->isVisible());

    clickTab(w, w.LogFileListSHT);
    EXPECT_TRUE(w.LogFileGB->isVisible());
    EXPECT_EQ(w.LogFileGB->title(), "Log File");
    EXPECT_FALSE(w.DownloadGB->isVisible());

    clickTab(w, w.UnitRegisterSHT);
    EXPECT_FALSE(w.DownloadGB->isVisible());
    EXPECT_FALSE(w.LogFileGB->isVisible());
    // Leaving the Unit Register page and coming back still leaves its table open.
    EXPECT_TRUE(s.db->L3EquipmentTbl.active());
    EXPECT_TRUE(errorLogLines().isEmpty()) << errorLogLines().join('\n').toStdString();
}

TEST(MainFormPages, RemovingTheStickWhileItsPageIsShownGoesToTheViewerWithItsHeader)
{
    const QString stick = dvtest::home() + "/stick";
    Start s(Start::WithDatabase, Start::WithProductFolder, {usbStick(stick)});
    s.show();
    TMainFrm &w = *s.window;
    clickTab(w, w.LogFileListSHT);
    ASSERT_TRUE(w.LogFileGB->isVisible());

    // A call with false stands in for removal of the stick while its page is shown.
    w.LogFiles->Usb(stick, QString(), false);
    QCoreApplication::processEvents();

    EXPECT_EQ(w.PageCtrl->currentWidget(), w.DBViewerSHT);
    EXPECT_FALSE(w.PageCtrl->isTabVisible(w.PageCtrl->indexOf(w.LogFileListSHT)));
    EXPECT_TRUE(w.DownloadGB->isVisible());
    EXPECT_FALSE(w.LogFileGB->isVisible());

    // On another page the removal leaves the page (and its header) alone.
    w.LogFiles->Usb(stick, QString(), true);
    clickTab(w, w.UnitRegisterSHT);
    w.LogFiles->Usb(stick, QString(), false);
    EXPECT_EQ(w.PageCtrl->currentWidget(), w.UnitRegisterSHT);
    EXPECT_FALSE(w.DownloadGB->isVisible());
    EXPECT_FALSE(w.LogFileGB->isVisible());
}

TEST(MainFormPages, MakingAPageActiveFromCodeRunsNoPageChange)
{
    Start s;
    s.show();
    TMainFrm &w = *s.window;
    clickTab(w, w.UnitRegisterSHT);
    ASSERT_FALSE(w.DownloadGB->isVisible());

    // A change made from code must not run the page change handler, so the header stays as the
    // Unit Register page left it.
    w.setActivePage(w.DBViewerSHT);
    EXPECT_EQ(w.PageCtrl->currentWidget(), w.DBViewerSHT);
    EXPECT_FALSE(w.DownloadGB->isVisible()) << "the page change ran for a change made by code";

    // Hiding the tab of the current page moves the page control on: no dispatch either.
    clickTab(w, w.UnitRegisterSHT);
    // Hiding the current tab makes the page control move to another page, which must also run no
    // handler.
    w.setTabShown(w.UnitRegisterSHT, false);
    EXPECT_FALSE(w.DownloadGB->isVisible());
    EXPECT_FALSE(w.LogFileGB->isVisible());
}

TEST(MainFormErrors, AFailingHandlerIsLoggedAndShowsNothing)
{
    // Without a database the Unit Register page cannot open its table.
    Start s(Start::NoDatabase);
    s.show();
    TMainFrm &w = *s.window;
    EXPECT_TRUE(w.isVisible()) << "a failing show handler must not stop the window";
    EXPECT_EQ(w.frameGeometry().height(), w.screen()->availableGeometry().height() - 5);
    const int before = errorLogLines().size();
    s.prompter.clear();

    clickTab(w, w.UnitRegisterSHT);

    const QStringList lines = errorLogLines();
    // One failure writes four lines: time stamp, class, message and the closing "-->>".
    ASSERT_EQ(lines.size(), before + 4);
    EXPECT_TRUE(lines[before].startsWith("Error Time Stamp: "));
    EXPECT_EQ(lines[before + 1], "Error Class: EDatabaseError");
    EXPECT_TRUE(lines[before + 2].startsWith("Error Message: "));
    EXPECT_EQ(lines[before + 3], "-->>");
    // The failure is logged only; the operator sees no prompt.
    EXPECT_TRUE(s.prompter.shown().isEmpty());
    // The handler ended after its first steps; the window goes on.
    EXPECT_FALSE(w.DownloadGB->isVisible());
    clickTab(w, w.DBViewerSHT);
    EXPECT_TRUE(w.DownloadGB->isVisible());
}

TEST(MainFormErrors, HookLogsByClassAndDropsTheQuietAbort)
{
    QDir(documents()).removeRecursively();
    QDir().mkpath(productFolder());
    ErrorLog log([] { return dv::GetMyDocuments(); }, [] { return QDateTime::currentDateTime(); });
    AppHook hook(log);

    // run returns false when the call throws. EAbort is dropped without writing to the log, so the
    // log file is never made.
    EXPECT_FALSE(hook.run([] { throw dv::EAbort(QStringLiteral("Operation aborted")); }));
    EXPECT_FALSE(QFile::exists(errorLogPath())) << "the quiet abort was logged";

    struct Case {
        std::function<void()> raise;
        QString cls, message;
    };
    // Exceptions that are not dv types are not checked for a class line. An int carries no message
    // either.
    const QList<Case> cases = {
        {[] { throw dv::EConvertError(QStringLiteral("'x' is not a valid date")); },
         "EConvertError", "'x' is not a valid date"},
        {[] { throw std::runtime_error("plain failure"); }, "", "plain failure"},
        {[] { throw 42; }, "", ""},
    };
    int expectedLines = 0;
    for (const Case &c : cases) {
        EXPECT_FALSE(hook.run(c.raise));
        expectedLines += 4;
        const QStringList lines = errorLogLines();
        ASSERT_EQ(lines.size(), expectedLines);
        if (!c.cls.isEmpty()) {
            EXPECT_EQ(lines[expectedLines - 3], "Error Class: " + c.cls);
        }
        if (!c.message.isEmpty()) {
            EXPECT_EQ(lines[expectedLines - 2], "Error Message: " + c.message);
        }
    }
    // A call that throws nothing returns true and adds no lines.
    EXPECT_TRUE(hook.run([] {}));
    EXPECT_EQ(errorLogLines().size(), expectedLines);
}

TEST(MainFormErrors, ExceptionFromAnEventHandlerReachesTheHook)
{
    QDir(documents()).removeRecursively();
    QDir().mkpath(productFolder());
    ErrorLog log([] { return dv::GetMyDocuments(); }, [] { return QDateTime::currentDateTime(); });
    AppHook hook(log);

    struct Thrower : QObject {
        bool event(QEvent *e) override
        {
            if (e->type() == QEvent::User)
                throw dv::EInOutError(QStringLiteral("disk gone"));
            return QObject::event(e);
        }
    } target;
    QEvent ev(QEvent::User);
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // The application object reports to this hook while it is set.
    app->setHook(&hook);
    // The application object catches it as the last net, so nothing escapes sendEvent.
    EXPECT_TRUE(hook.run([&] { QCoreApplication::sendEvent(&target, &ev); }));
    // The hook is a local and goes out of scope at the end of the test, so it is unset before
    // then.
    app->setHook(nullptr);
    const QStringList lines = errorLogLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], "Error Class: EInOutError");
    EXPECT_EQ(lines[2], "Error Message: disk gone");
}

TEST(MainFormStartUp, BackupFolderIsMadeOneLevelOnlyAndSilently)
{
    {
        // Without a product folder the backup folder cannot be made one level below it. Creation
        // still completes without a prompt.
        Start s(Start::NoDatabase, Start::NoProductFolder);
        EXPECT_TRUE(s.createCompleted);
        EXPECT_FALSE(QDir(productFolder()).exists());
        for (const QString &t : s.prompter.texts())
            EXPECT_FALSE(t.contains("backup", Qt::CaseInsensitive)) << t.toStdString();
        // The later creation steps still ran.
        EXPECT_EQ(s.window->PageCtrl->currentWidget(), s.window->DBViewerSHT);
        EXPECT_FALSE(s.window->PageCtrl->isTabVisible(s.window->PageCtrl->indexOf(s.window->SettingsSHT)));
    }
    {
        Start s(Start::WithDatabase, Start::WithProductFolder);
        EXPECT_TRUE(s.createCompleted);
        // With the product folder present, only the single __backup level below it is made.
        EXPECT_TRUE(QDir(productFolder() + "/__backup").exists());
    }
}

TEST(MainFormShutDown, CloseShowsTheNoticeAndSwitchesTheLinkOff)
{
    Start s;
    TfShutDown notice(s.window);
    s.window->setShutDownNotice(&notice);
    s.show();
    bool noticeShownDuringDisconnect = false;
    // Captures whether the notice was shown at the moment the link was switched off.
    s.hid.onSetActive = [&](bool) { noticeShownDuringDisconnect = notice.isVisible(); };

    EXPECT_TRUE(s.window->close());
    // Closing switches the link off exactly once, with false.
    EXPECT_EQ(s.hid.setActiveCalls, QList<bool>{false});
    EXPECT_TRUE(noticeShownDuringDisconnect);
    EXPECT_EQ(notice.StaticText1->text(), "Shutting down......");
    EXPECT_FALSE(notice.isVisible());
    EXPECT_FALSE(s.window->isVisible());
}

} // namespace dv
