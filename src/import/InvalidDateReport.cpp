/*
 * Builds the error text for a file whose reading stopped at a bad date or time. It walks the
 * file's records with LogReader, finds the first Record whose date or time fails to decode, and
 * words what was wrong with that record.
 */
#include "import/InvalidDateReport.h"

#include "core/Errors.h"
#include "import/LogReader.h"

#include <QDir>

namespace dv {

namespace {

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// What is wrong with the record's date or time, as the logger wrote it.
QString whatIsWrong(const ExcavRec_t &rec)
{
    // Applies the same field rules as decodeLogDateTime, so the text shows the date as it was
    // decoded; for example DateStamp 5727 (year bits 11, month 2, day 31) reads as 2011-02-31.
    const std::uint16_t d = rec.Date.DateStamp;
    int day = d & 0x1F;
    if (day == 0)
        day = 1;
    int month = (d >> 5) & 0x0F;
    if (month == 0 || month > 12)
        month = 1;
    int yearBits = d >> 9;
    if (yearBits > 99)
        yearBits = 11;
    const QString date = QString::number(2000 + yearBits) + u'-' + twoDigits(month) + u'-' + twoDigits(day);
    const QString time = twoDigits(rec.Time.Hours) + u':' + twoDigits(rec.Time.Mins) + u':' + twoDigits(rec.Time.Secs);
    try {
        decodeLogDateTime(rec.Time, rec.Date);
    } catch (const EConvertError &e) {
        // The choice rests on the wording of decodeLogDateTime's two messages: only the date one
        // contains "date".
        if (e.message().contains(QLatin1String("date")))
            return QStringLiteral("its date %1 does not exist").arg(date);
        return QStringLiteral("its time %1 is not a time of day").arg(time);
    }
    // Reached only when the record decodes here without error.
    return QStringLiteral("its date and time %1 %2 could not be read").arg(date, time);
}

} // namespace

QString invalidDateReport(const QString &path, const QByteArray &data, int storedRecords)
{
    // These defaults stand when no Record fails, for example when the data holds no Record events
    // at all.
    QString where = QStringLiteral("a record");
    QString what = QStringLiteral("its date or time is not valid");
    LogReader reader(data);
    LogEvent ev;
    while (reader.next(ev)) {
        if (ev.kind != LogEvent::Kind::Record)
            continue;
        try {
            decodeLogDateTime(ev.data.ExcavRecs.Time, ev.data.ExcavRecs.Date);
        } catch (const EConvertError &) {
            where = QStringLiteral("Record ") + QString::number(ev.index);
            what = whatIsWrong(ev.data.ExcavRecs);
            break;
        }
    }
    return QStringLiteral("Reading of %1 stopped at %2: %3.\n"
                          "%4 %5 stored in the Database; the file was left in place.")
        .arg(QDir::toNativeSeparators(path), where, what, QString::number(storedRecords),
             storedRecords == 1 ? QStringLiteral("record was") : QStringLiteral("records were"));
}

} // namespace dv
