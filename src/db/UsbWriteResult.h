#pragma once

#include "db/UsbRecord.h"

#include <QString>
#include <optional>

namespace dv {

// The outcome of writing one display-unit record.
struct UsbWriteResult {
    bool EndsLog = false; // the record ended the display unit's log
    bool Posted = false;
    // Set for a record that ends the log: the count of EventTable rows just
    // before this one was posted, which the count label shows.
    std::optional<int> EventCountBefore;
    // A caught error, for the error log; empty when none.
    QString ErrorClass;
    QString ErrorMessage;
};

} // namespace dv
