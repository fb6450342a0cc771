/*
 * Shows a modal "waiting" box while another import holds the database. The first call to
 * waitForTurn makes and shows the box; each call then runs a local event loop until the retry
 * interval ends or Cancel is pressed, answering false once the operator has cancelled. finished
 * hides the box and schedules its deletion, and the destructor calls it, so the box never outlives
 * the object.
 */
#include "gui/ImportWaitDialog.h"

#include "gui/GuardedConnect.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

namespace dv {

ImportWaitDialog::ImportWaitDialog(QWidget *parent, int retryMilliseconds) : parent_(parent), retryMs_(retryMilliseconds)
{
}

ImportWaitDialog::~ImportWaitDialog() { finished(); }

QString ImportWaitDialog::text() { return QStringLiteral("Waiting for another import to finish\u2026"); }

bool ImportWaitDialog::waitForTurn()
{
    if (!dialog_) {
        // Made only on the first wait; later calls reuse it, so the box stays up across retries.
        dialog_ = new QProgressDialog(text(), QStringLiteral("Cancel"), 0, 0, parent_);
        dialog_->setWindowTitle(QStringLiteral("Read Log File"));
        dialog_->setWindowModality(Qt::WindowModal);
        // A zero minimum duration makes the box appear at once rather than after a delay.
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    }
    // Once cancelled, every later call answers false without waiting again.
    if (dialog_->wasCanceled())
        return false;
    // Let the window live for a while, ending early when Cancel is pressed.
    QEventLoop loop;
    QTimer retry;
    retry.setSingleShot(true);
    // The loop is the context, so both connections end when the loop is destroyed at return and a
    // later Cancel cannot reach a loop that is gone.
    guardedConnect(&retry, &QTimer::timeout, &loop, [&loop] { loop.quit(); });
    guardedConnect(dialog_.data(), &QProgressDialog::canceled, &loop, [&loop] { loop.quit(); });
    retry.start(retryMs_);
    loop.exec();
    // The QPointer reads null if the box was destroyed while the loop ran, and that counts as no
    // turn.
    return dialog_ && !dialog_->wasCanceled();
}

void ImportWaitDialog::finished()
{
    if (dialog_) {
        dialog_->hide();
        // Deletion is deferred to the event loop, and the pointer is cleared at once so a second
        // call does nothing.
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
}

} // namespace dv
