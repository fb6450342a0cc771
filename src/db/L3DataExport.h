#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <memory>

namespace dv {

// Which loads an export takes: one download, the days From..To (both
// included), or every event of the database.
struct ExportScope {
    enum class Kind { Download, DateRange, All };
    Kind kind = Kind::All;
    qint64 download = 0;
    QDate from;
    QDate to;

    static ExportScope ofDownload(qint64 n) { return {Kind::Download, n, {}, {}}; }
    static ExportScope ofDays(const QDate &from, const QDate &to) { return {Kind::DateRange, 0, from, to}; }
    static ExportScope all() { return {}; }
    // "download 7", "from 2024/03/01 to 2024/03/02", "the whole database".
    QString describe() const;
};

// One exported load: an event with its download and the unit's description.
// Texts are the stored UTF-8 bytes (date-times the stored wall-clock texts,
// untouched); they stay valid until the source's next call of next().
struct ExportRow {
    QByteArrayView serial;       // DownloadReqTable.CraneID
    QByteArrayView description;  // EquipmentTable.Description, empty when unregistered
    qint64 download = 0;         // EventTable.DownLoad
    QByteArrayView downloadTime; // DownloadReqTable.DateTime
    QByteArrayView eventTime;    // EventTable.DateTime
    double load = 0.0;           // EventTable.PeakSpeed, tonnes
    bool hasLoad = false;        // false when PeakSpeed is NULL
    QByteArrayView machine;      // EventTable.ErrorCode
    QByteArrayView loadId;       // EventTable.ErrorStr
};

class ForwardCursor;
class SqlDialect;

// The loads of a scope, read forward through the data layer's forward cursor
// in event time order (ties by download, then by the order the events were
// written); only the current batch is held. The data module hands it out
// (TdmDataBase::ExportRows).
class ExportRowSource {
public:
    ExportRowSource(const QSqlDatabase &db, const SqlDialect &dialect, const ExportScope &scope);
    ~ExportRowSource();
    ExportRowSource(ExportRowSource &&) noexcept;
    ExportRowSource &operator=(ExportRowSource &&) = delete;
    // Number of rows the walk will give (a query of its own).
    qint64 count(); // throws EDatabaseError
    // Starts the walk on the first call; false once the rows are done.
    bool next(ExportRow &row); // throws EDatabaseError

private:
    QString where() const;
    QVariantList params() const;
    QByteArrayView text(int column);

    QSqlDatabase db_;
    const SqlDialect *dialect_;
    ExportScope scope_;
    std::unique_ptr<ForwardCursor> cursor_;
    int row_ = 0; // next row of the cursor's batch
    std::array<QByteArray, 8> scratch_; // a value that is stored as a number, as text
};

} // namespace dv
