// Date-times are the wall-clock time of the PC that read the logger: stored
// and read back unchanged whatever zone the server or the program runs in,
// also on the days the clocks change.
#include "support/Engine.h"
#include "support/FixtureLog.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {

using fixture::Rec;

namespace {

QProcess::ExitStatus run(const QStringList &args, const char *tz, QByteArray *out, int *code)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QString::fromLatin1(tz));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(DORVANEL_CLI), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    *out = p.readAllStandardOutput();
    *code = p.exitCode();
    EXPECT_TRUE(p.readAllStandardError().isEmpty());
    return p.exitStatus();
}

class ServerTimeZone : public dvtest::EngineTest {};

TEST_P(ServerTimeZone, everyDateTimeReadsBackAsWrittenWhateverTheZones)
{
    const dvtest::FreshDb db(engine());
    // The server's sessions work in New York time ...
    dvtest::sqlRows(db.location(), {QStringLiteral(
        "DO $$BEGIN EXECUTE format('ALTER DATABASE %I SET timezone = %L', current_database(), "
        "'America/New_York'); END$$")});
    ASSERT_EQ(dvtest::sqlRows(db.location(), {QStringLiteral("SHOW timezone")}),
              (QList<QVariantList>{{QStringLiteral("America/New_York")}}));

    // ... the program in Berlin time. Times that do not exist (the clocks
    // jump forward) or exist twice (they go back) in either zone.
    const struct {
        unsigned d, m, h, min, s;
        const char *text;
    } times[] = {
        {8, 3, 2, 30, 0, "2026-03-08T02:30:00"},   // New York jumps from 02:00 to 03:00
        {29, 3, 1, 59, 59, "2026-03-29T01:59:59"},
        {29, 3, 2, 30, 0, "2026-03-29T02:30:00"},  // Berlin jumps from 02:00 to 03:00
        {29, 3, 3, 0, 0, "2026-03-29T03:00:00"},
        {25, 10, 2, 30, 0, "2026-10-25T02:30:00"}, // twice in Berlin
        {1, 11, 1, 30, 0, "2026-11-01T01:30:00"},  // twice in New York
        {31, 12, 23, 59, 59, "2026-12-31T23:59:59"},
    };
    QByteArray bytes;
    QStringList written;
    std::uint16_t id = 1;
    for (const auto &t : times) {
        bytes += Rec{}.on(fixture::date(t.d, t.m, 26)).at(t.h, t.min, t.s).load(id++, 1000).bytes();
        written << QString::fromLatin1(t.text);
    }
    QTemporaryDir dir;
    const QString file = dvtest::writeFile(dir.path() + QStringLiteral("/EXLOG0457_1.exs"), bytes);
    QByteArray out;
    int code = -1;
    ASSERT_EQ(run({QStringLiteral("import"), QStringLiteral("--db"), db.location(), QStringLiteral("--keep"), file},
                  "Europe/Berlin", &out, &code),
              QProcess::NormalExit);
    ASSERT_EQ(code, 0) << out.toStdString();

    // As stored, in the server's own session.
    QStringList stored;
    for (const QVariantList &r : dvtest::sqlRows(db.location(), {QStringLiteral("SELECT %1 FROM EventTable ORDER BY %2")
                                                                     .arg(dvtest::secondsText(db.location(), QStringLiteral("DateTime")),
                                                                          dvtest::insertionOrder(db.location(), QStringLiteral("EventTable")))}))
        stored << r[0].toString();
    EXPECT_EQ(stored, written);

    // As the program reads them back, in the zone that wrote them and in others.
    for (const char *tz : {"Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "UTC"}) {
        ASSERT_EQ(run({QStringLiteral("export"), QStringLiteral("--db"), db.location(), QStringLiteral("--all"),
                       QStringLiteral("--csv"), QStringLiteral("-")},
                      tz, &out, &code),
                  QProcess::NormalExit);
        ASSERT_EQ(code, 0) << tz;
        QStringList exported;
        const QStringList lines = QString::fromUtf8(out).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString &line : lines.mid(1)) // below the header: Event Time is the fifth field
            exported << line.section(u',', 4, 4);
        EXPECT_EQ(exported, written) << tz;
    }
}

INSTANTIATE_TEST_SUITE_P(Server, ServerTimeZone, ::testing::Values(dvtest::Engine::PostgreSQL), dvtest::engineName);

} // namespace
} // namespace dv
