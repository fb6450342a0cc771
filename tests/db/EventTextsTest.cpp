/*
 * Checks the text tables behind event display. It covers error texts looked up by crane type and
 * code, info and control texts, crane type display names and their parsing, the decoding of a USB
 * record's event word and date-time words, and the tonnes text. Error lookups run as a list of
 * type, code and expected text; the other checks are plain tests over the same functions.
 */
#include "db/CraneType.h"
#include "db/ErrTables.h"
#include "db/EventTexts.h"
#include "db/UsbEventRow.h"

#include <gtest/gtest.h>

namespace {

using namespace dv;

struct Lookup {
    int crnType;
    int code;
    const char *text;
};

// With PrintTo, the test output names a failing case by its type and code instead of dumping raw
// bytes.
void PrintTo(const Lookup &l, std::ostream *os) { *os << "type " << l.crnType << " code " << l.code; }

class ErrorTexts : public ::testing::TestWithParam<Lookup> {};

TEST_P(ErrorTexts, slotIsCodePlusOne)
{
    // As the test name says, code -1 reads the first slot of a table, so the slot index is the
    // code plus one.
    EXPECT_EQ(ErrTblText(GetParam().crnType, GetParam().code).toStdString(), GetParam().text);
}

// Each Lookup runs as its own test instance. Types 9, 130 and -1, like FrntEnd, give the empty
// text for any code.
INSTANTIATE_TEST_SUITE_P(
    Tables, ErrorTexts,
    ::testing::Values(
        // Code -1 is the logon in every table; code 0 differs per family.
        Lookup{HydPT, -1, "- OPERATOR LOGON -"}, Lookup{Latt, -1, "- OPERATOR LOGON -"},
        Lookup{PipeL, -1, "- OPERATOR LOGON -"}, Lookup{HydUSB, -1, "- OPERATOR LOGON -"},
        Lookup{HydPT, 0, "Mssg None"}, Lookup{HydLC, 0, "Slew Error"}, Lookup{TeleF, 0, "Outrigger Error"},
        Lookup{PipeL, 0, "Slew Error"}, Lookup{Latt, 0, "Slew Error"},
        Lookup{HydPT, 1, "Slew Error"}, Lookup{HydLC, 1, "Anti-2-Block M"}, Lookup{Latt, 1, "Anti-2-Block"},
        Lookup{Latt, 25, "Dummy Error"}, Lookup{HydLC, 25, "Aux Angle Not Connected"},
        Lookup{HydLC, 31, "Calibrate Mode Exited"}, Lookup{Latt, 30, "Calibrate Mode Entered"},
        // Empty slots give the empty text.
        Lookup{HydLC, 26, ""}, Lookup{Latt, 29, ""}, Lookup{HydLC, 80, ""}, Lookup{PipeL, 70, ""},
        Lookup{PipeL, 61, ""}, Lookup{TeleF, 66, ""},
        // Last filled slots and the spellings that differ between tables.
        Lookup{TeleF, 65, "Man Basket Lockout"}, Lookup{PipeL, 60, "Output 6 Error"},
        Lookup{HydPT, 80, "Rigging Mode"}, Lookup{HydPT, 33, "Relay Board  Not Connected"},
        Lookup{TeleF, 30, "Relay Board  Not Connected"}, Lookup{PipeL, 32, "Relay Board Not Connected"},
        Lookup{HydPT, 54, "Key Switch Override"}, Lookup{HydPT, 55, "Key Switch Override"},
        Lookup{TeleF, 51, "Key Switch Override"}, Lookup{TeleF, 52, "Key Switch Override"},
        Lookup{PipeL, 53, "Key Switch Override"}, Lookup{PipeL, 54, "Key Switch Override"},
        // Outside the defined ranges, and FrontEnd loaders with no table: empty.
        Lookup{HydPT, -2, ""}, Lookup{HydPT, 81, ""}, Lookup{HydPT, 255, ""}, Lookup{FrntEnd, 1, ""},
        Lookup{9, 1, ""}, Lookup{130, 1, ""}, Lookup{-1, 1, ""}));

TEST(ErrorTables, fourTablesAreIdenticalAndEveryTableIsComplete)
{
    // Codes -1 through 80 are checked in every table. HydPT must fill all 82 of them, TeleF stops
    // after 65 and PipeL after 60. HydLC leaves 26 to 29 and everything from 32 empty.
    for (int code = -1; code <= 80; ++code) {
        const QString lc = ErrTblText(HydLC, code);
        // WindSpd, ExcaV and HydUSB must match HydLC code for code, including its empty slots.
        EXPECT_EQ(ErrTblText(WindSpd, code), lc) << code;
        EXPECT_EQ(ErrTblText(ExcaV, code), lc) << code;
        EXPECT_EQ(ErrTblText(HydUSB, code), lc) << code;
        EXPECT_FALSE(ErrTblText(HydPT, code).isEmpty()) << "HydPT has every slot filled: " << code;
        EXPECT_EQ(ErrTblText(TeleF, code).isEmpty(), code > 65) << code;
        EXPECT_EQ(ErrTblText(PipeL, code).isEmpty(), code > 60) << code;
        EXPECT_EQ(ErrTblText(HydLC, code).isEmpty(), (code >= 26 && code <= 29) || code >= 32) << code;
    }
    // Empty slots hold an empty text rather than a null pointer, and each table is walked over its
    // whole array.
    for (const ErrTbl *t : {&ErrTables_Hydraulic_PT, &ErrTables_Hydraulic_LC, &ErrTables_Lattice,
                            &ErrTables_TeleForklift, &ErrTables_PipeLayer, &ErrTables_WindSpeed,
                            &ErrTables_Excavator, &ErrTables_HydUSB})
        for (const char *s : *t)
            EXPECT_NE(s, nullptr) << "every slot holds a text, empty or not";
}

TEST(InfoAndControlTexts, indexedByTheCodeItself)
{
    const char *info[] = {"Program Selection", "Master Password",   "User Password", "Lockout Password",
                          "Clear Logged Data", "Reeving Selection", "Fly Selection", "Deduction Select."};
    // Info texts are indexed by the code itself, 0 to 7; 8 and above give the empty text.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(InfoTblText(i).toStdString(), info[i]);
    EXPECT_EQ(CntrlTblText(0), QStringLiteral("Clear Logged Data - Hydraulic"));
    // Control codes 1 and 8 share the hydraulic text of code 0, while 9 is the first code outside
    // the table.
    EXPECT_EQ(CntrlTblText(1), CntrlTblText(0));
    EXPECT_EQ(CntrlTblText(8), CntrlTblText(0));
    EXPECT_EQ(CntrlTblText(3), QStringLiteral("Clear Logged Data - TeleForklift"));
    EXPECT_EQ(CntrlTblText(5), QStringLiteral("Clear Logged Data - FrontEnd Loader"));
    EXPECT_EQ(CntrlTblText(7), QStringLiteral("Clear Logged Data - Excavator"));
    for (int outside : {-1, 8, 255})
        EXPECT_TRUE(InfoTblText(outside).isEmpty()) << outside;
    for (int outside : {-1, 9, 255})
        EXPECT_TRUE(CntrlTblText(outside).isEmpty()) << outside;
}

TEST(DisplayNames, oneForEachMachineTypeAndNoneOutside)
{
    const char *names[] = {"Hydraulic PT", "Hydraulic LC", "Lattice",   "TeleForkLift", "Pipe Layer",
                           "FrontEnd Loader", "WindSpeed",  "Excavator", "Hydraulic USB"};
    // The names array holds nine entries, read for each type below kCraneTypeCount; types 9, 127
    // and -1 give the empty text.
    for (int i = 0; i < kCraneTypeCount; ++i)
        EXPECT_EQ(CrnTypeStr(i).toStdString(), names[i]);
    EXPECT_TRUE(CrnTypeStr(9).isEmpty());
    EXPECT_TRUE(CrnTypeStr(127).isEmpty());
    EXPECT_TRUE(CrnTypeStr(-1).isEmpty());
}

TEST(CraneTypeNames, parseByDesignNameOrOrdinal)
{
    EXPECT_EQ(parseCraneType(QStringLiteral("HydLC")), HydLC);
    EXPECT_EQ(parseCraneType(QStringLiteral("HydUSB")), HydUSB);
    // A numeric text parses as an ordinal even where no type is named for it, as 200 shows. 256
    // and -1 are refused, and names are case sensitive.
    EXPECT_EQ(parseCraneType(QStringLiteral("7")), ExcaV);
    EXPECT_EQ(int(*parseCraneType(QStringLiteral("200"))), 200);
    EXPECT_FALSE(parseCraneType(QStringLiteral("hydlc")));
    EXPECT_FALSE(parseCraneType(QStringLiteral("256")));
    EXPECT_FALSE(parseCraneType(QStringLiteral("-1")));
    EXPECT_EQ(craneTypeName(TeleF), QStringLiteral("TeleF"));
    EXPECT_TRUE(craneTypeName(9).isEmpty());
}

struct DebugWord {
    int word;
    int event;
    int type;
    const char *text;
    bool on;
};

void PrintTo(const DebugWord &d, std::ostream *os) { *os << "word " << d.word; }

class DebugSheetDecode : public ::testing::TestWithParam<DebugWord> {};

TEST_P(DebugSheetDecode, readsTheExcavatorTableOneSlotLow)
{
    USBRecord rec;
    rec.Words[0] = static_cast<std::uint16_t>(GetParam().word);
    bool on = false;
    // Only Words[0] is set; GetLogEvent decodes the event code and class from it and fills on from
    // the same word.
    const UsbLogEvent e = GetLogEvent(rec, on);
    EXPECT_EQ(e.Code, GetParam().event);
    EXPECT_EQ(e.Class, GetParam().type);
    // debugSheetEventText reads the excavator table one slot low. Event 1 gives the code -1 text,
    // event 2 the code 0 text "Slew Error", and event 3 the code 1 text. Codes 81 and 100 give
    // "Undefined!" and code 0 gives the empty text.
    EXPECT_EQ(debugSheetEventText(e.Code).toStdString(), GetParam().text);
    EXPECT_EQ(on, GetParam().on);
}

INSTANTIATE_TEST_SUITE_P(Typed, DebugSheetDecode,
                         ::testing::Values(DebugWord{34817, 1, 1, "- OPERATOR LOGON -", true},
                                           DebugWord{2050, 2, 1, "Slew Error", false},
                                           DebugWord{2051, 3, 1, "Anti-2-Block M", false},
                                           DebugWord{81, 81, 0, "Undefined!", false},
                                           DebugWord{0, 0, 0, "", false},
                                           DebugWord{0x0964, 100, 1, "Undefined!", false}));

TEST(UsbDateTime, fieldsAreClampedAndImpossibleDatesAreFlagged)
{
    USBRecord rec;
    rec.Words[5] = 0x02FF; // minute 63, hour 11
    rec.Words[6] = 100 << 9; // year field 100, month 0, day 0
    const UsbStamp s = GetUSBDateTime(rec);
    // Minute 63 is clamped to 59, and month 0 and day 0 become 1. Year field 100 gives 2011, so
    // the clamped stamp is a real date.
    EXPECT_EQ(s.dateTime(), QDateTime(QDate(2011, 1, 1), QTime(11, 59)));

    rec.Words[5] = 31 << 6; // hour 31
    rec.Words[6] = (24 << 9) | (13 << 5) | 9; // month 13
    // Hour 31 clamps to 23, month 13 becomes 1 and year field 24 reads as 2024.
    EXPECT_EQ(GetUSBDateTime(rec).dateTime(), QDateTime(QDate(2024, 1, 9), QTime(23, 0)));

    // Words[5] still holds hour 31 from the case above, which is why the text shows 23:00:00.
    rec.Words[6] = (15 << 9) | (2 << 5) | 31;
    // 31 February survives clamping, so the stamp is flagged invalid and its QDateTime is invalid,
    // yet text() still prints the fields as read.
    EXPECT_FALSE(GetUSBDateTime(rec).valid());
    EXPECT_FALSE(GetUSBDateTime(rec).dateTime().isValid());
    EXPECT_EQ(GetUSBDateTime(rec).text(), QStringLiteral("2015/02/31 23:00:00"));
}

TEST(Tonnes, tenthsWithTheGivenSeparator)
{
    // The value is in tenths of a tonne. -7 keeps its sign as -0.7t, and -32768, the smallest
    // 16-bit value, prints as -3276.8t.
    EXPECT_EQ(tonnesText(125, u'.'), QStringLiteral("12.5t"));
    EXPECT_EQ(tonnesText(-7, u'.'), QStringLiteral("-0.7t"));
    EXPECT_EQ(tonnesText(0, u','), QStringLiteral("0,0t"));
    EXPECT_EQ(tonnesText(-32768, u'.'), QStringLiteral("-3276.8t"));
}

} // namespace
