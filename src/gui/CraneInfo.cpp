/*
 * Creates the empty modal "Crane Information" dialog, giving it only an object name and a title.
 */
#include "gui/CraneInfo.h"

namespace dv {

TfCraneInfo::TfCraneInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fCraneInfo"));
    setWindowTitle(QStringLiteral("Crane Information"));
    setModal(true);
}

} // namespace dv
