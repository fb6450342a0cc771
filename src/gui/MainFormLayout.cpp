// The window's widgets: positions, captions and fonts of the header, the
// pages, the status bar and the menu.
#include "gui/MainForm.h"

#include "gui/MainFormTexts.h"
#include "gui/LogFileGroup.h"
#include "gui/LogFileListPage.h"
#include "gui/SettingsPage.h"
#include "gui/DatabaseViewer.h"
#include "gui/DebugSheet.h"
#include "gui/ProductionPage.h"
#include "gui/UnitRegisterPage.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFont>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace dv {

namespace {

// The header's fixed height. The group boxes end at 2 + 157 = 159 and the logo panel at 6 + 151 =
// 157, so both fit inside it with a small margin.
constexpr int kHeaderHeight = 161;
// Both group boxes share this rectangle and sit in the same place, so only one of them should be
// visible at a time.
const QRect kGroupBoxRect(4, 2, 440, 157);

// Sizes are in pixels rather than points, so text stays in step with the fixed pixel geometry used
// for every header widget.
QFont makeFont(const char *family, int pixelSize, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Every header button is 97 × 25. The columns at 8, 111 and 214 are 103 apart, which leaves a
// 6-pixel gap between buttons, and the rows at 52 and 82 leave 5 pixels between them.
QPushButton *button(QWidget *parent, const char *name, const char *caption, int left, int top)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, top, 97, 25);
    return b;
}

// These labels span the logo panel from x 4 to 227, inside its 231-pixel width. Callers differ
// only in top (84, 104, 124), so the labels stack 20 pixels apart.
QLabel *centredLabel(QWidget *parent, const char *name, const QString &text, int top)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(makeFont("Arial", 13, true));
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(4, top, 223, 18);
    return l;
}

// The page has no parent yet; addTab in buildPages makes the tab widget its parent.
QWidget *page(const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The layout makes content a child of sheet and keeps a 2-pixel border around it. Content must
// already exist, so the viewer, settings, log file list, register and production pages have to be
// built before buildPages runs.
void fill(QWidget *sheet, QWidget *content)
{
    auto *l = new QVBoxLayout(sheet);
    l->setContentsMargins(2, 2, 2, 2);
    l->addWidget(content);
}

} // namespace

void TMainFrm::buildHeader()
{
    // MainPanel has no parent until buildPages adds it to the central layout, so buildHeader must
    // run first.
    MainPanel = new QWidget;
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    MainPanel->setFixedHeight(kHeaderHeight);

    DownloadGB = new QGroupBox(QStringLiteral(" Data Logger "), MainPanel);
    DownloadGB->setObjectName(QStringLiteral("DownloadGB"));
    DownloadGB->setGeometry(kGroupBoxRect);
    // The status label spans the box's inner width: 8 + 424 = 432 of 440.
    DownloadLBL = new QLabel(DownloadGB);
    DownloadLBL->setGeometry(8, 20, 424, 24);
    ConnectBtn = button(DownloadGB, "ConnectBtn", "&Connect", 8, 52);
    DisconnectBtn = button(DownloadGB, "DisconnectBtn", "&Disconnect", 8, 82);
    DownloadBtn = button(DownloadGB, "DownloadBtn", "D&ownload", 111, 52);
    StopDownLoadBTN = button(DownloadGB, "StopDownLoadBTN", "&Stop Download", 111, 82);
    GetCraneIDBtn = button(DownloadGB, "GetCraneIDBtn", "Get Crane ID", 214, 52);
    PrintBtn = button(DownloadGB, "PrintBtn", "&Print", 214, 82);
    PrintBtn->setToolTip(QStringLiteral("Print logged entries"));
    // The untitled box fills the fourth column, starting at 318, which is 7 pixels past the third
    // button column's right edge (214 + 97).
    DBGridDataSetRG = new QGroupBox(DownloadGB);
    DBGridDataSetRG->setGeometry(318, 48, 114, 72);

    // LogFileGB is created after DownloadGB in the same rectangle, so among the header's children
    // it stacks above it.
    LogFileGB = new LogFileGroup(MainPanel);
    LogFileGB->setObjectName(QStringLiteral("LogFileGB"));
    LogFileGB->setGeometry(kGroupBoxRect);

    LogoPanel = new QFrame(MainPanel);
    LogoPanel->setObjectName(QStringLiteral("LogoPanel"));
    LogoPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    LogoPanel->setLineWidth(2);
    // The panel starts at 448 = 4 + 440 + 4, just right of the group boxes, and ends at x 679.
    LogoPanel->setGeometry(448, 6, 231, 151);
    LogoImage = new QLabel(LogoPanel);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    LogoImage->setGeometry(6, 6, 88, 66);
    Title1a = new QLabel(QString::fromLatin1(dv::kBrandWord), LogoPanel);
    Title1a->setObjectName(QStringLiteral("Title1a"));
    Title1a->setFont(makeFont("Tahoma", 24, true));
    Title1a->setAlignment(Qt::AlignCenter);
    Title1a->setGeometry(96, 18, 130, 40);
    // The shadow is parented to the label, and setGraphicsEffect gives the label ownership of it.
    // The grey 2-pixel offset with a 2-pixel blur gives a raised look.
    auto *shadow = new QGraphicsDropShadowEffect(Title1a);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(2);
    shadow->setColor(QColor(0x80, 0x80, 0x80));
    Title1a->setGraphicsEffect(shadow);
    // Title2 starts with no text.
    Title2 = centredLabel(LogoPanel, "Title2", QString(), 84);
    Title3 = centredLabel(LogoPanel, "Title3", QStringLiteral("Data Viewing Package"), 104);
    YearsLbl = centredLabel(LogoPanel, "YearsLbl", QString::fromUtf8(dv::kReleaseYears), 124);
    Title1 = new QLabel(LogoPanel);
    Title1->setObjectName(QStringLiteral("Title1"));
    Title1->setGeometry(104, 6, 122, 72);
}

void TMainFrm::buildPages()
{
    PageCtrl = new QTabWidget;
    PageCtrl->setObjectName(QStringLiteral("PageCtrl"));
    // Order matters: DebugSheet dereferences UsbLink, so buildLink must already have run.
    PageCtrl->setUsesScrollButtons(false); // tabs wrap rather than scroll

    DBViewerSHT = page("DBViewerSHT");
    fill(DBViewerSHT, Viewer);
    CalDataSHT = page("CalDataSHT");
    DebugPage = new DebugSheet(*UsbLink);
    fill(CalDataSHT, DebugPage);
    // These are aliases of the debug sheet's own editors, so the window's code can write
    // transmitted and received reports without going through DebugPage.
    TxMemo = DebugPage->TxMemo;
    RxMemo = DebugPage->RxMemo;
    SettingsSHT = page("SettingsSHT");
    fill(SettingsSHT, Settings);
    LogFileListSHT = page("LogFileListSHT");
    fill(LogFileListSHT, LogFiles);
    UnitRegisterSHT = page("UnitRegisterSHT");
    fill(UnitRegisterSHT, Register);
    ProductionSHT = page("ProductionSHT");
    fill(ProductionSHT, Production);

    // Tab indexes follow this order, so the Database Viewer is index 0 and is the current page
    // once the tabs exist.
    PageCtrl->addTab(DBViewerSHT, QStringLiteral("Database Viewer"));
    PageCtrl->addTab(CalDataSHT, QStringLiteral("Debug Sheet"));
    PageCtrl->addTab(SettingsSHT, QStringLiteral("Settings / Options"));
    PageCtrl->addTab(LogFileListSHT, QStringLiteral("Log File List"));
    PageCtrl->addTab(UnitRegisterSHT, QStringLiteral("Unit Register"));
    PageCtrl->addTab(ProductionSHT, QStringLiteral("Production"));

    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *linked = new QLabel(QStringLiteral("Currently Linked to :-"), Panel1);
    ActiveCraneRecord = new QLineEdit(QStringLiteral("No crane information available"), Panel1);
    ActiveCraneRecord->setObjectName(QStringLiteral("ActiveCraneRecord"));
    ActiveCraneRecord->setReadOnly(true);
    auto *pl = new QHBoxLayout(Panel1);
    pl->setContentsMargins(4, 2, 4, 2);
    pl->addWidget(linked);
    // Stretch 1 gives the crane record all spare width; the entries label and Panel3 keep their
    // natural or minimum widths.
    pl->addWidget(ActiveCraneRecord, 1);
    LoggedEntriesLabel = new QLabel(Panel1);
    LoggedEntriesLabel->setObjectName(QStringLiteral("LoggedEntriesLabel"));
    pl->addWidget(LoggedEntriesLabel);
    Panel3 = new QLabel(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setMinimumWidth(110);
    pl->addWidget(Panel3);

    auto *central = new QWidget;
    auto *cl = new QVBoxLayout(central);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    cl->addWidget(MainPanel);
    // The header has a fixed height and Panel1 keeps its natural height, so the page control alone
    // grows and shrinks with the window.
    cl->addWidget(PageCtrl, 1);
    cl->addWidget(Panel1);
    setCentralWidget(central);
}

void TMainFrm::buildLink()
{
    // The window owns all four timers. Connect polls every 2 s, and query and clear-log tick every
    // 150 ms.
    USBConnectTimer = new QTimer(this);
    USBConnectTimer->setObjectName(QStringLiteral("USBConnectTimer"));
    USBConnectTimer->setInterval(2000);
    USBQueryTimer = new QTimer(this);
    USBQueryTimer->setObjectName(QStringLiteral("USBQueryTimer"));
    USBQueryTimer->setInterval(150);
    ClrLogTimer = new QTimer(this);
    ClrLogTimer->setObjectName(QStringLiteral("ClrLogTimer"));
    ClrLogTimer->setInterval(150);
    USBReplyTimer = new QTimer(this);
    USBReplyTimer->setObjectName(QStringLiteral("USBReplyTimer"));
    USBReplyTimer->setInterval(DisplayUnitLink::kReplyTimeoutMs);
    // Single-shot, so an armed reply timer fires once and must be started again to time the next
    // reply.
    USBReplyTimer->setSingleShot(true);

    // The link only holds references to these wrappers, to Link and to the two Import fields. The
    // window keeps all of them, so they must stay alive as long as UsbLink.
    clrLogTimer_ = std::make_unique<QtLinkTimer>(*ClrLogTimer);
    queryTimer_ = std::make_unique<QtLinkTimer>(*USBQueryTimer);
    connectTimer_ = std::make_unique<QtLinkTimer>(*USBConnectTimer);
    replyTimer_ = std::make_unique<QtLinkTimer>(*USBReplyTimer);
    UsbLink = new DisplayUnitLink(Link, hid_, db_, prompter_,
                                  LinkTimers{*clrLogTimer_, *queryTimer_, *connectTimer_, *replyTimer_},
                                  Import.LogToDataBase, Import.DwnldRecrd, this);
}

void TMainFrm::buildStatusBar()
{
    auto *bar = new QStatusBar;
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    bar->setStyleSheet(QStringLiteral("QStatusBar::item { border: 0px }"));
    // One strip of our own, so the panels sit edge to edge at their widths.
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The fixed panels total 155 + 150 + 65 + 170 = 540 pixels. The last panel gets at least 40
    // and then whatever width remains.
    const int widths[5] = {155, 150, 65, 170, 40};
    for (int i = 0; i < 5; ++i) {
        auto *p = new QLabel;
        p->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Panels 2 and 4 are centred horizontally; the others are left-aligned. All are vertically
        // centred.
        p->setAlignment((i == 2 || i == 4 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
        // The panel widths were chosen for an 11-pixel font; a larger default
        // font would cut the release date in the last panel.
        QFont small = p->font();
        small.setPixelSize(11);
        p->setFont(small);
        // The last panel takes what is left of the bar, as the platform's status bar does.
        if (i == 4)
            p->setMinimumWidth(widths[i]);
        else
            p->setFixedWidth(widths[i]);
        // Only the last panel stretches, which matches the minimum width it was given above.
        row->addWidget(p, i == 4 ? 1 : 0);
        StatusPanels[i] = p;
    }
    // Stretch 1 lets the strip fill the whole bar, so the last panel can grow to the bar's right
    // edge.
    bar->addWidget(strip, 1);
    // The window is too narrow for a sixth panel: the first, otherwise
    // empty, names the database in use.
    DatabaseInUse = StatusPanels[0];
    // The window takes ownership of the bar, which replaces any earlier status bar.
    setStatusBar(bar);
}

void TMainFrm::buildMenu()
{
    // menuBar() creates the window's menu bar on its first call.
    DataBase1 = menuBar()->addMenu(QStringLiteral("DataBase"));
    DataBase1->setObjectName(QStringLiteral("DataBase1"));
    // Captions are read as UTF-8 because some contain the ellipsis character, which Latin-1 lacks.
    // Object names are plain ASCII.
    auto item = [this](const char *name, const char *caption) {
        QAction *a = DataBase1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    ClearOldRecords = item("ClearOldRecords", "Clear Old Records");
    ClearDisplayUnit = item("ClearDisplayUnit", "Clear Display Unit");
    // Separators are actions too; naming them N1 and N2 lets them be found by object name like the
    // items.
    N1 = DataBase1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    LoadDatabaseFile1 = item("LoadDatabaseFile1", "&Load Database File");
    ConnectToServer1 = item("ConnectToServer1", "Connect to Server…");
    Export1 = item("Export1", "Export…");
    N2 = DataBase1->addSeparator();
    N2->setObjectName(QStringLiteral("N2"));
    ShowDatabaseVersion1 = item("ShowDatabaseVersion1", "Show Database Version");

}

} // namespace dv
