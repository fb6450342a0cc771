#pragma once

#include <functional>

namespace dv {

class TdmDataBase;

// How an import waits its turn while another import holds the database. The
// import only calls in here between attempts, with nothing of its own open in
// the database, so no lock is held while the operator looks at the wait.
class ImportWait {
public:
    virtual ~ImportWait() = default;
    // The database was busy: say so (from the first call on) and let a short
    // while pass before the next attempt. False when the operator cancelled.
    virtual bool waitForTurn() = 0;
    // The wait is over, whichever way; the next busy database starts anew.
    virtual void finished() = 0;
    // How long one attempt waits inside the database before it counts as busy.
    virtual int attemptMilliseconds() const { return 250; }
};

// Runs `attempt` until it gets through a busy database, calling `wait`
// between tries (the database's busy wait is the attempt's length meanwhile).
// Without `wait` a busy database ends it with the database's own error; a
// cancelled wait ends it with dv::EAbort. `attempt` must leave nothing
// written when it fails.
void untilNotBusy(TdmDataBase &db, ImportWait *wait, const std::function<void()> &attempt);

} // namespace dv
