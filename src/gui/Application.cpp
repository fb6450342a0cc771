/*
 * Routes every event through a try block, so an exception thrown by a handler goes to the hook (if
 * one is set) and the event counts as unhandled.
 */
#include "gui/Application.h"

#include "core/AppHook.h"

namespace dv {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (hook_)
            hook_->logCurrent();
        return false;
    }
}

} // namespace dv
