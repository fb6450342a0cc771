#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace dv {

// "Serial Number Entry": the serial number of a unit to add. Created once at
// start-up and never cleared, so it shows the last serial number entered when
// it opens again. "Add" closes it with Accepted, "Cancel" with Rejected.
class TSerialNumberFRM : public QDialog {
    Q_OBJECT
public:
    explicit TSerialNumberFRM(QWidget *parent = nullptr);

    QLabel *SerialNumLBL = nullptr;
    QLineEdit *SerialNumEDT = nullptr;
    QPushButton *AddBTN = nullptr;
    QPushButton *CancelBTN = nullptr;
};

} // namespace dv
