/*
 * Keeps seven typed settings in a fixed table of name, kind and default, and reads or writes each
 * one straight through the registry store under RegPath at every call. toRegValue converts a value
 * on its way in: text as a string, integer and Boolean as a DWORD, and real as the double's eight
 * little-endian bytes. fromRegValue converts it back and throws when the stored type does not fit
 * the kind. ReturnVariable stores the default for an absent value but not for a present,
 * unreadable one, which reportUnreadable announces once per reason. With RegPath empty, reads and
 * writes only show a plain message.
 */
#include "settings/L3Registry.h"

#include "core/Errors.h"
#include "core/UserFolder.h"
#include "platform/Documents.h"
#include "platform/Prompter.h"
#include "platform/RegistryStore.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace dv {

namespace {

// Row order is the setting index: each tINFOVARIABLE value indexes its row, so ivDATABASEPATH (0)
// is the first. The path's empty default is never returned as such, because ReturnVariableConst
// replaces it.
const tInfoEntry kInfoTable[] = {
    // The default folder is the user's working folder (see defaultDatabaseFolder).
    {"DataBase Path", ikText, QVariant(QString())},
    {"DataBase Name", ikText, QVariant(QStringLiteral("ExLoggerDB.mdb"))},
    {"Supervisor Password", ikText, QVariant(QStringLiteral("rutab"))},
    {"Log Errors", ikBoolean, QVariant(false)},
    {"Suppress Warnings", ikBoolean, QVariant(false)},
    {"Delete On Read", ikBoolean, QVariant(false)},
    {"Backup On Read", ikBoolean, QVariant(true)},
};
// Derived from the table, so a new row widens validIndex with no other change.
constexpr int kInfoCount = int(sizeof kInfoTable / sizeof kInfoTable[0]);

bool validIndex(int Indx) { return Indx >= 0 && Indx < kInfoCount; }

// Out-of-range indexes throw here, whereas ReturnVariableName and ReturnVariableConst answer them
// with an empty value.
const tInfoEntry &checkedEntry(int Indx)
{
    if (!validIndex(Indx))
        throw dv::EGeneralError(QStringLiteral("Invalid setting index %1").arg(Indx));
    return kInfoTable[Indx];
}

[[noreturn]] void invalidType(const QString &name)
{
    throw dv::ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

bool isTextVariant(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray
        || v.typeId() == QMetaType::QChar;
}

// An empty value is false. Text accepts True or False in any case, then any finite number, with
// non-zero meaning true: " 2 " gives true, "0" gives false, and "yes" throws EConvertError.
bool toBoolean(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isTextVariant(v)) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d != 0.0;
        throw dv::EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(v.toString()));
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw dv::EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(v.toString()));
    return d != 0.0;
}

qint32 toInteger(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0; // a Boolean's ordinal as Delphi's variants give it
    bool ok = false;
    if (isTextVariant(v)) {
        // Text must be whole-number text, so "3.5" throws, whereas a double 3.5 below rounds half
        // away from zero to 4.
        const qint32 i = v.toString().trimmed().toInt(&ok);
        if (!ok)
            throw dv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
        return i;
    }
    const double d = v.toDouble(&ok);
    // The range is checked before the cast so an out-of-range double throws instead of wrapping:
    // 2147483648.0 throws.
    if (!ok || !std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0)
        throw dv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    return qint32(std::llround(d));
}

double toReal(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0.0;
    // A true Boolean gives -1.0, matching toInteger.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    bool ok = false;
    const double d = isTextVariant(v) ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
    if (!ok)
        throw dv::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}

// The double's bit pattern is stored least significant byte first, so the stored form does not
// depend on the host's byte order.
QByteArray realBytes(double d)
{
    quint64 bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    QByteArray out(8, '\0');
    qToLittleEndian(bits, out.data());
    return out;
}

// Reads eight bytes; fromRegValue checks the size before calling.
double realFromBytes(const QByteArray &b)
{
    const quint64 bits = qFromLittleEndian<quint64>(b.constData());
    double d = 0;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

dv::RegValue toRegValue(tInfoKind kind, const QVariant &v)
{
    switch (kind) {
    case ikText:
        return dv::RegValue::ofString(tInfo::TextOf(v));
    case ikInteger:
        // A negative integer keeps its bits in the DWORD: -1 is stored as 0xFFFFFFFF, and
        // fromRegValue reads it back as -1 through the qint32 cast.
        return dv::RegValue::ofDWord(quint32(toInteger(v)));
    case ikReal:
        return dv::RegValue::ofBinary(realBytes(toReal(v)));
    case ikBoolean:
        // Booleans are stored as 1 or 0, not as the -1 that toInteger gives.
        return dv::RegValue::ofDWord(toBoolean(v) ? 1u : 0u);
    }
    // Reached only for a kind outside the enum; such a value is stored as text.
    return dv::RegValue::ofString(tInfo::TextOf(v));
}

// The value as the setting's kind reads it; throws when the stored type does
// not fit the kind.
QVariant fromRegValue(const tInfoEntry &e, const dv::RegValue &r)
{
    const QString name = QString::fromLatin1(e.Name);
    switch (e.Kind) {
    case ikText:
        if (r.type != dv::RegValue::String)
            invalidType(name);
        // An empty stored string reads as the empty value, not as an empty QString.
        if (r.text.isEmpty())
            return QVariant();
        return QVariant(r.text);
    case ikInteger:
        if (r.type != dv::RegValue::DWord)
            invalidType(name);
        return QVariant(int(qint32(r.dword)));
    case ikReal:
        if (r.type != dv::RegValue::Binary || r.bytes.size() != 8)
            invalidType(name);
        return QVariant(realFromBytes(r.bytes));
    case ikBoolean:
        if (r.type != dv::RegValue::DWord)
            invalidType(name);
        return QVariant(r.dword != 0);
    }
    // A kind outside the enum throws rather than returning an unconverted value.
    invalidType(name);
}

const QString kNoRegPath = QStringLiteral("Set Info.RegPath");

} // namespace

tInfo::tInfo(dv::RegistryStore &reg, dv::Prompter &prompter) : reg_(reg), prompter_(prompter) {}

const tInfoEntry &tInfo::entry(int Indx) { return checkedEntry(Indx); }

QString tInfo::ReturnVariableName(int Indx) const
{
    if (!validIndex(Indx))
        return QString();
    return QString::fromLatin1(kInfoTable[Indx].Name);
}

QVariant tInfo::ReturnVariableConst(int Indx) const
{
    if (!validIndex(Indx))
        return QVariant();
    const tInfoEntry &e = kInfoTable[Indx];
    // The path default is computed at each call from the documents location.
    if (Indx == ivDATABASEPATH)
        return QVariant(defaultDatabaseFolder());
    // Converts the table default to the kind, so the result has the same type fromRegValue returns
    // for that kind.
    switch (e.Kind) {
    case ikText:
        return QVariant(e.Default.toString());
    case ikInteger:
        return QVariant(e.Default.toInt());
    case ikReal:
        return QVariant(e.Default.toDouble());
    case ikBoolean:
        return QVariant(e.Default.toBool());
    }
    return QVariant(0);
}

QVariant tInfo::ReturnVariable(int Indx)
{
    const tInfoEntry &e = checkedEntry(Indx);
    // With no key path the store is not touched at all; the caller gets the empty value after the
    // message.
    if (RegPath.isEmpty()) {
        prompter_.show(dv::MsgKind::Plain, kNoRegPath);
        return QVariant();
    }
    const QString name = QString::fromLatin1(e.Name);
    // A key that cannot be opened and has no stated reason yields the empty value, and no default
    // is written.
    if (!reg_.openOrCreateKey(RegPath)) {
        // Said as what it is, not left to show later as a missing database.
        if (const QString why = reg_.whyUnreadable(RegPath, name); !why.isEmpty())
            throw dv::ERegistryException(QStringLiteral("Failed to get data for '") + name + QStringLiteral("': ")
                                         + why);
        return QVariant();
    }
    if (const std::optional<dv::RegValue> stored = reg_.read(RegPath, name))
        return fromRegValue(e, *stored);
    const QVariant def = ReturnVariableConst(Indx);
    // A value that is there but cannot be read is not a missing one: writing
    // the default would destroy what the operator may still mend by hand.
    if (const QString why = reg_.whyUnreadable(RegPath, name); !why.isEmpty()) {
        reportUnreadable(why);
        return def;
    }
    // Only a value that is absent and has no unreadable reason gets its default written, so the
    // next read finds it stored.
    reg_.write(RegPath, name, toRegValue(e.Kind, def));
    return def;
}

void tInfo::SetVariable(int Indx, const QVariant &V)
{
    const tInfoEntry &e = checkedEntry(Indx);
    if (RegPath.isEmpty()) {
        prompter_.show(dv::MsgKind::Plain, kNoRegPath);
        return;
    }
    // Convert first: a value that does not convert stores nothing.
    const dv::RegValue value = toRegValue(e.Kind, V);
    const QString name = QString::fromLatin1(e.Name);
    if (!reg_.openOrCreateKey(RegPath)) {
        if (const QString why = reg_.whyUnreadable(RegPath, name); !why.isEmpty())
            throw dv::ERegistryException(QStringLiteral("Failed to set data for '") + name + QStringLiteral("': ") + why);
        return;
    }
    reg_.write(RegPath, name, value);
}

void tInfo::reportUnreadable(const QString &why)
{
    // reported_ lives as long as this object, so each distinct reason is shown once and repeated
    // reads of the same broken value stay silent.
    if (why.isEmpty() || reported_.contains(why))
        return;
    reported_.insert(why);
    QString text = why;
    // The empty check above guarantees there is a first character to capitalise.
    text[0] = text[0].toUpper();
    prompter_.show(dv::MsgKind::Warning, text
                       + QStringLiteral(". The program goes on with the default value and leaves the file as it is; "
                                        "mend or remove it by hand."));
}

QString tInfo::defaultDatabaseFolder()
{
    // Where the set-up makes the database: the user's working folder, not a
    // program folder the user cannot write to.
    return userFolderIn(documentsLocation());
}

QString tInfo::TextOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits, in fixed or exponent form, whichever is shorter: 0.1 gives
        // "0.1" and 1e20 gives "1e+20".
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

} // namespace dv
