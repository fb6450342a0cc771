#pragma once

#include "platform/Prompter.h"

#include <functional>

class QWidget;

namespace dv {

// GUI backend: a modal QMessageBox with the kind's icon and caption, the
// prompt's buttons and its default button, centred on its window (or on the
// screen while there is none) and above the program's other windows.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr) : parent_(parent) {}
    using Prompter::ask;
    MsgButton ask(const Prompt &prompt) override;

    void setParent(QWidget *parent) { parent_ = parent; }
    // Runs before each box is shown (the entry sequence closes its splash here,
    // so no box ever opens behind it).
    void setBeforeBox(std::function<void()> beforeBox) { beforeBox_ = std::move(beforeBox); }

private:
    QWidget *parent_;
    std::function<void()> beforeBox_;
};

} // namespace dv
