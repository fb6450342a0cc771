#pragma once

#include "db/L3Data.h"

#include <memory>

namespace dv {

// Wraps an EventInserter and keeps `open` counted while its transaction is
// open, so other writers on the same connection can tell that a statement of
// theirs would land inside it.
class CountedEventInserter : public EventInserter {
public:
    CountedEventInserter(std::unique_ptr<EventInserter> inner, int &open);
    ~CountedEventInserter() override;
    CountedEventInserter(const CountedEventInserter &) = delete;
    CountedEventInserter &operator=(const CountedEventInserter &) = delete;

    void add(const EventRow &row) override;
    void commit() override;
    void rollback() override;

private:
    void release();
    std::unique_ptr<EventInserter> inner_;
    int &open_;
    bool counted_ = true;
};

} // namespace dv
