/*
 * Reads and writes "Shift Starts" outside the seven-setting table. The read stores nothing and
 * falls back to "00:00" on a store exception, an absent or non-string value, or blank text,
 * reporting an absent value's reason once.
 */
#include "settings/L3Registry.h"

#include "core/Errors.h"
#include "platform/RegistryStore.h"

namespace dv {

namespace {
constexpr const char *kShiftStarts = "Shift Starts";
const QString kOneShift = QStringLiteral("00:00");
} // namespace

QString tInfo::shiftStarts()
{
    std::optional<dv::RegValue> v;
    try {
        v = reg_.read(RegPath, QString::fromLatin1(kShiftStarts));
    } catch (...) {
        return kOneShift;
    }
    if (!v)
        reportUnreadable(reg_.whyUnreadable(RegPath, QString::fromLatin1(kShiftStarts)));
    if (!v || v->type != dv::RegValue::String || v->text.trimmed().isEmpty())
        return kOneShift;
    return v->text.trimmed();
}

void tInfo::setShiftStarts(const QString &text)
{
    if (!reg_.openOrCreateKey(RegPath))
        throw dv::ERegistryException(QStringLiteral("Failed to set data for '") + QString::fromLatin1(kShiftStarts)
                                     + u'\'');
    // Unlike the read, the text is stored untrimmed and unchecked.
    reg_.write(RegPath, QString::fromLatin1(kShiftStarts), dv::RegValue::ofString(text));
}

} // namespace dv
