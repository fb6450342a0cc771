/*
 * Streams event rows into EventTable through one COPY FROM STDIN in the caller's transaction. The
 * constructor starts the COPY. add writes each row in COPY's text format into a buffer that is
 * sent once it reaches 256 KiB, and finish sends the rest, ends the COPY and reads the server's
 * verdict. If the object is destroyed before finish, the COPY is aborted and the server rejects
 * all of it. copying_ marks whether the COPY is still open: once it is false, add throws and
 * finish returns at once.
 */
#include "db/PostgresEventCopy.h"

#include "core/Errors.h"
#include "db/PostgresWire.h"

#include <charconv>
#include <string>

namespace dv {

using namespace pgwire;

namespace {

class PostgresEventCopy : public EventBulkInsert {
public:
    explicit PostgresEventCopy(PGconn *conn) : conn_(conn)
    {
        drainPending(conn_);
        // add writes the fields in this column order, so the two must change together.
        Result r(PQexec(conn_, "COPY EventTable (DownLoad, DateTime, ErrorStr, ErrorCode, PeakSpeed) FROM STDIN"));
        if (r.status() != PGRES_COPY_IN)
            throw EDatabaseError(QStringLiteral("EventTable: ") + serverMessage(conn_, r.res));
        copying_ = true;
        buffer_.reserve(kFlushAt + 1024);
    }
    ~PostgresEventCopy() override
    {
        if (!copying_)
            return;
        // Unfinished: the server refuses the whole COPY, the caller rolls back.
        PQputCopyEnd(conn_, "cancelled");
        // The results of the aborted COPY are read and cleared so the connection can take the next
        // command.
        while (PGresult *r = PQgetResult(conn_))
            PQclear(r);
    }
    PostgresEventCopy(const PostgresEventCopy &) = delete;
    PostgresEventCopy &operator=(const PostgresEventCopy &) = delete;

    void add(const EventValues &row) override
    {
        if (!copying_)
            throw EDatabaseError(QStringLiteral("EventTable: the insert has already ended"));
        // The table's text limits, checked here as well: a row the server
        // would refuse fails alone, as a refused insert does, instead of
        // ending the whole COPY with it.
        checkLength(row.errorStr, 30, "ErrorStr: at most 30 characters");
        checkLength(row.errorCode, 50, "ErrorCode: at most 50 characters");
        char number[32];
        // to_chars writes no terminator, so only the bytes up to n.ptr are appended.
        const auto n = std::to_chars(number, number + sizeof number, row.downLoad);
        buffer_.append(number, n.ptr);
        buffer_ += '\t';
        // An empty dateTime is written as \N, COPY's NULL marker. Any other text is sent
        // unescaped, so it must already be in a form the server parses.
        if (row.dateTime.empty())
            buffer_ += "\\N";
        else
            buffer_.append(row.dateTime);
        buffer_ += '\t';
        appendText(row.errorStr);
        buffer_ += '\t';
        appendText(row.errorCode);
        buffer_ += '\t';
        const auto d = std::to_chars(number, number + sizeof number, row.peakSpeed);
        buffer_.append(number, d.ptr);
        buffer_ += '\n';
        if (buffer_.size() >= kFlushAt)
            flush();
    }

    void finish() override
    {
        if (!copying_)
            return;
        flush();
        // Cleared before ending the COPY, so a failure below doesn't make the destructor abort it
        // a second time.
        copying_ = false;
        if (PQputCopyEnd(conn_, nullptr) != 1)
            throw EDatabaseError(QStringLiteral("EventTable: ") + serverMessage(conn_, nullptr));
        QString failure;
        // Every result is read until null so the connection is free again, and only the first
        // failure's message is kept.
        while (PGresult *r = PQgetResult(conn_)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && failure.isEmpty())
                failure = serverMessage(conn_, r);
            PQclear(r);
        }
        if (!failure.isEmpty())
            throw EDatabaseError(QStringLiteral("EventTable: ") + failure);
    }

private:
    static constexpr std::size_t kFlushAt = 256 * 1024;

    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx). The count only runs when
    // the byte length exceeds the limit. For example, 40 bytes that are 20 two-byte characters
    // pass a limit of 30.
    static void checkLength(std::string_view text, std::size_t limit, const char *constraint)
    {
        if (text.size() <= limit)
            return;
        std::size_t characters = 0;
        for (const char c : text)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (characters > limit)
            throw EDatabaseError(QStringLiteral("EventTable: new row violates check constraint \"")
                                 + QLatin1String(constraint) + u'"');
    }

    void appendText(std::string_view text)
    {
        // A view with null data stands for a NULL and is written as \N. An empty view with data
        // writes nothing, which COPY reads as an empty string.
        if (text.data() == nullptr) {
            buffer_ += "\\N";
            return;
        }
        for (const char c : text) {
            // Backslash, tab and line breaks are escaped so a value can't split a field or a row.
            switch (c) {
            case '\\': buffer_ += "\\\\"; break;
            case '\t': buffer_ += "\\t"; break;
            case '\n': buffer_ += "\\n"; break;
            case '\r': buffer_ += "\\r"; break;
            default: buffer_ += c; break;
            }
        }
    }

    void flush()
    {
        if (buffer_.empty())
            return;
        if (PQputCopyData(conn_, buffer_.data(), int(buffer_.size())) != 1) {
            // After a failed send the COPY counts as ended, so later add calls throw and finish
            // and the destructor do nothing more.
            copying_ = false;
            throw EDatabaseError(QStringLiteral("EventTable: ") + serverMessage(conn_, nullptr));
        }
        buffer_.clear();
    }

    PGconn *conn_;
    std::string buffer_;
    bool copying_ = false;
};

} // namespace

std::unique_ptr<EventBulkInsert> postgresEventCopy(PGconn *conn)
{
    return std::make_unique<PostgresEventCopy>(conn);
}

} // namespace dv
