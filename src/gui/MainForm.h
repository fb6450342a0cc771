#pragma once

#include "core/AppHook.h"
#include "link/DisplayUnitLink.h"
#include "import/ImportState.h"

#include <QMainWindow>
#include <QMargins>
#include <QString>

#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace dv {


class DatabaseViewer;
class DatabaseSwitch;
class PasswordPrompter;
class DebugSheet;
class TClearRecrds;
class TSerialNumberFRM;
class UnitRegisterPage;
class ProductionPage;
class ErrorLog;
class LogFileGroup;
class LogFileListPage;
class SettingsPage;
class TdmDataBase;
class TfShutDown;
class TReportSelectEX;
class tInfo;
class Dataset;
class HidDevice;
class Prompter;
class VolumeMonitor;

// The program's working window: header with the two alternating group boxes
// and the logo, the page control, the status bar and the DataBase menu. It
// wires the pages together and holds the state they share; the pages do the
// work.
//
// The data module object exists before the window (it is inert until its
// DataModuleCreate runs, after the window's FormCreate), so the pages are
// built here with a reference to it and only use it from FormShow on.
class TMainFrm : public QMainWindow {
    Q_OBJECT
public:
    TMainFrm(tInfo &info, dv::Prompter &prompter, ErrorLog &log, dv::VolumeMonitor &volumes,
             dv::HidDevice &hid, TdmDataBase &db, QWidget *parent = nullptr);
    ~TMainFrm() override;

    // The creation handler; the entry sequence runs it right after the
    // window is made (an exception ends it and goes to the error log).
    void FormCreate();
    // The first-show handler; runs from the first showEvent.
    void FormShow();
    // The shutdown steps; runs from closeEvent.
    void FormClose();

    // The notice shown while closing (made by the entry sequence after the window).
    void setShutDownNotice(TfShutDown *notice) { fShutDown = notice; }
    // The clear-records and serial number forms (made by the entry sequence
    // after the data module): the menu command and the register's Insert show them.
    void setForms(TClearRecrds *clearRecords, TSerialNumberFRM *serialNumber);
    // The report selection form the Print button opens (made by the entry sequence).
    void setReportSelect(TReportSelectEX *form) { ReportSelectEX = form; }

    // Asks for a server database's password (at start and when a database
    // opened before is opened again); the program's password box unless set.
    void setPasswordPrompter(PasswordPrompter &passwords);
    // Moves the data module between databases (start-up, Connect to Server).
    DatabaseSwitch &databases();

    // The user's Documents folder without a trailing separator; throws
    // EGeneralError "Could not find MyDocuments folder location." when there is none.
    static QString GetMyDocuments();
    // The program's folder, ending in a separator.
    static QString programFolder();

    // Shared fields.
    QString AppPath;
    ImportState Import; // Ms1, ExcavatorData, FileName, LogToDataBase, DwnldRecrd
    LinkState Link;     // USBEnabled, CrnIDPos, LogPos, LogPage2, OutStr, CrnType, ClrLogState
    bool USBAttached() const;

    // Header.
    QWidget *MainPanel = nullptr;
    QGroupBox *DownloadGB = nullptr;
    QLabel *DownloadLBL = nullptr;
    QPushButton *ConnectBtn = nullptr;
    QPushButton *DisconnectBtn = nullptr;
    QPushButton *DownloadBtn = nullptr;
    QPushButton *StopDownLoadBTN = nullptr;
    QPushButton *GetCraneIDBtn = nullptr;
    QPushButton *PrintBtn = nullptr;
    QGroupBox *DBGridDataSetRG = nullptr;
    LogFileGroup *LogFileGB = nullptr;
    QFrame *LogoPanel = nullptr;
    QLabel *LogoImage = nullptr;
    QLabel *Title1a = nullptr;
    QLabel *Title2 = nullptr;
    QLabel *Title3 = nullptr;
    QLabel *YearsLbl = nullptr;
    QLabel *Title1 = nullptr;

    // Pages.
    QTabWidget *PageCtrl = nullptr;
    QWidget *DBViewerSHT = nullptr;
    QWidget *CalDataSHT = nullptr;
    QWidget *SettingsSHT = nullptr;
    QWidget *LogFileListSHT = nullptr;
    QWidget *UnitRegisterSHT = nullptr;
    QWidget *ProductionSHT = nullptr;
    DatabaseViewer *Viewer = nullptr;
    UnitRegisterPage *Register = nullptr;
    ProductionPage *Production = nullptr;
    SettingsPage *Settings = nullptr;
    LogFileListPage *LogFiles = nullptr;
    DebugSheet *DebugPage = nullptr;
    QPlainTextEdit *TxMemo = nullptr; // debug sheet: transmitted reports
    QPlainTextEdit *RxMemo = nullptr; // debug sheet: received reports

    // Bottom panel and status bar.
    QWidget *Panel1 = nullptr;
    QLineEdit *ActiveCraneRecord = nullptr;
    QLabel *statusPanel(int index) const { return StatusPanels[index]; }
    // Panel 0: the database in use, shortened in the middle to fit; the whole
    // name is its tool tip.
    QLabel *DatabaseInUse = nullptr;

    // Menu.
    QMenu *DataBase1 = nullptr;
    QAction *ClearOldRecords = nullptr;
    QAction *ClearDisplayUnit = nullptr;
    QAction *N1 = nullptr;
    QAction *LoadDatabaseFile1 = nullptr;
    QAction *ConnectToServer1 = nullptr;
    QAction *N2 = nullptr;
    QAction *ShowDatabaseVersion1 = nullptr;
    QAction *Export1 = nullptr; // also on the viewer grid's popup

    // Timers of the display-unit link.
    QTimer *USBConnectTimer = nullptr;
    QTimer *USBQueryTimer = nullptr;
    QTimer *ClrLogTimer = nullptr;
    QTimer *USBReplyTimer = nullptr; // 5 s without a reply ends a download

    // The display-unit link; its controls show only with "USB Link Enabled".
    DisplayUnitLink *UsbLink = nullptr;
    QLabel *Panel3 = nullptr;             // board type
    QLabel *LoggedEntriesLabel = nullptr;
    bool usbLinkEnabled() const { return usbLinkEnabled_; }

public Q_SLOTS:
    // The operator selected a tab.
    void PageCtrlChange();
    // Makes a page active without running PageCtrlChange.
    void setActivePage(QWidget *page);
    // Shows or hides a page's tab without running PageCtrlChange.
    void setTabShown(QWidget *page, bool shown);
    // Header: the "Log File" group instead of " Data Logger ", or back.
    void showLogFileGroup(bool logFile);

    void ConnectUSB();
    void DisconnectUSB();
    void DownloadBtnClick();
    void DownLoadStopGBClick();
    void ClearLogGBClick();
    void GetCraneIDBtnClick();
    void PrintSelectClick();
    void ClearOldRecordsClick();
    void LoadDatabaseFile1Click();
    void ConnectToServer1Click();
    // The status bar names the database in use.
    void showDatabaseInUse();
    void ShowVersion1Click();
    void Export1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLink();
    void wireLink();
    void buildHeader();
    void buildPages();
    void buildStatusBar();
    void buildMenu();
    void wire();
    // Window height = work-area height - 5, the frame included once it is
    // known; the framed window centred in the work area.
    void fitToWorkArea();
    // Fits again when the window manager's frame differs from the one fitted.
    void refitWhenFramed();
    void AddAllFields(dv::Dataset &dataset);
    bool AllFieldsFound() const { return true; }

    tInfo &info_;
    dv::Prompter &prompter_;
    AppHook hook_;
    dv::VolumeMonitor &volumes_;
    dv::HidDevice &hid_;
    TdmDataBase &db_;
    TfShutDown *fShutDown = nullptr;
    std::unique_ptr<QtLinkTimer> clrLogTimer_, queryTimer_, connectTimer_, replyTimer_;
    bool usbLinkEnabled_ = false;
    TClearRecrds *ClearRecrds_ = nullptr;
    TReportSelectEX *ReportSelectEX = nullptr;
    QLabel *StatusPanels[5] = {};
    std::unique_ptr<PasswordPrompter> ownPasswords_;
    PasswordPrompter *passwords_ = nullptr;
    std::unique_ptr<DatabaseSwitch> databases_;
    bool shown_ = false;
    bool fitted_ = false;
    bool fitting_ = false;
    QMargins fittedFrame_;
    int pageFromCode_ = 0; // > 0 while code changes the page control
};

} // namespace dv
