/*
 * Appends four-line, CR LF terminated error entries to a file under the user's Documents folder,
 * without rewriting what is already there. Before each append, inspect reads an existing file's
 * first bytes and last character to choose the encoding and decide whether a leading line break is
 * needed, and encode writes the entry in that encoding. The dv::Error and std::exception overloads
 * reduce to a class name and a message for the two-string LogError. Any failure, including finding
 * the path, ends in one line on standard error instead of an exception.
 */
#include "core/UserFolder.h"
#include "core/ErrorLog.h"

#include "core/Errors.h"
#include "core/Format.h"

#include <QFile>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace dv {

namespace {

enum class LogEncoding { Latin1, Utf8, Utf16LE, Utf16BE };

struct FileShape {
    LogEncoding encoding = LogEncoding::Latin1;
    bool needsLineBreak = false; // the last line has no line break yet
};

FileShape inspect(QFile &f)
{
    FileShape shape;
    const qint64 size = f.size();
    // An empty file keeps the defaults: Latin-1 and no leading line break.
    if (size == 0)
        return shape;
    // The file was just opened, so this reads from the start; a file shorter than three bytes
    // yields fewer.
    const QByteArray head = f.read(3);
    qint64 bom = 0;
    if (head.startsWith("\xEF\xBB\xBF")) {
        shape.encoding = LogEncoding::Utf8;
        bom = 3;
    } else if (head.startsWith("\xFF\xFE")) {
        shape.encoding = LogEncoding::Utf16LE;
        bom = 2;
    } else if (head.startsWith("\xFE\xFF")) {
        shape.encoding = LogEncoding::Utf16BE;
        bom = 2;
    }
    const bool wide = shape.encoding == LogEncoding::Utf16LE || shape.encoding == LogEncoding::Utf16BE;
    const qint64 unit = wide ? 2 : 1;
    // A file holding only a byte-order mark has no last line and needs no break. For UTF-16 the
    // last two bytes are compared with LF in the file's byte order.
    if (size - bom >= unit && f.seek(size - unit)) {
        const QByteArray tail = f.read(unit);
        const QByteArray lf = shape.encoding == LogEncoding::Utf16LE   ? QByteArray("\n\0", 2)
                              : shape.encoding == LogEncoding::Utf16BE ? QByteArray("\0\n", 2)
                                                                        : QByteArray("\n");
        // A file ending in CR LF ends in LF and so needs no break; one ending in text or in a lone
        // CR does.
        shape.needsLineBreak = tail != lf;
    }
    return shape;
}

QByteArray encode(const QString &text, LogEncoding encoding)
{
    switch (encoding) {
    case LogEncoding::Utf8:
        return text.toUtf8();
    case LogEncoding::Utf16LE:
    case LogEncoding::Utf16BE: {
        QByteArray out;
        out.reserve(text.size() * 2);
        // Each QChar is one UTF-16 code unit, so a surrogate pair is written as two units; no
        // byte-order mark is added.
        for (const QChar c : text) {
            const char hi = char(c.unicode() >> 8);
            const char lo = char(c.unicode() & 0xFF);
            if (encoding == LogEncoding::Utf16LE) {
                out.append(lo);
                out.append(hi);
            } else {
                out.append(hi);
                out.append(lo);
            }
        }
        return out;
    }
    case LogEncoding::Latin1:
        break;
    }
    return text.toLatin1(); // characters outside the code page become '?'
}

QString demangled(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle allocates with malloc, hence free as the deleter; status 0 means the name was
    // demangled, and otherwise the raw type name is used.
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && name)
        return QString::fromUtf8(name.get());
    return QString::fromUtf8(type.name());
}

void reportToStderr(const QString &why, const QString &className, const QString &message) noexcept
{
    try {
        QString line = QStringLiteral("Dorvanel: the error log cannot be written (%1); %2: %3")
                           .arg(why, className, message);
        // The message may span lines; flattening keeps the report to one line on stderr.
        line.replace(u'\r', u' ').replace(u'\n', u' ');
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    } catch (...) {
    }
}

} // namespace

ErrorLog::ErrorLog(DocumentsFn myDocuments, ClockFn clock)
    : myDocuments_(std::move(myDocuments)), clock_(std::move(clock))
{
}

QString ErrorLog::logFilePath() const
{
    return errorLogPathIn(myDocuments_());
}

void ErrorLog::LogError(const QString &className, const QString &message) noexcept
{
    try {
        QString path;
        try {
            path = logFilePath();
        } catch (const dv::Error &e) {
            reportToStderr(e.message(), className, message);
            return;
        }
        // The time first, then the date, each read from the clock.
        const QDateTime time = clock_();
        const QDateTime date = clock_();
        const QString crlf = QStringLiteral("\r\n");
        QString entry = QStringLiteral("Error Time Stamp: ") + dv::FormatDateTime(QStringLiteral("hh:nn am/pm"), time)
                        + QStringLiteral(" on ") + dv::FormatDateTime(QStringLiteral("dd/MMM/yyyy"), date) + crlf
                        + QStringLiteral("Error Class: ") + className + crlf
                        + QStringLiteral("Error Message: ") + message + crlf + QStringLiteral("-->>") + crlf;

        FileShape shape;
        {
            // Read in its own scope, so the handle is closed before the append opens the file; a
            // missing or unreadable file keeps Latin-1 and no break.
            QFile existing(path);
            if (existing.exists() && existing.open(QIODevice::ReadOnly))
                shape = inspect(existing);
        }
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            reportToStderr(path + QStringLiteral(": ") + f.errorString(), className, message);
            return;
        }
        // Puts the new entry on a line of its own when the file's last line is unfinished.
        if (shape.needsLineBreak)
            entry.prepend(crlf);
        const QByteArray bytes = encode(entry, shape.encoding);
        if (f.write(bytes) != bytes.size() || !f.flush())
            reportToStderr(path + QStringLiteral(": ") + f.errorString(), className, message);
    } catch (const std::exception &e) {
        reportToStderr(QString::fromLocal8Bit(e.what()), className, message);
    } catch (...) {
        reportToStderr(QStringLiteral("unknown failure"), className, message);
    }
}

void ErrorLog::LogError(const dv::Error &e) noexcept
{
    try {
        LogError(e.className(), e.message());
    } catch (...) {
    }
}

void ErrorLog::LogError(const std::exception &e) noexcept
{
    try {
        // One of the program's own errors arriving as std::exception keeps its class name, such as
        // EConvertError, instead of the demangled dv::EConvertError.
        if (const auto *own = dynamic_cast<const dv::Error *>(&e)) {
            LogError(*own);
            return;
        }
        LogError(demangled(typeid(e)), QString::fromLocal8Bit(e.what()));
    } catch (...) {
    }
}

} // namespace dv
