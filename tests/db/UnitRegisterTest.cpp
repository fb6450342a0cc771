/*
 * Checks UnitRegister, which adds, describes, moves between and deletes units in EquipmentTable
 * through the data module, and reports refusals through the recording prompter. The fixture
 * inserts two units before DataModuleCreate, so the equipment table opens on them. stored() reads
 * the rows back in insertion order, and current() reads the serial number under the table cursor,
 * so tests can check both what was saved and where the cursor stands.
 */
#include "db/L3Data.h"
#include "db/UnitRegister.h"
#include "support/DbFixture.h"

#include <gtest/gtest.h>

namespace dv {
namespace {

// A register holding units "AB1" (Big digger) and "7" (Small digger).
struct Register : dvtest::EngineTest {
    dbtest::Settings s;
    dbtest::TempDb file{engine()};
    TdmDataBase dm{s.info, s.prompter};
    dv::UnitRegister reg{dm, s.prompter};

    void SetUp() override
    {
        EngineTest::SetUp();
        if (stopped())
            return;
        dbtest::sql(file.path, QStringLiteral("INSERT INTO EquipmentTable (SerialNumber, Description) "
                                              "VALUES ('AB1', 'Big digger'), ('7', 'Small digger')"));
        s.useDatabase(file.path);
        dm.DataModuleCreate();
        ASSERT_TRUE(dm.L3EquipmentTbl.active());
    }
    // Rows as serial|description, ordered by the insertion-order expression the helper gives for
    // this file, so a newly added unit comes last.
    QStringList stored() const
    {
        QStringList out;
        for (const QStringList &r : dbtest::sql(file.path, QStringLiteral("SELECT SerialNumber, Description FROM "
                                                                          "EquipmentTable ORDER BY ")
                                                    + dvtest::insertionOrder(file.path, QStringLiteral("EquipmentTable"))))
            out << r.join(u'|');
        return out;
    }
    QString current() const { return dm.L3EquipmentTbl.field(QStringLiteral("SerialNumber")).toString(); }
};

const QStringList kTwoUnits{"AB1|Big digger", "7|Small digger"};

TEST_P(Register, ANewUnitIsCurrentAndUndescribed)
{
    // AB1 already exists, yet ab1 is added as a new unit. The new unit becomes current and has an
    // empty description.
    EXPECT_EQ(reg.addUnit(QStringLiteral("ab1")), dv::UnitRegister::AddResult::Added); // case counts
    EXPECT_TRUE(s.prompter.shown().isEmpty());
    EXPECT_EQ(current(), QStringLiteral("ab1"));
    EXPECT_EQ(reg.description(), QString());
    EXPECT_EQ(stored(), kTwoUnits + QStringList{"ab1|"});
}

TEST_P(Register, ADuplicateIsRefusedAndTheExistingUnitSelected)
{
    // Moving to the last unit first makes the jump back to AB1 after the refusal visible.
    dm.L3EquipmentTbl.last();
    EXPECT_EQ(reg.addUnit(QStringLiteral("AB1")), dv::UnitRegister::AddResult::Duplicate);
    EXPECT_EQ(s.prompter.texts(), QStringList{"Duplicate Unit Serial Number"});
    EXPECT_EQ(s.prompter.shown()[0].kind, dv::MsgKind::Warning);
    EXPECT_EQ(s.prompter.shown()[0].buttons, dv::MsgButtons(dv::mbOK));
    EXPECT_EQ(current(), QStringLiteral("AB1"));
    EXPECT_EQ(stored(), kTwoUnits);
}

TEST_P(Register, EmptyAndOverLongSerialNumbersAreRefusedWithTheirReason)
{
    const struct {
        QString serial;
        const char *says;
    } cases[] = {
        {QString(), "No Unit Serial Number entered"},
        {QStringLiteral("   "), "No Unit Serial Number entered"},
        {QStringLiteral("1234567890123456"), "at most 15 characters (this one has 16)"},
    };
    // Each refusal shows one warning naming its reason and stores nothing; a blank serial and a
    // spaces-only serial both count as empty.
    for (const auto &c : cases) {
        s.prompter.clear();
        EXPECT_EQ(reg.addUnit(c.serial), dv::UnitRegister::AddResult::Refused);
        ASSERT_EQ(s.prompter.shown().size(), 1);
        EXPECT_EQ(s.prompter.shown()[0].kind, dv::MsgKind::Warning);
        EXPECT_TRUE(s.prompter.shown()[0].text.contains(QString::fromLatin1(c.says))) << qPrintable(s.prompter.shown()[0].text);
        EXPECT_EQ(stored(), kTwoUnits);
    }
    // fifteen is the limit, and it is counted in characters
    s.prompter.clear();
    EXPECT_EQ(reg.addUnit(QStringLiteral("123456789012345")), dv::UnitRegister::AddResult::Added);
    // A character outside the Basic Multilingual Plane takes two UTF-16 units, so this serial is
    // 16 units but 15 characters long, and it is accepted.
    EXPECT_EQ(reg.addUnit(QStringLiteral("\U0001F69C12345678901234")), dv::UnitRegister::AddResult::Added);
    EXPECT_TRUE(s.prompter.shown().isEmpty());
}

TEST_P(Register, AnOverLongDescriptionIsRefusedNeverCut)
{
    dm.L3EquipmentTbl.first();
    // Fifty-one characters fail on post with a warning, and the stored description stays unchanged
    // rather than being cut to 50.
    reg.editDescription(QString(51, u'x'));
    EXPECT_FALSE(reg.post());
    ASSERT_EQ(s.prompter.shown().size(), 1);
    EXPECT_EQ(s.prompter.shown()[0].kind, dv::MsgKind::Warning);
    EXPECT_TRUE(s.prompter.shown()[0].text.contains(QStringLiteral("at most 50 characters")));
    EXPECT_EQ(stored(), kTwoUnits);
    // still pending: moving away is refused too, and the cursor stays
    EXPECT_TRUE(reg.editing());
    // Next would save the pending edit first, so with an invalid edit it fails and the cursor
    // stays on AB1.
    EXPECT_FALSE(reg.step(dv::UnitRegister::Step::Next));
    EXPECT_EQ(current(), QStringLiteral("AB1"));
    // corrected to fifty characters it is saved
    reg.editDescription(QString(50, u'y'));
    EXPECT_TRUE(reg.post());
    EXPECT_EQ(stored(), (QStringList{"AB1|" + QString(50, u'y'), "7|Small digger"}));
}

TEST_P(Register, MovingToAnotherUnitSavesTheTypedDescription)
{
    dm.L3EquipmentTbl.first();
    reg.editDescription(QStringLiteral("Big digger, yard 2"));
    EXPECT_EQ(stored(), kTwoUnits); // typing alone stores nothing
    // Stepping posts the pending description before moving; moveTo(0) then returns to the first
    // unit, which shows the saved text.
    EXPECT_TRUE(reg.step(dv::UnitRegister::Step::Next));
    EXPECT_EQ(current(), QStringLiteral("7"));
    EXPECT_EQ(stored(), (QStringList{"AB1|Big digger, yard 2", "7|Small digger"}));
    EXPECT_TRUE(reg.moveTo(0));
    EXPECT_EQ(reg.description(), QStringLiteral("Big digger, yard 2"));
}

TEST_P(Register, QuotesSemicolonsAndSqlAreStoredAndFoundAsTyped)
{
    // The serials hold quotes, a semicolon statement, an always-true condition and pattern
    // characters. Each is added and described, then found again by a second add, which reports
    // Duplicate and selects it.
    const QString nasty[] = {
        QStringLiteral("O'Brien\"s"),
        QStringLiteral("1; DROP TABLE x"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("[a]%_*?"),
    };
    for (const QString &serial : nasty) {
        EXPECT_EQ(reg.addUnit(serial), dv::UnitRegister::AddResult::Added) << qPrintable(serial);
        reg.editDescription(serial + QStringLiteral("; --"));
        EXPECT_TRUE(reg.post());
    }
    for (const QString &serial : nasty) {
        EXPECT_EQ(reg.addUnit(serial), dv::UnitRegister::AddResult::Duplicate) << qPrintable(serial);
        EXPECT_EQ(current(), serial);
        EXPECT_EQ(reg.description(), serial + QStringLiteral("; --"));
    }
    // The two fixture units plus the four added ones.
    EXPECT_EQ(stored().size(), 6);
}

TEST_P(Register, DeleteAsksFirstAndCancelKeepsTheUnit)
{
    dm.L3EquipmentTbl.first();
    // The prompter answers Cancel to the next confirmation, so the first delete is refused. The
    // second answer, OK, deletes AB1 and the cursor lands on 7.
    s.prompter.answerNext(dv::mbCancel);
    EXPECT_FALSE(reg.deleteCurrent());
    ASSERT_EQ(s.prompter.shown().size(), 1);
    const dv::Prompt &p = s.prompter.shown()[0];
    EXPECT_EQ(p.text, QStringLiteral("Delete record?"));
    EXPECT_EQ(p.kind, dv::MsgKind::Confirmation);
    EXPECT_EQ(p.buttons, dv::MsgButtons(dv::mbOK | dv::mbCancel));
    EXPECT_EQ(stored(), kTwoUnits);

    s.prompter.answerNext(dv::mbOK);
    EXPECT_TRUE(reg.deleteCurrent());
    EXPECT_EQ(stored(), QStringList{"7|Small digger"});
    EXPECT_EQ(current(), QStringLiteral("7"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Register, dvtest::bothEngines(), dvtest::engineName);

} // namespace
} // namespace dv
