#pragma once

#include "db/L3Data.h"
#include "db/SqlDialect.h"

#include <QSqlDatabase>
#include <functional>

namespace dv {

// EventInserter over the dialect's bulk insert inside one write transaction
// (taken at the start, so a second writer waits there, not half-way).
class PreparedEventInserter : public EventInserter {
public:
    // `onCommit` runs after a successful commit.
    PreparedEventInserter(const QSqlDatabase &db, const SqlDialect &dialect, std::function<void()> onCommit);
    ~PreparedEventInserter() override;

    void add(const EventRow &row) override;
    void commit() override;
    void rollback() override;

private:
    void exec(const QString &statement);

    QSqlDatabase db_;
    const SqlDialect &dialect_;
    std::unique_ptr<EventBulkInsert> insert_;
    std::function<void()> onCommit_;
    bool open_ = false;
    bool added_ = false;
};

} // namespace dv
