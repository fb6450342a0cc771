/*
 * Reads and writes "Database Server" outside the seven-setting table. The read stores nothing: a
 * store exception, an absent value or a non-string value gives empty text, an absent one also
 * reports its reason once, and a string comes back trimmed. The write trims the text too and
 * throws when the key cannot be opened.
 */
#include "settings/L3Registry.h"

#include "core/Errors.h"
#include "platform/RegistryStore.h"

namespace dv {

namespace {
constexpr const char *kDatabaseServer = "Database Server";
} // namespace

QString tInfo::databaseServer()
{
    std::optional<dv::RegValue> v;
    try {
        v = reg_.read(RegPath, QString::fromLatin1(kDatabaseServer));
    } catch (...) {
        return {};
    }
    if (!v)
        reportUnreadable(reg_.whyUnreadable(RegPath, QString::fromLatin1(kDatabaseServer)));
    if (!v || v->type != dv::RegValue::String)
        return {};
    return v->text.trimmed();
}

void tInfo::setDatabaseServer(const QString &uri)
{
    if (!reg_.openOrCreateKey(RegPath))
        throw dv::ERegistryException(QStringLiteral("Failed to set data for '") + QString::fromLatin1(kDatabaseServer)
                                     + u'\'');
    reg_.write(RegPath, QString::fromLatin1(kDatabaseServer), dv::RegValue::ofString(uri.trimmed()));
}

} // namespace dv
