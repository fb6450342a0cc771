/*
 * Runs the decode-record subcommand on hand-written record words and checks the field lines it
 * prints against worked examples. decode() collects the exit status (-1 on an abnormal exit),
 * stdout split into non-empty lines, and stderr. Each Example holds the argument text, the
 * expected status and the expected lines joined with '|'; the test splits the text on spaces and
 * joins the output with '|' to compare. Further tests check that malformed arguments give status 2
 * with a usage message and no output, and that a German locale still prints tenths with a point.
 */
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct DecodeRun {
    int status = -1;
    QStringList out;
    QString err;
};

DecodeRun decode(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(DORVANEL_CLI), QStringList{QStringLiteral("decode-record")} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    DecodeRun r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // SkipEmptyParts drops the empty piece after the final newline, so the joined lines carry no
    // trailing '|'.
    r.out = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

struct Example {
    const char *args;
    int status;
    const char *lines; // '|' between lines
};

// gtest uses this to print a failing parameter as its argument text instead of raw bytes.
void PrintTo(const Example &e, std::ostream *os) { *os << e.args; }

class DecodeRecordCli : public ::testing::TestWithParam<Example> {};

TEST_P(DecodeRecordCli, printsTheRowTheWriterWouldPost)
{
    const Example &e = GetParam();
    // The split is on single spaces, so each args string must use exactly one space between words.
    const DecodeRun r = decode(QString::fromLatin1(e.args).split(u' '));
    EXPECT_EQ(r.status, e.status) << r.err.toStdString();
    EXPECT_EQ(r.out.join(u'|').toStdString(), e.lines);
}

// Each example lists only the fields its record sets. ErrorState is missing for code 100, and
// class 2 examples add one line such as Data1, Program, Reeving or FlyFitted. Data1 is in tenths:
// 125 prints 12.5t and -7 prints -0.7t.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, DecodeRecordCli,
    ::testing::Values(
        Example{"0x0801", 0,
                "Class: 1|Code: 1|State: Off|ErrorCode: Slew Error|ErrorState: Off|DateTime: 2000/01/01 00:00:00|"
                "EndsLog: false|CrnType: HydPT|DebugText: - OPERATOR LOGON -|Posted: yes"},
        Example{"--crane-type HydLC 0x0801", 0,
                "Class: 1|Code: 1|State: Off|ErrorCode: Anti-2-Block M|ErrorState: Off|"
                "DateTime: 2000/01/01 00:00:00|EndsLog: false|CrnType: HydLC|DebugText: - OPERATOR LOGON -|"
                "Posted: yes"},
        Example{"0x8805", 0,
                "Class: 1|Code: 5|State: On|ErrorCode: Overload|ErrorState: On|DateTime: 2000/01/01 00:00:00|"
                "EndsLog: false|CrnType: HydPT|DebugText: >=90% Loading|Posted: yes"},
        // The 11-bit code 356 keeps its low eight bits: 100, above 80, so no state.
        Example{"0x0964", 0,
                "Class: 1|Code: 100|State: Off|ErrorCode: Error Not Defined! (100)|DateTime: 2000/01/01 00:00:00|"
                "EndsLog: false|CrnType: HydPT|DebugText: Undefined!|Posted: yes"},
        // A machine type without writer texts: the state is written, the text is not.
        Example{"--crane-type WindSpd 0x0828", 0,
                "Class: 1|Code: 40|State: Off|ErrorState: Off|DateTime: 2000/01/01 00:00:00|EndsLog: false|"
                "CrnType: WindSpd|DebugText:|Posted: yes"},
        Example{"0x1007 125", 0,
                "Class: 2|Code: 7|State: Off|ErrorCode: Deduction Select.|Data1: 12.5t|"
                "DateTime: 2000/01/01 00:00:00|EndsLog: false|CrnType: HydPT|DebugText: Length Exceeded|Posted: yes"},
        Example{"0x1007 -7", 0,
                "Class: 2|Code: 7|State: Off|ErrorCode: Deduction Select.|Data1: -0.7t|"
                "DateTime: 2000/01/01 00:00:00|EndsLog: false|CrnType: HydPT|DebugText: Length Exceeded|Posted: yes"},
        Example{"0x1008", 0,
                "Class: 2|Code: 8|State: Off|ErrorCode: Info Not Defined! (8)|DateTime: 2000/01/01 00:00:00|"
                "EndsLog: false|CrnType: HydPT|DebugText: Low Angle|Posted: yes"},
        Example{"0x1802", 0,
                "Class: 3|Code: 2|State: Off|ErrorCode: Clear Logged Data - Lattice|DateTime: 2000/01/01 00:00:00|"
                "EndsLog: true|CrnType: HydPT|DebugText: Slew Error|Posted: yes"},
        Example{"--crane-type Latt 0x1809", 0,
                "Class: 3|Code: 9|State: Off|ErrorCode: Cntrl Not Defined! (9)|DateTime: 2000/01/01 00:00:00|"
                "EndsLog: false|CrnType: HydPT|DebugText: Extend Boom|Posted: yes"},
        Example{"0x2000", 0,
                "Class: 4|Code: 0|State: Off|ErrorCode: Debug - 4|DateTime: 2000/01/01 00:00:00|EndsLog: false|"
                "CrnType: HydPT|DebugText:|Posted: yes"},
        Example{"0x0000", 0,
                "Class: 0|Code: 0|State: Off|ErrorCode: Blank Cell|DateTime: 2000/01/01 00:00:00|EndsLog: false|"
                "CrnType: HydPT|DebugText:|Posted: yes"},
        // Minute 63 shows as 59, hour 11; month 0 is January, year field 100 is 2011.
        Example{"0x1000 0 0 0 0 0x02FF 0xC800", 0,
                "Class: 2|Code: 0|State: Off|ErrorCode: Program Selection|Program: 0|"
                "DateTime: 2011/01/01 11:59:00|EndsLog: false|CrnType: HydPT|DebugText:|Posted: yes"},
        Example{"0x1005 -3", 0,
                "Class: 2|Code: 5|State: Off|ErrorCode: Reeving Selection|Reeving: -3|"
                "DateTime: 2000/01/01 00:00:00|EndsLog: false|CrnType: HydPT|DebugText: >=90% Loading|Posted: yes"},
        Example{"0x1006 0x0003", 0,
                "Class: 2|Code: 6|State: Off|ErrorCode: Fly Selection|FlyFitted: 3|"
                "DateTime: 2000/01/01 00:00:00|EndsLog: false|CrnType: HydPT|DebugText: Overload|Posted: yes"},
        // 31 February: the row holds what it held when the date failed, and is not posted.
        Example{"0x1802 0 0 0 0 0x0285 0x1E5F", 1,
                "Class: 3|Code: 2|State: Off|ErrorCode: Clear Logged Data - Lattice|EndsLog: true|CrnType: HydPT|"
                "DebugText: Slew Error|Posted: no (invalid date 2015/02/31 10:05:00)"},
        // An ordinal outside the enumeration is shown as a number; negative words wrap to 16 bits.
        Example{"--crane-type 130 -30719", 0,
                "Class: 1|Code: 1|State: On|ErrorState: On|DateTime: 2000/01/01 00:00:00|EndsLog: false|"
                "CrnType: 130|DebugText: - OPERATOR LOGON -|Posted: yes"}));

TEST(DecodeRecordCliUsage, badInputIsAUsageError)
{
    // The rejected inputs are: no words, "0x" with no digits, a word that is not a number, an
    // unknown type name, ordinal 256, and nine words, more than the seven the longest example
    // passes.
    for (const QStringList &args :
         {QStringList{}, QStringList{QStringLiteral("0x")}, QStringList{QStringLiteral("twelve")},
          QStringList{QStringLiteral("--crane-type"), QStringLiteral("Crawler"), QStringLiteral("1")},
          QStringList{QStringLiteral("--crane-type"), QStringLiteral("256"), QStringLiteral("1")},
          QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                      QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                      QStringLiteral("9")}}) {
        const DecodeRun r = decode(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        // A usage error must print nothing on stdout, only the message on stderr.
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains(QStringLiteral("usage:")));
    }
}

TEST(DecodeRecordCliLocale, tenthsUseAPointWhateverTheLocale)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both LC_ALL and LANG are set, so the child takes the German locale, whose decimal separator
    // is a comma.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DORVANEL_CLI), {QStringLiteral("decode-record"), QStringLiteral("0x1007"),
                                           QStringLiteral("125")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // The newlines on both sides make the match a whole line, not part of one.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("\nData1: 12.5t\n")));
}

} // namespace
