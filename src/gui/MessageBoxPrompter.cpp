#include "gui/MessageBoxPrompter.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

namespace dv {

namespace {

// Placed once its size is final and before it is mapped, so the window
// manager puts it where it belongs instead of where the pointer happens to be.
class CentredBox : public QMessageBox {
public:
    CentredBox(Icon icon, const QString &title, const QString &text, QWidget *parent)
        : QMessageBox(icon, title, text, QMessageBox::NoButton, parent)
    {
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        const QWidget *over = parentWidget() ? parentWidget()->window() : nullptr;
        QRect area;
        if (over && over->isVisible()) {
            area = over->frameGeometry();
        } else if (const QScreen *s = QGuiApplication::primaryScreen()) {
            area = s->availableGeometry();
        }
        if (area.isValid())
            move(area.center() - QPoint(width() / 2, height() / 2));
    }
};

QMessageBox::Icon iconFor(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Error:
        return QMessageBox::Critical;
    case MsgKind::Warning:
        return QMessageBox::Warning;
    case MsgKind::Information:
        return QMessageBox::Information;
    case MsgKind::Confirmation:
        return QMessageBox::Question;
    case MsgKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonPair {
    MsgButton ours;
    QMessageBox::StandardButton qt;
};

// Order of the buttons on the box follows the platform's convention; this
// table only maps between the two sets.
constexpr ButtonPair kButtons[] = {
    {mbYes, QMessageBox::Yes},
    {mbNo, QMessageBox::No},
    {mbOK, QMessageBox::Ok},
    {mbCancel, QMessageBox::Cancel},
};

} // namespace

MsgButton MessageBoxPrompter::ask(const Prompt &prompt)
{
    MsgButtons buttons = prompt.buttons;
    if (buttons == mbNone)
        buttons = mbOK;

    if (beforeBox_)
        beforeBox_();
    CentredBox box(iconFor(prompt.kind), prompt.caption.isEmpty() ? captionFor(prompt.kind) : prompt.caption,
                   prompt.text, parent_);
    QMessageBox::StandardButtons qtButtons;
    for (const ButtonPair &b : kButtons)
        if (buttons & b.ours)
            qtButtons |= b.qt;
    box.setStandardButtons(qtButtons);
    for (const ButtonPair &b : kButtons)
        if (b.ours == prompt.defaultButton && (buttons & b.ours))
            box.setDefaultButton(b.qt);

    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const ButtonPair &b : kButtons)
        if (b.qt == pressed)
            return b.ours;
    // Closed without a button (Escape where Qt found no escape button):
    // the gentlest answer the box offers.
    if (buttons & mbCancel)
        return mbCancel;
    if (buttons & mbNo)
        return mbNo;
    return prompt.defaultButton;
}

} // namespace dv
