#pragma once

#include <QDialog>

namespace dv {

// The report selection form the entry sequence creates; here the empty
// window with its caption.

class TReportSelectEX : public QDialog {
    Q_OBJECT
public:
    explicit TReportSelectEX(QWidget *parent = nullptr);
};

} // namespace dv
