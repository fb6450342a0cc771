#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace dv {

// A stored date-time's wall-clock fields, read straight from its text
// ("yyyy-MM-ddTHH:mm:ss[.zzz]", a blank in place of the T also read) with no
// time-zone lookup; other texts go through the date parser. An empty or
// unreadable text gives an invalid value.
struct WallClock {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool valid = false;

    static WallClock fromStored(QByteArrayView utf8);
    // "yyyy-MM-ddTHH:mm:ss", no zone; empty when invalid.
    QByteArray isoText() const;
};

} // namespace dv
