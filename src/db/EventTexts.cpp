/*
 * Maps event codes and machine-type numbers to display texts. Error texts come from the per-type
 * table that tableOf picks, read at code + 1; info, control and type texts come from fixed arrays
 * read at the code itself. Every lookup goes through at(), which answers the empty text outside an
 * array or on a null slot.
 */
#include "db/EventTexts.h"

#include "db/CraneType.h"
#include "db/ErrTables.h"

#include <array>

namespace dv {
namespace {

constexpr std::array<const char *, 8> kInfoTbl = {
    "Program Selection", "Master Password",  "User Password", "Lockout Password",
    "Clear Logged Data", "Reeving Selection", "Fly Selection", "Deduction Select."};

constexpr std::array<const char *, 9> kCntrlTbl = {
    "Clear Logged Data - Hydraulic",    "Clear Logged Data - Hydraulic",
    "Clear Logged Data - Lattice",      "Clear Logged Data - TeleForklift",
    "Clear Logged Data - PipeLayer",    "Clear Logged Data - FrontEnd Loader",
    "Clear Logged Data - WindSpeed",    "Clear Logged Data - Excavator",
    "Clear Logged Data - Hydraulic"};

constexpr std::array<const char *, 9> kCrnTypeStr = {
    "Hydraulic PT", "Hydraulic LC", "Lattice",   "TeleForkLift",  "Pipe Layer",
    "FrontEnd Loader", "WindSpeed", "Excavator", "Hydraulic USB"};

constexpr std::array<const char *, 9> kCrnTypeNames = {
    "HydPT", "HydLC", "Latt", "TeleF", "PipeL", "FrntEnd", "WindSpd", "ExcaV", "HydUSB"};

// Types with no table, FrntEnd among them, get null, which ErrTblText turns into the empty text.
const ErrTbl *tableOf(int crnType)
{
    switch (crnType) {
    case HydPT: return &ErrTables_Hydraulic_PT;
    case HydLC: return &ErrTables_Hydraulic_LC;
    case Latt: return &ErrTables_Lattice;
    case TeleF: return &ErrTables_TeleForklift;
    case PipeL: return &ErrTables_PipeLayer;
    case WindSpd: return &ErrTables_WindSpeed;
    case ExcaV: return &ErrTables_Excavator;
    case HydUSB: return &ErrTables_HydUSB;
    default: return nullptr; // FrntEnd and unknown boards
    }
}

// Guards negative, too-large and null entries, so any int is a valid argument; texts decode as
// Latin-1.
template <std::size_t N>
QString at(const std::array<const char *, N> &table, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= N || !table[static_cast<std::size_t>(index)])
        return {};
    return QString::fromLatin1(table[static_cast<std::size_t>(index)]);
}

} // namespace

QString ErrTblText(int crnType, int code)
{
    const ErrTbl *t = tableOf(crnType);
    // Code -1 reads slot 0, the logon text; code 81 reads slot 82, one past the end, and gives the
    // empty text.
    return t ? at(*t, code + 1) : QString();
}

QString InfoTblText(int code) { return at(kInfoTbl, code); }
QString CntrlTblText(int code) { return at(kCntrlTbl, code); }
QString CrnTypeStr(int crnType) { return at(kCrnTypeStr, crnType); }

QString craneTypeName(int ordinal) { return at(kCrnTypeNames, ordinal); }

// An exact, case-sensitive name match comes first, so "HydLC" gives type 1; otherwise a plain
// decimal from 0 to 255 is taken as the type even without a name, so "12" gives 12, while "+3",
// "256" or "Latt2" give nothing.
std::optional<tCraneType> parseCraneType(const QString &text)
{
    for (int i = 0; i < kCraneTypeCount; ++i)
        if (text == QLatin1String(kCrnTypeNames[static_cast<std::size_t>(i)]))
            return static_cast<tCraneType>(i);
    bool ok = false;
    const uint n = text.toUInt(&ok, 10);
    if (!ok || n > 255 || text.startsWith(u'+'))
        return std::nullopt;
    return static_cast<tCraneType>(n);
}

} // namespace dv
