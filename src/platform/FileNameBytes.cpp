/*
 * Maps file-name bytes to QString and back without loss. Valid UTF-8 sequences decode to their
 * characters; each byte outside one becomes U+DC00 plus that byte, and encodeFileName turns it
 * back into the byte. fileNamesIn and removeFile pass names through this mapping to the POSIX
 * calls. displayFileName swaps the escapes for U+FFFD only for showing.
 */
#include "platform/FileNameBytes.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dv {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// Bytes below 0x80 always decode, so an escaped byte is at least 0x80 and its unit lands in
// U+DC80..U+DCFF.
bool isEscape(char16_t c) { return c >= 0xDC80 && c <= 0xDCFF; }

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at `p` (at most `left` bytes),
// with its code point; 0 when the bytes there are not one.
int utf8Sequence(const unsigned char *p, qsizetype left, char32_t &cp)
{
    const unsigned char c = p[0];
    int n = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // Continuation bytes and the lead bytes 0xC0, 0xC1 and 0xF5..0xFF reach the else branch and
    // are refused.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name fails as a whole, so its bytes are escaped one by
    // one.
    if (left < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if (!continuation(p[i]))
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

QString decodeFileName(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        char32_t cp = 0;
        const int n = utf8Sequence(p + i, size - i, cp);
        if (n == 0) {
            // Example: byte 0xE9 followed by a plain letter is no valid sequence, so it becomes
            // U+DCE9 and the letter is decoded on the next pass.
            out.append(QChar(char16_t(kEscapeBase + p[i])));
            ++i;
            continue;
        }
        // Example: U+1F600 gives u = 0xF600, so the high unit is 0xD800+0x3D = 0xD83D and the low
        // unit is 0xDC00+0x200 = 0xDE00.
        if (cp >= 0x10000) {
            const char32_t u = cp - 0x10000;
            out.append(QChar(char16_t(0xD800 + (u >> 10))));
            out.append(QChar(char16_t(0xDC00 + (u & 0x3FF))));
        } else {
            out.append(QChar(char16_t(cp)));
        }
        i += n;
    }
    return out;
}

QByteArray encodeFileName(const QString &name)
{
    QByteArray out;
    out.reserve(name.size());
    qsizetype runStart = 0;
    // Each run of ordinary characters between escapes is converted to UTF-8 in one call.
    const auto flush = [&](qsizetype end) {
        if (end > runStart)
            out.append(QStringView(name).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        // A low surrogate after a high one is half of a real character.
        const bool paired = i > 0 && name.at(i - 1).isHighSurrogate();
        if (isEscape(c) && !paired) {
            flush(i);
            out.append(char(c - kEscapeBase));
            runStart = i + 1;
        }
    }
    flush(name.size());
    return out;
}

QString displayFileName(const QString &name)
{
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isEscape(out.at(i).unicode()) && !(i > 0 && out.at(i - 1).isHighSurrogate()))
            out[i] = QChar(QChar::ReplacementCharacter);
    return out;
}

QStringList fileNamesIn(const QString &folder)
{
    QStringList out;
    const QByteArray dir = encodeFileName(folder);
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return out;
    while (const dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        // stat follows links, so a link to a regular file is listed, while folders and broken
        // links are not.
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::stat((dir + '/' + name).constData(), &st) == 0 && S_ISREG(st.st_mode))
            out << decodeFileName(name);
    }
    ::closedir(d);
    return out;
}

int removeFile(const QString &path)
{
    // The name is converted back to its exact bytes, so an escaped name reaches the same file it
    // was read from.
    return ::unlink(encodeFileName(path).constData()) == 0 ? 0 : errno;
}

} // namespace dv
