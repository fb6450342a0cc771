#pragma once

#include "import/ImportWait.h"

#include <QPointer>
#include <QProgressDialog>

namespace dv {

// The window's wait for another import: a small modal window saying
// "Waiting for another import to finish…" with Cancel, shown from the first
// busy attempt until the import gets its turn or the operator cancels. Between
// attempts the event loop runs, so the window stays drawn and Cancel answers.
class ImportWaitDialog : public ImportWait {
public:
    explicit ImportWaitDialog(QWidget *parent, int retryMilliseconds = 500);
    ~ImportWaitDialog() override;
    ImportWaitDialog(const ImportWaitDialog &) = delete;
    ImportWaitDialog &operator=(const ImportWaitDialog &) = delete;

    bool waitForTurn() override;
    void finished() override;

    // The window while it is shown, else null.
    QProgressDialog *window() const { return dialog_; }

    static QString text();

private:
    QWidget *parent_;
    int retryMs_;
    QPointer<QProgressDialog> dialog_;
};

} // namespace dv
