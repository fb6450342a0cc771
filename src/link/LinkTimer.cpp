/*
 * Forwards each LinkTimer call to the window's QTimer it wraps.
 */
#include "link/LinkTimer.h"

#include <QTimer>

namespace dv {

void QtLinkTimer::start() { timer_.start(); }
void QtLinkTimer::stop() { timer_.stop(); }
bool QtLinkTimer::isActive() const { return timer_.isActive(); }

} // namespace dv
