#pragma once

#include <QString>

namespace dv {

class Prompter;
class TdmDataBase;

// The unit register's work on the data module's L3EquipmentTbl: adding a unit
// by serial number (refusing a duplicate, an empty or an over-long one),
// describing the current unit, saving, moving and deleting. Every refusal is a
// box through the Prompter and writes nothing. Serial numbers compare with
// exact case. GUI thread only.
class UnitRegister {
public:
    static constexpr int kSerialNumberLength = 15;
    static constexpr int kDescriptionLength = 50;

    enum class AddResult { Added, Duplicate, Refused };

    UnitRegister(TdmDataBase &db, Prompter &prompter);

    // A new unit with the serial number as entered. A duplicate leaves the
    // cursor on the unit that has it; a new unit is current and undescribed.
    AddResult addUnit(const QString &serialNumber);

    // The description typed for the current unit: the unit goes into edit
    // state; nothing is stored until post() or a move.
    void editDescription(const QString &text);
    // Saves the pending change of the current unit, if any. An over-long
    // description is refused with a warning and stays pending; answers false then.
    bool post();
    bool editing() const;
    // The current unit's description (the pending one while editing).
    QString description() const;

    // Moves to another unit, saving the pending change first; a refused save
    // keeps the cursor where it is and answers false.
    bool moveTo(int row);
    enum class Step { First, Prior, Next, Last };
    bool step(Step step);

    // Asks "Delete record?" (OK, Cancel) and deletes the current unit on OK;
    // answers true when a unit was deleted. Downloads and events stay.
    bool deleteCurrent();

    // Characters as the database counts them (a pair of UTF-16 halves is one).
    static int length(const QString &text);

private:
    void warn(const QString &text);

    TdmDataBase &db_;
    Prompter &prompter_;
};

} // namespace dv
