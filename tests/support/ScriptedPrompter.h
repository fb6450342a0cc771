#pragma once

#include "platform/Prompter.h"

#include <QList>

#include <functional>

namespace dv {

// Test backend: records every box and answers from a script; when the script
// is empty it answers with the box's default button.
class ScriptedPrompter : public Prompter {
public:
    using Prompter::ask;
    MsgButton ask(const Prompt &prompt) override;

    void answerNext(MsgButton b) { script_.append(b); }
    const QList<Prompt> &shown() const { return shown_; }
    QStringList texts() const;
    void clear() { shown_.clear(); script_.clear(); }
    // Runs as each box is asked, to look at the program while the box would be open.
    void onAsk(std::function<void(const Prompt &)> f) { onAsk_ = std::move(f); }

private:
    QList<Prompt> shown_;
    QList<MsgButton> script_;
    std::function<void(const Prompt &)> onAsk_;
};

} // namespace dv
