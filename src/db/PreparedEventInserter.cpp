/*
 * Inserts event rows inside one write transaction. The constructor begins the transaction and
 * obtains the dialect's bulk insert, add turns each row into UTF-8 views for that insert, and
 * commit finishes the insert before committing. rollback or the destructor abandons the
 * transaction instead. open_ records whether the transaction is still running, so commit and
 * rollback do nothing once it has ended.
 */
#include "db/PreparedEventInserter.h"

#include "core/Errors.h"
#include "db/SqlValues.h"

#include <QSqlError>
#include <QSqlQuery>

namespace dv {

PreparedEventInserter::PreparedEventInserter(const QSqlDatabase &db, const SqlDialect &dialect,
                                             std::function<void()> onCommit)
    : db_(db), dialect_(dialect), onCommit_(std::move(onCommit))
{
    if (!db_.isOpen())
        throw EDatabaseError(QStringLiteral("Connection to DataBase Failed"));
    exec(dialect_.beginWrite());
    open_ = true;
    try {
        // If obtaining the bulk insert fails, the transaction already begun is rolled back before
        // the error propagates.
        insert_ = dialect_.eventBulkInsert(db_);
    } catch (...) {
        rollback();
        throw;
    }
}

PreparedEventInserter::~PreparedEventInserter()
{
    if (open_) {
        try {
            rollback();
        } catch (...) {
            // a destructor must not throw; the engine rolls back on close anyway
        }
    }
}

void PreparedEventInserter::exec(const QString &statement)
{
    QSqlQuery q(db_);
    if (!q.exec(statement)) {
        const QSqlError e = q.lastError();
        throw EDatabaseError(QStringLiteral("EventTable: ")
                             + (e.databaseText().isEmpty() ? e.text() : e.databaseText()));
    }
}

void PreparedEventInserter::add(const EventRow &row)
{
    if (!open_)
        throw EDatabaseError(QStringLiteral("EventTable: the insert has already ended"));
    // A stored text form of the date wins over formatting DateTime.
    const QString dateTime = !row.DateTimeText.isEmpty() ? row.DateTimeText : sqlvalues::dateTimeText(row.DateTime);
    const QByteArray dt = dateTime.toUtf8();
    const QByteArray str = row.ErrorStr.toUtf8();
    const QByteArray code = row.ErrorCode.toUtf8();
    const auto view = [](const QString &text, const QByteArray &bytes) {
        // A null QString maps to a default-constructed view, while an empty non-null one gets a
        // zero-length view over its bytes; the views point into dt, str and code, which live until
        // add returns.
        return text.isNull() ? std::string_view() : std::string_view(bytes.constData(), std::size_t(bytes.size()));
    };
    EventValues v;
    v.downLoad = row.DownLoad;
    v.dateTime = view(dateTime, dt);
    v.errorStr = view(row.ErrorStr, str);
    v.errorCode = view(row.ErrorCode, code);
    v.peakSpeed = double(row.PeakSpeed);
    insert_->add(v);
    added_ = true;
}

void PreparedEventInserter::commit()
{
    if (!open_)
        return;
    insert_->finish();
    insert_.reset();
    exec(dialect_.commit());
    open_ = false;
    if (added_ && onCommit_)
        onCommit_();
}

void PreparedEventInserter::rollback()
{
    if (!open_)
        return;
    // open_ is cleared before the rollback statement runs, so if that statement throws, the
    // destructor does not try it again.
    open_ = false;
    insert_.reset();
    exec(dialect_.rollback());
}

} // namespace dv
