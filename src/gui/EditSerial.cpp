/*
 * Builds the modal serial-number dialog. It has a large bold caption tied to one edit, an Add
 * button that accepts and a Cancel button that rejects, at a fixed width.
 */
#include "gui/EditSerial.h"

#include "gui/GuardedConnect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dv {

TSerialNumberFRM::TSerialNumberFRM(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SerialNumberFRM"));
    setWindowTitle(QStringLiteral("Serial Number Entry"));
    setModal(true);

    SerialNumLBL = new QLabel(QStringLiteral("Unit Serial Number"), this);
    // The caption's font is copied and enlarged to 19 pixels and bold, so only this label changes.
    QFont large = SerialNumLBL->font();
    large.setPixelSize(19);
    large.setBold(true);
    SerialNumLBL->setFont(large);
    SerialNumEDT = new QLineEdit(this);
    SerialNumEDT->setObjectName(QStringLiteral("SerialNumEDT"));
    SerialNumLBL->setBuddy(SerialNumEDT);

    AddBTN = new QPushButton(QStringLiteral("Add"), this);
    AddBTN->setObjectName(QStringLiteral("AddBTN"));
    // As the default button, Add is pressed by Enter in the edit, which accepts the dialog.
    AddBTN->setDefault(true);
    CancelBTN = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBTN->setObjectName(QStringLiteral("CancelBTN"));
    // The buttons only close the form with their result; the caller reads the edit.
    guardedConnect(AddBTN, &QPushButton::clicked, this, [this] { accept(); });
    guardedConnect(CancelBTN, &QPushButton::clicked, this, [this] { reject(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(AddBTN);
    buttons->addWidget(CancelBTN);
    auto *l = new QVBoxLayout(this);
    l->addWidget(SerialNumLBL);
    l->addWidget(SerialNumEDT);
    l->addLayout(buttons);
    // Only the width is fixed; the height follows the layout.
    setFixedWidth(260);
}

} // namespace dv
