#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace dv {

// The shifts of a working day, given by their start times in day order
// ("06:00,18:00": a day shift and a night shift). A load belongs to the last
// start at or before its time of day; a load before the first start belongs
// to the previous day's last shift. A shift's date is the day it began on,
// and that date is the production day.
class ShiftRule {
public:
    // One shift a day, starting at midnight.
    ShiftRule();

    // "HH:mm" texts separated by commas (spaces around them allowed), strictly
    // increasing. Nothing, and the reason in `why`, for anything else.
    static std::optional<ShiftRule> parse(const QString &text, QString *why = nullptr);

    // The starts as "HH:mm", in day order; never empty.
    const QStringList &starts() const { return starts_; }
    QString text() const { return starts_.join(u','); }
    QString firstStart() const { return starts_.first(); }

private:
    QStringList starts_;
};

} // namespace dv
