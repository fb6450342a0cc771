#pragma once

#include "db/RowBatch.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace dv {

class SqlDialect;
class SelectStatement;

// Walks the rows of one SELECT from start to end, a batch at a time, for
// reports, export and searches over whole tables.
//
// With key columns (which together name one row and are never NULL) each
// batch is its own short statement that starts after the last key read
// ("WHERE (k1, k2) > (last1, last2) ORDER BY k1, k2"), so every batch costs
// the same however far the walk has gone, and nothing is held on the engine
// between batches. Without keys the statement runs once, in its own order,
// and stays open until the walk ends. A cursor lives inside one operation:
// it must be gone before its connection closes or moves to another file.
class ForwardCursor {
public:
    // `select` is a whole SELECT without ORDER BY or LIMIT when keys are
    // given; its positional parameters take `params`. Throws EDatabaseError.
    ForwardCursor(const QSqlDatabase &db, const SqlDialect &dialect, const QString &select,
                  const QStringList &keys = {}, const QVariantList &params = {}, int batchSize = 1000);
    ~ForwardCursor();
    ForwardCursor(const ForwardCursor &) = delete;
    ForwardCursor &operator=(const ForwardCursor &) = delete;

    QStringList columns() const;
    // Index of a column by name (case-insensitive), -1 when there is none.
    int column(const QString &name) const;

    // The next batch of rows; false (and an empty batch) once every row was read.
    bool next();
    const RowBatch &rows() const { return batch_; }

private:
    std::unique_ptr<SelectStatement> first_; // keyed: the first batch; unkeyed: the whole walk
    std::unique_ptr<SelectStatement> after_; // keyed: every further batch
    QStringList columns_;
    QList<int> keyColumns_;
    QVariantList params_;
    QVariantList last_; // key values of the last row read
    RowBatch batch_;
    int batchSize_;
    bool started_ = false;
    bool done_ = false;
};

} // namespace dv
