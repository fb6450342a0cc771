/*
 * Carries out the unit register's edits on the data module's L3EquipmentTbl and asks the user
 * through the Prompter for warnings and for the delete confirmation. Every method that leaves the
 * current unit or adds a new one first calls post(). post() saves a pending description only when
 * it fits kDescriptionLength, and a refused save stops the add, move or step, so the pending text
 * survives. Lengths are counted in code points by length(). The table is opened by addUnit() when
 * it is not active, while the other methods do nothing and answer false or empty on a closed
 * table.
 */
#include "db/UnitRegister.h"

#include "db/L3Data.h"
#include "platform/Prompter.h"

namespace dv {

namespace {
const QString kSerialNumber = QStringLiteral("SerialNumber");
const QString kDescription = QStringLiteral("Description");
} // namespace

UnitRegister::UnitRegister(TdmDataBase &db, Prompter &prompter) : db_(db), prompter_(prompter) {}

// toUcs4 turns each surrogate pair into one 32-bit value: "A" followed by an emoji has QString
// size 3 but length 2.
int UnitRegister::length(const QString &text) { return int(text.toUcs4().size()); }

// Only OK is offered, so the answer is not looked at.
void UnitRegister::warn(const QString &text) { prompter_.ask(MsgKind::Warning, text, mbOK, mbOK); }

UnitRegister::AddResult UnitRegister::addUnit(const QString &serialNumber)
{
    // A serial of spaces only counts as empty. One with surrounding spaces passes and is stored
    // untrimmed.
    if (serialNumber.trimmed().isEmpty()) {
        warn(QStringLiteral("No Unit Serial Number entered; no unit was added."));
        return AddResult::Refused;
    }
    // Measured on the untrimmed text: 15 characters plus a trailing space gives 16 and is refused.
    if (length(serialNumber) > kSerialNumberLength) {
        warn(QStringLiteral("The Unit Serial Number is too long: at most %1 characters (this one has %2); "
                            "no unit was added.")
                 .arg(kSerialNumberLength)
                 .arg(length(serialNumber)));
        return AddResult::Refused;
    }
    Dataset &units = db_.L3EquipmentTbl;
    if (!units.active())
        units.open();
    // An over-long pending description on the current unit blocks the add; post() has already
    // warned.
    if (!post())
        return AddResult::Refused;
    // Runs after post(), so the search sees saved rows only.
    if (units.locate(kSerialNumber, serialNumber)) {
        warn(QStringLiteral("Duplicate Unit Serial Number"));
        return AddResult::Duplicate;
    }
    units.append();
    try {
        units.setField(kSerialNumber, serialNumber);
        units.post();
    } catch (...) {
        units.cancel();
        throw;
    }
    return AddResult::Added;
}

bool UnitRegister::editing() const
{
    const Dataset &units = db_.L3EquipmentTbl;
    // Insert counts too, so a freshly appended row is treated as a pending change.
    return units.state() == Dataset::State::Edit || units.state() == Dataset::State::Insert;
}

QString UnitRegister::description() const
{
    const Dataset &units = db_.L3EquipmentTbl;
    // While editing, the field is read even when recNo is negative. Otherwise a negative recNo
    // means no current unit and gives empty text.
    if (!units.active() || (!editing() && units.recNo() < 0))
        return {};
    return units.field(kDescription).toString();
}

void UnitRegister::editDescription(const QString &text)
{
    Dataset &units = db_.L3EquipmentTbl;
    // Unlike description(), this needs recNo at zero or above even in insert state.
    if (!units.active() || units.recNo() < 0)
        return; // no unit to describe
    // In edit or insert state, only the field is set.
    if (!editing())
        units.edit();
    units.setField(kDescription, text);
}

bool UnitRegister::post()
{
    // Nothing pending counts as success, so callers may call this before any move.
    if (!editing())
        return true;
    Dataset &units = db_.L3EquipmentTbl;
    const QString text = units.field(kDescription).toString();
    // A 51-character description is refused, and the dataset stays in edit state holding it, so
    // description() still shows it.
    if (length(text) > kDescriptionLength) {
        warn(QStringLiteral("The Unit Description is too long: at most %1 characters (this one has %2); "
                            "it was not saved.")
                 .arg(kDescriptionLength)
                 .arg(length(text)));
        return false;
    }
    units.post();
    return true;
}

bool UnitRegister::moveTo(int row)
{
    Dataset &units = db_.L3EquipmentTbl;
    if (!units.active())
        return false;
    // The same row with nothing pending needs neither a save nor a move. The same row with a
    // pending change still goes through post().
    if (row == units.recNo() && !editing())
        return true;
    if (!post())
        return false;
    units.moveTo(row);
    return true;
}

bool UnitRegister::step(Step s)
{
    Dataset &units = db_.L3EquipmentTbl;
    if (!units.active())
        return false;
    if (!post())
        return false;
    switch (s) {
    case Step::First: units.first(); break;
    case Step::Prior: units.prior(); break;
    case Step::Next: units.next(); break;
    case Step::Last: units.last(); break;
    }
    return true;
}

bool UnitRegister::deleteCurrent()
{
    Dataset &units = db_.L3EquipmentTbl;
    // An empty or closed table, or no current record, deletes nothing and asks nothing.
    if (!units.active() || units.isEmpty() || units.recNo() < 0)
        return false;
    // Any answer other than OK leaves the unit in place.
    if (prompter_.ask(MsgKind::Confirmation, QStringLiteral("Delete record?"), mbOK | mbCancel, mbOK) != mbOK)
        return false;
    units.remove();
    return true;
}

} // namespace dv
