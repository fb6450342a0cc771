/*
 * Moves files so the content is always whole in at least one place. moveFileSafely tries a
 * no-replace rename; when the paths lie on different file systems (EXDEV) or copying is forced,
 * copyAcross writes a .part file, syncs it, renames it into place and only then unlinks the
 * source. An existing target goes to settleExisting, which removes the source only when both files
 * have the same SHA-256 digest. Each rename or unlink is followed by an fsync of its folder.
 */
#include "platform/SafeMove.h"

#include "platform/FileNameBytes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dv {

namespace {

QString errnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Owns a descriptor and closes it when destroyed; release() hands it over so close() can be called
// and its result checked.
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
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// An fsync on the folder makes a rename or unlink in it durable; a folder that does not open is
// skipped without error.
void syncFolderOf(const QString &path)
{
    const QByteArray dir = encodeFileName(QFileInfo(path).absolutePath());
    const Fd fd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

QByteArray sha256(const QString &path)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; an empty result means the
    // file could not be read.
    const Fd fd(::open(encodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        h.addData(QByteArrayView(buffer, qsizetype(n)));
    }
    return h.result();
}

// Renames without replacing an existing target; errno as rename's.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS mean the flag or the call is unsupported; any other error is final.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a link cannot replace either.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    // EEXIST means the target exists and EXDEV another file system; other link failures fall back
    // to a check for the target and a plain rename.
    if (errno == EEXIST || errno == EXDEV)
        return errno;
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// `to` exists: the source goes only when the two hold the same bytes.
QString settleExisting(const QString &from, const QString &to)
{
    const QByteArray a = sha256(from);
    // An unreadable source gives an empty digest, which never counts as equal, so the source then
    // stays.
    if (!a.isEmpty() && a == sha256(to)) {
        if (::unlink(encodeFileName(from).constData()) != 0)
            return errnoText(errno);
        syncFolderOf(from);
        return {};
    }
    return QStringLiteral("a different file of that name is already there");
}

QString copyAcross(const QString &from, const QString &to, const MoveHook &hook)
{
    const QByteArray src = encodeFileName(from);
    const QByteArray dst = encodeFileName(to);
    const QByteArray part = dst + ".part";

    const Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return errnoText(errno);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        return errnoText(errno);
    // The part file takes the source's permission bits, and O_TRUNC overwrites a .part left by an
    // earlier attempt.
    Fd out(::open(part.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777));
    if (out.get() < 0)
        return errnoText(errno);
    // Each failure after the part file exists removes it, so only the source remains.
    const auto failed = [&part](int e) {
        ::unlink(part.constData());
        return errnoText(e);
    };
    char buffer[1 << 16];
    bool first = true;
    for (;;) {
        const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(errno);
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.get(), buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return failed(errno);
            }
            done += w;
        }
        // Copying is reported once, after the first block is written; an empty source reports no
        // Copying.
        if (first && hook)
            hook(MoveStep::Copying);
        first = false;
    }
    if (::fsync(out.get()) != 0)
        return failed(errno);
    if (::close(out.release()) != 0)
        return failed(errno);
    if (hook)
        hook(MoveStep::Copied);
    if (const int e = renameNoReplace(part, dst); e != 0) {
        ::unlink(part.constData());
        // An EEXIST here means the target appeared after the first check; it is settled by
        // comparing contents.
        return e == EEXIST ? settleExisting(from, to) : errnoText(e);
    }
    syncFolderOf(to);
    if (hook)
        hook(MoveStep::Renamed);
    // The copy is safe on disk; only now may the original go.
    if (::unlink(src.constData()) != 0) {
        // When the source cannot be removed, the new copy is removed instead, so the file stays
        // only where it was and the error is returned.
        const int e = errno;
        ::unlink(dst.constData());
        syncFolderOf(to);
        return errnoText(e);
    }
    syncFolderOf(from);
    return {};
}

} // namespace

int renameWithoutReplacing(const QString &from, const QString &to)
{
    return renameNoReplace(encodeFileName(from), encodeFileName(to));
}

QString moveFileSafely(const QString &from, const QString &to, const MoveHook &hook, bool alwaysCopy)
{
    const QByteArray src = encodeFileName(from);
    const QByteArray dst = encodeFileName(to);
    struct stat st {};
    // lstat also reports a symbolic link, so even a dangling link counts as an existing target.
    if (::lstat(dst.constData(), &st) == 0)
        return settleExisting(from, to);
    if (!alwaysCopy) {
        const int e = renameNoReplace(src, dst);
        if (e == 0) {
            syncFolderOf(to);
            return {};
        }
        if (e == EEXIST)
            return settleExisting(from, to);
        if (e != EXDEV)
            return errnoText(e);
    }
    // Reached on EXDEV or when alwaysCopy is set.
    return copyAcross(from, to, hook);
}

} // namespace dv
