/*
 * Reads "USB Link Enabled" without storing anything, giving false for an absent, binary or
 * unreadable value.
 */
#include "settings/L3Registry.h"

#include "platform/RegistryStore.h"

namespace dv {

namespace {
constexpr const char *kUsbLinkEnabled = "USB Link Enabled";
}

bool tInfo::usbLinkEnabled()
{
    std::optional<dv::RegValue> v;
    try {
        v = reg_.read(RegPath, QString::fromLatin1(kUsbLinkEnabled));
    } catch (...) {
        return false; // an unreadable store keeps the link hidden, as in the standard build
    }
    if (!v)
        return false;
    switch (v->type) {
    case dv::RegValue::DWord:
        return v->dword != 0;
    // A string is true for "True" in any case or for a non-zero whole number; "False", "yes" or
    // "1.0" give false.
    case dv::RegValue::String: {
        const QString s = v->text.trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const int n = s.toInt(&ok);
        return ok && n != 0;
    }
    case dv::RegValue::Binary:
        return false;
    }
    return false;
}

} // namespace dv
