/*
 * Forwards each call to the wrapped inserter, and raises the shared open counter while it lives;
 * commit, rollback or destruction lowers it once.
 */
#include "db/CountedEventInserter.h"

namespace dv {

CountedEventInserter::CountedEventInserter(std::unique_ptr<EventInserter> inner, int &open)
    : inner_(std::move(inner)), open_(open)
{
    ++open_;
}

CountedEventInserter::~CountedEventInserter()
{
    // The inner inserter is destroyed before the counter drops, so no other writer sees the count
    // fall while the transaction is still open.
    inner_.reset(); // rolls back an uncommitted transaction first
    release();
}

void CountedEventInserter::add(const EventRow &row) { inner_->add(row); }

void CountedEventInserter::commit()
{
    inner_->commit();
    release();
}

void CountedEventInserter::rollback()
{
    inner_->rollback();
    release();
}

// `counted_` makes the decrement happen at most once, so a commit followed by destruction lowers
// the counter only one time.
void CountedEventInserter::release()
{
    if (counted_) {
        counted_ = false;
        --open_;
    }
}

} // namespace dv
