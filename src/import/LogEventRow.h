#pragma once

#include "db/SqlDialect.h"
#include "import/LogReader.h"

#include <QByteArrayView>

namespace dv {

// Turns a good record of a log file into the values of its event row, with
// no QString or QVariant on the way: the import stores a million of them.
// The texts point into this object and stay valid until the next make().
class LogEventRow {
public:
    // Throws EConvertError for a date or time that does not exist.
    const EventValues &make(QByteArrayView data, qsizetype offset, std::int64_t downLoad);
    // The date and time of the last record made.
    const LogDateTime &dateTime() const { return time_; }

private:
    EventValues values_;
    LogDateTime time_{};
    char dateTime_[24] = {};
    char errorStr_[8] = {};
    char errorCode_[4] = {};
};

} // namespace dv
