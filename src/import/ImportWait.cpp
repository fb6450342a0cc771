/*
 * Runs a database attempt again and again while the database reports busy, handing control to the
 * ImportWait between tries. Two scope guards put the database's own busy wait back and call
 * finished() on every way out: a normal return, a cancel or any other exception thrown by the
 * attempt.
 */
#include "import/ImportWait.h"

#include "core/Errors.h"
#include "db/L3Data.h"

namespace dv {

namespace {

// Puts the database's own busy wait back however the attempts end.
class BusyWaitFor {
public:
    BusyWaitFor(TdmDataBase &db, int milliseconds) : db_(db), previous_(db.BusyWait()) { db_.SetBusyWait(milliseconds); }
    ~BusyWaitFor() { db_.SetBusyWait(previous_); }
    BusyWaitFor(const BusyWaitFor &) = delete;
    BusyWaitFor &operator=(const BusyWaitFor &) = delete;

private:
    TdmDataBase &db_;
    int previous_;
};

// Tells the wait it is over however the attempts end.
class Finished {
public:
    explicit Finished(ImportWait &wait) : wait_(wait) {}
    ~Finished() { wait_.finished(); }
    Finished(const Finished &) = delete;
    Finished &operator=(const Finished &) = delete;

private:
    ImportWait &wait_;
};

} // namespace

void untilNotBusy(TdmDataBase &db, ImportWait *wait, const std::function<void()> &attempt)
{
    if (!wait) {
        attempt();
        return;
    }
    const Finished finished(*wait);
    // The short busy wait makes each busy attempt give up within attemptMilliseconds, 250 by
    // default, so the wait is shown soon instead of the database waiting silently.
    const BusyWaitFor shortWait(db, wait->attemptMilliseconds());
    for (;;) {
        try {
            attempt();
            return;
        } catch (const dv::EDatabaseBusy &) {
            // Only EDatabaseBusy is retried; any other exception from the attempt passes straight
            // out.
            if (!wait->waitForTurn())
                throw dv::EAbort(QStringLiteral("The import was cancelled while it waited for another import."));
        }
    }
}

} // namespace dv
