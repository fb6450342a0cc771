#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace dv {

// Asks the operator for the password of a server database the program is
// about to connect to. The answer is held in memory only, never written.
class PasswordPrompter {
public:
    virtual ~PasswordPrompter() = default;
    // `location` is shown without any password; `why` is the server's
    // answer to the last try. Empty optional: the operator cancelled.
    virtual std::optional<QString> askPassword(const QString &location, const QString &why) = 0;
};

// The small password box of the program.
class PasswordDialogPrompter : public PasswordPrompter {
public:
    explicit PasswordDialogPrompter(QWidget *parent = nullptr) : parent_(parent) {}
    std::optional<QString> askPassword(const QString &location, const QString &why) override;
    // Runs before the box shows (the start-up hides its splash screen).
    void setBeforeAsk(std::function<void()> f) { beforeAsk_ = std::move(f); }

private:
    QWidget *parent_;
    std::function<void()> beforeAsk_;
};

} // namespace dv
