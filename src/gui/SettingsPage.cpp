/*
 * Builds the settings page: a supervisor login box, Reload / Save / Browse buttons and a
 * two-column grid of the seven tInfo settings. A matching password enables Login, which sets
 * LoginLevel to 2, unlocks the grid and buttons and redraws the grid with the real password in
 * place of the mask. Save writes the grid back to tInfo, then Reload redraws it, reactivates the
 * event and download tables and emits the event count. Browse trial-opens a chosen file and
 * restores the previous connection if it fails; LoadDatabaseFile1Click then stores the chosen
 * folder and name as settings.
 */
#include "gui/GuardedConnect.h"
#include "gui/SettingsPage.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "platform/Prompter.h"
#include "settings/L3Registry.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace dv {

namespace {

const QString kBuiltInPassword = QStringLiteral("pavok7");
const QString kPasswordMask = QStringLiteral("******");
// Settings 0..6 fill grid rows 1..7, which with the heading row makes the grid's 8 rows.
constexpr int kSettingCount = 7;
// Rows below this index are drawn bold on the button colour by UpDateRegistrySettings.
constexpr int kFixedRows = 3;   // heading row, database folder, database name
// Setting i sits on row i + 1, so this is setting 2; its value cell is the only one the grid lets
// the operator edit.
constexpr int kPasswordRow = 3; // row of "Supervisor Password"

// The folder of a chosen file as the settings keep it: with a trailing separator.
QString folderOf(const QString &path)
{
    // For example "/data/L3.mdb" gives "/data/"; a separator is added only when the path does not
    // already end with one.
    QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

// Offers only existing files, starts in the given folder with the given name preselected, and
// returns the first selected path, or empty on cancel.
QString openDatabaseDialog(QWidget *parent, const QString &folder, const QString &name)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("Microsoft Database (*.mdb)"));
    dialog.setDirectory(folder);
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

// info, db and prompter are held by reference, so the page must not outlive the objects passed to
// its constructor.
struct SettingsPage::Impl {
    tInfo &info;
    TdmDataBase &db;
    dv::Prompter &prompter;
    // Called only by BrowseBtnClick; if an empty function is set through setFileChooser, Browse
    // does nothing and returns false.
    FileChooser chooser;
    // The file the last Browse chose and opened.
    QString chosenFolder;
    QString chosenName;
};

SettingsPage::SettingsPage(tInfo &info, TdmDataBase &db, dv::Prompter &prompter, QWidget *parent)
    : QWidget(parent), d(new Impl{info, db, prompter, {}, {}, {}})
{
    d->chooser = [this](const QString &folder, const QString &name) {
        return openDatabaseDialog(this, folder, name);
    };

    SecureOptionsGrpBox = new QGroupBox(QStringLiteral("LogIn Options"), this);
    auto *login = new QHBoxLayout(SecureOptionsGrpBox);
    auto *passwordLabel = new QLabel(QStringLiteral("Supervisor password :"), SecureOptionsGrpBox);
    PasswordEDT = new QLineEdit(SecureOptionsGrpBox);
    PasswordEDT->setObjectName(QStringLiteral("PasswordEDT"));
    PasswordEDT->setEchoMode(QLineEdit::Password);
    // Masked with "*" rather than the style's own bullet.
    PasswordEDT->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    passwordLabel->setBuddy(PasswordEDT);
    SetPswrdBtn = new QPushButton(QStringLiteral("&Login"), SecureOptionsGrpBox);
    // Stays disabled until PasswordEDTChange finds a match.
    SetPswrdBtn->setEnabled(false);
    login->addWidget(passwordLabel);
    login->addWidget(PasswordEDT, 1);
    login->addWidget(SetPswrdBtn);

    auto *registryPNL = new QWidget(this);
    registryPNL->setObjectName(QStringLiteral("RegistryPNL"));
    auto *buttons = new QHBoxLayout(registryPNL);
    buttons->setContentsMargins(0, 0, 0, 0);
    ReloadBtn = new QPushButton(QStringLiteral("&Reload"), registryPNL);
    SaveBtn = new QPushButton(QStringLiteral("&Save"), registryPNL);
    SaveBtn->setDefault(true);
    BrowseBtn = new QPushButton(QStringLiteral("&Browse.."), registryPNL);
    buttons->addWidget(ReloadBtn);
    buttons->addWidget(SaveBtn);
    buttons->addWidget(BrowseBtn);
    buttons->addStretch(1);

    // The size is set again on every redraw by UpDateRegistrySettings.
    RegisterStrGrid = new QTableWidget(8, 2, this);
    RegisterStrGrid->setObjectName(QStringLiteral("RegisterStrGrid"));
    // Row 0 is the grid's own heading row.
    RegisterStrGrid->horizontalHeader()->hide();
    RegisterStrGrid->verticalHeader()->hide();
    RegisterStrGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    RegisterStrGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed);

    auto *l = new QVBoxLayout(this);
    l->addWidget(SecureOptionsGrpBox);
    l->addWidget(registryPNL);
    l->addWidget(RegisterStrGrid, 1);

    // The grid and registry buttons start locked until SetPswrdBtnClick, or enterPage with
    // LoginLevel already 2, enables them.
    for (QWidget *w : {static_cast<QWidget *>(RegisterStrGrid), static_cast<QWidget *>(ReloadBtn),
                       static_cast<QWidget *>(SaveBtn), static_cast<QWidget *>(BrowseBtn)})
        w->setEnabled(false);

    guardedConnect(PasswordEDT, &QLineEdit::textChanged, this, &SettingsPage::PasswordEDTChange);
    guardedConnect(SetPswrdBtn, &QPushButton::clicked, this, &SettingsPage::SetPswrdBtnClick);
    guardedConnect(SaveBtn, &QPushButton::clicked, this, &SettingsPage::SaveBtnClick);
    guardedConnect(ReloadBtn, &QPushButton::clicked, this, &SettingsPage::ReloadBtnClick);
    guardedConnect(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
}

SettingsPage::~SettingsPage() { delete d; }

void SettingsPage::setFileChooser(FileChooser chooser) { d->chooser = std::move(chooser); }

void SettingsPage::enterPage()
{
    SetPswrdBtn->setEnabled(false);
    PasswordEDT->setFocus();
    {
        // Entering always leaves Login disabled, even when the stored password is empty.
        const QSignalBlocker block(PasswordEDT);
        PasswordEDT->clear();
    }
    UpDateRegistrySettings();
    // LoginLevel is kept between visits, so a supervisor who left the page comes back unlocked.
    const bool unlocked = LoginLevel == 2;
    for (QWidget *w : {static_cast<QWidget *>(RegisterStrGrid), static_cast<QWidget *>(ReloadBtn),
                       static_cast<QWidget *>(SaveBtn), static_cast<QWidget *>(BrowseBtn)})
        w->setEnabled(unlocked);
}

void SettingsPage::leftForDebugSheet()
{
    // An empty field keeps supervisor access; because Login clears the field, leaving straight
    // after Login keeps it.
    if (!PasswordEDT->text().isEmpty())
        LoginLevel = 0;
}

bool SettingsPage::RegisterStrGridCanEditCell(int row, int column) const
{
    return row == kPasswordRow && column == 1;
}

void SettingsPage::UpDateRegistrySettings()
{
    // Resetting the shape makes the grid 8 x 2 whatever it held before; setItem replaces the old
    // item in each cell.
    RegisterStrGrid->setRowCount(8);
    RegisterStrGrid->setColumnCount(2);
    auto put = [this](int row, int column, const QString &text) {
        auto *item = new QTableWidgetItem(text);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (RegisterStrGridCanEditCell(row, column))
            flags |= Qt::ItemIsEditable;
        item->setFlags(flags);
        if (row < kFixedRows) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            item->setBackground(RegisterStrGrid->palette().button());
        }
        RegisterStrGrid->setItem(row, column, item);
    };
    put(0, 0, QStringLiteral("Parameter"));
    put(0, 1, QStringLiteral("Setting"));
    RegisterStrGrid->setColumnWidth(0, 120);
    // Column 1 takes what is left after column 0 and 10 more pixels, never under 120; a 500-pixel
    // grid gives 370.
    RegisterStrGrid->setColumnWidth(1, qMax(RegisterStrGrid->width() - 130, 120));
    for (int i = 0; i < kSettingCount; ++i) {
        const QString value = tInfo::TextOf(d->info.ReturnVariable(i));
        put(i + 1, 0, d->info.ReturnVariableName(i));
        // Setting 2 lands on the password row, which shows the mask instead of the stored value
        // until Login.
        put(i + 1, 1, (i + 1 == kPasswordRow && LoginLevel != 2) ? kPasswordMask : value);
    }
}

void SettingsPage::Reload()
{
    UpDateRegistrySettings();
    // EventCount is read only after both tables are activated again on the current connection.
    d->db.ActivateDataSourceEventTable();
    d->db.ActivateDataSourceDownLoadTable();
    Q_EMIT numEventsChanged(QString::number(d->db.EventCount()));
}

void SettingsPage::PasswordEDTChange()
{
    const QString typed = PasswordEDT->text();
    // Checked on every keystroke: Login is enabled only while the text matches the built-in
    // constant or the stored supervisor password.
    bool match = typed == kBuiltInPassword;
    if (!match)
        match = typed == d->info.text(ivSUPERVISORPASSWORD);
    SetPswrdBtn->setEnabled(match);
}

void SettingsPage::SetPswrdBtnClick()
{
    LoginLevel = 2;
    // The password is not left on screen, and the match check runs again on the now-empty text.
    PasswordEDT->clear();
    PasswordEDTChange();
    for (QWidget *w : {static_cast<QWidget *>(RegisterStrGrid), static_cast<QWidget *>(ReloadBtn),
                       static_cast<QWidget *>(SaveBtn), static_cast<QWidget *>(BrowseBtn)})
        w->setEnabled(true);
    // Redrawn so the password row shows the real value now that LoginLevel is 2.
    UpDateRegistrySettings();
}

void SettingsPage::SaveBtnClick()
{
    // Settings 0..6 are read from column 1 of rows 1..7; a missing item is written as an empty
    // string, and Reload then redraws what tInfo actually holds.
    for (int i = 0; i < kSettingCount; ++i) {
        // Without supervisor access the row shows the mask, not the password.
        if (i + 1 == kPasswordRow && LoginLevel != 2)
            continue;
        const QTableWidgetItem *item = RegisterStrGrid->item(i + 1, 1);
        d->info.SetVariable(i, item ? item->text() : QString());
    }
    Reload();
}

void SettingsPage::ReloadBtnClick() { Reload(); }

bool SettingsPage::BrowseBtnClick()
{
    // Starts at the stored folder and name; with no chooser, or when cancelled, nothing changes
    // and false is returned.
    const QString chosen = d->chooser ? d->chooser(d->info.text(ivDATABASEPATH), d->info.text(ivDATABASENAME))
                                      : QString();
    if (chosen.isEmpty())
        return false;

    TdmDataBase &db = d->db;
    // What was open before, so a file that does not open leaves it as it was.
    const bool wasConnected = db.connected();
    const QString previous = db.L3ADOConnection.path();
    const bool eventsOpen = db.L3EventTbl.active();
    const bool equipmentOpen = db.L3EquipmentTbl.active();
    const bool downloadsOpen = db.L3DownLoadTbl.active();
    // The current download's key is kept so the cursor can be put back on the same record after
    // reopening.
    const QVariant currentDownload = (downloadsOpen && !db.L3DownLoadTbl.isEmpty())
                                         ? db.L3DownLoadTbl.field(QStringLiteral("DownLoad"))
                                         : QVariant();
    try {
        // Opening both tables tests that the file holds them; closing them afterwards leaves only
        // the connection open on the new file.
        db.OpenDBConnection(chosen);
        // A file without the program's tables is no more usable than a foreign one.
        db.L3EventTbl.open();
        db.L3DownLoadTbl.open();
        db.L3EventTbl.close();
        db.L3DownLoadTbl.close();
    } catch (const dv::EDatabaseError &e) {
        d->prompter.show(dv::MsgKind::Error, e.message());
        // Everything opened on the failed file is closed first, then the previous connection and
        // whichever tables were open are restored; a second failure is shown too, and Browse still
        // returns false.
        db.L3EventTbl.close();
        db.L3DownLoadTbl.close();
        db.L3ADOConnection.close();
        if (wasConnected) {
            try {
                db.OpenDBConnection(previous);
                if (eventsOpen)
                    db.ActivateDataSourceEventTable();
                if (equipmentOpen)
                    db.L3EquipmentTbl.open();
                if (downloadsOpen) {
                    db.ActivateDataSourceDownLoadTable();
                    if (currentDownload.isValid())
                        db.L3DownLoadTbl.locate(QStringLiteral("DownLoad"), currentDownload);
                }
            } catch (const dv::EDatabaseError &again) {
                d->prompter.show(dv::MsgKind::Error, again.message());
            }
        }
        return false;
    }

    // Only on success are the folder and name kept and shown in rows 1 and 2; the settings
    // themselves are written later by LoadDatabaseFile1Click or Save.
    d->chosenFolder = folderOf(chosen);
    d->chosenName = QFileInfo(chosen).fileName();
    auto setText = [this](int row, const QString &text) {
        if (QTableWidgetItem *item = RegisterStrGrid->item(row, 1))
            item->setText(text);
        else
            RegisterStrGrid->setItem(row, 1, new QTableWidgetItem(text));
    };
    setText(1, d->chosenFolder);
    setText(2, d->chosenName);
    return true;
}

void SettingsPage::LoadDatabaseFile1Click()
{
    // When a file was chosen and opened, its folder and name become the settings and the server
    // setting is cleared; Reload then redraws the grid and reactivates the tables on whichever
    // database is now open.
    const bool chosen = BrowseBtnClick();
    // Nothing open and nothing chosen: there are no tables to reopen.
    if (!chosen && !d->db.connected())
        return;
    if (chosen) {
        d->info.SetVariable(ivDATABASEPATH, d->chosenFolder);
        d->info.SetVariable(ivDATABASENAME, d->chosenName);
        // A file chosen here is the way back from a server database.
        d->info.setDatabaseServer(QString());
    }
    Reload();
}

} // namespace dv
