#include "gui/ServerConnectDialog.h"

#include "gui/DatabaseSwitch.h"
#include "gui/GuardedConnect.h"
#include "platform/Prompter.h"
#include "settings/L3Registry.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace dv {

namespace {
constexpr int kDefaultPort = 5432;
const QString kDefaultSslMode = QStringLiteral("prefer");
} // namespace

const QStringList &ServerConnectDialog::sslModes()
{
    // The sslmode values PostgreSQL accepts; the list is built once, on the first call.
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

ServerConnectDialog::ServerConnectDialog(DatabaseSwitch &databases, tInfo &info, Prompter &prompter, QWidget *parent)
    : QDialog(parent), databases_(databases), prompter_(prompter)
{
    setObjectName(QStringLiteral("ServerConnectDialog"));
    setWindowTitle(QStringLiteral("Connect to Server"));
    setMinimumWidth(380);

    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    HostED = named(new QLineEdit, "HostED");
    PortSE = named(new QSpinBox, "PortSE");
    // The valid TCP port range; the field starts at 5432.
    PortSE->setRange(1, 65535);
    PortSE->setValue(kDefaultPort);
    DatabaseED = named(new QLineEdit, "DatabaseED");
    UserED = named(new QLineEdit, "UserED");
    SslModeCB = named(new QComboBox, "SslModeCB");
    SslModeCB->addItems(sslModes());
    SslModeCB->setCurrentText(kDefaultSslMode);
    PasswordED = named(new QLineEdit, "PasswordED");
    PasswordED->setEchoMode(QLineEdit::Password);
    PasswordED->setPlaceholderText(QStringLiteral("from your password file when empty"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Host:"), HostED);
    form->addRow(QStringLiteral("&Port:"), PortSE);
    form->addRow(QStringLiteral("&Database:"), DatabaseED);
    form->addRow(QStringLiteral("&User:"), UserED);
    form->addRow(QStringLiteral("&SSL mode:"), SslModeCB);
    form->addRow(QStringLiteral("Pass&word:"), PasswordED);
    auto *note = new QLabel(QStringLiteral("The password is used for this connection only and is never saved."));
    note->setWordWrap(true);

    Buttons = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "Buttons");
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(Buttons);

    guardedConnect(Buttons, &QDialogButtonBox::accepted, this, [this] { OkBtnClick(); });
    guardedConnect(Buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    setUri(info.databaseServer());
}

QString ServerConnectDialog::uri() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(HostED->text().trimmed());
    url.setPort(PortSE->value());
    if (const QString user = UserED->text().trimmed(); !user.isEmpty())
        url.setUserName(user);
    // The database name is the path after the leading slash; setUri reverses this with mid(1).
    url.setPath(u'/' + DatabaseED->text().trimmed());
    QUrlQuery query;
    // sslmode is always written, even when it is the default "prefer".
    query.addQueryItem(QStringLiteral("sslmode"), SslModeCB->currentText());
    url.setQuery(query);
    return url.toString(QUrl::RemovePassword | QUrl::FullyEncoded);
}

void ServerConnectDialog::setUri(const QString &text)
{
    // An empty stored value keeps the defaults, port 5432 and "prefer".
    if (text.isEmpty())
        return;
    const QUrl url(text);
    HostED->setText(url.host());
    // A URI without a port gets 5432.
    PortSE->setValue(url.port(kDefaultPort));
    DatabaseED->setText(url.path().mid(1));
    UserED->setText(url.userName());
    const QString mode = QUrlQuery(url).queryItemValue(QStringLiteral("sslmode"));
    // A missing or unknown sslmode falls back to "prefer".
    SslModeCB->setCurrentText(sslModes().contains(mode) ? mode : kDefaultSslMode);
}

void ServerConnectDialog::OkBtnClick()
{
    // Focus goes to the host field if it is empty, otherwise to the database field.
    if (HostED->text().trimmed().isEmpty() || DatabaseED->text().trimmed().isEmpty()) {
        (HostED->text().trimmed().isEmpty() ? HostED : DatabaseED)->setFocus();
        prompter_.show(MsgKind::Error, QStringLiteral("Give the server's host name and the name of the database."));
        return;
    }
    // The dialog closes only when the connection succeeds; after a failure it stays open for
    // another try.
    if (databases_.connectToServer(uri(), PasswordED->text()))
        accept();
    // Cleared after either outcome, so the password is not left in the field.
    PasswordED->clear();
}

} // namespace dv
