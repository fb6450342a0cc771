#pragma once

#include "core/Errors.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace dv {

// The target of a copy already holds rows; it was left as it was.
class ECopyTargetNotEmpty : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    QString className() const override { return QStringLiteral("ECopyTargetNotEmpty"); }
};

// Copies every table of one event database (a file or a server database)
// into another that holds no rows yet, keeping the download numbers, so an
// office can move its data between engines. Everything is written in one
// transaction on the target: afterwards it holds all rows or none. The
// target's numbering goes on after the highest download number copied.
class DatabaseCopy {
public:
    // After every batch of one table: rows written so far and the table's rows in all.
    using Progress = std::function<void(const QString &table, qint64 done, qint64 total)>;

    struct TableCount {
        QString table;
        qint64 rows = 0;
    };

    DatabaseCopy();
    // A target file made by openTarget is removed again unless the copy committed.
    ~DatabaseCopy();
    DatabaseCopy(const DatabaseCopy &) = delete;
    DatabaseCopy &operator=(const DatabaseCopy &) = delete;

    // The database rows are read from. Throws EDatabaseError.
    void openSource(const QString &location);
    // The database rows are written to; a file that does not exist is made
    // first, and a server database without the tables gets them. Refuses the
    // source itself. Throws EDatabaseError.
    void openTarget(const QString &location);

    // Copies the tables, in the order written. Throws ECopyTargetNotEmpty
    // when the target holds any row, EDatabaseError when the engine refuses
    // a row; either way nothing is written.
    QList<TableCount> run(const Progress &progress = {});

    // The tables copied, in the order they are written.
    static const QStringList &tableNames();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace dv
