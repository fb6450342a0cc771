#include "db/ShiftRule.h"

#include <QRegularExpression>

namespace dv {

ShiftRule::ShiftRule() : starts_{QStringLiteral("00:00")} {}

std::optional<ShiftRule> ShiftRule::parse(const QString &text, QString *why)
{
    static const QRegularExpression re(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    auto refuse = [why](const QString &reason) -> std::optional<ShiftRule> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    ShiftRule rule;
    rule.starts_.clear();
    for (const QString &part : text.split(u',')) {
        const QString start = part.trimmed();
        if (!re.match(start).hasMatch())
            return refuse(u'\'' + start + QStringLiteral("' is not a time of the form HH:mm"));
        // "HH:mm" texts order as the times do.
        if (!rule.starts_.isEmpty() && start <= rule.starts_.last())
            return refuse(QStringLiteral("shift starts must be in increasing order: '") + start
                          + QStringLiteral("' after '") + rule.starts_.last() + u'\'');
        rule.starts_ << start;
    }
    return rule;
}

} // namespace dv
