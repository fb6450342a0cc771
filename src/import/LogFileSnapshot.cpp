/*
 * Reads a log file whole through POSIX calls and keeps what identifies it, so it can be checked
 * again before the file is moved or deleted. read() resolves links, refuses anything but a regular
 * file within kMaxLogFileSize, reads without blocking, and records device, inode, size, nanosecond
 * modification time and the SHA-256 of the bytes. check() compares these in turn, cheapest first,
 * and rereads the file to hash it only when the metadata still match.
 */
#include "import/LogFileSnapshot.h"

#include "core/Errors.h"
#include "platform/FileNameBytes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dv {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(displayFileName(path)); }

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Nanoseconds rather than seconds, so a write within the same second can still show where the file
// system keeps finer times.
qint64 mtimeNs(const struct stat &st) { return qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec; }

// Closes the descriptor on every way out of read() and check(), including the throws after the
// open; a negative descriptor is held without being closed.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

void refuseNonRegular(const QString &path, const struct stat &st)
{
    if (S_ISREG(st.st_mode))
        return;
    const char *what = S_ISDIR(st.st_mode)   ? "a folder"
        : S_ISFIFO(st.st_mode)               ? "a pipe"
        : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
        : S_ISSOCK(st.st_mode)               ? "a socket"
                                             : "not a plain file";
    throw dv::EInOutError(shown(path) + QStringLiteral(" is not a log file (it is ") + QLatin1String(what)
                          + QStringLiteral("); only plain files are read."));
}

void refuseTooLarge(const QString &path, qint64 size)
{
    if (size <= kMaxLogFileSize)
        return;
    throw dv::EInOutError(shown(path) + QStringLiteral(" is not a log file: it holds ") + QString::number(size)
                          + QStringLiteral(" bytes, more than any logger writes (")
                          + QString::number(kMaxLogFileSize / (1024 * 1024)) + QStringLiteral(" MiB)."));
}

} // namespace

QString LogFileSnapshot::sha256Of(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

LogFileSnapshot LogFileSnapshot::read(const QString &path, QByteArray &bytes)
{
    LogFileSnapshot s;
    // A link is followed: what is read, and later moved or deleted, is its
    // target. Names stay the file system's bytes, whatever their encoding.
    char *target = ::realpath(encodeFileName(path).constData(), nullptr);
    // When realpath fails, for example because the file is gone, the path as given is kept and the
    // open below reports the error.
    s.file_ = target ? decodeFileName(QByteArray(target)) : path;
    std::free(target);
    const QByteArray name = encodeFileName(s.file_);

    // Never blocks: a FIFO opened without a writer would wait for ever.
    const int raw = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (raw < 0)
        throw dv::EInOutError(QStringLiteral("Cannot open log file ") + shown(path) + QStringLiteral(": ")
                              + errnoText(errno));
    const Fd fd(raw);
    struct stat st {};
    // The type and size are taken from the opened descriptor, so they belong to the very file that
    // is read, not to whatever the name points to later.
    if (::fstat(fd.get(), &st) != 0)
        throw dv::EInOutError(QStringLiteral("Cannot read log file ") + shown(path) + QStringLiteral(": ")
                              + errnoText(errno));
    refuseNonRegular(path, st);
    refuseTooLarge(path, qint64(st.st_size));

    QByteArray out;
    // The fstat size only sizes the buffer; the loop still reads until end of file, because the
    // file may turn out shorter or longer.
    out.reserve(qsizetype(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw dv::EInOutError(QStringLiteral("Cannot read log file ") + shown(path) + QStringLiteral(": ")
                                  + errnoText(errno));
        }
        if (n == 0)
            break;
        out.append(buffer, qsizetype(n));
        refuseTooLarge(path, out.size()); // a file that grows while read
    }
    s.size_ = out.size();
    s.mtimeNs_ = mtimeNs(st);
    s.dev_ = quint64(st.st_dev);
    s.ino_ = quint64(st.st_ino);
    s.sha256_ = sha256Of(out);
    // Written to while read: the size at the open differs from what was read.
    if (s.size_ != qint64(st.st_size))
        s.mtimeNs_ = -1;
    // The caller's bytes are replaced only on success; any throw above leaves them as they were.
    bytes = std::move(out);
    return s;
}

LogFileSnapshot::Check LogFileSnapshot::check(QString &why) const
{
    const QByteArray name = encodeFileName(file_);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        why = errnoText(errno);
        return Check::Unreachable;
    }
    // Device and inode tell whether the name now leads to a different file, for example one put in
    // its place by a rename.
    if (quint64(st.st_dev) != dev_ || quint64(st.st_ino) != ino_) {
        why = QStringLiteral("another file took its name");
        return Check::Changed;
    }
    // Size and time cost one stat, so they are compared before the whole file is reread.
    if (qint64(st.st_size) != size_ || mtimeNs(st) != mtimeNs_) {
        why = QStringLiteral("it was written to while it was read");
        return Check::Changed;
    }
    // Opened with the same non-blocking flags as in read(), so the check cannot hang on the file.
    const Fd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        why = errnoText(errno);
        return Check::Unreachable;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = errnoText(errno);
            return Check::Unreachable;
        }
        if (n == 0)
            break;
        hash.addData(QByteArrayView(buffer, qsizetype(n)));
    }
    // Compared as lowercase hex text, the same form that sha256Of produced.
    if (QString::fromLatin1(hash.result().toHex()) != sha256_) {
        why = QStringLiteral("its content is not what was read");
        return Check::Changed;
    }
    return Check::Same;
}

} // namespace dv
