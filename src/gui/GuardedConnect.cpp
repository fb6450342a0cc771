#include "gui/GuardedConnect.h"

#include "core/AppHook.h"
#include "gui/Application.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

namespace dv {

void reportHandlerException() noexcept
{
    auto *app = qobject_cast<Application *>(QCoreApplication::instance());
    if (app && app->hook()) {
        app->hook()->logCurrent();
        return;
    }
    // No hook yet (before the entry sequence sets one): say it on stderr.
    try {
        throw;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Unhandled exception in a handler: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Unhandled exception in a handler\n");
    }
}

} // namespace dv
