/*
 * Builds the Debug Sheet page. Small factories make named buttons, sunken value labels and edits
 * starting at "0", and the constructor lays the memos out on the left and a form on the right. An
 * event filter on both memo viewports turns double clicks into MemoDblClick, which swaps the
 * visible memo. GetLogEventGBClick passes the USB Data #1 number to the link and shows the
 * returned code and class, the decoded text and the on/off flag. fillDeviceBox and
 * showDatabaseMode let the window refresh the device list and the database button caption.
 */
#include "gui/DebugSheet.h"

#include "db/UsbEventRow.h"
#include "link/DisplayUnitLink.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dv {

namespace {

QPushButton *button(const char *name, const char *caption)
{
    // The widget is created without a parent; adding it to the page's layout later reparents it to
    // the page.
    auto *b = new QPushButton(QString::fromLatin1(caption));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel *value(const char *name)
{
    auto *l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(140);
    return l;
}

QLineEdit *numberEdit(const char *name)
{
    auto *e = new QLineEdit(QStringLiteral("0"));
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

DebugSheet::DebugSheet(DisplayUnitLink &link, QWidget *parent) : QWidget(parent), link_(link)
{
    setObjectName(QStringLiteral("DebugSheet"));
    nrDeviceBox1 = new QComboBox;
    nrDeviceBox1->setObjectName(QStringLiteral("nrDeviceBox1"));
    nrDeviceBox1->addItem(QStringLiteral("HID-compliant vendor-defined device"));

    RxMemo = new QPlainTextEdit(QStringLiteral("RxMemo"));
    RxMemo->setObjectName(QStringLiteral("RxMemo"));
    RxMemo->setReadOnly(true);
    TxMemo = new QPlainTextEdit(QStringLiteral("TxMemo"));
    TxMemo->setObjectName(QStringLiteral("TxMemo"));
    TxMemo->setReadOnly(true);
    // TxMemo starts hidden, so RxMemo holds the shared place first; both get stretch 1 in the memo
    // column.
    TxMemo->setVisible(false);
    // The filter goes on each viewport because a scroll area's mouse events arrive at its
    // viewport, not at the edit itself.
    for (QPlainTextEdit *m : {RxMemo, TxMemo})
        m->viewport()->installEventFilter(this);

    AdvGlowButton1 = button("AdvGlowButton1", "Clear Memo");
    LogPosEDT = numberEdit("LogPosEDT");
    SaveToDataBaseGB = button("SaveToDataBaseGB", "Database Disabled");
    ClearLogGB = button("ClearLogGB", "Clear Logged Data");
    DownLoadStopGB = button("DownLoadStopGB", "Stop USB Download");
    ReadBoardTypeGB = button("ReadBoardTypeGB", "Read Board Type");
    USBDat1EDT = numberEdit("USBDat1EDT");
    USBDat2EDT = numberEdit("USBDat2EDT");
    // Each validator accepts the full 32-bit range. A blank or lone "-" still passes as
    // intermediate input, and toLongLong then yields 0.
    for (QLineEdit *e : {USBDat1EDT, USBDat2EDT, LogPosEDT})
        e->setValidator(new QIntValidator(-2147483647 - 1, 2147483647, e));
    GetLogEventGB = button("GetLogEventGB", "Get LogEvent");
    EventLBL = value("EventLBL");
    EventTypeLBL = value("EventTypeLBL");
    EventStrLBL = value("EventStrLBL");
    ErrorStateLBL = value("ErrorStateLBL");

    auto *memos = new QVBoxLayout;
    memos->addWidget(nrDeviceBox1);
    memos->addWidget(RxMemo, 1);
    memos->addWidget(TxMemo, 1);
    memos->addWidget(AdvGlowButton1);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Log Position"), LogPosEDT);
    form->addRow(SaveToDataBaseGB);
    form->addRow(ClearLogGB);
    form->addRow(DownLoadStopGB);
    form->addRow(ReadBoardTypeGB);
    form->addRow(QStringLiteral("USB Data #1"), USBDat1EDT);
    form->addRow(QStringLiteral("USB Data #2"), USBDat2EDT);
    form->addRow(GetLogEventGB);
    form->addRow(QStringLiteral("Event"), EventLBL);
    form->addRow(QStringLiteral("Event Type"), EventTypeLBL);
    form->addRow(QStringLiteral("Event String"), EventStrLBL);
    form->addRow(QStringLiteral("Error On/Off"), ErrorStateLBL);

    auto *row = new QHBoxLayout(this);
    row->addLayout(memos, 1);
    row->addLayout(form);
}

bool DebugSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && (watched == RxMemo->viewport() || watched == TxMemo->viewport())) {
        MemoDblClick();
        // Returning true consumes the double click, so the memo does not also act on it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DebugSheet::MemoDblClick()
{
    // isHidden tests the memo's own hidden flag rather than its on-screen state, so the swap still
    // works while the page itself is hidden. If both memos are hidden, nothing changes.
    if (!RxMemo->isHidden()) {
        RxMemo->setVisible(false);
        TxMemo->setVisible(true);
    } else if (!TxMemo->isHidden()) {
        RxMemo->setVisible(true);
        TxMemo->setVisible(false);
    }
}

void DebugSheet::AdvGlowButton1Click()
{
    RxMemo->clear();
    TxMemo->clear();
}

void DebugSheet::GetLogEventGBClick()
{
    bool on = false;
    // The link fills on, which the page shows as the error state.
    const UsbLogEvent e = link_.GetLogEventGBClick(USBDat1EDT->text().toLongLong(), on);
    EventLBL->setText(QString::number(e.Code));
    EventTypeLBL->setText(QString::number(e.Class));
    EventStrLBL->setText(debugSheetEventText(e.Code));
    ErrorStateLBL->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
}

void DebugSheet::showDatabaseMode(bool on)
{
    SaveToDataBaseGB->setText(on ? QStringLiteral("Save 2 Database") : QStringLiteral("Database Disabled"));
}

void DebugSheet::fillDeviceBox(const QStringList &names, int current)
{
    // Signals are blocked so clearing and refilling emit no index changes to listeners. An empty
    // list puts back the placeholder entry. An out-of-range current falls back to 0; for example,
    // 5 with three names selects the first.
    const QSignalBlocker quiet(nrDeviceBox1);
    nrDeviceBox1->clear();
    if (names.isEmpty())
        nrDeviceBox1->addItem(QStringLiteral("HID-compliant vendor-defined device"));
    else
        nrDeviceBox1->addItems(names);
    nrDeviceBox1->setCurrentIndex(current >= 0 && current < nrDeviceBox1->count() ? current : 0);
}

} // namespace dv
