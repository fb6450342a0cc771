#pragma once

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QSpinBox;

namespace dv {

class DatabaseSwitch;
class Prompter;
class tInfo;

// "Connect to Server": host, port, database, user, SSL mode and a password
// for this connect only. OK connects; the dialog closes only when the
// server database is open, and a failure leaves everything as it was.
class ServerConnectDialog : public QDialog {
    Q_OBJECT
public:
    ServerConnectDialog(DatabaseSwitch &databases, tInfo &info, Prompter &prompter, QWidget *parent = nullptr);

    QLineEdit *HostED = nullptr;
    QSpinBox *PortSE = nullptr;
    QLineEdit *DatabaseED = nullptr;
    QLineEdit *UserED = nullptr;
    QComboBox *SslModeCB = nullptr;
    QLineEdit *PasswordED = nullptr;
    QDialogButtonBox *Buttons = nullptr;

    // The modes the client library offers, in its order.
    static const QStringList &sslModes();
    // The fields as a URI: postgresql://user@host:port/dbname?sslmode=...,
    // never with the password.
    QString uri() const;
    // Fills the fields from a URI (the current setting).
    void setUri(const QString &uri);

    void OkBtnClick();

private:
    DatabaseSwitch &databases_;
    Prompter &prompter_;
};

} // namespace dv
