/*
 * Tests ReadLogData, which parses the record bytes held in ImportState::Ms1 and stores them as one
 * download row plus one event row per record. Table cases check three things together: the boxes
 * shown in order, the LoadIDs committed, and the result. The result is true for clean, false for a
 * problem, or the message of an error that ends the read. Other tests hook ImportObserver and
 * custom Prompters to inspect the database mid-read, change a setting from inside a box, or run a
 * second import while a box is open. Each case builds its own fixture::Db on the engine chosen by
 * the test parameter.
 */
#include "support/FixtureDb.h"
#include "support/FixtureLog.h"

#include "core/Errors.h"
#include "import/ReadLogData.h"
#include "import/ReadLogFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace dv {

using fixture::Rec;

namespace {

// Two bytes placed after nine zero bytes, so the terminator of the damaged record first appears
// nine bytes past its usual place.
const QByteArray kTerm("\xAA\x55", 2);

struct Case {
    const char *name;
    QByteArray bytes;
    bool suppress;
    QStringList boxes;  // in order
    QStringList stored; // LoadIDs committed
    const char *outcome; // "clean", "problem", or the message of the error that ends the read
};

// Maps the run to "clean" or "problem", and an EConvertError to its message. This lets a case
// state any ending in one string. Any other exception escapes and fails the test.
QString outcomeOf(fixture::Db &f)
{
    try {
        return ReadLogData(f.db, f.info, f.prompter, f.state).run(QStringLiteral("0457")) ? QStringLiteral("clean")
                                                                     : QStringLiteral("problem");
    } catch (const dv::EConvertError &e) {
        return e.message();
    }
}

class ImportReadLogData : public dvtest::EngineTest {};

TEST_P(ImportReadLogData, boxesRowsAndResultFollowTheFile)
{
    const QByteArray good1 = Rec{}.load(1, 100).bytes();
    const QByteArray good2 = Rec{}.load(2, 200).bytes();
    const QByteArray good3 = Rec{}.load(3, 300).bytes();
    QByteArray stray = good1;
    // Inserting one zero byte at offset 13 shifts the rest of record 0. Its termination is found
    // out of place and the record is discarded. The reader then picks up good2, so only "2" is
    // stored.
    stray.insert(13, '\x00');
    const QByteArray terminatorAtP9 = Rec{}.term(0).bytes() + QByteArray(9, '\0') + kTerm;

    // The summary count includes damaged records. For example, "terminator first found at P+9"
    // stores 1 and 3 but reports 3. A date or time error throws before any summary is shown, yet
    // the rows before it stay committed.
    const Case cases[] = {
        {"empty file", {}, false, {"P:0 Records were read into Database"}, {}, "clean"},
        {"three good records", good1 + good2 + good3, false, {"P:3 Records were read into Database"},
         {"1", "2", "3"}, "clean"},
        {"one stray byte in the first record", stray + good2, false,
         {"E:Found Termination in Record 0 But record discarded", "P:2 Records were read into Database"},
         {"2"}, "problem"},
        {"terminator first found at P+9", good1 + terminatorAtP9 + good3, false,
         {"E:Found Termination in Record 1 But record discarded", "E:Error Reading Data in Record 1",
          "P:3 Records were read into Database"},
         {"1", "3"}, "problem"},
        {"damaged terminator, warnings suppressed",
         Rec{}.term(0).bytes() + QByteArray(12, '\0') + Rec{}.term(1).bytes() + QByteArray(12, '\0'), true,
         {"P:2 Records were read into Database"}, {}, "problem"},
        {"cut-short tail", good1 + good2.left(9), false,
         {"E:Error Reading Data in Record 1", "P:2 Records were read into Database"}, {"1"}, "problem"},
        {"Hours 24 ends the read; the rows before it stay", good1 + Rec{}.load(2, 0).at(24, 0, 0).bytes() + good3,
         false, {}, {"1"}, "Invalid argument to time encode"},
        {"30 February in the first record", Rec{}.on(fixture::date(30, 2, 24)).bytes() + good2, false, {}, {},
         "Invalid argument to date encode"},
    };
    for (const Case &c : cases) {
        // A fresh fixture per case, so download rows and events never build up across cases.
        fixture::Db f(engine());
        f.set(ivSUPPRESSWARNINGS, c.suppress);
        // The bytes go straight into Ms1; ReadLogData reads no file.
        f.state.Ms1 = c.bytes;
        EXPECT_EQ(outcomeOf(f), QString::fromLatin1(c.outcome)) << c.name;
        EXPECT_EQ(f.boxes(), c.boxes) << c.name;
        EXPECT_EQ(f.eventLoadIds(), c.stored) << c.name;
    }
}

TEST_P(ImportReadLogData, writesTheRecordFieldsUnderItsOwnDownload)
{
    fixture::Db f(engine());
    // Creates download 1 beforehand, so the row for this file must be download 2.
    f.db.DownloadTableUpdateFileSerialNum(QStringLiteral("0001"));
    Rec r;
    // The machine field 0x0041 is expected back in ErrorCode as "A".
    r.machine = 0x0041;
    r.at(13, 45, 7).on(fixture::date(29, 2, 24)).load(7, 1234);
    f.state.Ms1 = r.bytes() + Rec{}.load(8, 5).bytes();
    // The record counter starts at 65535. Two records take it through 0 to 1, as asserted below.
    f.state.DwnldRecrd = 65535;

    EXPECT_TRUE(ReadLogData(f.db, f.info, f.prompter, f.state).run(QStringLiteral("0457")));
    // The download table stands on the file's own row.
    const int downLoad = f.db.L3DownLoadTbl.field(QStringLiteral("DownLoad")).toInt();
    EXPECT_EQ(downLoad, 2);
    EXPECT_EQ(f.db.L3DownLoadTbl.field(QStringLiteral("CraneID")).toString(), QStringLiteral("0457"));

    const auto rows = f.committed(QStringLiteral(
        "SELECT DownLoad, DateTime, ErrorCode, ErrorStr, PeakSpeed, EngUnits, SetLimit FROM EventTable ORDER BY ")
        + dvtest::insertionOrder(f.path, QStringLiteral("EventTable")));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toInt(), downLoad);
    EXPECT_EQ(rows[1][0].toInt(), downLoad);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("2024-02-29T13:45:07.000"));
    EXPECT_EQ(rows[0][2].toString(), QStringLiteral("A"));
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("7"));
    // Load 1234 comes back as 12.34 computed in single precision and then widened. It is compared
    // with double(12.34f), not 12.34.
    EXPECT_EQ(rows[0][4].toDouble(), double(12.34f)); // single precision, then widened
    EXPECT_TRUE(rows[0][5].isNull());
    EXPECT_TRUE(rows[0][6].isNull());
    // The stamp is the last record's date-time, which is Rec's default moment, since only the
    // first record was given its own.
    EXPECT_EQ(f.db.DateTime_Stamp, QDateTime(QDate(2024, 3, 14), QTime(10, 15, 30))); // the last record's
    EXPECT_EQ(f.state.DwnldRecrd, 1); // 65535 + 2 wraps through 0
    EXPECT_TRUE(f.state.LogToDataBase);
    EXPECT_EQ(f.state.ExcavatorData.ExcavRecs.LoadID, 8);
}

// With no connection, each of the two good records raises a warning, and ivSUPPRESSWARNINGS does
// not silence it. The damaged third record still counts in "P:3". The counter ends at 2 and
// LogToDataBase at false.
TEST_P(ImportReadLogData, disconnectedDatabaseWarnsForEveryGoodRecord)
{
    fixture::Db f(engine(), /*connect=*/false);
    f.set(ivSUPPRESSWARNINGS, true); // that box does not depend on it
    f.state.Ms1 = fixture::goodRecords(2) + Rec{}.term(0).bytes();
    EXPECT_FALSE(ReadLogData(f.db, f.info, f.prompter, f.state).run(QStringLiteral("0457")));
    EXPECT_EQ(f.boxes(), (QStringList{"W:Connection to DataBase Failed", "W:Connection to DataBase Failed",
                                      "P:3 Records were read into Database"}));
    EXPECT_EQ(f.state.DwnldRecrd, 2);
    EXPECT_FALSE(f.state.LogToDataBase);
}

// The download row and the rows of one file become visible together when the
// file ends, so a crash half-way leaves none of them.
class PeekWhileReading : public ImportObserver {
public:
    explicit PeekWhileReading(const fixture::Db &f) : f_(f) {}
    // Records how many event and download rows are committed at each stored record. A nonzero
    // entry would mean rows became visible before the file ended.
    void recordStored(quint16) override { seen << f_.eventLoadIds().size() + f_.downloads().size(); }
    QList<qsizetype> seen;

private:
    const fixture::Db &f_;
};

TEST_P(ImportReadLogData, rowsOfAFileAreCommittedTogether)
{
    fixture::Db f(engine());
    f.state.Ms1 = fixture::goodRecords(3);
    PeekWhileReading peek(f);
    EXPECT_TRUE(ReadLogData(f.db, f.info, f.prompter, f.state).run(QStringLiteral("0457"), &peek));
    // All three peeks see zero rows, yet all rows are present once run returns.
    EXPECT_EQ(peek.seen, (QList<qsizetype>{0, 0, 0}));
    EXPECT_EQ(f.eventLoadIds().size(), 3);
    EXPECT_EQ(f.downloads(), QStringList{"1:0457"});
}

TEST_P(ImportReadLogData, theSuppressionSettingIsReadAtEachBox)
{
    // Ticking "Suppress Warnings" while the first warning is open silences the rest.
    class SuppressOnFirstBox : public dv::Prompter {
    public:
        // Turns on ivSUPPRESSWARNINGS inside the first box shown. This proves the setting is read
        // again before each later box rather than once at the start.
        explicit SuppressOnFirstBox(tInfo &info) : info_(info) {}
        using dv::Prompter::ask;
        dv::MsgButton ask(const dv::Prompt &p) override
        {
            texts << p.text;
            info_.SetVariable(ivSUPPRESSWARNINGS, true);
            return dv::mbOK;
        }
        QStringList texts;

    private:
        tInfo &info_;
    };
    fixture::Db f(engine());
    SuppressOnFirstBox prompter(f.info);
    // Two damaged records. The second one's error box is silenced, but the summary still appears.
    f.state.Ms1 = Rec{}.term(0).bytes() + QByteArray(12, '\0') + Rec{}.term(0).bytes();
    EXPECT_FALSE(ReadLogData(f.db, f.info, prompter, f.state).run(QStringLiteral("0457")));
    EXPECT_EQ(prompter.texts, (QStringList{"Error Reading Data in Record 0", "2 Records were read into Database"}));
}

// A row the database refuses takes the whole file with it: no download row
// is left without its events.
TEST_P(ImportReadLogData, aRefusedRowStoresNothingOfTheFile)
{
    fixture::Db f(engine());
    // Installs a trigger that refuses any EventTable insert whose ErrorStr is '3'. Its message,
    // "no load 3", must come through in the EDatabaseError.
    dvtest::sqlRows(f.path, dvtest::refusingTrigger(f.path, QStringLiteral("refuse"), QStringLiteral("INSERT"),
                                                    QStringLiteral("EventTable"), QStringLiteral("NEW.ErrorStr = '3'"),
                                                    QStringLiteral("no load 3")));
    f.state.Ms1 = fixture::goodRecords(5);
    try {
        ReadLogData(f.db, f.info, f.prompter, f.state).run(QStringLiteral("0457"));
        ADD_FAILURE() << "the refused row must end the read";
    } catch (const dv::EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no load 3"))) << e.message().toStdString();
    }
    // Load 1 and load 2 were accepted before the refusal, yet nothing of the file remains, not
    // even its download row.
    EXPECT_TRUE(f.downloads().isEmpty());
    EXPECT_TRUE(f.eventLoadIds().isEmpty());
    EXPECT_TRUE(f.boxes().isEmpty()); // no summary box after an error
}

// While a warning of one import waits for the operator, a second import into
// the same database goes through: the first holds no lock while it asks.
TEST_P(ImportReadLogData, anotherImportWritesWhileABoxIsOpen)
{
    fixture::Db f(engine());
    dv::ScriptedPrompter otherPrompter;
    // A second TdmDataBase on the same file, with its own prompter and state, as a separate import
    // would have.
    TdmDataBase other(f.info, otherPrompter);
    other.OpenDBConnection(f.path);
    ImportState otherState;
    otherState.Ms1 = fixture::goodRecords(2, 50);

    class ImportWhileOpen : public dv::Prompter {
    public:
        std::function<void()> onFirstBox;
        QStringList texts;
        using dv::Prompter::ask;
        dv::MsgButton ask(const dv::Prompt &p) override
        {
            texts << p.text;
            if (texts.size() == 1)
                onFirstBox();
            return dv::mbOK;
        }
    } prompter;
    QString otherOutcome;
    // Runs the whole second import inside the first box. A "clean" result shows the first import
    // held no lock while asking.
    prompter.onFirstBox = [&] {
        try {
            otherOutcome = ReadLogData(other, f.info, otherPrompter, otherState).run(QStringLiteral("0999"))
                ? QStringLiteral("clean")
                : QStringLiteral("problem");
        } catch (const dv::Error &e) {
            otherOutcome = e.message();
        }
    };

    // One good record (LoadID 1), a damaged record padded with twelve zero bytes, then LoadID 3.
    // This gives exactly one error box before the summary.
    f.state.Ms1 = fixture::goodRecords(1, 1) + Rec{}.term(0).bytes() + QByteArray(12, '\0') + fixture::goodRecords(1, 3);
    EXPECT_FALSE(ReadLogData(f.db, f.info, prompter, f.state).run(QStringLiteral("0457")));

    EXPECT_EQ(otherOutcome, QStringLiteral("clean"));
    EXPECT_EQ(prompter.texts, (QStringList{"Error Reading Data in Record 1", "3 Records were read into Database"}));
    // The second import commits first and takes download 1. The first import's download is
    // numbered 2 when it commits after the box.
    EXPECT_EQ(f.downloads(), (QStringList{"1:0999", "2:0457"}));
    EXPECT_EQ(f.eventLoadIds(1), (QStringList{"50", "51"}));
    EXPECT_EQ(f.eventLoadIds(2), (QStringList{"1", "3"}));
}

// Every case runs once per engine given by bothEngines.
INSTANTIATE_TEST_SUITE_P(Engines, ImportReadLogData, dvtest::bothEngines(), dvtest::engineName);

} // namespace

} // namespace dv
