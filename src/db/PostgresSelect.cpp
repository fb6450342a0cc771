/*
 * Runs a read statement on the server in batches through libpq. The constructor prepares the
 * statement under a unique name and describes it to get column labels, result types and the
 * parameter count. bind stores each parameter as text or null. On first use, fetch declares a
 * cursor over the statement with those values, then reads up to maxRows rows per FETCH and
 * converts each value into the RowBatch by its type. A short batch or reset closes the cursor, so
 * the next fetch runs the statement again from the start.
 */
#include "db/PostgresSelect.h"

#include "core/Errors.h"
#include "db/PostgresDialect.h"
#include "db/PostgresWire.h"
#include "db/RowBatch.h"
#include "db/SqlValues.h"

#include <QVariant>

#include <charconv>
#include <vector>

namespace dv {

using namespace pgwire;

namespace {

// Type numbers of the server's built-in types that are read as numbers or as dates.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700, kTimestamp = 1114, kBytea = 17;

class PostgresSelect : public SelectStatement {
public:
    // The cursor is declared over text_ itself. The prepared name_ is used only to describe the
    // statement and is deallocated by the destructor.
    PostgresSelect(PGconn *conn, const PostgresDialect &dialect, const QString &sql)
        : conn_(conn), name_(uniqueName("dv_stmt_")), cursor_(uniqueName("dv_cur_"))
    {
        int params = 0;
        text_ = PostgresDialect::numberedParameters(sql, &params);
        drainPending(conn_);
        {
            Result r(PQprepare(conn_, name_.constData(), text_.constData(), 0, nullptr));
            if (r.status() != PGRES_COMMAND_OK)
                throw EDatabaseError(serverMessage(conn_, r.res));
        }
        prepared_ = true;
        Result d(PQdescribePrepared(conn_, name_.constData()));
        if (d.status() != PGRES_COMMAND_OK)
            throw EDatabaseError(serverMessage(conn_, d.res));
        for (int i = 0, n = PQnfields(d.res); i < n; ++i) {
            columns_ << dialect.columnLabel(QString::fromUtf8(PQfname(d.res, i)), sql);
            types_.push_back(PQftype(d.res, i));
        }
        // Slots are sized to the larger of the markers counted here and the server's parameter
        // count. All start null, so an unbound parameter is sent as NULL.
        values_.resize(std::size_t(std::max(params, PQnparams(d.res))));
        nulls_.assign(values_.size(), true);
    }
    ~PostgresSelect() override
    {
        // On a connection that is no longer OK nothing is sent, so neither the cursor nor the
        // statement is closed here.
        if (PQstatus(conn_) != CONNECTION_OK)
            return;
        try {
            closeCursor();
            if (prepared_)
                run(conn_, "DEALLOCATE " + name_, QString());
        } catch (...) {
            // the server drops both with the session
        }
    }
    PostgresSelect(const PostgresSelect &) = delete;
    PostgresSelect &operator=(const PostgresSelect &) = delete;

    QStringList columns() const override { return columns_; }

    void bind(int index, const QVariant &value) override
    {
        if (index < 0)
            throw EDatabaseError(QStringLiteral("Parameter %1 out of range").arg(index));
        // Binding past the end grows the slots, and each new slot starts null.
        if (std::size_t(index) >= values_.size()) {
            values_.resize(std::size_t(index) + 1);
            nulls_.resize(values_.size(), true);
        }
        const QVariant v = sqlvalues::toDb(value);
        const bool isNull = !v.isValid() || v.isNull();
        nulls_[std::size_t(index)] = isNull;
        if (isNull)
            values_[std::size_t(index)].clear();
        else if (v.typeId() == QMetaType::Bool)
            values_[std::size_t(index)] = v.toBool() ? "1" : "0";
        else if (v.typeId() == QMetaType::Double)
            values_[std::size_t(index)] = QByteArray::number(v.toDouble(), 'g', 17);
        else
            values_[std::size_t(index)] = v.toString().toUtf8();
    }

    int fetch(RowBatch &into, int maxRows) override
    {
        // The batch is reset to this statement's column count on every call, so rows from an
        // earlier batch are gone.
        into.reset(int(columns_.size()));
        if (!open_)
            openCursor();
        Result r(PQexec(conn_, ("FETCH FORWARD " + QByteArray::number(maxRows) + " FROM " + cursor_).constData()));
        if (r.status() != PGRES_TUPLES_OK) {
            // The cursor is marked closed before throwing, so the next fetch will try to declare
            // it again.
            open_ = false;
            throw EDatabaseError(serverMessage(conn_, r.res));
        }
        const int rows = PQntuples(r.res);
        const int cols = PQnfields(r.res);
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < cols; ++c)
                addValue(into, r.res, row, c);
        // Fewer rows than asked means the result is used up: with maxRows 500 and 120 rows back,
        // the cursor closes. A result that is an exact multiple of maxRows leaves the cursor open
        // until a later fetch returns 0 rows.
        if (rows < maxRows)
            closeCursor();
        return rows;
    }

    void reset() override { closeCursor(); }

private:
    void openCursor()
    {
        drainPending(conn_);
        // Outside a transaction the cursor must outlive the statement's own
        // one; inside, it ends with the caller's transaction.
        const bool inTransaction = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        // WITH HOLD keeps the cursor alive after the one-statement transaction of the DECLARE
        // itself ends.
        const QByteArray declare = "DECLARE " + cursor_ + " NO SCROLL CURSOR "
            + (inTransaction ? QByteArray() : QByteArrayLiteral("WITH HOLD ")) + "FOR " + text_;
        std::vector<const char *> values(values_.size());
        for (std::size_t i = 0; i < values_.size(); ++i)
            values[i] = nulls_[i] ? nullptr : values_[i].constData();
        Result r(PQexecParams(conn_, declare.constData(), int(values.size()), nullptr, values.data(), nullptr,
                              nullptr, 0));
        if (r.status() != PGRES_COMMAND_OK)
            throw EDatabaseError(serverMessage(conn_, r.res));
        open_ = true;
    }

    void closeCursor()
    {
        if (!open_)
            return;
        open_ = false;
        // A cursor of an ended transaction is gone already.
        if (PQtransactionStatus(conn_) == PQTRANS_INERROR)
            return;
        // The CLOSE result is ignored, so a failed close never throws from fetch, reset or the
        // destructor.
        Result r(PQexec(conn_, ("CLOSE " + cursor_).constData()));
        (void)r;
    }

    // Integers are parsed with from_chars, and a failed parse leaves 0. A bool is 1 only for 't',
    // and float and numeric values are read as double. Timestamps are rewritten by storedDateTime,
    // bytea is unescaped into a blob, and every other type is passed on as its text.
    void addValue(RowBatch &into, const PGresult *res, int row, int c) const
    {
        if (PQgetisnull(res, row, c)) {
            into.addNull();
            return;
        }
        const char *text = PQgetvalue(res, row, c);
        const int size = PQgetlength(res, row, c);
        switch (types_[std::size_t(c)]) {
        case kInt2:
        case kInt4:
        case kInt8:
        case kOid: {
            std::int64_t v = 0;
            std::from_chars(text, text + size, v);
            into.addInt(v);
            return;
        }
        case kBool:
            into.addInt(text[0] == 't' ? 1 : 0);
            return;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            into.addDouble(QByteArray::fromRawData(text, size).toDouble());
            return;
        case kTimestamp: {
            const QByteArray stored = PostgresDialect::storedDateTime(QByteArrayView(text, size));
            into.addText(stored.constData(), int(stored.size()));
            return;
        }
        case kBytea: {
            std::size_t length = 0;
            // PQunescapeBytea allocates the decoded bytes, and that buffer is freed right after
            // addBlob returns.
            unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &length);
            into.addBlob(raw, int(length));
            PQfreemem(raw);
            return;
        }
        default:
            into.addText(text, size);
            return;
        }
    }

    PGconn *conn_;
    QByteArray name_;
    QByteArray cursor_;
    QByteArray text_;
    QStringList columns_;
    std::vector<Oid> types_;
    std::vector<QByteArray> values_;
    std::vector<bool> nulls_;
    bool prepared_ = false;
    bool open_ = false;
};

} // namespace

std::unique_ptr<SelectStatement> postgresSelect(PGconn *conn, const PostgresDialect &dialect, const QString &sql)
{
    return std::make_unique<PostgresSelect>(conn, dialect, sql);
}

} // namespace dv
