#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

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
// Date-times are the stored wall-clock texts, untouched.
struct ExportRow {
    QString serial;       // DownloadReqTable.CraneID
    QString description;  // EquipmentTable.Description, empty when unregistered
    qint64 download = 0;  // EventTable.DownLoad
    QString downloadTime; // DownloadReqTable.DateTime
    QString eventTime;    // EventTable.DateTime
    double load = 0.0;    // EventTable.PeakSpeed, tonnes
    bool hasLoad = false; // false when PeakSpeed is NULL
    QString machine;      // EventTable.ErrorCode
    QString loadId;       // EventTable.ErrorStr
};

// The loads of a scope, read forward only, in event time order (ties by
// download, then by the order the events were written). Never holds more than
// the current row. The data module hands it out (TdmDataBase::ExportRows).
class ExportRowSource {
public:
    ExportRowSource(const QSqlDatabase &db, const ExportScope &scope);
    // Number of rows the walk will give (a query of its own).
    qint64 count(); // throws EDatabaseError
    // Starts the walk on the first call; false once the rows are done.
    bool next(ExportRow &row); // throws EDatabaseError

private:
    void bind(QSqlQuery &q) const;
    QString where() const;

    QSqlDatabase db_;
    ExportScope scope_;
    QSqlQuery query_;
    bool started_ = false;
};

} // namespace dv
