// File names keep the file system's bytes through a QString, whatever their
// encoding, so a file named by another system can be listed, read and removed.
#include "platform/FileNameBytes.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace dv {

namespace {

// stat is called on the raw bytes so the check bypasses every QString conversion.
bool exists(const QByteArray &path)
{
    struct stat st {};
    return ::stat(path.constData(), &st) == 0;
}

// For each case, decoding and then encoding must give back the exact bytes. The shown name
// replaces each byte that is not valid UTF-8 with U+FFFD, one per byte. For example, the overlong
// slash C0 AF becomes two replacement characters, and the valid four-byte sequence is shown
// unchanged.
TEST(FileNameBytes, everyNameTurnsBackIntoItsOwnBytes)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        QString shown;
    };
    const Case cases[] = {
        {"plain", "EXLOG0457_1.exs", QStringLiteral("EXLOG0457_1.exs")},
        {"UTF-8", "caf\xc3\xa9.exs", QStringLiteral("caf\u00e9.exs")},
        {"Latin-1", "caf\xe9.exs", QStringLiteral("caf\ufffd.exs")},
        {"Latin-1 at the end", "ab\xe9", QStringLiteral("ab\ufffd")},
        {"a cut UTF-8 sequence", "a\xc3", QStringLiteral("a\ufffd")},
        {"an overlong slash", "a\xc0\xaf" "b", QStringLiteral("a\ufffd\ufffdb")},
        {"an encoded surrogate", "\xed\xb2\x80", QStringLiteral("\ufffd\ufffd\ufffd")},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", QStringLiteral("\ufffd\ufffd\ufffd\ufffd")},
        {"outside the basic plane", "\xf0\x90\x82\x80x", QString::fromUtf8("\xf0\x90\x82\x80x")},
        {"mixed", "\xe9t\xc3\xa9\xff", QStringLiteral("\ufffdt\u00e9\ufffd")},
    };
    for (const Case &c : cases) {
        const QString name = decodeFileName(c.bytes);
        EXPECT_EQ(encodeFileName(name), c.bytes) << c.what;
        EXPECT_EQ(displayFileName(name), c.shown) << c.what;
    }
}

// The file is made through fopen with raw Latin-1 bytes, and an empty subfolder is added so the
// listing can be checked to hold files only.
TEST(FileNameBytes, aFileWithALatin1NameIsListedAndRemoved)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray raw = folder + "/EX\xe9" "0457A01.exs";
    std::FILE *f = std::fopen(raw.constData(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_EQ(::mkdir((folder + "/sub").constData(), 0700), 0);

    const QStringList names = fileNamesIn(dir.path());
    ASSERT_EQ(names.size(), 1) << "folders are not listed";
    EXPECT_EQ(encodeFileName(dir.path() + u'/' + names[0]), raw);

    // removeFile returns 0 on success and a nonzero value when the file is already gone.
    EXPECT_EQ(removeFile(dir.path() + u'/' + names[0]), 0);
    EXPECT_FALSE(exists(raw));
    EXPECT_NE(removeFile(dir.path() + u'/' + names[0]), 0) << "already gone";
}

} // namespace

} // namespace dv
