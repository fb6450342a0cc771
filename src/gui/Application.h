#pragma once

#include <QApplication>

namespace dv {

class AppHook;

// The application object. Every event goes through notify(); an exception
// that escapes a handler is handed to the hook (logged, never shown) and the
// loop goes on with the next event.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);

    // No hook: exceptions are still caught, and dropped.
    void setHook(AppHook *hook) { hook_ = hook; }
    AppHook *hook() const { return hook_; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    AppHook *hook_ = nullptr;
};

} // namespace dv
