#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace dv {

// No logger ever writes a file this large; anything bigger is not a log file
// and is refused before a byte of it is read.
inline constexpr qint64 kMaxLogFileSize = qint64(256) * 1024 * 1024;

// A log file as it was read: the file itself (a symbolic link resolved to
// its target), what the file system said about it, and the hash of the
// bytes read. The file is later moved or deleted only while it still matches.
class LogFileSnapshot {
public:
    // Reads the whole file at `path` into `bytes`. Only a regular file up to
    // kMaxLogFileSize is read; a FIFO, a device or a folder is refused at
    // once without blocking. Throws dv::EInOutError with a message naming the file.
    static LogFileSnapshot read(const QString &path, QByteArray &bytes);

    // The file that was read (the target of a link).
    QString file() const { return file_; }
    qint64 size() const { return size_; }
    QString sha256() const { return sha256_; }

    // Whether the file is still the one read: same file, size, time and
    // bytes. Otherwise `why` says what changed or why it cannot be looked at.
    enum class Check { Same, Changed, Unreachable };
    Check check(QString &why) const;

    static QString sha256Of(const QByteArray &bytes);

private:
    QString file_;
    qint64 size_ = 0;
    qint64 mtimeNs_ = 0;
    quint64 dev_ = 0;
    quint64 ino_ = 0;
    QString sha256_;
};

} // namespace dv
