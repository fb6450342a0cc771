// The data module's writers for the display-unit link.
#include "db/L3Data.h"

#include "core/Errors.h"
#include "db/UsbEventRow.h"

#include <QLocale>

namespace dv {

namespace {
// Gives the first character of the default locale's decimal point, or '.' when the locale gives an
// empty string. The result is handed to decodeUsbEventRow.
QChar userDecimalPoint()
{
    const QString p = QLocale().decimalPoint();
    return p.isEmpty() ? QChar(u'.') : p.at(0);
}
} // namespace

// Decodes one record into a new EventTable row filed under the current DownloadReqTable row. Any
// dv::Error or std::exception is caught and reported in the result's ErrorClass and ErrorMessage
// instead of being thrown. CrnType is in-out: a row flagged ResetsCrnType sets it to HydPT even if
// the write fails later.
dv::UsbWriteResult TdmDataBase::EventTableUpdateUSB(const dv::USBRecord &rec, dv::tCraneType &CrnType)
{
    dv::UsbWriteResult r;
    bool appended = false;
    try {
        if (eventInsertOpen())
            throw dv::EDatabaseError(QStringLiteral("EventTable: another write is in progress"));
        if (!L3EventTbl.active())
            L3EventTbl.open();

        const dv::UsbEventRow row = dv::decodeUsbEventRow(rec, CrnType, userDecimalPoint());
        if (row.ResetsCrnType)
            CrnType = dv::HydPT;
        // EventCountBefore is read before the append, so it counts the table's rows without this
        // event.
        if (row.EndsLog) {
            r.EventCountBefore = L3EventTbl.recordCount();
            r.EndsLog = true;
        }
        if (!row.Stamp.valid())
            throw dv::EConvertError(QStringLiteral("Invalid argument to date encode: ") + row.Stamp.text());
        // The event takes the DownLoad key of the download table's current row. If that table is
        // closed or its key is null, nothing is appended.
        const QVariant download = L3DownLoadTbl.active() ? L3DownLoadTbl.field(QStringLiteral("DownLoad")) : QVariant();
        if (!download.isValid() || download.isNull())
            throw dv::EDatabaseError(QStringLiteral("DownloadReqTable: no download row to write the event under"));

        // From here on, a failure leaves an appended but unposted row, and appended tells the
        // cleanup after the catch blocks to cancel it.
        L3EventTbl.append();
        appended = true;
        if (row.ErrorCode)
            L3EventTbl.setField(QStringLiteral("ErrorCode"), *row.ErrorCode);
        if (row.ErrorState)
            L3EventTbl.setField(QStringLiteral("ErrorState"), *row.ErrorState);
        if (row.Program)
            L3EventTbl.setField(QStringLiteral("Program"), *row.Program);
        if (row.Reeving)
            L3EventTbl.setField(QStringLiteral("Reeving"), *row.Reeving);
        if (row.FlyFitted)
            L3EventTbl.setField(QStringLiteral("FlyFitted"), *row.FlyFitted);
        if (row.Data1)
            L3EventTbl.setField(QStringLiteral("Data1"), *row.Data1);
        // These members are set before post, so they hold this record's stamp and state even when
        // post then throws.
        DateTime_Stamp = row.Stamp.dateTime();
        SetState = row.SetState;
        L3EventTbl.setField(QStringLiteral("DateTime"), DateTime_Stamp);
        L3EventTbl.setField(QStringLiteral("DownLoad"), download);
        L3EventTbl.post();
        r.Posted = true;
    } catch (const dv::Error &e) {
        r.ErrorClass = e.className();
        r.ErrorMessage = e.message();
    } catch (const std::exception &e) {
        r.ErrorClass = QStringLiteral("Exception");
        r.ErrorMessage = QString::fromLocal8Bit(e.what());
    }
    if (appended && !r.Posted)
        L3EventTbl.cancel(); // a half-filled row is dropped, never posted later
    return r;
}

// Appends a DownloadReqTable row for craneId, stamped with the local current time. This writer
// throws on failure, unlike the event writer above, and any failure after the append cancels the
// row first.
void TdmDataBase::DownloadTableUpdateUSB(const QString &craneId)
{
    if (eventInsertOpen())
        throw dv::EDatabaseError(QStringLiteral("DownloadReqTable: another write is in progress"));
    if (!L3DownLoadTbl.active())
        L3DownLoadTbl.open();
    L3DownLoadTbl.append();
    try {
        L3DownLoadTbl.setField(QStringLiteral("CraneID"), craneId);
        L3DownLoadTbl.setField(QStringLiteral("DateTime"), QDateTime::currentDateTime());
        L3DownLoadTbl.post();
    } catch (...) {
        L3DownLoadTbl.cancel();
        throw;
    }
}

} // namespace dv
