/*
 * Sets up the report selection dialog as an empty modal window with its object name and caption.
 */
#include "gui/Forms.h"

namespace dv {

namespace {
void setUp(QDialog *form, const char *name, const char *caption)
{
    form->setObjectName(QString::fromLatin1(name));
    form->setWindowTitle(QString::fromLatin1(caption));
    form->setModal(true);
}
} // namespace

TReportSelectEX::TReportSelectEX(QWidget *parent) : QDialog(parent)
{
    setUp(this, "ReportSelectEX", "Select Report");
}

} // namespace dv
