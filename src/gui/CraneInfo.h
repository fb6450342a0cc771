#pragma once

#include <QDialog>

namespace dv {

// "Crane Information": made at start-up and kept; no command shows it.
class TfCraneInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfCraneInfo(QWidget *parent = nullptr);
};

} // namespace dv
