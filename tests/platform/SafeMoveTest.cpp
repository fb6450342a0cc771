// A backup move never loses or cuts a file, whenever it is stopped.
#include "platform/SafeMove.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dv {

namespace {

// Thrown from the progress callback to stop moveFileSafely at a chosen step, as a crash would.
struct Crash {};

// 300,000 bytes cycling through multiples of 7 wrapped to a char, so a truncated or shifted copy
// cannot compare equal to the source.
QByteArray logBytes()
{
    QByteArray b;
    for (int i = 0; i < 300'000; ++i)
        b.append(char(i * 7));
    return b; // more than one copy buffer
}

TEST(SafeMove, aMoveAcrossFileSystemsStoppedAnywhereLeavesTheFileWholeInOnePlace)
{
    const QByteArray bytes = logBytes();
    // For each of the three stop points, the callback throws when that step is reported. The
    // trailing true is passed in every test expecting a copy, and left out where a plain rename is
    // expected.
    for (const MoveStep stop : {MoveStep::Copying, MoveStep::Copied, MoveStep::Renamed}) {
        QTemporaryDir dir;
        const QString from = dvtest::writeFile(dir.path() + QStringLiteral("/stick/A.exs"), bytes);
        const QString to = dir.path() + QStringLiteral("/backup/A.E~S");
        QDir().mkpath(dir.path() + QStringLiteral("/backup"));
        EXPECT_THROW(moveFileSafely(from, to, [stop](MoveStep s) { if (s == stop) throw Crash{}; }, true), Crash);

        // Under the final name there is the whole file or nothing.
        EXPECT_TRUE(dvtest::readFile(from) == bytes || dvtest::readFile(to) == bytes) << int(stop);
        if (QFile::exists(to)) {
            EXPECT_EQ(dvtest::readFile(to), bytes) << int(stop);
        }
        // The source survives every stop point, so the file is never gone from both places before
        // the target is whole.
        ASSERT_TRUE(QFile::exists(from)) << int(stop);

        // The next attempt finishes the move over whatever the crash left.
        EXPECT_EQ(moveFileSafely(from, to, {}, true), QString()) << int(stop);
        EXPECT_FALSE(QFile::exists(from)) << int(stop);
        EXPECT_EQ(dvtest::readFile(to), bytes) << int(stop);
        EXPECT_FALSE(QFile::exists(to + QStringLiteral(".part"))) << int(stop);
    }
}

TEST(SafeMove, anOtherFileUnderTheTargetNameIsNeverReplaced)
{
    // With the last argument false and then true, an existing, different file at the target makes
    // moveFileSafely return this message and leave both files untouched.
    for (const bool copy : {false, true}) {
        QTemporaryDir dir;
        const QString from = dvtest::writeFile(dir.path() + QStringLiteral("/A.exs"), "new");
        const QString to = dvtest::writeFile(dir.path() + QStringLiteral("/b/A.E~S"), "older");
        EXPECT_EQ(moveFileSafely(from, to, {}, copy), QStringLiteral("a different file of that name is already there"));
        EXPECT_EQ(dvtest::readFile(from), QByteArray("new"));
        EXPECT_EQ(dvtest::readFile(to), QByteArray("older"));
    }
}

TEST(SafeMove, onOneFileSystemItIsOneRename)
{
    QTemporaryDir dir;
    const QString from = dvtest::writeFile(dir.path() + QStringLiteral("/A.exs"), "bytes");
    const QString to = dir.path() + QStringLiteral("/A.E~S");
    bool copied = false;
    // Both paths lie in one temporary folder, so no step is reported and the callback must never
    // run.
    EXPECT_EQ(moveFileSafely(from, to, [&copied](MoveStep) { copied = true; }), QString());
    EXPECT_FALSE(copied);
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_EQ(dvtest::readFile(to), QByteArray("bytes"));
}

} // namespace

} // namespace dv
