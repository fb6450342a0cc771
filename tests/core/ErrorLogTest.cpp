/*
 * Tests ErrorLog, which appends entries to "Excavator Error.log" in the VidedorovIzarir folder
 * under a documents path. Both that path and the clock are injected as callables, so each test
 * fixes where and when entries are written. An entry is a time stamp line, a class line, a message
 * line and a "-->>" line, each ended by CRLF. The tests cover the stamp format, keeping existing
 * bytes unchanged, choosing the encoding from a byte order mark, the Latin-1 default, class names
 * of standard exceptions, and failures that only print one line to stderr.
 */
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

namespace dv {

namespace {

QDateTime at(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

class ErrorLogTest : public ::testing::Test {
protected:
    // The XXXXXX in the template is replaced with a unique name, and the directory is removed when
    // the fixture ends.
    QTemporaryDir docs{dvtest::home() + QStringLiteral("/docs-XXXXXX")};
    // 15 Sep 2015 15:07 is the stamp that kEntry expects as "03:07 pm on 15/Sep/2015".
    QDateTime now = at(2015, 9, 15, 15, 7);
    // The lambdas read docs and now when they are called, not when log is built, so each entry
    // uses the fixture's current values.
    ErrorLog log{[this] { return docs.path(); }, [this] { return now; }};

    // The product folder is created here because ErrorLog must not create it itself (see the last
    // test).
    void SetUp() override { ASSERT_TRUE(QDir(docs.path()).mkpath(QStringLiteral("VidedorovIzarir"))); }
    QString logPath() const { return docs.path() + QStringLiteral("/VidedorovIzarir/Excavator Error.log"); }
};

const QByteArray kEntry = "Error Time Stamp: 03:07 pm on 15/Sep/2015\r\n"
                          "Error Class: EConvertError\r\n"
                          "Error Message: 'x' is not a valid date\r\n"
                          "-->>\r\n";

TEST_F(ErrorLogTest, NewFileHoldsExactlyOneEntry)
{
    EXPECT_EQ(log.logFilePath(), logPath());
    log.LogError(dv::EConvertError(QStringLiteral("'x' is not a valid date")));
    EXPECT_EQ(dvtest::readFile(logPath()), kEntry);
}

// The third row's clock moves from 23:59 on the 15th to midnight on the 16th between two readings.
// The expected "11:59 pm on 16/Sep/2015" shows that the time comes from the first reading and the
// date from the second.
TEST_F(ErrorLogTest, TimeStampUsesTwelveHourClockAndReadsTimeBeforeDate)
{
    struct Row {
        QList<QDateTime> clock; // successive readings
        const char *line;
    };
    const QList<Row> rows = {
        {{at(2015, 9, 15, 0, 30)}, "Error Time Stamp: 12:30 am on 15/Sep/2015\r\n"},
        {{at(2015, 1, 2, 12, 0)}, "Error Time Stamp: 12:00 pm on 02/Jan/2015\r\n"},
        {{at(2015, 9, 15, 23, 59), at(2015, 9, 16, 0, 0)}, "Error Time Stamp: 11:59 pm on 16/Sep/2015\r\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line);
        QFile::remove(logPath());
        int calls = 0;
        ErrorLog timed([this] { return docs.path(); },
                       [&] { return r.clock.at(std::min<qsizetype>(calls++, r.clock.size() - 1)); });
        timed.LogError(QStringLiteral("EGeneralError"), QStringLiteral("m"));
        EXPECT_TRUE(dvtest::readFile(logPath()).startsWith(r.line));
        // Exactly two clock readings per entry: one for the time and one for the date.
        EXPECT_EQ(calls, 2);
    }
}

// Existing content, including a non-ASCII byte and LF-only lines, is kept byte for byte. A last
// line without a line break gets a CRLF before the new entry starts.
TEST_F(ErrorLogTest, ExistingLinesStayByteIdentical)
{
    struct Row {
        const char *name;
        QByteArray before;
        QByteArray prefix; // what the first lines must read afterwards
    };
    const QList<Row> rows = {
        {"crlf lines", "first\r\nsecond \xE9\r\n-->>\r\n", "first\r\nsecond \xE9\r\n-->>\r\n"},
        {"lf lines", "a\nb\n", "a\nb\n"},
        {"no final line break", "a\r\nlast", "a\r\nlast\r\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        dvtest::writeFile(logPath(), r.before);
        log.LogError(dv::EConvertError(QStringLiteral("'x' is not a valid date")));
        EXPECT_EQ(dvtest::readFile(logPath()), r.prefix + kEntry);
    }
}

// The byte order mark at the start of an existing file selects the encoding of the appended text.
// The old bytes stay untouched and the new part must decode without errors in that encoding.
TEST_F(ErrorLogTest, ByteOrderMarkKeepsTheFilesEncoding)
{
    struct Row {
        const char *name;
        QByteArray bom;
        QStringConverter::Encoding encoding;
    };
    const QList<Row> rows = {
        {"utf-8", "\xEF\xBB\xBF", QStringConverter::Utf8},
        {"utf-16le", "\xFF\xFE", QStringConverter::Utf16LE},
        {"utf-16be", "\xFE\xFF", QStringConverter::Utf16BE},
    };
    const QString earlier = QStringLiteral("Grüße\r\n");
    const QString message = QStringLiteral("Gerät 5 € / Ω");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        QStringEncoder enc(r.encoding);
        const QByteArray before = r.bom + QByteArray(enc.encode(earlier));
        dvtest::writeFile(logPath(), before);
        log.LogError(QStringLiteral("EGeneralError"), message);
        const QByteArray after = dvtest::readFile(logPath());
        ASSERT_TRUE(after.startsWith(before));
        QStringDecoder dec(r.encoding);
        const QString added = dec.decode(after.mid(before.size()));
        EXPECT_FALSE(dec.hasError());
        EXPECT_EQ(added, QStringLiteral("Error Time Stamp: 03:07 pm on 15/Sep/2015\r\nError Class: EGeneralError\r\n"
                                        "Error Message: ")
                             + message + QStringLiteral("\r\n-->>\r\n"));
    }
}

// A new file has no byte order mark, so text is written as Latin-1: ä becomes the single byte
// 0xE4, and €, which Latin-1 lacks, becomes '?'.
TEST_F(ErrorLogTest, FileWithoutMarkGetsLatin1Bytes)
{
    log.LogError(QStringLiteral("EGeneralError"), QStringLiteral("Gerät €"));
    EXPECT_TRUE(dvtest::readFile(logPath()).contains("Error Message: Ger\xE4t ?\r\n"));
}

// Whether thrown as standard library types or as the program's own errors, exceptions caught as
// std::exception must be logged under a readable class name.
TEST_F(ErrorLogTest, ClassNameOfStandardExceptionsIsReadable)
{
    struct Row {
        std::function<void()> raise;
        const char *classLine;
    };
    const QList<Row> rows = {
        {[] { throw std::runtime_error("plain failure"); }, "Error Class: std::runtime_error\r\n"},
        {[] { throw std::out_of_range("index"); }, "Error Class: std::out_of_range\r\n"},
        {[] { throw dv::EInOutError(QStringLiteral("disk gone")); }, "Error Class: EInOutError\r\n"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.classLine);
        QFile::remove(logPath());
        try {
            r.raise();
        } catch (const std::exception &e) {
            log.LogError(e); // caught as a standard exception, even our own
        }
        EXPECT_TRUE(dvtest::readFile(logPath()).contains(r.classLine));
    }
}

// Three broken set-ups: the documents lookup throws, the product folder is missing, and the log
// path is a directory. In each, LogError must not throw and must print exactly one stderr line
// that contains "class: message".
TEST_F(ErrorLogTest, UnwritableLogNeverThrowsAndSaysSoOnStderr)
{
    struct Row {
        const char *name;
        std::function<QString()> documents;
        std::function<void()> prepare;
    };
    const QString gone = docs.path() + QStringLiteral("/not-there");
    const QList<Row> rows = {
        {"no documents folder",
         [] () -> QString { throw dv::EGeneralError(QStringLiteral("Could not find MyDocuments folder location.")); },
         [] {}},
        {"product folder missing", [gone] { return gone; }, [] {}},
        {"log path is a folder", [this] { return docs.path(); }, [this] { QDir().mkpath(logPath()); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        r.prepare();
        ErrorLog broken(r.documents, [this] { return now; });
        testing::internal::CaptureStderr();
        EXPECT_NO_THROW(broken.LogError(dv::EDatabaseError(QStringLiteral("no table"))));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("EDatabaseError: no table"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // The missing product folder must still be absent after logging.
    EXPECT_FALSE(QDir(gone).exists()) << "the folder must not be created";
}

} // namespace

} // namespace dv
