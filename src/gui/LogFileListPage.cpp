/*
 * Runs the Log File List page: a drive box filled from the volume monitor, a folder list, and a
 * checkable list of the files in the current folder that match the mask. USB arrivals and removals
 * switch the page between the stick's EXCAVATOR folder and the local one, and the header group's
 * check boxes store their state in tInfo. Reading takes the ticked paths once, checks the
 * connection, then runs a ReadLogFileCommand with an observer that paints progress, a prompter
 * that flushes it before each box, and a wait window for a busy database. The folder and mask live
 * in Impl; the mask must be set before setFolder, since listing filters by it.
 */
#include "core/UserFolder.h"
#include "gui/ConnectionFailed.h"
#include "gui/GuardedConnect.h"
#include "gui/ImportWaitDialog.h"
#include "gui/LogFileListPage.h"

#include "core/Errors.h"
#include "db/L3Data.h"
#include "import/ImportState.h"
#include "import/LogReader.h"
#include "import/ReadLogFile.h"
#include "import/UsbDetector.h"
#include "platform/Documents.h"
#include "platform/FileNameBytes.h"
#include "platform/Prompter.h"
#include "platform/VolumeMonitor.h"
#include "settings/L3Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

namespace dv {

namespace {

// enterPage picks entry 11, "exs", making the mask "*exs;", which matches any name ending in "exs"
// regardless of case.
const char *const kLogFileExtensions[] = {".cdfh", ".cdfl", ".cmfh", ".cd1h", ".cd2h", ".cmdf", ".radf",
                                          ".eedf", ".~0~", ".txt", "wss", "exs", "crs"};
// Index into kLogFileExtensions used for the page's file mask.
constexpr int kExcavatorLogFile = 11;

// The first folder-list entry outside a root; activating it opens the parent folder.
const QString kParentEntry = QStringLiteral("..");

// base + "/" + sub when that folder exists, else base.
QString firstChoice(const QString &base, const QString &sub)
{
    // Example: base "/media/stick" and sub "EXCAVATOR" give "/media/stick/EXCAVATOR" when that
    // folder exists, else "/media/stick".
    const QString preferred = QDir(base).filePath(sub);
    return QFileInfo(preferred).isDir() ? preferred : base;
}

// A mask like "*exs;" as the file list reads it: patterns split by ';', matched
// without regard to case, as the logger's FAT sticks do.
QList<QRegularExpression> maskPatterns(const QString &mask)
{
    QList<QRegularExpression> out;
    // Empty parts are skipped, so "*exs;" yields one pattern; an empty mask yields none, and
    // refreshFileList then lists every file.
    for (const QString &p : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                      QRegularExpression::CaseInsensitiveOption));
    return out;
}

} // namespace

// Holds the page's references to the shared services plus its folder and mask; folders is the same
// widget as DirectoryListBox.
struct LogFileListPage::Impl {
    Impl(tInfo &i, TdmDataBase &b, dv::Prompter &p, dv::VolumeMonitor &v, ImportState &s)
        : info(i), db(b), prompter(p), volumes(v), state(s) {}
    tInfo &info;
    TdmDataBase &db;
    dv::Prompter &prompter;
    dv::VolumeMonitor &volumes;
    ImportState &state;
    QListWidget *folders = nullptr;
    QString folder;
    QString mask;
    QFileIconProvider icons;
};

namespace {

// Shows the import's progress: the file being read in the header, file k of
// n, the records read and a bar on the page, and the viewer's count label.
// Repaints at most every 100 ms, so a large file does not spend its time
// painting, while the window still answers; the last count is always shown.
class PageImportObserver : public ImportObserver {
public:
    PageImportObserver(LogFileListPage &page, std::function<void(const QString &)> numEvents, int files,
                       qint64 expectedRecords)
        : page_(page), numEvents_(std::move(numEvents)), files_(files)
    {
        clock_.start();
        // The estimate is clamped to at least 1 so a zero estimate still gives a determinate 0..1
        // bar, and to INT_MAX because the bar takes int.
        page_.ReadProgressBar->setRange(0, int(std::clamp<qint64>(expectedRecords, 1, INT_MAX)));
        page_.ReadProgressBar->setValue(0);
        page_.ReadProgressLBL->show();
        page_.ReadProgressBar->show();
    }

    void fileStarted(const QString &fileName) override
    {
        const QString name = QFileInfo(fileName).fileName();
        // Files count from 1, so the label reads "File 1 of n" for the first.
        ++file_;
        name_ = name;
        QListWidget *list = page_.CheckFileListBox;
        list->clearSelection();
        // Looks the item up by its shown name; when none matches exactly, nothing is selected.
        const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            list->setCurrentItem(found.first());
        page_.LogFileGB->setReadingFileData(name);
        showProgress();
        // Painted now because the import runs on this thread and does not return to the event loop
        // between files.
        page_.LogFileGB->ReadingFileLBL->repaint();
        page_.ReadProgressLBL->repaint();
    }

    void recordStored(quint16 dwnldRecrd) override
    {
        last_ = dwnldRecrd;
        ++records_;
        pending_ = true;
        // Records within 100 ms of the last paint only mark pending_; example: records at 30 and
        // 60 ms are held back, the one at 100 ms or later is shown and the clock restarts.
        if (clock_.elapsed() < 100)
            return;
        clock_.restart();
        pending_ = false;
        numEvents_(QString::number(last_));
        showProgress();
        // User input is excluded, so the window repaints without the operator starting other
        // commands mid-import.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    // Shows what a throttled report held back, so a box never opens over a stale count.
    void flush()
    {
        // The label and bar are always redrawn; the count is re-sent only when a held-back record
        // exists.
        showProgress();
        if (pending_)
            numEvents_(QString::number(last_));
        pending_ = false;
    }

    void finish()
    {
        // Drops the selection fileStarted left on the last file before the final flush.
        page_.CheckFileListBox->clearSelection();
        flush();
    }

private:
    void showProgress()
    {
        page_.ReadProgressLBL->setText(QStringLiteral("File %1 of %2: %3    %4 records read")
                                           .arg(file_).arg(files_).arg(name_).arg(records_));
        QProgressBar *bar = page_.ReadProgressBar;
        // The estimate comes from file sizes; when more records arrive, the maximum grows with
        // them, e.g. 1,200 records against an estimate of 1,000 raise the maximum to 1,200 and
        // fill the bar.
        if (records_ > bar->maximum())
            bar->setMaximum(int(std::min<qint64>(records_, INT_MAX)));
        bar->setValue(int(std::min<qint64>(records_, INT_MAX)));
    }

    LogFileListPage &page_;
    std::function<void(const QString &)> numEvents_;
    QElapsedTimer clock_;
    int files_ = 0;
    int file_ = 0;
    QString name_;
    qint64 records_ = 0;
    quint16 last_ = 0;
    bool pending_ = false;
};

// Brings the progress up to date before each box of the import.
class FlushingPrompter : public Prompter {
public:
    // Only ask(const Prompt &) is overridden; the using-declaration keeps the base class's other
    // ask overloads from being hidden by it.
    FlushingPrompter(Prompter &inner, PageImportObserver &observer) : inner_(inner), observer_(observer) {}
    using Prompter::ask;
    MsgButton ask(const Prompt &prompt) override
    {
        observer_.flush();
        return inner_.ask(prompt);
    }

private:
    Prompter &inner_;
    PageImportObserver &observer_;
};

} // namespace

LogFileListPage::LogFileListPage(tInfo &info, TdmDataBase &db, dv::Prompter &prompter,
                                 dv::VolumeMonitor &volumes, ImportState &state, LogFileGroup &group,
                                 QWidget *parent)
    : QWidget(parent), d(new Impl(info, db, prompter, volumes, state))
{
    // The group belongs to the header, not to this page; the page only wires and updates its
    // controls.
    LogFileGB = &group;

    DriveComboBox = new QComboBox(this);
    DriveComboBox->setObjectName(QStringLiteral("DriveComboBox"));
    d->folders = new QListWidget(this);
    d->folders->setObjectName(QStringLiteral("DirectoryListBox"));
    DirectoryListBox = d->folders;
    CheckFileListBox = new QListWidget(this);
    CheckFileListBox->setObjectName(QStringLiteral("CheckFileListBox"));
    // Selection is separate from the check marks, which are what the read and delete commands act
    // on.
    CheckFileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CheckFileListBox->setContextMenuPolicy(Qt::CustomContextMenu);
    CopyFirmwareBTN = new QPushButton(QStringLiteral("Copy Firmware to USB"), this);
    CopyFirmwareBTN->setObjectName(QStringLiteral("CopyFirmwareBTN"));
    CopyFirmwareBTN->setToolTip(QStringLiteral("Copy Firmware File to USB stick"));
    DataListView = new QListWidget(this);
    DataListView->setObjectName(QStringLiteral("DataListView"));
    FolderLBL = new QLabel(this);
    FolderLBL->setObjectName(QStringLiteral("FolderLBL"));
    FolderLBL->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ReadProgressLBL = new QLabel(this);
    ReadProgressLBL->setObjectName(QStringLiteral("ReadProgressLBL"));
    ReadProgressLBL->hide();
    ReadProgressBar = new QProgressBar(this);
    ReadProgressBar->setObjectName(QStringLiteral("ReadProgressBar"));
    ReadProgressBar->hide();

    CheckFilePopupMenu = new QMenu(this);
    CheckFilePopupMenu->setObjectName(QStringLiteral("CheckFilePopupMenu"));
    CheckAllFiles = CheckFilePopupMenu->addAction(QStringLiteral("&Select All Files"));
    UnCheckAllFiles = CheckFilePopupMenu->addAction(QStringLiteral("&DeSelect All Files"));
    N3 = CheckFilePopupMenu->addSeparator();
    DeleteSelectedFile1 = CheckFilePopupMenu->addAction(QStringLiteral("De&lete Selected Files"));
    FileLoadPopupMenu = new QMenu(this);
    FileLoadPopupMenu->setObjectName(QStringLiteral("FileLoadPopupMenu"));
    LoadFilefromDirectory1 = FileLoadPopupMenu->addAction(QStringLiteral("Load File from Directory"));

    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(DriveComboBox);
    left->addWidget(DirectoryListBox, 1);
    lists->addLayout(left, 1);
    lists->addWidget(CheckFileListBox, 2);
    auto *l = new QVBoxLayout(this);
    l->addWidget(FolderLBL);
    l->addLayout(lists, 1);
    l->addWidget(ReadProgressLBL);
    l->addWidget(ReadProgressBar);
    l->addWidget(CopyFirmwareBTN, 0, Qt::AlignLeft);
    l->addWidget(DataListView);

    guardedConnect(LogFileGB->ReadLogFileBTN, &QPushButton::clicked, this, [this] { ReadLogFileBTNClick(); });
    // A state change made by code runs the box's handler too, as a click does.
    guardedConnect(LogFileGB->BackupOnReadCB, &QCheckBox::toggled, this, [this] { BackupOnReadCBClick(); });
    guardedConnect(LogFileGB->DeleteOnReadCB, &QCheckBox::toggled, this, [this] { DeleteOnReadCBClick(); });
    guardedConnect(LogFileGB->SuppressWarningsCB, &QCheckBox::toggled, this,
            [this] { SuppressWarningsCBClick(); });
    guardedConnect(CopyFirmwareBTN, &QPushButton::clicked, this, [this] { CopyFirmwareBTNClick(); });
    // Updates the delete action's state and text just before the menu opens.
    guardedConnect(CheckFilePopupMenu, &QMenu::aboutToShow, this, &LogFileListPage::CheckFilePopupMenuPopup);
    guardedConnect(CheckAllFiles, &QAction::triggered, this, &LogFileListPage::CheckAllFilesClick);
    guardedConnect(UnCheckAllFiles, &QAction::triggered, this, &LogFileListPage::UnCheckAllFilesClick);
    guardedConnect(DeleteSelectedFile1, &QAction::triggered, this, &LogFileListPage::DeleteSelectedFile1Click);
    guardedConnect(LoadFilefromDirectory1, &QAction::triggered, this,
            &LogFileListPage::LoadFilefromDirectory1Click);
    // The request gives a point in the viewport, mapped to the screen before the popup.
    guardedConnect(CheckFileListBox, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        CheckFilePopupMenu->popup(CheckFileListBox->viewport()->mapToGlobal(pos));
    });
    guardedConnect(d->folders, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const QString name = item->text();
        // Example: ".." in "/media/stick/EXCAVATOR" opens "/media/stick"; any other name opens
        // that subfolder.
        setFolder(name == kParentEntry ? QFileInfo(d->folder).absolutePath()
                                       : QDir(d->folder).filePath(name));
    });
    guardedConnect(DriveComboBox, &QComboBox::activated, this, [this](int index) {
        // Each item's data holds the volume root, which becomes the folder.
        setFolder(DriveComboBox->itemData(index).toString());
    });
    // The drive box lists the volumes present, whoever mounts them.
    guardedConnect(&volumes, &dv::VolumeMonitor::volumeChanged, this, [this] { fillDrives(); });
    // Filled once at construction; later fills come from volume changes.
    fillDrives();
}

LogFileListPage::~LogFileListPage()
{
    delete d;
}

void LogFileListPage::fillDrives()
{
    // The chosen root is kept across the refill; when it is gone, findData gives -1 and the box
    // shows no current item.
    const QString current = currentDrive();
    DriveComboBox->clear();
    for (const dv::Volume &v : d->volumes.volumes()) {
        QString text = v.root;
        if (!v.device.isEmpty())
            text += QStringLiteral("  (") + v.device + QLatin1Char(')');
        DriveComboBox->addItem(text, v.root);
    }
    const int i = DriveComboBox->findData(current);
    DriveComboBox->setCurrentIndex(i);
}

void LogFileListPage::setDriveBox(const QString &root)
{
    fillDrives();
    // A root not among the monitor's volumes is added as its own item so it can still be shown; an
    // empty root leaves the box with no current item.
    int i = DriveComboBox->findData(root);
    if (i < 0 && !root.isEmpty()) {
        DriveComboBox->addItem(root, root);
        i = DriveComboBox->count() - 1;
    }
    DriveComboBox->setCurrentIndex(i);
}

QString LogFileListPage::systemDrive()
{
    for (const dv::Volume &v : d->volumes.volumes())
        if (v.system)
            return v.root;
    // With no volume flagged as the system one, the file system root is used.
    return QStringLiteral("/");
}

QString LogFileListPage::localFolder()
{
    // The EXCAVATOR folder inside the user folder under Documents when it exists, else the user
    // folder itself.
    return firstChoice(userFolderIn(dv::GetMyDocuments()),
                       QStringLiteral("EXCAVATOR"));
}

void LogFileListPage::pointAtLocalFolder()
{
    setDriveBox(systemDrive());
    setFolder(localFolder());
}

QString LogFileListPage::currentFolder() const { return d->folder; }
QString LogFileListPage::currentDrive() const { return DriveComboBox->currentData().toString(); }
QString LogFileListPage::fileMask() const { return d->mask; }

void LogFileListPage::setFolder(const QString &folder)
{
    // The path is normalised, so "a//b/../c" becomes "a/c"; an empty folder stays empty and leaves
    // both lists blank.
    d->folder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    FolderLBL->setText(QDir::toNativeSeparators(d->folder));
    d->folders->clear();
    const QDir dir(d->folder);
    if (!d->folder.isEmpty() && dir.exists()) {
        // No ".." entry at a root, which has no parent.
        if (!dir.isRoot())
            d->folders->addItem(kParentEntry);
        for (const QFileInfo &fi :
             dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
            auto *item = new QListWidgetItem(d->icons.icon(QFileIconProvider::Folder), fi.fileName());
            d->folders->addItem(item);
        }
    }
    // The file list is rebuilt on every folder change, using the mask current at that moment.
    refreshFileList();
}

void LogFileListPage::refreshFileList()
{
    CheckFileListBox->clear();
    if (d->folder.isEmpty())
        return;
    const QList<QRegularExpression> patterns = maskPatterns(d->mask);
    // Listed from the file system's bytes: a name that is not UTF-8 (written
    // by another system) is still offered, and reached by those same bytes.
    QStringList names = dv::fileNamesIn(d->folder);
    // Names starting with a dot are dropped, so hidden files are never offered.
    names.removeIf([](const QString &n) { return n.startsWith(u'.'); });
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        // Case-insensitive order with an exact tie-break keeps the order total: "A.exs" and
        // "a.exs" tie ignoring case, then "A.exs" comes first.
        return c != 0 ? c < 0 : a < b;
    });
    for (const QString &name : names) {
        // The mask is matched against the shown name, while the raw name stored under UserRole is
        // what paths are built from.
        const QString shown = dv::displayFileName(name);
        if (!patterns.isEmpty() &&
            std::none_of(patterns.begin(), patterns.end(), [&](const QRegularExpression &re) {
                return re.match(shown).hasMatch();
            }))
            continue;
        auto *item = new QListWidgetItem(d->icons.icon(QFileInfo(QDir(d->folder).filePath(shown))), shown);
        item->setData(Qt::UserRole, name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Every file starts unticked, including after each refresh.
        item->setCheckState(Qt::Unchecked);
        CheckFileListBox->addItem(item);
    }
}

void LogFileListPage::startDetector()
{
    // The tab's visibility starts from the USB volumes present now; the detector then reports
    // later arrivals and removals.
    if (UsbDriveCount(d->volumes) > 0) {
        Q_EMIT logFileTabVisible(true);
        USBAttached = true;
    } else {
        Q_EMIT logFileTabVisible(false);
    }
    // The callback may outlive the page; the QPointer turns a notice after deletion into nothing.
    QPointer<LogFileListPage> self(this);
    StartUsbDetector(d->volumes, [self](TUSBDetector *, const QString &Drv, const QString &Drive,
                                        bool Attached) {
        if (self)
            self->Usb(Drv, Drive, Attached);
    });
}

void LogFileListPage::Usb(const QString &Drv, const QString &, bool Attached)
{
    if (Attached) {
        USBAttached = true;
        Q_EMIT logFileTabVisible(true);
        setDriveBox(Drv);
        USBDrv = Drv;
        // The stick's EXCAVATOR folder when present, else the stick's root.
        setFolder(firstChoice(currentDrive(), QStringLiteral("EXCAVATOR")));
    } else {
        // Switches to the local folder before clearing the flags.
        pointAtLocalFolder();
        USBAttached = false;
        Q_EMIT logFileTabVisible(false);
        // "-" marks that no stick is attached; CopyFirmwareBTNClick rejects it because it is not
        // an absolute path.
        USBDrv = QStringLiteral("-");
    }
}

void LogFileListPage::enterPage()
{
    Q_EMIT showLogFileGroup(true);
    // Set before any setFolder below, because refreshFileList filters with it.
    d->mask = QStringLiteral("*") + QLatin1String(kLogFileExtensions[kExcavatorLogFile]) +
              QStringLiteral(";");
    const QString usb = USBAttached ? FirstUsbDrive(d->volumes) : QString();
    // Attached but no volume on the USB bus now (the last arrival was a card
    // reader or a disc): the local folder rather than a drive that is not there.
    if (USBAttached && usb != QLatin1String("-")) {
        setDriveBox(usb);
        setFolder(firstChoice(usb, QStringLiteral("EXCAVATOR")));
    } else {
        pointAtLocalFolder();
    }
    // Each read happens after the previous box's handler has stored its values.
    LogFileGB->SuppressWarningsCB->setChecked(d->info.flag(ivSUPPRESSWARNINGS));
    // When both flags are stored, setting Backup runs its handler, which clears Delete and stores
    // that first, so the next line reads Delete as off and Backup wins.
    LogFileGB->BackupOnReadCB->setChecked(d->info.flag(ivBACKUPONREADLOGFILE));
    LogFileGB->DeleteOnReadCB->setChecked(d->info.flag(ivDELETEONREADLOGFILE));
}

void LogFileListPage::storeFileBoxes()
{
    // Both boxes are stored together because either handler may have just cleared the other.
    d->info.SetVariable(ivDELETEONREADLOGFILE, LogFileGB->DeleteOnReadCB->isChecked());
    d->info.SetVariable(ivBACKUPONREADLOGFILE, LogFileGB->BackupOnReadCB->isChecked());
    Q_EMIT reloadRequested();
}

void LogFileListPage::BackupOnReadCBClick()
{
    // Backup and Delete exclude each other: ticking one clears the other, whose own handler then
    // runs too.
    if (LogFileGB->BackupOnReadCB->isChecked())
        LogFileGB->DeleteOnReadCB->setChecked(false);
    storeFileBoxes();
}

void LogFileListPage::DeleteOnReadCBClick()
{
    if (LogFileGB->DeleteOnReadCB->isChecked())
        LogFileGB->BackupOnReadCB->setChecked(false);
    storeFileBoxes();
}

void LogFileListPage::SuppressWarningsCBClick()
{
    d->info.SetVariable(ivSUPPRESSWARNINGS, LogFileGB->SuppressWarningsCB->isChecked());
    Q_EMIT reloadRequested();
}

int LogFileListPage::tickedCount() const
{
    int n = 0;
    for (int i = 0; i < CheckFileListBox->count(); ++i)
        if (CheckFileListBox->item(i)->checkState() == Qt::Checked)
            ++n;
    return n;
}

void LogFileListPage::CheckFilePopupMenuPopup()
{
    const int n = tickedCount();
    DeleteSelectedFile1->setEnabled(n > 0);
    // With nothing ticked the action is only disabled and keeps its previous text.
    if (n == 1)
        DeleteSelectedFile1->setText(QStringLiteral("De&lete Selected File"));
    else if (n > 1)
        DeleteSelectedFile1->setText(QStringLiteral("De&lete Selected Files"));
}

void LogFileListPage::CheckAllFilesClick()
{
    const int n = CheckFileListBox->count();
    for (int i = 0; i < n; ++i)
        CheckFileListBox->item(i)->setCheckState(Qt::Checked);
    // The first row becomes current when the list has any rows.
    if (n > 0)
        CheckFileListBox->setCurrentRow(0);
    d->prompter.show(dv::MsgKind::Information, QString::number(n) + QStringLiteral(" Files Selected"));
}

void LogFileListPage::UnCheckAllFilesClick()
{
    const int n = CheckFileListBox->count();
    for (int i = 0; i < n; ++i)
        CheckFileListBox->item(i)->setCheckState(Qt::Unchecked);
    d->prompter.show(dv::MsgKind::Information,
                     QString::number(n) + QStringLiteral(" Files De-Selected"));
}

void LogFileListPage::DeleteSelectedFile1Click()
{
    // Taken before the first box: a drive notice handled while a box is open
    // may point the list elsewhere, and must not redirect the deletions.
    struct Ticked { QListWidgetItem *item; QString name, path; };
    QList<Ticked> ticked;
    for (int i = 0; i < CheckFileListBox->count(); ++i) {
        QListWidgetItem *item = CheckFileListBox->item(i);
        if (item->checkState() == Qt::Checked)
            ticked.append({item, item->text(), QDir(d->folder).filePath(item->data(Qt::UserRole).toString())});
    }
    for (const Ticked &t : ticked) {
        // The pointer is compared before it is used, so an item removed by a refresh during an
        // earlier box is never touched.
        for (int i = 0; i < CheckFileListBox->count(); ++i)
            if (CheckFileListBox->item(i) == t.item && t.item->text() == t.name)
                CheckFileListBox->setCurrentItem(t.item);
        const dv::MsgButton answer =
            d->prompter.ask(dv::MsgKind::Confirmation,
                            QStringLiteral("Delete :- ") + t.name + QStringLiteral("\n\r") +
                                QStringLiteral("Are you sure?"),
                            dv::mbYes | dv::mbNo, dv::mbNo);
        // Anything but Yes, including closing the box, skips that file and goes on to the next.
        if (answer != dv::mbYes)
            continue;
        // A nonzero result is shown as an error number through strerror, and the loop goes on with
        // the next file.
        if (const int e = dv::removeFile(t.path); e != 0)
            d->prompter.show(dv::MsgKind::Error, QStringLiteral("Could not delete :- ") + t.name +
                                                     QStringLiteral("\n\r") + QString::fromLocal8Bit(std::strerror(e)));
    }
    // Refreshed once after all answers, so deleted files leave the list.
    refreshFileList();
}

void LogFileListPage::LoadFilefromDirectory1Click()
{
    Q_EMIT showLogFileGroup(true);
    Q_EMIT logFileTabVisible(true);
    Q_EMIT showLogFilePage();
    // Points the drive box at the system volume, as the local log folder is there.
    setDriveBox(systemDrive());
    // The folder the local log files live in, made when missing so the list has somewhere to start.
    const QString folder = localLogFolderIn(dv::GetMyDocuments());
    QDir().mkpath(folder);
    setFolder(folder);
}

QString LogFileListPage::GetHardDiskPartitionType(const QString &DriveLetter)
{
    // The root must match exactly; an unknown root gives an empty file system name.
    for (const dv::Volume &v : d->volumes.volumes())
        if (v.root == DriveLetter)
            return v.fileSystem;
    return {};
}

void LogFileListPage::CopyFirmwareBTNClick()
{
    // Filled from the first USB volume only when still empty; once set, later clicks reuse it.
    if (USBDrv.isEmpty())
        USBDrv = FirstUsbDrive(d->volumes);
    const QString x = USBDrv;
    // "-" names no volume; copying there would write beside the program instead.
    if (!QDir::isAbsolutePath(x) || !QFileInfo(x).isDir()) {
        d->prompter.show(dv::MsgKind::Error, QStringLiteral("USB Stick not found"));
        return;
    }
    USBFat = GetHardDiskPartitionType(x);
    // "vfat" and "FAT32" are both accepted, compared without regard to case.
    if (USBFat.compare(QLatin1String("vfat"), Qt::CaseInsensitive) != 0 &&
        USBFat.compare(QLatin1String("FAT32"), Qt::CaseInsensitive) != 0)
        d->prompter.show(dv::MsgKind::Error, QStringLiteral("USB Stick must be formatted with FAT32"));
    const QString target = QDir(x).filePath(QStringLiteral("QL77bin"));
    if (!QFileInfo(target).isDir() && !QDir().mkdir(target))
        throw dv::EInOutError(QStringLiteral("Cannot create folder ") + target);
    SourceFile = dv::GetMyDocuments() + QStringLiteral("/") +
                 QStringLiteral("DezozadidUrudad/QL77_mf") + QStringLiteral("/") +
                 QStringLiteral("QL77V1_Windspeed_Wireless.dfwf");
    if (!QFileInfo::exists(SourceFile)) {
        d->prompter.show(dv::MsgKind::Error, QStringLiteral("Board Firmware File not Found"));
        return;
    }
    const QString file = target + QStringLiteral("/") + QStringLiteral("QL77V1.bin");
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    if (QFileInfo::exists(file))
        QFile::remove(file);
    if (QFile::copy(SourceFile, file))
        d->prompter.ask(dv::MsgKind::Confirmation, QStringLiteral("File Copied to USB Stick"), dv::mbOK,
                        dv::mbOK);
    else
        d->prompter.show(dv::MsgKind::Error, QStringLiteral("File Copy Error"));
}

// Restores the idle state after a read or an early stop, and refreshes the list because reading
// may delete or back up files.
void LogFileListPage::leaveBusy()
{
    QPushButton *btn = LogFileGB->ReadLogFileBTN;
    btn->setEnabled(true);
    btn->setText(QStringLiteral("Read Log File"));
    LogFileGB->ReadingFileLBL->hide();
    ReadProgressLBL->hide();
    ReadProgressBar->hide();
    refreshFileList();
    CheckFileListBox->setEnabled(true);
}

void LogFileListPage::ReadLogFileBTNClick()
{
    QPushButton *btn = LogFileGB->ReadLogFileBTN;
    btn->setText(QStringLiteral("Loading     Wait!!"));
    btn->setEnabled(false);
    // Painted now because the read that follows blocks this thread.
    btn->repaint();
    LogFileGB->ReadingFileLBL->show();
    CheckFileListBox->clearSelection();
    CheckFileListBox->setEnabled(false);

    // The count and the folder are taken once: a drive notice during the run
    // may repoint the list, but the files ticked at the start are the ones read.
    const int count = CheckFileListBox->count();
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        QListWidgetItem *item = CheckFileListBox->item(i);
        if (item->checkState() == Qt::Checked)
            paths.append(QDir(d->folder).filePath(item->data(Qt::UserRole).toString()));
    }

    // Nothing can be stored: say why now, rather than end the command silently.
    if (!paths.isEmpty() && !d->db.connected()) {
        leaveBusy();
        d->prompter.show(dv::MsgKind::Warning, connectionFailedText(d->info));
        return;
    }

    qint64 expectedRecords = 0;
    for (const QString &path : paths)
        expectedRecords += QFileInfo(path).size() / kLogRecordSize;
    PageImportObserver observer(*this, [this](const QString &t) { Q_EMIT numEventsChanged(t); },
                                int(paths.size()), expectedRecords);
    // The prompter, the command and the wait window live only inside this block; leaving it
    // destroys the wait window, which hides it.
    try {
        FlushingPrompter prompter(d->prompter, observer);
        ReadLogFileCommand command(d->db, d->info, prompter, d->state);
        // Another import holding the database is waited for, with Cancel.
        ImportWaitDialog wait(this);
        command.setImportWait(&wait);
        command.run(paths, &observer);
    } catch (...) {
        observer.finish();
        leaveBusy();
        throw;
    }
    observer.finish();
    leaveBusy();
    // With no stick attached, the viewer page is shown after reading and the Log File tab hidden.
    if (!USBAttached) {
        Q_EMIT showViewerPage();
        Q_EMIT logFileTabVisible(false);
    }
}

} // namespace dv
