/*
 * Builds and runs the application's main window: it creates the header, the five page objects, the
 * status bar and the menu, then connects their signals to each other and to the display-unit link
 * and HID device. Start-up runs in two stages: FormCreate sets the initial visibility and starts
 * timers and the USB detector, and FormShow runs once on first show to open the database tables
 * and report a failed connection. Tab changes made by code are counted in pageFromCode_, so only
 * the operator's changes run PageCtrlChange. The window is centred in the screen's work area at a
 * fixed client width, and it is fitted again once the window manager's frame margins are known.
 */
#include "core/UserFolder.h"
#include "gui/MainForm.h"

#include "gui/ConnectionFailed.h"
#include "gui/GuardedConnect.h"
#include "db/DatabaseLocation.h"
#include "gui/DatabaseSwitch.h"
#include "gui/ExportDialog.h"
#include "gui/PasswordPrompter.h"
#include "gui/ServerConnectDialog.h"
#include "gui/MainFormTexts.h"
#include "gui/ReportSelEX_DB.h"
#include <QDateTimeEdit>
#include "gui/ShutDown.h"
#include "core/Errors.h"
#include "db/DatabaseSearch.h"
#include "settings/L3Registry.h"
#include "db/L3Data.h"
#include "gui/LogFileListPage.h"
#include "platform/Documents.h"
#include "platform/HidDevice.h"
#include "platform/Prompter.h"
#include "gui/SettingsPage.h"
#include "gui/ClearRecords.h"
#include "gui/DatabaseViewer.h"
#include "gui/DebugSheet.h"
#include "core/ErrorLog.h"
#include "settings/L3Registry.h"
#include "gui/ProductionPage.h"
#include "gui/UnitRegisterPage.h"
#include "Version.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWindow>


namespace dv {

namespace {
// Fixed client width used by both the constructor's resize and fitToWorkArea; with 8-pixel side
// margins the framed window is 681 + 8 + 8 = 697 wide.
constexpr int kClientWidth = 681;

// Counts code-driven page changes, so currentChanged can tell them from the operator's.
class PageFromCode {
public:
    // Guards nest: the counter only returns to zero once the outermost guard is destroyed, so a
    // code-driven change inside another one is still suppressed.
    explicit PageFromCode(int &depth) : depth_(depth) { ++depth_; }
    ~PageFromCode() { --depth_; }
    PageFromCode(const PageFromCode &) = delete;
    PageFromCode &operator=(const PageFromCode &) = delete;

private:
    int &depth_;
};
} // namespace

// Build order matters: later steps dereference widgets made by earlier ones. The pages take header
// widgets by reference, and wire and wireLink reach into both the pages and the header.
TMainFrm::TMainFrm(tInfo &info, dv::Prompter &prompter, ErrorLog &log,
                   dv::VolumeMonitor &volumes, dv::HidDevice &hid, TdmDataBase &db,
                   QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      info_(info), prompter_(prompter), hook_(log), volumes_(volumes), hid_(hid), db_(db)
{
    setObjectName(QStringLiteral("MainFrm"));
    QFont base(QStringLiteral("MS Sans Serif"));
    base.setPixelSize(11);
    setFont(base);
    resize(kClientWidth, 600);

    buildLink();
    // The header first: it owns the widgets the pages drive.
    buildHeader();
    // DownloadLBL and DBGridDataSetRG are dereferenced here, so they must already exist from
    // buildHeader.
    Viewer = new DatabaseViewer(db_, *DownloadLBL, *DBGridDataSetRG);
    Settings = new SettingsPage(info_, db_, prompter_);
    // Shares the window's Import state and the header's Log File group with the page; the page
    // keeps pointers into both.
    LogFiles = new LogFileListPage(info_, db_, prompter_, volumes_, Import, *LogFileGB);
    Register = new UnitRegisterPage(db_, prompter_);
    Production = new ProductionPage(info_, db_, prompter_);
    buildPages();
    buildStatusBar();
    buildMenu();
    // Runs only after every page exists, because the connections dereference members such as
    // Settings->BrowseBtn, LogFiles->FileLoadPopupMenu and Viewer->EventDBGrid.
    wire();
    wireLink();
}

TMainFrm::~TMainFrm()
{
    // FormDestroy: the log-file buffer goes with the window.
    Import.Ms1.clear();
}

// Connects the menu, the pages and the viewer to each other and to this window's handlers; a page
// that changes state reports it by signal, and this window decides which page and header group to
// show.
void TMainFrm::wire()
{
    // While a PageFromCode guard is alive, tab changes made by setActivePage or setTabShown are
    // ignored here, so PageCtrlChange only runs for the operator's clicks.
    guardedConnect(PageCtrl, &QTabWidget::currentChanged, this, [this](int) {
        if (pageFromCode_ == 0)
            PageCtrlChange();
    });

    guardedConnect(ClearOldRecords, &QAction::triggered, this, [this] { ClearOldRecordsClick(); });
    guardedConnect(LoadDatabaseFile1, &QAction::triggered, this, [this] { LoadDatabaseFile1Click(); });
    guardedConnect(ConnectToServer1, &QAction::triggered, this, [this] { ConnectToServer1Click(); });
    guardedConnect(ShowDatabaseVersion1, &QAction::triggered, this, [this] { ShowVersion1Click(); });
    guardedConnect(Export1, &QAction::triggered, this, [this] { Export1Click(); });
    guardedConnect(PrintBtn, &QPushButton::clicked, this, [this] { PrintSelectClick(); });

    // Qt calls slots in connection order, so the viewer's event count is updated before the
    // database label is refreshed by the next connection.
    guardedConnect(Settings, &SettingsPage::numEventsChanged, Viewer, &DatabaseViewer::setNumEvents);
    // Every way the settings page opens another database ends here (after the page's own handler).
    guardedConnect(Settings, &SettingsPage::numEventsChanged, this, [this] { showDatabaseInUse(); });
    guardedConnect(Settings->BrowseBtn, &QPushButton::clicked, this, [this] { showDatabaseInUse(); });
    guardedConnect(LogFiles, &LogFileListPage::numEventsChanged, Viewer, &DatabaseViewer::setNumEvents);
    guardedConnect(LogFiles, &LogFileListPage::logFileTabVisible, this, [this](bool visible) {
        // The tab of the page being shown goes (the stick was pulled out): on to
        // the viewer as if the operator had chosen it, so the header follows.
        if (!visible && PageCtrl->currentWidget() == LogFileListSHT) {
            // Switching before the tab is hidden lets this code choose the viewer as the next
            // page. Both steps go through the guard, so PageCtrlChange has to be called by hand.
            setActivePage(DBViewerSHT);
            PageCtrlChange();
        }
        setTabShown(LogFileListSHT, visible);
    });
    guardedConnect(LogFiles, &LogFileListPage::showLogFilePage, this, [this] { setActivePage(LogFileListSHT); });
    guardedConnect(LogFiles, &LogFileListPage::showViewerPage, this, [this] { setActivePage(DBViewerSHT); });
    guardedConnect(LogFiles, &LogFileListPage::showLogFileGroup, this,
                   [this](bool logFile) { showLogFileGroup(logFile); });
    guardedConnect(LogFiles, &LogFileListPage::reloadRequested, this, [this] { Settings->Reload(); });
    // The register's navigator shares the viewer's handler, and the viewer's
    // unit description follows every change of the register at once.
    guardedConnect(Register, &UnitRegisterPage::navigatorClicked, Viewer, &DatabaseViewer::MainDBNavClick);
    // Every change to the equipment table re-runs the viewer's plant ID query, but only while a
    // database connection is open.
    guardedConnect(&db_.L3EquipmentTbl, &Dataset::rowsChanged, Viewer, [this] {
        if (db_.connected())
            Viewer->DownloadPlantIDQuery();
    });

    // The viewer grid's popup: "Load File from Directory", "Export…".
    if (QMenu *menu = LogFiles->FileLoadPopupMenu)
        menu->addAction(Export1);
    // A grid with a custom context-menu policy reports the click in viewport coordinates, so the
    // popup is mapped from the viewport rather than from the grid.
    QTableView *grid = Viewer->EventDBGrid;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    guardedConnect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &pos) {
        if (QMenu *menu = LogFiles->FileLoadPopupMenu)
            menu->popup(grid->viewport()->mapToGlobal(pos));
    });
}

// Routes the link buttons, the debug sheet, the timers and the HID device's events into UsbLink,
// and routes the link's state signals back into the widgets. The lambdas capture the link pointer
// by value.
void TMainFrm::wireLink()
{
    DisplayUnitLink *link = UsbLink;
    guardedConnect(ConnectBtn, &QPushButton::clicked, this, [this] { ConnectUSB(); });
    guardedConnect(DisconnectBtn, &QPushButton::clicked, this, [this] { DisconnectUSB(); });
    guardedConnect(GetCraneIDBtn, &QPushButton::clicked, this, [this] { GetCraneIDBtnClick(); });
    guardedConnect(DownloadBtn, &QPushButton::clicked, this, [this] { DownloadBtnClick(); });
    guardedConnect(StopDownLoadBTN, &QPushButton::clicked, this, [this] { DownLoadStopGBClick(); });
    guardedConnect(ClearDisplayUnit, &QAction::triggered, this, [this] { ClearLogGBClick(); });

    guardedConnect(DebugPage->DownLoadStopGB, &QPushButton::clicked, this, [this] { DownLoadStopGBClick(); });
    guardedConnect(DebugPage->ClearLogGB, &QPushButton::clicked, this, [this] { ClearLogGBClick(); });
    guardedConnect(DebugPage->SaveToDataBaseGB, &QPushButton::clicked, this,
                   [link] { link->SaveToDataBaseGBClick(); });
    guardedConnect(DebugPage->ReadBoardTypeGB, &QPushButton::clicked, this,
                   [link] { link->ReadBoardTypeGBClick(); });
    guardedConnect(DebugPage->GetLogEventGB, &QPushButton::clicked, this,
                   [this] { DebugPage->GetLogEventGBClick(); });
    guardedConnect(DebugPage->AdvGlowButton1, &QPushButton::clicked, this,
                   [this] { DebugPage->AdvGlowButton1Click(); });
    // The combo box's row number is passed directly as the HID device index; this relies on
    // ConnectUSB filling the box in the same order as hid_.devices().
    guardedConnect(DebugPage->nrDeviceBox1, &QComboBox::activated, this,
                   [this](int index) { hid_.setDeviceIndex(index); });

    guardedConnect(ClrLogTimer, &QTimer::timeout, this, [link] { link->ClrLogTimerTimer(); });
    guardedConnect(USBQueryTimer, &QTimer::timeout, this, [link] { link->USBQueryTimerTimer(); });
    guardedConnect(USBConnectTimer, &QTimer::timeout, this, [link] { link->USBConnectTimerTimer(); });
    guardedConnect(USBReplyTimer, &QTimer::timeout, this, [link] { link->ReplyWatchdogTimer(); });
    guardedConnect(&hid_, &HidDevice::reportReceived, this,
                   [link](const QByteArray &report) { link->nrHid1AfterReceive(report); });
    guardedConnect(&hid_, &HidDevice::closed, this, [link] { link->nrHid1Close(); });

    guardedConnect(link, &DisplayUnitLink::craneIdChanged, ActiveCraneRecord, &QLineEdit::setText);
    // This is the only path that enables DownloadBtn once FormCreate has shown it.
    guardedConnect(link, &DisplayUnitLink::downloadEnabledChanged, DownloadBtn,
                   [this](bool enabled) { DownloadBtn->setEnabled(enabled); });
    guardedConnect(link, &DisplayUnitLink::connectCaptionChanged, ConnectBtn,
                   [this](const QString &caption) { ConnectBtn->setText(caption); });
    guardedConnect(link, &DisplayUnitLink::databaseModeChanged, DebugPage, &DebugSheet::showDatabaseMode);
    guardedConnect(link, &DisplayUnitLink::boardTypeCaptionChanged, Panel3, &QLabel::setText);
    guardedConnect(link, &DisplayUnitLink::loggedEntriesCaptionChanged, LoggedEntriesLabel, &QLabel::setText);
    guardedConnect(link, &DisplayUnitLink::numEventsChanged, Viewer, &DatabaseViewer::setNumEvents);
    guardedConnect(link, &DisplayUnitLink::txTrace, TxMemo, &QPlainTextEdit::appendPlainText);
    // Grid repainting is switched off while the link suspends it and switched back on when the
    // suspension ends.
    guardedConnect(link, &DisplayUnitLink::gridRepaintSuspended, this,
                   [this](bool suspended) { Viewer->EventDBGrid->setUpdatesEnabled(!suspended); });
    guardedConnect(link, &DisplayUnitLink::viewerReloadRequested, this, [this] { Viewer->UpdateDBGrid(); });
    guardedConnect(link, &DisplayUnitLink::errorCaught, this,
                   [this](const QString &cls, const QString &message) { hook_.log().LogError(cls, message); });
}

// The page's detector keeps this flag current; the window only reads it.
bool TMainFrm::USBAttached() const { return LogFiles->USBAttached; }

QString TMainFrm::GetMyDocuments() { return dv::GetMyDocuments(); }

QString TMainFrm::programFolder()
{
    // Always ends with a separator, so a file name can be appended directly, e.g. "C:\App\" on
    // Windows.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
}

// Runs the start-up steps in order. The database search in step 10 must come before anything that
// reads the stored database folder.
void TMainFrm::FormCreate()
{
    // 1. Access level and clear-log handshake back to idle; empty log-file buffer.
    Settings->LoginLevel = 0;
    Link.ClrLogState = 0;
    Import.Ms1.clear();

    // 2. The display-unit link and the optional features start hidden.
    ClearDisplayUnit->setVisible(false);
    ClearDisplayUnit->setEnabled(false);
    // GetCraneIDBtn is hidden but never disabled, so it works as soon as the link setting shows
    // it.
    for (QPushButton *b : {DownloadBtn, StopDownLoadBTN, ConnectBtn, DisconnectBtn, GetCraneIDBtn})
        b->setVisible(false);
    for (QPushButton *b : {DownloadBtn, StopDownLoadBTN, ConnectBtn, DisconnectBtn})
        b->setEnabled(false);
    Viewer->setDataViewIndex(0);
    DBGridDataSetRG->setVisible(false);
    PrintBtn->move(111, 52); // where the hidden link buttons were
    LogFileGB->SuppressWarningsCB->setVisible(false);
    ShowDatabaseVersion1->setVisible(false);
    N2->setVisible(false);
    LogFiles->CopyFirmwareBTN->setVisible(false);
    Title1->setVisible(false);
    Panel1->setVisible(false);
    LogFiles->DataListView->setVisible(false);
    Viewer->DBCtrls1Panel->setVisible(false);
    setTabShown(SettingsSHT, false);
    setTabShown(CalDataSHT, false);
    TxMemo->setVisible(false);
    RxMemo->setVisible(true);

    // The display-unit link is offered only where the setting asks for it.
    usbLinkEnabled_ = info_.usbLinkEnabled();
    if (usbLinkEnabled_) {
        // DownloadBtn is shown here but stays disabled until the link reports
        // downloadEnabledChanged.
        for (QPushButton *b : {DownloadBtn, StopDownLoadBTN, ConnectBtn, DisconnectBtn, GetCraneIDBtn})
            b->setVisible(true);
        for (QPushButton *b : {StopDownLoadBTN, ConnectBtn, DisconnectBtn})
            b->setEnabled(true);
        PrintBtn->move(214, 82);
        ClearDisplayUnit->setVisible(true);
        ClearDisplayUnit->setEnabled(true);
        Panel1->setVisible(true);
        setTabShown(CalDataSHT, true);
    }

    // 3.
    Link.CrnIDPos = 1026;
    AppPath = programFolder();

    // 4.
    setWindowTitle(QString::fromLatin1(dv::kMainCaption));
    setWindowIcon(QIcon(QStringLiteral(":/WindowIcon.png")));
    LogoImage->setPixmap(QPixmap(QStringLiteral(":/Excavator.png")));
    LogoImage->setScaledContents(true);

    // 5. One level only: without a VidedorovIzarir folder this fails, and that is not reported.
    const QString backup = backupFolderIn(GetMyDocuments());
    if (!QDir(backup).exists())
        QDir().mkdir(backup);

    // 6.
    Import.LogToDataBase = false;
    DebugPage->showDatabaseMode(false);
    Link.USBEnabled = usbLinkEnabled_;
    // The link's timers run until their first tick, which switches them off.
    ClrLogTimer->start();
    USBQueryTimer->start();
    USBConnectTimer->start();

    // 7, 8. The page counts the USB drives (its tab follows) and starts the detector.
    LogFiles->startDetector();

    // 9.
    showLogFileGroup(false);

    // 10. May correct the stored database folder before the data module reads it.
    dv::DatabaseSearch(info_, prompter_, GetMyDocuments(), AppPath).run();

    // 11.
    setActivePage(DBViewerSHT);
}

// Called once, from the first showEvent, through hook_.
void TMainFrm::FormShow()
{
    // 1, 2, 3.
    AppPath = programFolder();
    // Shows "0" first, so the count reads zero whenever the tables cannot be opened.
    Viewer->setNumEvents(QStringLiteral("0"));
    StatusPanels[2]->setText(QStringLiteral("V") + QString::fromLatin1(dv::kFileVersion));
    StatusPanels[4]->setText(QStringLiteral("Ver: ") + QString::fromUtf8(dv::kReleaseDate));
    Title2->setText(QString::fromLatin1(dv::kProductLine));

    // 4. A database whose tables cannot be read is as good as none: the
    // connection is closed, so the steps below take the failed branch.
    QString failure;
    if (db_.connected()) {
        try {
            db_.ActivateDataSourceEventTable();
            db_.ActivateDataSourceDownLoadTable();
            Viewer->setNumEvents(QString::number(db_.EventCount()));
        } catch (const dv::Error &e) {
            failure = e.message();
            for (dv::Dataset *table : {&db_.L3EventTbl, &db_.L3EquipmentTbl, &db_.L3DownLoadTbl})
                table->close();
            db_.L3ADOConnection.close();
        }
    }

    // 5, 6, 7.
    Viewer->MainDBNav->setEnabled(true);
    Viewer->setDataViewIndex(0);
    // Called whether or not the link is offered; the call is only forwarded to UsbLink.
    GetCraneIDBtnClick();
    setActivePage(DBViewerSHT);

    // 8.
    fitToWorkArea();

    // 9. Every column of the two tables reachable by name.
    if (db_.connected()) {
        // Each table is closed and reopened; when AllFieldsFound reports true, both are reopened
        // once more.
        AddAllFields(db_.L3EventTbl);
        AddAllFields(db_.L3EquipmentTbl);
        if (AllFieldsFound()) {
            AddAllFields(db_.L3EventTbl);
            AddAllFields(db_.L3EquipmentTbl);
        }
    } else {
        // connectionFailedText combines the settings with the caught message; an empty failure
        // string means the connection was never open.
        prompter_.show(dv::MsgKind::Warning, connectionFailedText(info_, failure));
    }

    // 10.
    if (db_.connected())
        db_.L3DownLoadTbl.last();
    Viewer->DBGridDataSetRGClick();
    showDatabaseInUse();
}

// A dataset that was closed is left closed; only an open one is reopened.
void TMainFrm::AddAllFields(dv::Dataset &dataset)
{
    // Our datasets expose every physical column by name; reopening re-reads
    // the column definitions, which is what this step needs.
    const bool wasOpen = dataset.active();
    dataset.close();
    if (wasOpen)
        dataset.open();
}

// Example: a 1920x1040 work area at (0,0) with margins of 8 on the left and right, 31 on top and 8
// at the bottom gives frameHeight 1035, frameWidth 697 and a client of 681x996. The frame is
// placed at (611, 2), so the client lands at (619, 33).
void TMainFrm::fitToWorkArea()
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect work = s->availableGeometry();
    // Until the window manager has framed the window its margins are 0; the
    // window is fitted again when they arrive (see refitWhenFramed).
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // Records the margins used for this fit, so refitWhenFramed acts only when the window manager
    // later reports different ones.
    fittedFrame_ = frame;
    fitted_ = true;
    const int frameHeight = work.height() - 5;
    const int frameWidth = kClientWidth + frame.left() + frame.right();
    const QSize client(kClientWidth, frameHeight - frame.top() - frame.bottom());
    const QPoint framePos(work.left() + (work.width() - frameWidth) / 2, work.top() + (work.height() - frameHeight) / 2);
    // Fixes both dimensions, so the operator cannot resize the window.
    setFixedSize(client);
    // The client's own place, from the margins just read: move() would use the
    // widget's copy of the frame, which can lag behind the window manager's.
    setGeometry(QRect(framePos + QPoint(frame.left(), frame.top()), client));
}

// fitting_ stops recursion, because the setGeometry call inside fitToWorkArea raises move and
// resize events that come back here. fitted_ keeps this from running before the first fit.
void TMainFrm::refitWhenFramed()
{
    if (!fitted_ || !windowHandle() || fitting_)
        return;
    if (windowHandle()->frameMargins() == fittedFrame_)
        return;
    fitting_ = true;
    fitToWorkArea();
    fitting_ = false;
}

void TMainFrm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    refitWhenFramed();
}

void TMainFrm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    refitWhenFramed();
}

// Installed on the window handle by showEvent; it catches Expose events, which may carry the first
// real frame margins.
bool TMainFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The frame extents can arrive after the last move or resize of the client.
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        refitWhenFramed();
    return QMainWindow::eventFilter(watched, event);
}

// shown_ makes the set-up below run only on the first show. The filter is installed before
// FormShow, so Expose events that arrive during it can trigger a refit.
void TMainFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    if (QWindow *w = windowHandle())
        w->installEventFilter(this);
    if (!hook_.run([this] { FormShow(); }))
        fitToWorkArea(); // the show handler ended early: the window keeps its place all the same
}

// The close is accepted even if FormClose stops early inside the hook.
void TMainFrm::closeEvent(QCloseEvent *event)
{
    hook_.run([this] { FormClose(); });
    event->accept();
}

// The shutdown form is shown over the window for as long as the USB link is being disconnected,
// then closed.
void TMainFrm::FormClose()
{
    if (fShutDown)
        fShutDown->showOver(this);
    DisconnectUSB();
    if (fShutDown)
        fShutDown->close();
}

// Resets the header to the Download group first, so every page starts from that state before its
// own branch changes it.
void TMainFrm::PageCtrlChange()
{
    showLogFileGroup(false);
    QWidget *page = PageCtrl->currentWidget();
    if (page == SettingsSHT) {
        Settings->enterPage();
    } else if (page == LogFileListSHT) {
        showLogFileGroup(true);
        LogFiles->enterPage();
    } else if (page == DBViewerSHT) {
        Viewer->DBGridDataSetRGClick();
    } else if (page == UnitRegisterSHT) {
        // The register and production pages show neither header group.
        LogFileGB->setVisible(false);
        DownloadGB->setVisible(false);
        // The register display reads the equipment table, so the table is opened here if it is
        // closed.
        if (!db_.L3EquipmentTbl.active())
            db_.L3EquipmentTbl.open();
        Register->DisplayUnitRegister();
    } else if (page == ProductionSHT) {
        LogFileGB->setVisible(false);
        DownloadGB->setVisible(false);
        Production->enterPage();
    } else {
        // Reached for every page not named above.
        Settings->leftForDebugSheet();
    }
}

// Guarded, so the currentChanged handler ignores this change.
void TMainFrm::setActivePage(QWidget *page)
{
    PageFromCode guard(pageFromCode_);
    PageCtrl->setCurrentWidget(page);
}

// Guarded because hiding the current tab can make QTabWidget change the current page, and that
// change must not run PageCtrlChange.
void TMainFrm::setTabShown(QWidget *page, bool shown)
{
    PageFromCode guard(pageFromCode_);
    PageCtrl->setTabVisible(PageCtrl->indexOf(page), shown);
}

void TMainFrm::showLogFileGroup(bool logFile)
{
    DownloadGB->setVisible(!logFile);
    LogFileGB->setVisible(logFile);
}

// After connecting, fills the debug sheet's device box with the devices' friendly names and
// preselects the HID device's current index.
void TMainFrm::ConnectUSB()
{
    // Only a window that offers the link opens the device.
    if (usbLinkEnabled_) {
        UsbLink->ConnectUSB();
        QStringList names;
        for (const HidDeviceInfo &d : hid_.devices())
            names << d.NameFriendly;
        DebugPage->fillDeviceBox(names, hid_.deviceIndex());
    }
}

void TMainFrm::DisconnectUSB() { UsbLink->DisconnectUSB(); }
void TMainFrm::GetCraneIDBtnClick() { UsbLink->GetCraneIDBtnClick(); }
void TMainFrm::DownloadBtnClick() { UsbLink->DownloadBtnClick(); }
void TMainFrm::DownLoadStopGBClick() { UsbLink->DownLoadStopGBClick(); }
void TMainFrm::ClearLogGBClick() { UsbLink->ClearLogGBClick(); }

// Both pickers start at the current date and time; without a report form this does nothing.
void TMainFrm::PrintSelectClick()
{
    if (!ReportSelectEX)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    ReportSelectEX->FromDateTimePicker->setDateTime(now);
    ReportSelectEX->ToDateTimePicker->setDateTime(now);
    ReportSelectEX->exec();
}

// Not built yet: clearing records by date range.
void TMainFrm::setForms(TClearRecrds *clearRecords, TSerialNumberFRM *serialNumber)
{
    // A null form makes ClearOldRecordsClick do nothing; the event-count link to the viewer is
    // made only when a form is given.
    ClearRecrds_ = clearRecords;
    Register->setSerialNumberForm(serialNumber);
    if (ClearRecrds_)
        guardedConnect(ClearRecrds_, &TClearRecrds::numEventsChanged, Viewer, &DatabaseViewer::setNumEvents);
}

// Reload runs after the dialog closes, whatever the dialog's result.
void TMainFrm::ClearOldRecordsClick()
{
    if (!ClearRecrds_)
        return;
    ClearRecrds_->setPickersToNow();
    ClearRecrds_->exec();
    Settings->Reload();
}

void TMainFrm::LoadDatabaseFile1Click()
{
    Settings->LoadDatabaseFile1Click();
    showDatabaseInUse();
}

// Non-owning: the caller must keep the prompter alive. Resetting databases_ makes the next
// databases() call build a switch that uses the new prompter.
void TMainFrm::setPasswordPrompter(PasswordPrompter &passwords)
{
    passwords_ = &passwords;
    databases_.reset();
}

// Builds its parts on first use; if no prompter was supplied, a window-owned dialog prompter is
// created and kept in ownPasswords_.
DatabaseSwitch &TMainFrm::databases()
{
    if (!passwords_) {
        ownPasswords_ = std::make_unique<PasswordDialogPrompter>(this);
        passwords_ = ownPasswords_.get();
    }
    if (!databases_)
        databases_ = std::make_unique<DatabaseSwitch>(db_, info_, prompter_, *passwords_);
    return *databases_;
}

// The label is refreshed even when the dialog is cancelled; the settings page reloads only when
// the dialog is accepted.
void TMainFrm::ConnectToServer1Click()
{
    ServerConnectDialog dialog(databases(), info_, prompter_, this);
    const bool connected = dialog.exec() == QDialog::Accepted;
    showDatabaseInUse();
    if (connected)
        Settings->Reload();
}

// Example: a label 300 pixels wide with a margin of 2 leaves 300 - 4 - 4 = 292 pixels. Space is
// clamped at zero, and the tooltip always holds the full text.
void TMainFrm::showDatabaseInUse()
{
    const QString text = DatabaseSwitch::inUseText(db_);
    const int room = DatabaseInUse->contentsRect().width() - 2 * DatabaseInUse->margin() - 4;
    // A file keeps its name in sight; a server its host and database as far as they go.
    const Qt::TextElideMode cut = dv::isServerLocation(db_.Location()) ? Qt::ElideMiddle : Qt::ElideLeft;
    DatabaseInUse->setText(DatabaseInUse->fontMetrics().elidedText(text, cut, qMax(room, 0)));
    DatabaseInUse->setToolTip(text);
}

void TMainFrm::ShowVersion1Click() { db_.ShowVersion(); }

// Passes the DownLoad value of the current download row when the table is open and not empty;
// otherwise the dialog gets no current download.
void TMainFrm::Export1Click()
{
    std::optional<qint64> current;
    if (db_.L3DownLoadTbl.active() && !db_.L3DownLoadTbl.isEmpty())
        current = db_.L3DownLoadTbl.field(QStringLiteral("DownLoad")).toLongLong();
    ExportDialog dialog(db_, prompter_, current, this);
    dialog.exec();
}

} // namespace dv
