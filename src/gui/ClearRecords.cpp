/*
 * Builds the borderless modal "Clear Records" dialog: two date pickers in a group box and Delete
 * and Close buttons. Delete passes the picked dates to RecordClearing and, when events were
 * removed, emits the event count read back from the data module. The pickers are set to today on
 * construction and again by setPickersToNow; showEvent centres the dialog on its screen each time
 * it opens.
 */
#include "gui/ClearRecords.h"

#include "db/L3Data.h"
#include "db/RecordClearing.h"
#include "gui/GuardedConnect.h"

#include <QDateEdit>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace dv {

namespace {
// Shared picker setup: calendar popup, day/month/year display and an object name to find it by.
QDateEdit *picker(const char *name, QWidget *parent)
{
    auto *p = new QDateEdit(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setCalendarPopup(true);
    p->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return p;
}
} // namespace

// Without a window frame the dialog gets no title bar, so only its own buttons close it.
TClearRecrds::TClearRecrds(TdmDataBase &db, Prompter &prompter, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), db_(db), prompter_(prompter)
{
    setObjectName(QStringLiteral("ClearRecrds"));
    setWindowTitle(QStringLiteral("Clear Records"));
    setModal(true);

    DateRangeGB = new QGroupBox(QStringLiteral("Delete Data Date Range..."), this);
    FromDateTimePicker = picker("FromDateTimePicker", DateRangeGB);
    ToDateLBL = new QLabel(QStringLiteral("To Date:"), DateRangeGB);
    ToDateTimePicker = picker("ToDateTimePicker", DateRangeGB);
    auto *range = new QHBoxLayout(DateRangeGB);
    range->addWidget(FromDateTimePicker);
    range->addWidget(ToDateLBL);
    range->addWidget(ToDateTimePicker);

    DeleteRecordsGB = new QPushButton(QStringLiteral("Delete"), this);
    DeleteRecordsGB->setObjectName(QStringLiteral("DeleteRecordsGB"));
    CloseDeleteRecsGB = new QPushButton(QStringLiteral("Close"), this);
    CloseDeleteRecsGB->setObjectName(QStringLiteral("CloseDeleteRecsGB"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(DeleteRecordsGB);
    buttons->addWidget(CloseDeleteRecsGB);

    auto *l = new QVBoxLayout(this);
    l->addWidget(DateRangeGB);
    l->addLayout(buttons);
    // Without a frame the form needs an edge of its own.
    setStyleSheet(QStringLiteral("dv--TClearRecrds { border: 1px solid palette(dark); }"));

    guardedConnect(DeleteRecordsGB, &QPushButton::clicked, this, [this] { DeleteRecordsGBClick(); });
    guardedConnect(CloseDeleteRecsGB, &QPushButton::clicked, this, [this] { CloseDeleteRecsGBClick(); });
    setPickersToNow();
}

void TClearRecrds::setPickersToNow()
{
    // Only the date is taken; the pickers show no time.
    const QDate today = QDateTime::currentDateTime().date();
    FromDateTimePicker->setDate(today);
    ToDateTimePicker->setDate(today);
}

void TClearRecrds::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the screen, not on the main window.
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // When the dialog has no screen yet, the primary screen is used; with neither, it stays
        // where it was placed.
        const QRect area = s->availableGeometry();
        // The dialog's centre is moved onto the centre of the screen's available area, which
        // excludes parts such as taskbars.
        move(area.center() - rect().center());
    }
}

void TClearRecrds::DeleteRecordsGBClick()
{
    RecordClearing clearing(db_, prompter_);
    // The dates are passed as picked; this code does not check that From comes before To.
    const RecordClearing::Result r = clearing.run(FromDateTimePicker->date(), ToDateTimePicker->date());
    // The count is read again from the data module rather than worked out from the result.
    if (r.events > 0)
        Q_EMIT numEventsChanged(QString::number(db_.EventCount()));
}

void TClearRecrds::CloseDeleteRecsGBClick() { close(); }

} // namespace dv
