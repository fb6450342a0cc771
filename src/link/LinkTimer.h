#pragma once

#include <QObject>

class QTimer;

namespace dv {

// The part of a timer the display-unit link drives: the owner of the timer
// calls the link's handler on each tick, so tests can tick by hand.
class LinkTimer {
public:
    virtual ~LinkTimer() = default;
    virtual void start() = 0; // (re)starts the interval from now
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// A LinkTimer over a QTimer of the window.
class QtLinkTimer : public LinkTimer {
public:
    explicit QtLinkTimer(QTimer &timer) : timer_(timer) {}
    void start() override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer &timer_;
};

} // namespace dv
