/*
 * Asks for a server password in a modal box that hides what is typed, after the optional
 * before-ask hook runs. Cancelling or closing gives no value; accepting returns the typed text,
 * even when empty.
 */
#include "gui/PasswordPrompter.h"

#include <QInputDialog>
#include <QLineEdit>

namespace dv {

std::optional<QString> PasswordDialogPrompter::askPassword(const QString &location, const QString &why)
{
    if (beforeAsk_)
        beforeAsk_();
    QInputDialog box(parent_);
    box.setObjectName(QStringLiteral("ServerPasswordDialog"));
    box.setWindowTitle(QStringLiteral("Server Password"));
    box.setLabelText(why + QStringLiteral("\n\nPassword for ") + location + u':');
    box.setTextEchoMode(QLineEdit::Password);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    return box.textValue();
}

} // namespace dv
